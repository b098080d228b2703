#pragma once

#include "accessories/trigger/TriggerBoards.h"

#include <QString>
#include <QtGlobal>

class CollectThread;

// The accessories the device session reaches besides its spectrometers: the trigger boards, and
// the pins of spectrometers under joint control, which the acquisition thread drives around its
// reads. A session without a thread drives no pin.
class SessionAccessories
{
public:
    // thread: the acquisition thread the session drives, as it stands at each call.
    explicit SessionAccessories(CollectThread *const &thread) : thread(thread) {}
    SessionAccessories(const SessionAccessories &) = delete;
    SessionAccessories &operator=(const SessionAccessories &) = delete;

    TriggerBoards &triggerBoards() { return boards; }

    // The thread drives the joint-control pins around its reads.
    void setJointControl(bool on);
    // A pin of a spectrometer under joint control (kind: the pin's input/output type), as the
    // pin panel changes it.
    void setJointPin(const QString &key, int kind, uchar channel, bool on, float value);

private:
    CollectThread *const &thread;
    TriggerBoards boards;
};
