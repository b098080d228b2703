// Every writer the program has (its own list, RecordQuantity::listWriters: a writer added there
// without a row here fails) × every running mode × the raw, the processed and the
// absorbance-chosen display, on real frames of the shipped simulated scene measured by the stack
// with no widget of its own: every file is read back (the program's import; for JCAMP-DX and SPC
// also jcampconverter and an SPC header unpacked with struct) and the quantity it names is the one
// its numbers are, counts where counts were written, T % where T %, with the values the record's.
#include "RecordTestHost.h"

#include "JcampconverterReader.h"

#include "acquisition/Fastsave.h"
#include "acquisition/FastsaveText.h"
#include "acquisition/LaserDrivers.h"
#include "acquisition/SuperSpeedStore.h"
#include "app/ConfigManager.h"
#include "app/Translation.h"
#include "app/WorkbenchCodes.h"
#include "app/WorkbenchState.h"
#include "library/browser/LibraryExport.h"
#include "measurement/AcquisitionFollowUp.h"
#include "measurement/CollectConfiguration.h"
#include "measurement/ColourFileWriter.h"
#include "measurement/DeviceSession.h"
#include "measurement/FastSaveFiles.h"
#include "measurement/FrameConductor.h"
#include "measurement/FrameFollowUpRunner.h"
#include "measurement/MeasurementHubHost.h"
#include "measurement/MeasurementPipeline.h"
#include "measurement/MeasurementStack.h"
#include "measurement/ModeGathering.h"
#include "measurement/ReferenceSpectra.h"
#include "records/RecordQuantity.h"
#include "ui/fileformats/FileReaderManager.h"
#include "ui/records/FileReaderImport.h"
#include "ui/records/RecordImportHosts.h"
#include "SceneStack.h"
#include "SettingsSandbox.h"
#include "SimulatedSdkFixture.h"

#include <QDirIterator>
#include <QTreeWidgetItem>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <functional>
#include <map>

namespace {

const char *converterScript = JcampconverterReader::quantityScript();

QString converterModule()
{
    return JcampconverterReader::moduleFile(QStringLiteral(TARVEX_NPM_DIR));
}

// What each kind of file says for one quantity: the follow-up files' word, the record page's CSV
// caption, JCAMP-DX (and text file) YUNITS and SPC y type, and the record text the program's
// import keeps from a follow-up file and from the record page's CSV.
struct Words
{
    const char *followUp;
    const char *csv;
    const char *jcamp;
    int spc;
    const char *followUpReadBack;
    const char *csvReadBack;
};

const Words counts{"Count", "Count", "COUNTS", 4, "COUNTS", "COUNTS"};
const Words intensity{"Count", "Count", "Intensity", 0, "COUNTS", "COUNTS"};
const Words transmittance{"Transmittance(%)", "Transmittance", "TRANSMITTANCE", 128, "TRANSMITTANCE", "TRANSMITTANCE"};
const Words absorbance{"Absorbance", "Absorbance", "ABSORBANCE", 2, "ABSORBANCE", "ABSORBANCE"};
const Words reflectance{"Reflectance(%)", "Reflectance", "REFLECTANCE", 129, "REFLECTANCE", "REFLECTANCE"};
const Words irradiance{"Irradiance", "IRRADIANCE", "IRRADIANCE", 0, "Irradiance", "IRRADIANCE"};

// A running mode as the operator runs it, what its processed list holds with and without the
// absorbance choice, and that quantity computed by numpy from the frame (x, s, d, w, cal).
struct ModeRow
{
    const char *name;
    int mode;
    const Words *plain;
    const Words *chosen; // with the operations page's absorbance choice
    const char *numpy;
};

const ModeRow modeRows[] = {
    {"spectrometer", RUNNING_MODE_SPECTROMETER, &intensity, &intensity, "q=s-d"},
    {"raman", RUNNING_MODE_RAMAN, &intensity, &intensity, "q=(s-d)*cal"},
    {"transmission", RUNNING_MODE_TRANSMISSION, &transmittance, &absorbance, "q=100*(s-d)/(w-d)"},
    // Without the choice the absorbance mode computes transmittance, and says so.
    {"absorbance", RUNNING_MODE_ABSORBANCE, &transmittance, &absorbance, "q=100*(s-d)/(w-d)"},
    {"concentration", RUNNING_MODE_CONCENTRATION, &absorbance, &absorbance, "q=-np.log10(np.abs(100*(s-d)/(w-d))/100)"},
    {"reflection", RUNNING_MODE_REFLECTION, &reflectance, &reflectance, "q=100*(s-d)/(w-d)"},
    {"radiometry", RUNNING_MODE_RADIOMETRY, &irradiance, &irradiance, "q=(s-d)/20000*cal"},
    {"laser-gauge", RUNNING_MODE_LASER_GAUGE, &irradiance, &irradiance, "q=(s-d)/20000*cal"},
};

// The displays a frame is written under.
struct DisplayRow
{
    const char *name;
    int display;
    bool absorbanceChosen;
};
const DisplayRow displayRows[] = {
    {"raw", DISPLAY_RAW, false},
    {"processed", DISPLAY_PROCESSED, false},
    {"absorbance-chosen", DISPLAY_PROCESSED, true},
};

// The pages of the follow-up as plain values: the period file, the scan point, the sequence
// dialog that samples the live record's displayed list at one pixel.
class Pages : public FollowUpHost
{
public:
    QString periodPath;
    FollowUpScanPoint point;
    const DataSource *store = nullptr;
    int samplePixel = 700;
    QList<FollowUpFileText::TimedSeries> series;
    QString periodSavePath() const override { return periodPath; }
    int periodRunCounter() const override { return 1; }
    void sampleSequenceSpectrum(int) override
    {
        FollowUpFileText::TimedSeries s;
        s.values << store->yDataAt(0).value(samplePixel);
        s.times << 1.7e9;
        series = {s};
    }
    bool sequenceFirstSample(int) const override { return true; }
    FollowUpScanPoint scanPoint() const override { return point; }
};

class Files : public SpectrumFileHost
{
public:
    const WorkbenchState *state = nullptr;
    const Pages *pages = nullptr;
    int collectState() const override { return state->collectState(); }
    QList<FollowUpFileText::TimedSeries> timeSeries(int) const override { return pages->series; }
};

// The controller's side: the spectrum the remote reply carries.
class Controller : public MeasurementHubHost
{
public:
    QVector<double> answered;
    void answerController(const QVector<double> &, const QVector<double> &, const QVector<double> &spectrum) override
    {
        answered = spectrum;
    }
};

QStringList newFiles(const QString &folder)
{
    QStringList files;
    for (QDirIterator it(folder, {"*.csv", "*.txt", "*.jdx", "*.spc"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        files << it.next();
    files.sort();
    return files;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void expectSameValues(const QVector<double> &read, const QVector<double> &expected, double relative,
                      const std::string &what)
{
    ASSERT_EQ(read.size(), expected.size()) << what;
    for (int i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(read[i], expected[i], relative * std::max(1.0, std::abs(expected[i]))) << what << " pixel " << i;
}

class WriterTable : public SimulatedSdkFixture
{
protected:
    void SetUp() override
    {
        SimulatedSdkFixture::SetUp();
        sandbox = std::make_unique<SettingsSandbox>("writers");
        Prompter::setInstance(&prompter);
        ConfigManager::getInstance()->setLanguage(3);
        ConfigManager::getInstance()->setXAxisType(XAXIS_WAVELENGTH);
        Translation::setInterfaceLanguage(3);
        dir = TestSupport::makeTempDir("writers");
        QString error;
        ASSERT_TRUE(sdk->loadScenarioFile(TestSupport::sourceDir() + "/resources/sim/default.json", &error))
            << error.toStdString();
        host = std::make_unique<RecordTestHost>();
        panel = new DataSourcePanel(host.get());
        host->panel = panel;
        stack = std::make_unique<MeasurementStack>(host->workbench, drivers);
        stack->attachRecordStore(&host->store);
        SceneStack::chooseFrameSettings(*stack, [this](FrameSettings &s) { s.recordId = host->liveId; });
        pages.store = &host->store;
        files.state = &host->workbench;
        files.pages = &pages;
        stack->attachFollowUps(&pages, &files, &controller);
        FileReaderManager::resetInstance();
        reader = FileReaderManager::getInstance();
        reader->setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(*host)));
        node = QStandardPaths::findExecutable("node");
        if (node.isEmpty() && !qEnvironmentVariable("CI").isEmpty())
            ADD_FAILURE() << "node is missing: scripts/test/install.sh installs nodejs and npm";
        if (!node.isEmpty() && !QFile::exists(converterModule()))
            ADD_FAILURE() << "jcampconverter is missing at " << converterModule().toStdString();
    }
    void TearDown() override
    {
        FileReaderManager::resetInstance();
        Translation::setInterfaceLanguage(-1);
        stack.reset();
        host->panel = nullptr;
        delete panel;
        host.reset();
        Prompter::setInstance(nullptr);
        SimulatedSdkFixture::TearDown();
        sandbox.reset();
    }

    // One frame of the scene's first spectrometer at 20 ms, read by the session's own thread;
    // the references of the ratio modes made from it as MeasurementStackTest makes them.
    void readScene()
    {
        ASSERT_FALSE(SceneStack::selectFirstSpectrometer(*stack).isEmpty());
        ASSERT_FALSE(stack->session()->integration().setIntegrationTime(20000, 0, 0).isRefused());
        useMode(RUNNING_MODE_SPECTROMETER);
        QObject context;
        int commits = 0;
        QObject::connect(&host->store, &DataSource::liveAcquisitionCommitted, &context, [&] { ++commits; });
        CollectControls controls;
        controls.integrationUs = 20000;
        controls.laserAuto = false;
        ASSERT_TRUE(stack->session()->startConfigured(collectConfiguration(controls, CollectTaskSingle)));
        ASSERT_TRUE(TestSupport::waitFor([&] { return commits > 0 && !stack->session()->status().acquisitionRunning(); }));
        x = host->store.arraysAt(0).wavelengths;
        s = host->store.arraysAt(0).rawSpectra;
        const int n = x.size();
        ASSERT_EQ(n, 2048);
        const SceneStack::References made = SceneStack::makeReferences(*stack, x, s);
        d = made.d;
        w = made.w;
        cal = made.cal;
        SceneStack::chooseFrameSettings(*stack, [](FrameSettings &choices) {
            choices.excitation = 785.0;
            choices.laserLevel = "100";
        });
    }

    void useMode(int mode)
    {
        SceneStack::useMode(*stack, host->workbench, mode);
        host->runningMode = mode;
    }

    // The numpy quantity of every mode row, pixel by pixel.
    std::vector<std::vector<double>> numpyQuantities()
    {
        auto list = [](const QVector<double> &v) {
            QStringList out;
            for (double e : v)
                out << QString::number(e, 'g', 17);
            return "np.array([" + out.join(',') + "])";
        };
        QString script = QString("import numpy as np\nx=%1\ns=%2\nd=%3\nw=%4\ncal=%5\n")
                             .arg(list(x), list(s), list(d), list(w), list(cal));
        for (const ModeRow &row : modeRows)
            script += QString("%1\nprint(' '.join(repr(float(v)) for v in q))\n").arg(row.numpy);
        const std::vector<double> all = TestSupport::pythonNumbers(script);
        std::vector<std::vector<double>> out;
        const size_t n = size_t(x.size());
        for (size_t r = 0; r * n < all.size(); ++r)
            out.emplace_back(all.begin() + long(r * n), all.begin() + long((r + 1) * n));
        return out;
    }

    // A frame of the mode measured by the stack in this acquisition state: the files it left in
    // folder, and the live record it became.
    QStringList measure(int code, int collectState, const QString &folder)
    {
        host->workbench.setCollectState(collectState);
        const QStringList before = newFiles(folder);
        stack->takeFrame(x, d, s, code);
        host->workbench.setCollectState(COLLECT_IDLE);
        QStringList after = newFiles(folder);
        for (const QString &old : before)
            after.removeAll(old);
        return after;
    }

    // The record the program's import makes of the file, and its y values.
    QString imported(const QString &path, const char *type, QVector<double> *y)
    {
        const int before = host->store.count();
        reader->importSpectrumFiles(type, {path}, ImportAxisWavelength);
        EXPECT_EQ(host->store.count(), before + 1) << path.toStdString();
        if (host->store.count() != before + 1)
            return QString();
        *y = host->store.arraysOf(before).rawSpectra;
        const QString unit = host->store.recordAt(before).value(RecordKey::YUnit).toString();
        host->store.removeAt(before);
        return unit;
    }

    QJsonArray jcampconverter(const QString &path)
    {
        QProcess p;
        p.start(node, {"--input-type=module", "-e", converterScript, converterModule(), path});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }

    QJsonObject spcOracle(const QString &path)
    {
        QFile script(TestSupport::sourceDir() + "/tests/fileformats/spc_oracle.py");
        EXPECT_TRUE(script.open(QIODevice::ReadOnly));
        bool ok = false;
        const QString out = TestSupport::runPython(QString::fromUtf8(script.readAll()), {"dump", path}, &ok);
        EXPECT_TRUE(ok) << out.toStdString();
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }

    // A follow-up file of one spectrum: its header names the word, the program's import keeps
    // what it names, and the values are the list's.
    void expectFollowUpFile(const QString &path, const Words &words, const QVector<double> &values, const std::string &what)
    {
        SCOPED_TRACE(what);
        const QByteArray bytes = bytesOf(path);
        const QByteArray first = bytes.left(bytes.indexOf('\n'));
        EXPECT_EQ(first.mid(first.indexOf(',') + 1), QByteArray(words.followUp)) << first.constData();
        QVector<double> read;
        EXPECT_EQ(imported(path, "CSV File(*.csv)", &read), QString(words.followUpReadBack));
        expectSameValues(read, values, 1e-5, what);
    }

    // The record page's four formats of the live record's list of this kind.
    void expectRecordPageFiles(int kind, const Words &words, const QVector<double> &values, const std::string &what)
    {
        const SpectrumRecord live = host->store.recordAt(0);
        const QVector<double> lx = host->store.xAxisAt(0, kind);
        for (const char *ending : {".csv", ".txt", ".jdx", ".spc"}) {
            SCOPED_TRACE(what + ending);
            const QString target = dir + "/page/" + QString::fromStdString(what) + ending;
            QDir().mkpath(dir + "/page");
            SpectrumRecord copy = live;
            copy[RecordKey::ExportFilePath] = target;
            ASSERT_EQ(panel->saveSpectrumFile(lx, values, copy, kind), target);
            const QByteArray bytes = bytesOf(target);
            QVector<double> read;
            const QString e = ending;
            if (e == ".csv") {
                EXPECT_TRUE(bytes.startsWith(QByteArray("Wavelength,") + words.csv + "\n")) << bytes.left(40).constData();
                EXPECT_EQ(imported(target, "CSV File(*.csv)", &read), QString(words.csvReadBack));
            } else if (e == ".txt") {
                EXPECT_TRUE(bytes.contains(QByteArray("\n##YUNITS:") + words.jcamp + "\n"));
                EXPECT_EQ(imported(target, "TXT File(*.txt)", &read), QString(words.jcamp));
            } else if (e == ".jdx") {
                EXPECT_EQ(imported(target, "JCAMP - DX(*.dx *.jdx)", &read), QString(words.jcamp));
                if (!node.isEmpty()) {
                    const QJsonArray spectra = jcampconverter(target);
                    ASSERT_EQ(spectra.size(), 1);
                    EXPECT_EQ(spectra[0].toObject().value("yunits").toString(), QString(words.jcamp));
                    QVector<double> publicY;
                    for (const QJsonValue &v : spectra[0].toObject().value("y").toArray())
                        publicY << v.toDouble();
                    expectSameValues(publicY, values, 1e-5, what + " (jcampconverter)");
                }
            } else {
                const QJsonObject f = spcOracle(target);
                EXPECT_EQ(f.value("ytype").toInt(), words.spc);
                QVector<double> publicY;
                for (const QJsonValue &v : f.value("y").toArray())
                    publicY << v.toDouble();
                // Single-precision floats.
                expectSameValues(publicY, values, 1e-6, what + " (struct)");
                QVector<double> programY;
                imported(target, "SPC File(*.spc)", &programY);
                expectSameValues(programY, values, 1e-6, what + " (import)");
                continue;
            }
            expectSameValues(read, values, 1e-5, what);
        }
    }

    std::unique_ptr<SettingsSandbox> sandbox;
    ScriptedPrompter prompter;
    std::unique_ptr<RecordTestHost> host;
    DataSourcePanel *panel = nullptr;
    LaserDrivers drivers;
    std::unique_ptr<MeasurementStack> stack;
    Pages pages;
    Files files;
    Controller controller;
    FileReaderManager *reader = nullptr;
    QString node;
    QString dir;
    QVector<double> x, s, d, w, cal, offsets;
};

} // namespace

TEST_F(WriterTable, EveryWriterNamesTheQuantityItsNumbersAreInEveryModeAndDisplay)
{
    readScene();
    if (HasFatalFailure())
        return;
    const std::vector<std::vector<double>> numpy = numpyQuantities();
    ASSERT_EQ(numpy.size(), sizeof(modeRows) / sizeof(modeRows[0]));
    FrameFollowUpRunner &runner = stack->followUpRunner();
    FollowUpChoices &followUps = runner.choices();

    // One row per writer of the program's own list; each checks one frame's files.
    struct Frame
    {
        const ModeRow *mode;
        const DisplayRow *display;
        const Words *words;        // what the displayed list is
        QVector<double> displayed; // the live record's displayed list
        std::string name;
    };
    const std::map<ListWriter, std::function<void(const Frame &)>> rows = {
        {ListWriter::RecordPage,
         [&](const Frame &f) {
             const int kind = RecordQuantity::writtenKind(ListWriter::RecordPage, f.display->display);
             expectRecordPageFiles(kind, *f.words, f.displayed, f.name + "-page");
         }},
        {ListWriter::ScanGroup,
         [&](const Frame &f) {
             // A mapping group of one member, the live record's copy: "##Y_AXIS:" names what the
             // member's displayed list is, its points are the list's.
             SpectrumRecord group = host->store.recordAt(0);
             group[RecordKey::Id] = QUuid::createUuid();
             group[RecordKey::Name] = "grid";
             QTreeWidgetItem *item = panel->addSpectrumItem(group, false);
             SpectrumRecord member = host->store.recordAt(0);
             member[RecordKey::Id] = QUuid::createUuid();
             member[RecordKey::IndexX] = 0;
             member[RecordKey::IndexY] = 1;
             host->store.append(host->store.arraysAt(0), member);
             panel->addDataItem(item, member, Qt::Checked, "1", "1");
             const QString path = dir + "/group-" + QString::fromStdString(f.name) + ".mic";
             SpectrumRecord r = group;
             r[RecordKey::ExportFilePath] = path;
             ASSERT_TRUE(panel->saveMicFile(r, item));
             const QList<QByteArray> lines = bytesOf(path).split('\n');
             ASSERT_GT(lines.size(), 12);
             const bool countWord = f.words == &counts || f.words == &intensity;
             EXPECT_EQ(lines[2], QByteArray("##Y_AXIS:") + (countWord ? "COUNT" : f.words->jcamp));
             QVector<double> read;
             for (int i = 11; i < lines.size() && lines[i].contains(','); ++i)
                 read << lines[i].mid(lines[i].indexOf(',') + 1).toDouble();
             expectSameValues(read, f.displayed, 1e-5, f.name + "-scan-group");
             host->store.removeAt(host->store.indexOfId(member.value(RecordKey::Id).toUuid()));
         }},
        {ListWriter::Automatic,
         [&](const Frame &f) {
             const QString folder = dir + "/auto/" + QString::fromStdString(f.name);
             QDir().mkpath(folder);
             sandbox->store()->setFastSavePath(folder);
             stack->session()->fastSave().beginFastSaveRun();
             followUps.autoSaving = true;
             followUps.saveFileLayout = 0;
             const QStringList written = measure(CollectTaskSingle, COLLECT_SINGLE, folder);
             followUps.autoSaving = false;
             ASSERT_EQ(written.size(), 1) << f.name;
             expectFollowUpFile(written[0], *f.words, host->store.yDataAt(0), f.name + "-automatic");
         }},
        {ListWriter::Continuous,
         [&](const Frame &f) {
             const QString folder = dir + "/continuous/" + QString::fromStdString(f.name);
             QDir().mkpath(folder);
             sandbox->store()->setFastSavePath(folder);
             stack->session()->fastSave().beginFastSaveRun();
             followUps.autoSaving = true;
             followUps.saveFileLayout = 0;
             const QStringList written = measure(CollectTaskContinuous, COLLECT_CONTINUOUS, folder);
             followUps.autoSaving = false;
             ASSERT_EQ(written.size(), 1) << f.name;
             expectFollowUpFile(written[0], *f.words, host->store.yDataAt(0), f.name + "-continuous");
         }},
        {ListWriter::Period,
         [&](const Frame &f) {
             const QString folder = dir + "/period/" + QString::fromStdString(f.name);
             QDir().mkpath(folder);
             pages.periodPath = folder + "/period.csv";
             stack->conductor().run() = FrameRun();
             const QStringList written = measure(CollectTaskSingle, COLLECT_PERIODIC, folder);
             ASSERT_EQ(written.size(), 1) << f.name;
             expectFollowUpFile(written[0], *f.words, host->store.yDataAt(0), f.name + "-period");
             // One file of rows: the x caption names the rows' quantity (counts say nothing).
             FrameRun oneFile;
             oneFile.periodSingleFile = 1;
             stack->conductor().run() = oneFile;
             pages.periodPath = folder + "/rows.csv";
             ASSERT_EQ(measure(CollectTaskSingle, COLLECT_PERIODIC, folder).size(), 1);
             const QByteArray rows = bytesOf(folder + "/rows.csv");
             const QByteArray caption = rows.left(rows.indexOf(','));
             if (QByteArray(f.words->followUp) == "Count")
                 EXPECT_FALSE(caption.contains(' ')) << caption.constData();
             else
                 EXPECT_TRUE(caption.endsWith(QByteArray(" ") + f.words->followUp)) << caption.constData();
             const QList<QByteArray> row = rows.split('\n').value(1).split(',');
             ASSERT_GT(row.size(), 700 + 2);
             const double v = host->store.yDataAt(0)[700];
             EXPECT_NEAR(row[700 + 2].toDouble(), v, 1e-5 * std::max(1.0, std::abs(v)));
         }},
        {ListWriter::TimeSequence,
         [&](const Frame &f) {
             // A sample of one value a line: the layout names no quantity; the value is the
             // displayed list's at the dialog's pixel.
             const QString folder = dir + "/sequence/" + QString::fromStdString(f.name);
             QDir().mkpath(folder);
             pages.periodPath = folder + "/sequence.csv";
             const QStringList written = measure(CollectTaskSingle, COLLECT_INTENSITY_SERIES, folder);
             ASSERT_EQ(written.size(), 1) << f.name;
             const QList<QByteArray> line = bytesOf(written[0]).trimmed().split(',');
             ASSERT_EQ(line.size(), 2);
             EXPECT_NEAR(line[1].toDouble(), host->store.yDataAt(0)[pages.samplePixel],
                         1e-5 * std::max(1.0, std::abs(host->store.yDataAt(0)[pages.samplePixel])));
         }},
        {ListWriter::ScanPoint,
         [&](const Frame &f) {
             const QString folder = dir + "/scan/" + QString::fromStdString(f.name);
             QDir().mkpath(folder);
             pages.point = FollowUpScanPoint();
             pages.point.indexY = 1;
             pages.point.scanName = "map";
             pages.point.folder = folder;
             // A Raman scan's points go beside the period file.
             pages.periodPath = folder;
             FrameRun run;
             run.scanSummaryFile = folder + "/summary.txt";
             stack->conductor().run() = run;
             const QStringList written = measure(CollectTaskSingle, COLLECT_SCAN_POINT, folder);
             ASSERT_EQ(written.size(), 2) << written.join(' ').toStdString();
             const QString point = written.filter(".csv").value(0);
             expectFollowUpFile(point, *f.words, host->store.yDataAt(0), f.name + "-scan-point");
             // The scan's file: the x caption names the rows' values too.
             const QByteArray summary = bytesOf(folder + "/summary.txt");
             const QByteArray caption = summary.left(summary.indexOf(','));
             if (QByteArray(f.words->followUp) == "Count")
                 EXPECT_FALSE(caption.contains(' ')) << caption.constData();
             else
                 EXPECT_TRUE(caption.endsWith(QByteArray(" ") + f.words->followUp)) << caption.constData();
         }},
        {ListWriter::FastSave,
         [&](const Frame &f) {
             // The writer stores the frames as they arrived: counts, whatever is displayed.
             EXPECT_EQ(RecordQuantity::writtenKind(ListWriter::FastSave, f.display->display), RecordQuantity::RawList);
             const QString title = stack->session()->fastSave().writer()->quantityTitleOfFrames();
             const QString path = dir + "/fast-" + QString::fromStdString(f.name) + ".csv";
             const QVector<double> raw = host->store.arraysAt(0).rawSpectra;
             QFile out(path);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write(FastsaveText::separateFileText("Wavelength", host->store.arraysAt(0).wavelengths, raw, {}, false, title));
             out.close();
             expectFollowUpFile(path, counts, raw, f.name + "-fast-save");
         }},
        {ListWriter::SuperSpeed,
         [&](const Frame &f) {
             // An ultra-fast run's file: a row of raw counts per frame, under the x values; it
             // names no quantity, its values are the frames as read.
             EXPECT_EQ(RecordQuantity::writtenKind(ListWriter::SuperSpeed, f.display->display), RecordQuantity::RawList);
             const QVector<double> raw = host->store.arraysAt(0).rawSpectra;
             SuperSpeedStore frames;
             ASSERT_EQ(frames.allocate(1, raw.size()), SuperSpeedStore::Allocated);
             frames.storeFrame(0, raw.constData(), raw.size());
             QStringList labels;
             for (double v : host->store.arraysAt(0).wavelengths)
                 labels << QString::number(v, 'g', 6);
             const QString path = dir + "/superspeed-" + QString::fromStdString(f.name) + ".csv";
             QString error;
             ASSERT_TRUE(SuperSpeedFile::write(path, "Wavelength", labels, frames, 1, false, {}, &error))
                 << error.toStdString();
             const QList<QByteArray> lines = bytesOf(path).split('\n');
             ASSERT_GE(lines.size(), 2);
             EXPECT_FALSE(lines[0].contains("Count") || lines[0].contains("Transmitt") || lines[0].contains("Absorb"));
             const QList<QByteArray> cells = lines[1].split(',');
             ASSERT_GE(cells.size(), raw.size() + 1);
             QVector<double> read;
             for (int i = 0; i < raw.size(); ++i)
                 read << cells[i + 1].toDouble();
             expectSameValues(read, raw, 1e-5, f.name + "-super-speed");
         }},
        {ListWriter::ColourSide,
         [&](const Frame &f) {
             // The colour file holds the colour results of the processed list: it names the
             // colour quantities, never a spectrum's.
             EXPECT_EQ(RecordQuantity::writtenKind(ListWriter::ColourSide, f.display->display), RecordQuantity::ProcessedList);
             QVariantMap results;
             results["3:XYZ"] = QVariantList{95.05, 100.0, 108.88};
             const QString path = dir + "/colour-" + QString::fromStdString(f.name) + ".csv";
             ASSERT_TRUE(ColourFileWriter::write(0, path, results, ColourRowContext()));
             const QByteArray bytes = bytesOf(path);
             EXPECT_EQ(bytes, QByteArray("3:XYZ,95.05, 100.00, 108.88\n"));
         }},
        {ListWriter::LibraryExport,
         [&](const Frame &f) {
             // A library file names its values "强度" and no unit: read back it stays so, and a
             // later export in this mode says the file's word, never the running mode's.
             const QString path = dir + "/library-" + QString::fromStdString(f.name) + ".csv";
             ASSERT_TRUE(LibraryExport::writeFile(path, LibraryExport::csvText(x, f.displayed, true)));
             const int index = host->store.count();
             reader->importSpectrumFiles("CSV File(*.csv)", {path}, ImportAxisWavelength);
             ASSERT_EQ(host->store.count(), index + 1);
             const SpectrumRecord record = host->store.recordAt(index);
             expectSameValues(host->store.arraysOf(index).rawSpectra, f.displayed, 1e-5, f.name + "-library");
             // As read: the file's own word for intensities, or an arbitrary unit.
             for (int kind : {RecordQuantity::RawList, RecordQuantity::ProcessedList}) {
                 const ListQuantity q = RecordQuantity::ofList(record, kind, ListQuantity());
                 EXPECT_TRUE(q.unit == SpectrumFileHeader::YUnit::Intensity || q.unit == SpectrumFileHeader::YUnit::Arbitrary)
                     << f.name << " unit " << int(q.unit);
                 EXPECT_TRUE(q.word.isEmpty()) << q.word.toStdString();
             }
             host->store.removeAt(index);
         }},
        {ListWriter::RemoteReply,
         [&](const Frame &f) {
             // The controller is answered the spectrum as it arrived: the raw counts.
             EXPECT_EQ(RecordQuantity::writtenKind(ListWriter::RemoteReply, f.display->display), RecordQuantity::RawList);
             EXPECT_EQ(controller.answered, host->store.arraysAt(0).rawSpectra) << f.name;
         }},
    };
    for (ListWriter writer : RecordQuantity::listWriters())
        EXPECT_TRUE(rows.count(writer)) << "the writer " << RecordQuantity::writerName(writer) << " has no row";

    for (size_t m = 0; m < sizeof(modeRows) / sizeof(modeRows[0]); ++m) {
        const ModeRow &mode = modeRows[m];
        for (const DisplayRow &display : displayRows) {
            Frame f;
            f.mode = &mode;
            f.display = &display;
            f.name = std::string(mode.name) + "-" + display.name;
            SCOPED_TRACE(f.name);
            useMode(mode.mode);
            SceneStack::chooseFrameSettings(*stack, [&display](FrameSettings &s) { s.absorbance = display.absorbanceChosen; });
            stack->setAbsorbanceShown(display.absorbanceChosen);
            host->absorbance = display.absorbanceChosen;
            host->workbench.setDisplayMode(display.display);
            // The live record of this mode and display.
            measure(CollectTaskContinuous, COLLECT_CONTINUOUS, dir + "/none");
            ASSERT_EQ(host->store.indexOfId(host->liveId), 0);
            const bool raw = display.display == DISPLAY_RAW;
            f.words = raw ? &counts : (display.absorbanceChosen ? mode.chosen : mode.plain);
            f.displayed = host->store.yDataAt(0);
            // What the numbers are: the raw counts as they came, or the mode's quantity as numpy
            // computes it (with the absorbance choice, -log10 of the transmittance).
            const QVector<double> &processed = host->store.arraysAt(0).processedSpectra;
            if (raw) {
                EXPECT_EQ(f.displayed, s);
            } else {
                for (int i = 0; i < processed.size(); i += 211) {
                    double q = numpy[m][size_t(i)];
                    if (display.absorbanceChosen && f.words == &absorbance && mode.mode != RUNNING_MODE_CONCENTRATION)
                        q = -std::log10(std::abs(q) / 100.0);
                    ASSERT_NEAR(processed[i], q, 1e-6 * std::max(1.0, std::abs(q))) << "pixel " << i;
                }
            }
            for (ListWriter writer : RecordQuantity::listWriters()) {
                SCOPED_TRACE(RecordQuantity::writerName(writer));
                const auto row = rows.find(writer);
                if (row != rows.end())
                    row->second(f);
            }
        }
    }
}

// Values the measurement could not take (the reference equal to its dark, a clipped pixel) are
// never written as numbers: the follow-up files write "NaN" there, the record page's formats
// leave those points out and say which; the record keeps which pixels they are.
TEST_F(WriterTable, ValuesThatCannotBeMeasuredAreMarkedInEveryFormat)
{
    readScene();
    if (HasFatalFailure())
        return;
    useMode(RUNNING_MODE_TRANSMISSION);
    host->workbench.setDisplayMode(DISPLAY_PROCESSED);
    ModeReferences &m = stack->references().references(RUNNING_MODE_TRANSMISSION);
    QVector<int> expected;
    for (int i = 100; i < 110; ++i) {
        m.white[i] = m.whiteDark[i];
        expected << i;
    }
    QVector<double> clipped = s;
    const double fullScale = double(stack->session()->status().fullScaleCount());
    ASSERT_GT(fullScale, 1.0);
    clipped[500] = fullScale;
    expected << 500;
    s = clipped;

    const QString folder = dir + "/unmeasured";
    QDir().mkpath(folder);
    sandbox->store()->setFastSavePath(folder);
    stack->session()->fastSave().beginFastSaveRun();
    stack->followUpRunner().choices().autoSaving = true;
    const QStringList written = measure(CollectTaskSingle, COLLECT_SINGLE, folder);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(RecordQuantity::unmeasuredOf(host->store.recordAt(0), RecordQuantity::ProcessedList), expected);
    EXPECT_TRUE(RecordQuantity::unmeasuredOf(host->store.recordAt(0), RecordQuantity::RawList).isEmpty());

    // The follow-up file: "NaN" exactly at those pixels, numbers elsewhere (numpy reads both).
    const QList<QByteArray> lines = bytesOf(written[0]).split('\n');
    ASSERT_GE(lines.size(), 2049);
    for (int i = 0; i < 2048; ++i) {
        const QByteArray value = lines[i + 1].mid(lines[i + 1].indexOf(',') + 1);
        if (expected.contains(i))
            EXPECT_EQ(value, QByteArray("NaN")) << i;
        else
            ASSERT_NE(value, QByteArray("NaN")) << i;
    }
    bool ok = false;
    const QString nans = TestSupport::runPython(
        "import sys, numpy as np\n"
        "a = np.genfromtxt(sys.argv[1], delimiter=',', skip_header=1)\n"
        "print(' '.join(str(i) for i in np.flatnonzero(np.isnan(a[:, 1]))))\n",
        {written[0]}, &ok);
    EXPECT_TRUE(ok) << nans.toStdString();
    QStringList want;
    for (int i : expected)
        want << QString::number(i);
    EXPECT_EQ(nans.trimmed(), want.join(' '));

    // The program's import reads the follow-up file back with every measured point, leaves out
    // the marked ones and names how many.
    {
        prompter.prompts.clear();
        QVector<double> read;
        imported(written[0], "CSV File(*.csv)", &read);
        EXPECT_EQ(read.size(), 2048 - expected.size());
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_TRUE(prompter.prompts[0].text.contains(QString::fromUtf8("11 个点的值为 NaN"))) << prompter.prompts[0].text.toStdString();
    }

    // The record page: the points are left out of every format and the operator is told.
    const SpectrumRecord live = host->store.recordAt(0);
    for (const char *ending : {".csv", ".txt", ".jdx", ".spc"}) {
        SCOPED_TRACE(ending);
        prompter.prompts.clear();
        const QString target = folder + "/page" + ending;
        SpectrumRecord copy = live;
        copy[RecordKey::ExportFilePath] = target;
        ASSERT_EQ(panel->saveSpectrumFile(host->store.xAxisAt(0, 3), host->store.yDataAt(0, 3), copy, 3), target);
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_TRUE(prompter.prompts[0].text.contains(QString::fromUtf8("11 个点"))) << prompter.prompts[0].text.toStdString();
        const char *type = QByteArray(ending) == ".csv"   ? "CSV File(*.csv)"
                           : QByteArray(ending) == ".txt" ? "TXT File(*.txt)"
                           : QByteArray(ending) == ".jdx" ? "JCAMP - DX(*.dx *.jdx)"
                                                          : "SPC File(*.spc)";
        QVector<double> read;
        imported(target, type, &read);
        EXPECT_EQ(read.size(), 2048 - expected.size());
    }
}
