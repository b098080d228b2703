// The import of a spectrum file at the point cap (13 million points) into the real record store,
// record tree and shown spectrum plot, with 0 or 4 records of the same size already open, drawn
// and ticked, as an operator who imports one long scan after another has them. add_ms is the
// window thread's part of the import (the whole import less the read and parse off its thread,
// measured as the time from the parse's end to the import's return); view_ms the drawing of the
// ticked records fitted to the plot, as the window does after an import; longest_stall_ms the longest
// gap of a 5 ms timer from the start of the import to the record drawn as the window draws it
// after an import. Target: the same with 0 or 4 records open, no gap over 250 ms.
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
#include <qcustomplot.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

QString writeCapTable(const QString &folder, int points)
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

struct AddLaserAt785 : FileReaderHost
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

static void BM_AddAtTheCapWithRecordsOpen(benchmark::State &state)
{
    const int open = int(state.range(0));
    const int points = 13000000;
    QTemporaryDir dir;
    const QString path = writeCapTable(dir.path(), points);
    TimingPrompter prompter;
    Prompter::setInstance(&prompter);
    BenchRecordHost host;
    QCustomPlot plot;
    plot.resize(1200, 800);
    plot.show();
    host.plot = &plot;
    host.panel = new DataSourcePanel(&host);
    const AddLaserAt785 laser;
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
