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
#include <QUuid>
#include "ui/plots/QcpInclude.h"

#include <algorithm>
#include <functional>
#include <memory>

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

// The scripted prompter whose progress windows note when they go: the read and parse off the
// window's thread have ended then, and the window's part of the import begins.
class TimingPrompter : public ScriptedPrompter
{
public:
    QElapsedTimer readEnded;
    std::unique_ptr<ProgressWindow> progress(QWidget *parent, const QString &title, const QString &label) override
    {
        class Timed final : public ProgressWindow
        {
        public:
            Timed(std::unique_ptr<ProgressWindow> inner, QElapsedTimer &ended) : inner(std::move(inner)), ended(ended) {}
            ~Timed() override { ended.start(); }
            void setProgress(int permille) override { inner->setProgress(permille); }
            void onCancel(std::function<void()> cancelled) override { inner->onCancel(std::move(cancelled)); }

        private:
            std::unique_ptr<ProgressWindow> inner;
            QElapsedTimer &ended;
        };
        return std::make_unique<Timed>(ScriptedPrompter::progress(parent, title, label), readEnded);
    }
};

// Lets the events that follow a drawing run (the queued replots count as the window's work).
void settle(qint64 *gap, QElapsedTimer *since)
{
    QElapsedTimer drawn;
    drawn.start();
    while (drawn.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (gap && since)
            *gap = std::max(*gap, since->restart());
    }
}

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
        settle(&drawGap, &drawStall);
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

// The import of a spectrum file at the point cap (13 million points) into the real record store,
// record tree and shown spectrum plot, with 0 or 4 records of the same size already open, drawn
// and ticked, as an operator who imports one long scan after another has them. add_ms is the
// window thread's part of the import (the whole import less the read and parse off its thread,
// measured as the time from the parse's end to the import's return); view_ms the drawing of the
// ticked records fitted to the plot, as the window does after an import; longest_stall_ms the longest
// gap of a 5 ms timer from the start of the import to the record drawn as the window draws it
// after an import. Target: the same with 0 or 4 records open, no gap over 250 ms.
static void BM_AddAtTheCapWithRecordsOpen(benchmark::State &state)
{
    const int open = int(state.range(0));
    const int points = 13000000;
    QTemporaryDir dir;
    const QString path = writeTable(dir.path(), points);
    TimingPrompter prompter;
    Prompter::setInstance(&prompter);
    BenchRecordHost host;
    QCustomPlot plot;
    plot.resize(1200, 800);
    plot.show();
    host.plot = &plot;
    host.panel = new DataSourcePanel(&host);
    const StallLaserAt785 laser;
    FileReaderManager reader(laser);
    reader.setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(host)));
    // The records already open share the arrays of one import (the memory of one).
    reader.importSpectrumFiles("CSV File(*.csv)", {path}, 1);
    const SpectrumArraySet arrays = host.store.arraysOf(0);
    const SpectrumRecord first = host.store.recordAt(0);
    double longest = 0, longestAdd = 0, longestView = 0;
    for (auto _ : state) {
        state.PauseTiming();
        host.store.clear();
        host.panel->findChild<QTreeWidget *>("treeWidget")->clear();
        plot.clearGraphs();
        for (int k = 0; k < open; ++k) {
            SpectrumRecord record = first;
            record[RecordKey::Id] = QUuid::createUuid();
            host.store.append(arrays, record);
            host.panel->addSpectrumItem(record, true);
        }
        // Drawn and fitted, as the window left them after their own imports.
        host.panel->viewSelSpectrum();
        plot.rescaleAxes();
        plot.replot();
        settle(nullptr, nullptr);
        state.ResumeTiming();
        QElapsedTimer since;
        qint64 gap = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { gap = std::max(gap, since.restart()); });
        since.start();
        tick.start(5);
        prompter.readEnded.invalidate();
        reader.importSpectrumFiles("CSV File(*.csv)", {path}, 1);
        QElapsedTimer view;
        view.start();
        const qint64 addMs = prompter.readEnded.isValid() ? prompter.readEnded.elapsed() : -1;
        host.panel->viewSelSpectrum();
        plot.rescaleAxes();
        plot.replot();
        const qint64 viewMs = view.elapsed();
        gap = std::max(gap, since.restart());
        settle(&gap, &since);
        tick.stop();
        state.PauseTiming();
        longest = std::max(longest, double(gap));
        longestAdd = std::max(longestAdd, double(addMs));
        longestView = std::max(longestView, double(viewMs));
        if (host.store.count() != open + 1 || host.store.arraysOf(open).rawSpectra.size() != points)
            state.SkipWithError("the file was not imported whole");
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["add_ms"] = longestAdd;
    state.counters["view_ms"] = longestView;
    delete host.panel;
    Prompter::setInstance(nullptr);
}
BENCHMARK(BM_AddAtTheCapWithRecordsOpen)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);
