#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector>

class Update3DVisualizePanelThread;

// The newest spectra of a waterfall window and the pace of its redraws: three queues of at most
// 64 entries (x values, intensities, "hh:mm:ss"), oldest first, and a flag for a spectrum that
// came since the last hand-over. Each tick hands copies of the queues to the worker when there
// is something new and the worker is idle, so a burst of spectra costs one build and a spectrum
// that comes during a build is drawn at a later tick.
class WaterfallFeed : public QObject
{
    Q_OBJECT
public:
    static constexpr int Depth = 64;

    explicit WaterfallFeed(QObject *parent = nullptr);
    ~WaterfallFeed() override;

    // Appends one spectrum; the oldest entry goes when a queue then holds more than 64.
    void push(const QVector<double> &x, const QVector<double> &y, const QString &time);
    // True when the worker was started with the queues.
    bool tick();
    // No more builds start; a running one is waited for.
    void stop();

    bool pendingUpdate() const { return pending; }
    bool stopped() const { return halted; }
    const QList<QVector<double>> &xQueue() const { return xs; }
    const QList<QVector<double>> &yQueue() const { return ys; }
    const QStringList &timeQueue() const { return times; }
    Update3DVisualizePanelThread *worker() const { return builder; }

private:
    QList<QVector<double>> xs;
    QList<QVector<double>> ys;
    QStringList times;
    bool pending = false;
    bool halted = false;
    Update3DVisualizePanelThread *builder = nullptr;
};
