#pragma once

#include <memory>

class LightSource;

// One use of a light source by an acquisition. Opening prepares the device
// (port scan, USB-to-serial slot or USB laser); on every way out, including
// early returns, a light left burning is switched off and the device is closed,
// so a failed read never leaves a laser on.
class LightSourceSession
{
public:
    // Opens the source when it exists.
    explicit LightSourceSession(std::unique_ptr<LightSource> source);
    ~LightSourceSession();
    LightSourceSession(const LightSourceSession &) = delete;
    LightSourceSession &operator=(const LightSourceSession &) = delete;

    // False: the interface names a laser whose driver is missing (nothing was opened).
    bool exists() const;
    const LightSource &source() const { return *light; }

    void switchOn(int power);
    void switchOff();
    // Switches a burning light off and closes the device now (the normal end).
    void close();

private:
    const std::unique_ptr<LightSource> light;
    bool burning = false;
    bool closed = false;
};
