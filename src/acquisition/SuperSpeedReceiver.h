#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

// The page that holds an ultra-fast run's frames, as the acquisition side reports the run to it:
// its start, its end, and (from the measurement processing) that the frames may be written. The
// defaults ignore the reports.
class SuperSpeedReceiver
{
public:
    virtual ~SuperSpeedReceiver() = default;
    virtual void superSpeedStart() {}
    virtual void superSpeedFinish(qint64 endMs) { (void)endMs; }
    virtual void saveHightCollectData() {}
};

// A receiver that is a QObject: a report made in another thread is queued to the receiver's
// thread, one made in its thread is delivered at once; once the receiver is gone, reports are
// dropped.
class SuperSpeedReceiverRef
{
public:
    SuperSpeedReceiverRef() = default;
    template<class Page>
    SuperSpeedReceiverRef(Page *page) : object(page), receiver(page) // NOLINT: a page converts
    {
    }

    explicit operator bool() const { return !object.isNull(); }
    // The receiver as the object it is (null once gone).
    QObject *target() const { return object.data(); }

    void superSpeedStart() const
    {
        deliver([](SuperSpeedReceiver *r) { r->superSpeedStart(); });
    }
    void superSpeedFinish(qint64 endMs) const
    {
        deliver([endMs](SuperSpeedReceiver *r) { r->superSpeedFinish(endMs); });
    }
    void saveHightCollectData() const
    {
        deliver([](SuperSpeedReceiver *r) { r->saveHightCollectData(); });
    }

private:
    template<class F>
    void deliver(F f) const
    {
        if (object.isNull())
            return;
        SuperSpeedReceiver *r = receiver;
        QMetaObject::invokeMethod(object.data(), [r, f] { f(r); }, Qt::AutoConnection);
    }

    QPointer<QObject> object;
    SuperSpeedReceiver *receiver = nullptr;
};
