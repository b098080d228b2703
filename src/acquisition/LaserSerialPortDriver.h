#pragma once

#include <string>

// The laser on a serial port (laser interface 2) as the acquisition thread uses
// it. The operations report through the state out-argument; a closed port leaves
// the state unchanged and sends nothing.
class LaserSerialPortDriver
{
public:
    virtual ~LaserSerialPortDriver() = default;

    // With an empty port name probes every serial port and keeps the first that
    // answers open (state 0); state 12 when none opens.
    virtual void scanPorts(int *state, const std::string &port) = 0;
    // Emission on or off; -1 for a reply that is not a laser frame, else the
    // state mapped from the reply.
    virtual void setEmission(int *state, bool on) = 0;
    // Returns the reply's state byte.
    virtual int setPower(int *state, int power) = 0;
    // Sends emission off (reply ignored) and closes the port; nothing when closed.
    virtual void switchOffAndClose() = 0;
    virtual bool isPortOpen() const = 0;
    // Asks an open port's laser for its state: 1 when the laser reports status 1, its output
    // on (it answers its output values only then), else 0; the state -1 when no laser frame
    // came back. A closed port sends nothing and leaves the state. A driver without the query
    // reads nothing (state -1).
    virtual int queryState(int *state)
    {
        *state = -1;
        return 0;
    }
    // The bytes the last request got back, empty when nothing came back (or the driver keeps
    // none): what the log shows of the laser's answer.
    virtual std::string lastReply() const { return std::string(); }
    // An off the laser did not confirm leaves its line on record (true) until an off on it is
    // confirmed (false): every later way out opens that line again and sends the off anew, even
    // after the port was closed. A driver that keeps no record has no line to reopen.
    virtual void setOffUnconfirmed(bool unconfirmed) { (void)unconfirmed; }
    // The line on record, empty when no unconfirmed off is pending.
    virtual std::string unconfirmedOffPort() const { return std::string(); }
};
