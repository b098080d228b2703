// A spectrum file at the import's point cap (13 million points, a CSV table of about 200 MB)
// imported into the real record store, record tree and spectrum plot, as the window imports it:
// the longest the window's thread goes without handling its events (a 5 ms timer's longest gap)
// from the start of the import to the record drawn and fitted, as the window does after an
// import, then zoomed into and out of; draw_stall_ms is the longest of the drawing's part alone.
// Target: no gap over 250 ms.
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ui/records/FileReaderImport.h"
#include "ui/records/RecordImportHosts.h"
#include "ui/fileformats/FileReaderManager.h"
#include "BenchRecordHost.h"
#include "ScriptedPrompter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <qcustomplot.h>

#include <algorithm>

namespace {

QString writeTable(const QString &folder, int points)
{
    const QString path = folder + "/cap.csv";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("Wavelength,Count\n");
    QByteArray chunk;
    for (int i = 0; i < points; ++i) {
        chunk += QByteArray::number(200.0 + i * 5e-5, 'f', 5) + ',' + QByteArray::number(1000 + i % 977) + '\n';
        if (chunk.size() > (1 << 22)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return path;
}

struct StallLaserAt785 : FileReaderHost
{
    double laserWavelength() const override { return 785.0; }
};

} // namespace

static void BM_ImportAtTheCapStall(benchmark::State &state)
{
    const int points = int(state.range(0));
    QTemporaryDir dir;
    const QString path = writeTable(dir.path(), points);
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    BenchRecordHost host;
    QCustomPlot plot;
    plot.resize(1200, 800);
    // Shown, so the record is drawn as the window draws it.
    plot.show();
    host.plot = &plot;
    host.panel = new DataSourcePanel(&host);
    const StallLaserAt785 laser;
    FileReaderManager reader(laser);
    reader.setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(host)));
    double longest = 0;
    double longestDraw = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.store.clear();
        host.panel->findChild<QTreeWidget *>("treeWidget")->clear();
        plot.clearGraphs();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer since;
        qint64 gap = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            gap = std::max(gap, since.restart());
        });
        since.start();
        tick.start(5);
        reader.importSpectrumFiles("CSV File(*.csv)", {path}, 1);
        // The drawing's part alone: from the record in the store to it drawn, fitted and zoomed.
        QElapsedTimer drawStall;
        drawStall.start();
        // As the window after an import: the ticked records drawn, the plot fitted to them.
        host.panel->viewSelSpectrum();
        plot.rescaleAxes();
        plot.replot();
        qint64 drawGap = drawStall.restart();
        // The queued replots are drawn in the events that follow: they count too.
        QElapsedTimer drawn;
        drawn.start();
        while (drawn.elapsed() < 300) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            drawGap = std::max(drawGap, drawStall.restart());
        }
        // The operator zooms into a hundredth of the record and back out.
        const QCPRange whole = plot.xAxis->range();
        plot.xAxis->setRange(whole.center(), whole.center() + whole.size() / 100);
        plot.replot();
        plot.xAxis->setRange(whole);
        plot.replot();
        drawGap = std::max(drawGap, drawStall.restart());
        gap = std::max(gap, since.elapsed());
        tick.stop();
        state.PauseTiming();
        longest = std::max(longest, double(gap));
        longestDraw = std::max(longestDraw, double(drawGap));
        if (host.store.count() != 1 || host.store.arraysOf(0).rawSpectra.size() != points)
            state.SkipWithError("the file was not imported whole");
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["draw_stall_ms"] = longestDraw;
    delete host.panel;
    Prompter::setInstance(nullptr);
}
BENCHMARK(BM_ImportAtTheCapStall)->Arg(13000000)->Unit(benchmark::kMillisecond)->Iterations(2);
