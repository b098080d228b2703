#pragma once

#include <string>

#include "LaserCallLog.h"
#include "acquisition/LaserSerialPortDriver.h"

#include <atomic>

// A laser on a serial port. `replyState` is the state byte the laser answers
// (-1: a reply that is not a laser frame); a closed port answers nothing.
class FakeLaserSerialPort : public LaserSerialPortDriver
{
public:
    void scanPorts(int *state, const std::string &port) override;
    void setEmission(int *state, bool on) override;
    int setPower(int *state, int power) override;
    void switchOffAndClose() override;
    bool isPortOpen() const override { return open.load(); }
    // The laser tells its emission (status 1 on, 0 off); a failure state byte answers that status.
    int queryState(int *state) override;
    // The bytes a laser in this state would have answered the last request with.
    std::string lastReply() const override { return last; }
    void setOffUnconfirmed(bool unconfirmed) override { pending = unconfirmed && open.load(); }
    std::string unconfirmedOffPort() const override { return pending ? "fake" : std::string(); }

    std::atomic<bool> answering { true };
    std::atomic<bool> open { false };
    std::atomic<int> replyState { 0 };
    LaserCallLog log;

private:
    bool emission = false;
    bool pending = false;
    std::string last;
    double power = 0.0;
};
