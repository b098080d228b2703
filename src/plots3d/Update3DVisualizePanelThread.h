#pragma once

#include "plots3d/WaterfallLines.h"

#include <QList>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <atomic>
#include <functional>

// Turns copies of the newest spectra into the lines of a waterfall: the newest becomes line 0,
// the one before it line 1, and so on. It touches no plot: the finished lines go out with
// linesBuilt, which the plot's owner receives queued in the GUI thread and hands to the plot.
class Update3DVisualizePanelThread : public QThread
{
    Q_OBJECT
public:
    explicit Update3DVisualizePanelThread(QObject *parent = nullptr);
    ~Update3DVisualizePanelThread() override;

    // The spectra to draw, oldest first (equal lengths). Only while the thread is not running.
    void setQueues(const QList<QVector<double>> &xs, const QList<QVector<double>> &ys, const QStringList &labels);
    // Lines at this index and above are left out (the plot's line count).
    void setLineCount(int n) { lineCount = n; }
    // Builds finished so far.
    int runs() const { return finished.load(); }
    // Runs first thing in every build, in the worker thread (tests hold a build open with it).
    void setRunGate(std::function<void()> gate) { runGate = std::move(gate); }

    // The lines of the queues as the worker builds them, without a thread.
    static WaterfallBatch build(const QList<QVector<double>> &xs, const QList<QVector<double>> &ys,
                                const QStringList &labels, int lineCount);

Q_SIGNALS:
    void linesBuilt(const WaterfallBatch &batch);

protected:
    void run() override;

private:
    QList<QVector<double>> xQueue;
    QList<QVector<double>> yQueue;
    QStringList labelQueue;
    int lineCount = 64;
    std::function<void()> runGate;
    std::atomic<int> finished{0};
};
