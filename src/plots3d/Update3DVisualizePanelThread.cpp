/*
 * Builds waterfall lines from queued spectra in a worker thread and sends them out as one batch;
 * the queues carry no lock, so they must be set before start.
 */
#include "plots3d/Update3DVisualizePanelThread.h"

#include <algorithm>

Update3DVisualizePanelThread::Update3DVisualizePanelThread(QObject *parent) : QThread(parent)
{
    qRegisterMetaType<WaterfallBatch>("WaterfallBatch");
}

Update3DVisualizePanelThread::~Update3DVisualizePanelThread()
{
    // Qt does not allow a running QThread to be destroyed, and run still uses the members.
    wait();
}

void Update3DVisualizePanelThread::setQueues(const QList<QVector<double>> &xs, const QList<QVector<double>> &ys,
                                             const QStringList &labels)
{
    xQueue = xs;
    yQueue = ys;
    labelQueue = labels;
}

WaterfallBatch Update3DVisualizePanelThread::build(const QList<QVector<double>> &xs, const QList<QVector<double>> &ys,
                                                   const QStringList &labels, int lineCount)
{
    WaterfallBatch batch;
    const int entries = std::min({xs.size(), ys.size(), labels.size(), std::max(lineCount, 0)});
    batch.lines.reserve(entries);
    for (int k = 0; k < entries; ++k) {
        const int from = xs.size() - 1 - k;
        batch.lines.append(Waterfall::buildLine(k, xs.at(from), ys.at(ys.size() - 1 - k), labels.at(labels.size() - 1 - k)));
        batch.ranges.include(batch.lines.last());
    }
    return batch;
}

void Update3DVisualizePanelThread::run()
{
    if (runGate)
        runGate();
    const WaterfallBatch batch = build(xQueue, yQueue, labelQueue, lineCount);
    ++finished;
    Q_EMIT linesBuilt(batch);
}
