#pragma once

class QString;

// Where a message for the operator goes: the window shows it as a toast held for ms
// milliseconds. Called on the thread of the object that implements it (the GUI thread for the
// window); a worker thread reaches it through a signal of its own, connected by whoever owns it,
// so the call is queued to the GUI thread.
class TipSink
{
public:
    virtual ~TipSink();
    virtual void showTip(const QString &text, int ms) = 0;
};
