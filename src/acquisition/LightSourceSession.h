#pragma once

class CollectThread;

// One use of the light source of a laser interface by an acquisition. Opening
// prepares the laser device (port scan, USB-to-serial or USB laser); on every
// way out, including early returns, emission is left off and the device opened
// here is closed, so a failed read never leaves a laser burning.
class LightSourceSession
{
public:
    LightSourceSession(CollectThread *thread, int laserInterface);
    ~LightSourceSession();
    LightSourceSession(const LightSourceSession &) = delete;
    LightSourceSession &operator=(const LightSourceSession &) = delete;

    void switchOn();
    void switchOff();
    // Closes the laser device now (the normal end of the acquisition).
    void close();

    int laserInterface() const { return laser; }

private:
    CollectThread *const thread;
    const int laser;
    bool emitting = false;
    bool closed = false;
};
