/*
 * Buffers incoming spectra and starts a build from tick when one is due and the worker is idle.
 */
#include "plots3d/WaterfallFeed.h"

#include "plots3d/Update3DVisualizePanelThread.h"

WaterfallFeed::WaterfallFeed(QObject *parent) : QObject(parent), builder(new Update3DVisualizePanelThread(this))
{
}

WaterfallFeed::~WaterfallFeed()
{
    stop();
}

void WaterfallFeed::push(const QVector<double> &x, const QVector<double> &y, const QString &time)
{
    xs.append(x);
    ys.append(y);
    times.append(time);
    while (xs.size() > Depth)
        xs.removeFirst();
    while (ys.size() > Depth)
        ys.removeFirst();
    while (times.size() > Depth)
        times.removeFirst();
    pending = true;
}

bool WaterfallFeed::tick()
{
    if (halted || !pending || !builder || builder->isRunning())
        return false;
    // Cleared only once a build is certain to start; while the worker is busy it stays set, so a
    // later tick draws the newest spectra.
    pending = false;
    builder->setQueues(xs, ys, times);
    builder->start(QThread::InheritPriority);
    return true;
}

void WaterfallFeed::stop()
{
    halted = true;
    if (builder && builder->isRunning())
        builder->wait();
}
