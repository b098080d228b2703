// Batch export of ticked records into a folder, per file type, and quick saves of the last
// acquisition: the record page's writers end to end, files on disk included.
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "ScriptedPrompter.h"
#include "BenchRecordHost.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cmath>

namespace {

// The constructor gives the host a fresh live id. BM_QuickSave builds its record with this same
// id, while in the batch run no record carries it.
class ExportBenchHost : public BenchRecordHost
{
public:
    ExportBenchHost()
    {
        live = QUuid::createUuid();
    }
};

// Makes 2048 points: a gentle slope with one Gaussian peak at index 700, the whole trace lifted by
// r so that records differ. For r = 0 the peak point has y = 1000 + 511.7 + 20000 = 21511.7.
SpectrumArraySet spectrum(int r)
{
    SpectrumArraySet a;
    for (int i = 0; i < 2048; ++i) {
        const double nm = 400.123 + i * 0.317;
        const double y = 1000.0 + i * 0.731 + r + 20000.0 * std::exp(-std::pow((i - 700.0) / 9.0, 2));
        a.wavelengths << nm;
        a.processedWavelengths << nm;
        a.ramanShifts << nm;
        a.processedRamanShifts << nm;
        a.wavenumbers << 1e7 / nm;
        a.processedWavenumbers << 1e7 / nm;
        // The raw trace is y plus the constant dark level of 100, so taking the dark trace away
        // gives back the y stored as dark-subtracted.
        a.rawSpectra << y + 100.0;
        a.darkSpectra << 100.0;
        a.darkSubtractedSpectra << y;
        a.resampledSpectra << y;
        a.processedSpectra << y;
    }
    return a;
}

qint64 folderBytes(const QString &folder)
{
    qint64 bytes = 0;
    // Without the Subdirectories flag the iterator stays in the top folder, so only files written
    // directly there are counted, hidden ones included.
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

// Indexed by the benchmark argument, so DenseRange(0, 3) below must match the four entries here.
const char *typeNames[] = {"CSV", "TXT", "JCAMP-DX", "SPC"};

} // namespace

static void BM_BatchExport(benchmark::State &state)
{
    const char *type = typeNames[state.range(0)];
    state.SetLabel(type);
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    ConfigManager::getInstance()->setXAxisType(1);
    ExportBenchHost host;
    host.panel = new DataSourcePanel(&host);
    for (int r = 0; r < 1000; ++r) {
        SpectrumRecord record;
        record[RecordKey::Id] = QUuid::createUuid();
        record[RecordKey::Name] = QString("record %1").arg(r);
        record[RecordKey::LaserLength] = "785";
        host.store.append(spectrum(r), record);
        host.panel->addSpectrumItem(record, true);
    }
    // The file type reaches the panel only as the text of the action that triggers the slot;
    // nothing else here passes it.
    QAction action(type);
    QObject::connect(&action, &QAction::triggered, host.panel, &DataSourcePanel::exportBatchProcessedSpectrum);
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        // Prompts are emptied so that the last text checked below belongs to this round, and the
        // new folder is queued as the path answer.
        prompter.prompts.clear();
        prompter.pathAnswers = QStringList{folder.path()};
        state.ResumeTiming();
        action.trigger();
        state.PauseTiming();
        if (prompter.texts().last() != QString("导出完成,共1000个文件"))
            state.SkipWithError("not every record written");
        bytes += folderBytes(folder.path());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
    // The panel goes while the host still exists. The prompter is a local, so the global pointer
    // to it is reset before it is destroyed.
    delete host.panel;
    Prompter::setInstance(nullptr);
}
BENCHMARK(BM_BatchExport)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_QuickSave(benchmark::State &state)
{
    ScriptedPrompter prompter;
    Prompter::setInstance(&prompter);
    ConfigManager *settings = ConfigManager::getInstance();
    settings->setXAxisType(1);
    ExportBenchHost host;
    host.panel = new DataSourcePanel(&host);
    SpectrumRecord live;
    live[RecordKey::Id] = host.live;
    live[RecordKey::Name] = "live";
    host.store.setLastAcquisition(spectrum(0), live);
    host.panel->commitLastAcquisition();
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        settings->setFastSavePath(folder.path());
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i)
            host.panel->quickSaveLastAcquisition();
        state.PauseTiming();
        // Any prompt counts as a failed save. The list is not emptied between rounds, so it must
        // stay empty from the start of the run.
        if (!prompter.prompts.isEmpty())
            state.SkipWithError("a quick save failed");
        bytes += folderBytes(folder.path());
        // Back to the live record alone for the next round.
        while (host.store.count() > 1)
            host.store.removeAt(1);
        // takeTopLevelItem hands the item over to the caller, hence the delete. Item 0 stays, so
        // each round starts with the same tree.
        while (host.panel->findChild<QTreeWidget *>("treeWidget")->topLevelItemCount() > 1)
            delete host.panel->findChild<QTreeWidget *>("treeWidget")->takeTopLevelItem(1);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
    delete host.panel;
    Prompter::setInstance(nullptr);
}
BENCHMARK(BM_QuickSave)->Unit(benchmark::kMillisecond)->Iterations(3);
