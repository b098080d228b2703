// Every file the record page writes names the quantity of the list it holds, whatever the display
// and the running mode show when it is written: running mode of the measurement × list exported ×
// format, read back by public readers (jcampconverter, the JCAMP-DX reader written from the
// standard, the SPC header unpacked with struct) and by the program's own import. Quantities the
// program holds no unit of keep the file's own word, and points that are not finite numbers are
// left out with a notice.
#include "RecordTestHost.h"

#include "JcampconverterReader.h"

#include "ui/records/FileReaderImport.h"
#include "ui/records/RecordImportHosts.h"
#include "ui/fileformats/FileReaderManager.h"
#include "app/Translation.h"
#include "app/WorkbenchCodes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeWidget>

#include <cmath>
#include <limits>

namespace {

const char *quantityConverterScript = JcampconverterReader::quantityScript();

QString quantityConverterModule()
{
    return JcampconverterReader::moduleFile(QStringLiteral(TARVEX_NPM_DIR));
}

// What a file of each format says for one quantity: the JCAMP-DX and text YUNITS, the CSV caption,
// the SPC y type code, and the record text the program's import keeps when it reads it back.
struct Words
{
    const char *jcamp;
    const char *csv;
    int spc;
    const char *readBack;     // from JCAMP-DX, TXT and SPC
    const char *csvReadBack;  // from CSV
    const char *spcReadBack;  // from SPC (code 0 reads as an arbitrary unit)
};

// Counts: the raw and dark-subtracted lists of every measurement.
const Words counts{"COUNTS", "Count", 4, "COUNTS", "COUNTS", "COUNTS"};

struct ModeRow
{
    const char *name;
    int runningMode;
    bool absorbance;
    // What the measurement's processed list holds (the text the pipeline keeps with the record).
    const char *kept;
    Words processed;
};

const ModeRow modeRows[] = {
    {"spectrometer", RUNNING_MODE_SPECTROMETER, false, "Intensity", {"Intensity", "Count", 0, "Intensity", "COUNTS", "ARBITRARY UNITS"}},
    {"raman", RUNNING_MODE_RAMAN, false, "Intensity", {"Intensity", "Count", 0, "Intensity", "COUNTS", "ARBITRARY UNITS"}},
    {"transmission", RUNNING_MODE_TRANSMISSION, false, "TRANSMITTANCE",
     {"TRANSMITTANCE", "Transmittance", 128, "TRANSMITTANCE", "TRANSMITTANCE", "TRANSMITTANCE"}},
    {"transmission-a", RUNNING_MODE_TRANSMISSION, true, "ABSORBANCE",
     {"ABSORBANCE", "Absorbance", 2, "ABSORBANCE", "ABSORBANCE", "ABSORBANCE"}},
    {"absorbance-t", RUNNING_MODE_ABSORBANCE, false, "TRANSMITTANCE",
     {"TRANSMITTANCE", "Transmittance", 128, "TRANSMITTANCE", "TRANSMITTANCE", "TRANSMITTANCE"}},
    {"absorbance-a", RUNNING_MODE_ABSORBANCE, true, "ABSORBANCE",
     {"ABSORBANCE", "Absorbance", 2, "ABSORBANCE", "ABSORBANCE", "ABSORBANCE"}},
    {"concentration", RUNNING_MODE_CONCENTRATION, false, "ABSORBANCE",
     {"ABSORBANCE", "Absorbance", 2, "ABSORBANCE", "ABSORBANCE", "ABSORBANCE"}},
    {"reflection", RUNNING_MODE_REFLECTION, false, "REFLECTANCE",
     {"REFLECTANCE", "Reflectance", 129, "REFLECTANCE", "REFLECTANCE", "REFLECTANCE"}},
    {"radiometry", RUNNING_MODE_RADIOMETRY, false, "IRRADIANCE",
     {"IRRADIANCE", "IRRADIANCE", 0, "IRRADIANCE", "IRRADIANCE", "IRRADIANCE"}},
};

struct FormatRow
{
    const char *action;
    const char *ending;
    const char *importType;
};

const FormatRow formatRows[] = {{"CSV", ".csv", "CSV File(*.csv)"},
                                {"TXT", ".txt", "TXT File(*.txt)"},
                                {"JCAMP-DX", ".jdx", "JCAMP - DX(*.dx *.jdx)"},
                                {"SPC", ".spc", "SPC File(*.spc)"}};

class ExportQuantities : public RecordPageFixture
{
protected:
    void SetUp() override
    {
        RecordPageFixture::SetUp();
        dir = TestSupport::makeTempDir("quantities");
        settings = ConfigManager::getInstance();
        settings->setLanguage(3);
        settings->setXAxisType(XAXIS_WAVELENGTH);
        Translation::setInterfaceLanguage(3);
        FileReaderManager::resetInstance();
        reader = FileReaderManager::getInstance();
        reader->setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(*host)));
        node = QStandardPaths::findExecutable("node");
        if (node.isEmpty() && !qEnvironmentVariable("CI").isEmpty())
            ADD_FAILURE() << "node is missing: scripts/test/install.sh installs nodejs and npm";
        if (!node.isEmpty() && !QFile::exists(quantityConverterModule()))
            ADD_FAILURE() << "jcampconverter is missing at " << quantityConverterModule().toStdString();
    }
    void TearDown() override
    {
        FileReaderManager::resetInstance();
        Translation::setInterfaceLanguage(-1);
        RecordPageFixture::TearDown();
    }

    QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    QString jcampconverterYUnits(const QString &path, int *points)
    {
        QProcess p;
        p.start(node, {"--input-type=module", "-e", quantityConverterScript, quantityConverterModule(), path});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        const QJsonArray spectra = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        EXPECT_EQ(spectra.size(), 1) << path.toStdString();
        if (spectra.isEmpty())
            return QString();
        *points = spectra[0].toObject().value("x").toArray().size();
        return spectra[0].toObject().value("yunits").toString();
    }

    QString standardReaderYUnits(const QString &path)
    {
        QFile script(TestSupport::sourceDir() + "/tests/fileformats/spectrum_reader.py");
        EXPECT_TRUE(script.open(QIODevice::ReadOnly));
        bool ok = false;
        const QString out = TestSupport::runPython(QString::fromUtf8(script.readAll()), {path}, &ok);
        EXPECT_TRUE(ok) << out.toStdString();
        const QJsonArray spectra = QJsonDocument::fromJson(out.toUtf8()).array();
        EXPECT_EQ(spectra.size(), 1);
        return spectra.isEmpty() ? QString()
                                 : spectra[0].toObject().value("labels").toObject().value("YUNITS").toString();
    }

    QJsonObject spcFields(const QString &path, const char *how = "dump")
    {
        QFile script(TestSupport::sourceDir() + "/tests/fileformats/spc_oracle.py");
        EXPECT_TRUE(script.open(QIODevice::ReadOnly));
        bool ok = false;
        const QString out = TestSupport::runPython(QString::fromUtf8(script.readAll()), {how, path}, &ok);
        EXPECT_TRUE(ok) << out.toStdString();
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }

    // The record text the program's import keeps for the file, and its point count.
    QString importedYUnit(const QString &path, const char *type, int *points = nullptr)
    {
        const int before = host->store.count();
        reader->importSpectrumFiles(type, {path}, ImportAxisWavelength);
        EXPECT_EQ(host->store.count(), before + 1) << path.toStdString();
        if (host->store.count() != before + 1)
            return QString();
        if (points)
            *points = host->store.arraysOf(before).rawSpectra.size();
        return host->store.recordAt(before).value(RecordKey::YUnit).toString();
    }

    // Checks what the file at path says of its y values, by every reader there is for its format.
    void expectNames(const QString &path, const FormatRow &format, const Words &w, int points, const std::string &what)
    {
        SCOPED_TRACE(what);
        const QByteArray bytes = bytesOf(path);
        const QString ending = format.ending;
        int read = 0;
        if (ending == ".csv") {
            EXPECT_TRUE(bytes.startsWith(QByteArray("Wavelength,") + w.csv + "\n")) << bytes.left(40).constData();
            EXPECT_EQ(importedYUnit(path, format.importType, &read), QString(w.csvReadBack));
        } else if (ending == ".txt") {
            EXPECT_TRUE(bytes.contains(QByteArray("\n##YUNITS:") + w.jcamp + "\n"));
            EXPECT_EQ(importedYUnit(path, format.importType, &read), QString(w.readBack));
        } else if (ending == ".jdx") {
            EXPECT_EQ(standardReaderYUnits(path), QString(w.jcamp));
            if (!node.isEmpty()) {
                int converted = 0;
                EXPECT_EQ(jcampconverterYUnits(path, &converted), QString(w.jcamp));
                EXPECT_EQ(converted, points);
            }
            EXPECT_EQ(importedYUnit(path, format.importType, &read), QString(w.readBack));
        } else {
            const QJsonObject f = spcFields(path);
            EXPECT_EQ(f.value("ytype").toInt(), w.spc);
            EXPECT_EQ(f.value("npts").toInt(), points);
            EXPECT_EQ(importedYUnit(path, format.importType, &read), QString(w.spcReadBack));
        }
        EXPECT_EQ(read, points);
    }

    QString dir;
    QString node;
    ConfigManager *settings = nullptr;
    FileReaderManager *reader = nullptr;
};

} // namespace

// Each running mode's measurement, each list of it exported by its batch command, each format; the
// window shows something else all along (a processed absorbance display of a Raman run), which
// decides nothing.
TEST_F(ExportQuantities, theListExportedDecidesInEveryModeAndFormat)
{
    host->runningMode = RUNNING_MODE_RAMAN;
    host->absorbance = true;
    host->workbench.setDisplayMode(DISPLAY_PROCESSED);
    struct ListRow
    {
        void (DataSourcePanel::*slot)();
        const char *word;
        bool processed;
    };
    const ListRow lists[] = {{&DataSourcePanel::exportBatchOriginalSpectrum, "_org", false},
                             {&DataSourcePanel::exportBatchOffDarkSpectrum, "_OffDark", false},
                             {&DataSourcePanel::exportBatchProcessedSpectrum, "_processed", true}};
    QTreeWidgetItem *previous = nullptr;
    for (const ModeRow &mode : modeRows) {
        SpectrumRecord record = makeRecord(mode.name);
        record[RecordKey::YUnit] = mode.kept;
        record[RecordKey::Device] = "SIM-1";
        const SpectrumArraySet arrays = makeArrays(6, 500, 1, [](int i) { return 0.25 + 0.125 * i; });
        host->store.append(arrays, record);
        QTreeWidgetItem *item = panel->addSpectrumItem(record, true);
        if (previous)
            previous->setCheckState(0, Qt::Unchecked);
        previous = item;
        for (const ListRow &list : lists) {
            for (const FormatRow &format : formatRows) {
                const QString folder = TestSupport::makeTempDir("quantity-batch");
                prompter.pathAnswers << folder;
                QAction action(format.action);
                QObject::connect(&action, &QAction::triggered, panel, list.slot);
                action.trigger();
                const QString path = folder + "/" + mode.name + list.word + format.ending;
                ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
                // The imports add their records unticked for the next batch.
                const int before = host->store.count();
                expectNames(path, format, list.processed ? mode.processed : counts, 6,
                            std::string(mode.name) + list.word + format.ending);
                if (host->store.count() > before) {
                    auto *tree = panel->findChild<QTreeWidget *>("treeWidget");
                    for (int t = 0; t < tree->topLevelItemCount(); ++t) {
                        QTreeWidgetItem *top = tree->topLevelItem(t);
                        if (top != item)
                            top->setCheckState(0, Qt::Unchecked);
                    }
                }
            }
        }
    }
}

// The quick save writes the displayed list of the live record: counts on the raw display, the
// measurement's quantity on the processed one, whatever mode the window is in by then.
TEST_F(ExportQuantities, theQuickSaveNamesTheDisplayedListsQuantity)
{
    settings->setFastSavePath(dir);
    host->runningMode = RUNNING_MODE_SPECTROMETER;
    host->absorbance = false;
    for (const ModeRow &mode : modeRows) {
        for (int display : {DISPLAY_RAW, DISPLAY_DARK_SUBTRACTED, DISPLAY_PROCESSED}) {
            SCOPED_TRACE(std::string(mode.name) + " display " + std::to_string(display));
            host->workbench.setDisplayMode(display);
            SpectrumRecord live;
            live[RecordKey::Name] = QString::fromUtf8("采集图谱");
            live[RecordKey::Id] = host->liveId;
            live[RecordKey::YUnit] = mode.kept;
            host->store.setLastAcquisition(makeArrays(5, 500, 1, [](int i) { return 1.0 + i; }), live);
            panel->commitLastAcquisition();
            const QStringList before = QDir(dir).entryList({"fast-*.csv"});
            panel->quickSaveLastAcquisition();
            QStringList after = QDir(dir).entryList({"fast-*.csv"});
            for (const QString &old : before)
                after.removeAll(old);
            ASSERT_EQ(after.size(), 1);
            const Words &w = display == DISPLAY_PROCESSED ? mode.processed : counts;
            EXPECT_TRUE(bytesOf(dir + "/" + after[0]).startsWith(QByteArray("Wavelength,") + w.csv + "\n"));
        }
    }
}

// Quantities the program holds no unit of (Kubelka–Munk, log(1/R), a variance block) keep the
// file's own word through import and every export, and are never written as counts.
TEST_F(ExportQuantities, unitsOfNoHeldQuantityKeepTheFilesWord)
{
    host->runningMode = RUNNING_MODE_SPECTROMETER;
    host->workbench.setDisplayMode(DISPLAY_RAW);
    struct Source
    {
        const char *name;
        QByteArray text;
        const char *type;
        const char *kept;      // the record's text after import
        int spc;               // the SPC code its exports carry
        const char *spcLabel;  // the y label an SPC export carries ("" when the code says it)
        const char *csv;       // the CSV caption of its exports
    };
    const QByteArray points = "500,0.5\n501,0.25\n502,0.125\n";
    auto jdx = [](const char *yUnits) {
        return QByteArray("##TITLE=src\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=UV/VIS SPECTRUM\r\n##XUNITS=NANOMETERS\r\n##YUNITS=")
               + yUnits + "\r\n##FIRSTX=500\r\n##LASTX=502\r\n##NPOINTS=3\r\n##XYDATA=(X++(Y..Y))\r\n500 0.5 0.25 0.125\r\n##END=\r\n";
    };
    const Source sources[] = {
        {"km.jdx", jdx("KUBELKA-MUNK"), "JCAMP - DX(*.dx *.jdx)", "KUBELKA-MUNK", 3, "", "KUBELKA-MUNK"},
        {"logr.csv", "Wavelength,log(1/R)\n" + points, "CSV File(*.csv)", "log(1/R)", 10, "", "log(1/R)"},
        {"variance.jdx", jdx("VARIANCE"), "JCAMP - DX(*.dx *.jdx)", "VARIANCE", 0, "VARIANCE", "VARIANCE"},
    };
    for (const Source &s : sources) {
        SCOPED_TRACE(s.name);
        const QString source = dir + "/" + s.name;
        {
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(s.text);
        }
        const int index = host->store.count();
        ASSERT_EQ(importedYUnit(source, s.type), QString(s.kept));
        const SpectrumRecord imported = host->store.recordAt(index);
        const QVector<double> x = host->store.arraysOf(index).wavelengths;
        const QVector<double> y = host->store.arraysOf(index).rawSpectra;
        for (const FormatRow &format : formatRows) {
            SCOPED_TRACE(format.ending);
            const QString target = dir + "/" + QString(s.name).section('.', 0, 0) + "-out" + format.ending;
            SpectrumRecord copy = imported;
            copy[RecordKey::ExportFilePath] = target;
            ASSERT_EQ(panel->saveSpectrumFile(x, y, copy, 1), target);
            const QByteArray bytes = bytesOf(target);
            EXPECT_FALSE(bytes.contains("COUNTS"));
            if (QString(format.ending) == ".csv") {
                EXPECT_TRUE(bytes.startsWith(QByteArray("Wavelength,") + s.csv + "\n"));
            } else if (QString(format.ending) == ".txt") {
                EXPECT_TRUE(bytes.contains(QByteArray("\n##YUNITS:") + s.kept + "\n"));
            } else if (QString(format.ending) == ".jdx") {
                EXPECT_EQ(standardReaderYUnits(target), QString(s.kept));
                if (!node.isEmpty()) {
                    int n = 0;
                    EXPECT_EQ(jcampconverterYUnits(target, &n), QString(s.kept));
                }
            } else {
                EXPECT_EQ(spcFields(target).value("ytype").toInt(), s.spc);
                if (*s.spcLabel) {
                    EXPECT_EQ(spcFields(target, "text").value("ylabel").toString(), QString(s.spcLabel));
                }
            }
            // Read back by the program, the word is the same (an SPC code by its Galactic name).
            const QString back = importedYUnit(target, format.importType);
            if (QString(format.ending) == ".spc" && !*s.spcLabel)
                EXPECT_FALSE(back.isEmpty());
            else
                EXPECT_EQ(back, QString(s.kept));
        }
    }
}

// An FID on the wavenumber axis has x = 0 at its first point, which makes 1e7 / x infinite: the
// point is left out of every format, the operator told which; a list of no finite point is
// refused with nothing written.
TEST_F(ExportQuantities, pointsThatAreNotFiniteAreLeftOutAndNamed)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVector<double> x{inf, 25000, 20000, 15000};
    const QVector<double> y{3, 4, nan, 6};
    for (const FormatRow &format : formatRows) {
        SCOPED_TRACE(format.ending);
        prompter.prompts.clear();
        const QString target = dir + "/fid" + format.ending;
        SpectrumRecord r = makeRecord("fid");
        r[RecordKey::ExportFilePath] = target;
        ASSERT_EQ(panel->saveSpectrumFile(x, y, r), target);
        const QByteArray bytes = bytesOf(target);
        EXPECT_FALSE(bytes.contains("nan"));
        EXPECT_FALSE(bytes.contains("inf"));
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(prompter.prompts[0].kind, "information");
        EXPECT_TRUE(prompter.prompts[0].text.contains(QString::fromUtf8("2 个点"))) << prompter.prompts[0].text.toStdString();
        EXPECT_TRUE(prompter.prompts[0].text.contains(QString::fromUtf8("第 1 点"))) << prompter.prompts[0].text.toStdString();
        EXPECT_TRUE(prompter.prompts[0].text.contains(QString::fromUtf8("第 3 点"))) << prompter.prompts[0].text.toStdString();
        int read = 0;
        importedYUnit(target, format.importType, &read);
        EXPECT_EQ(read, 2);
    }
    prompter.prompts.clear();
    const QString none = dir + "/none.csv";
    SpectrumRecord r = makeRecord("none");
    r[RecordKey::ExportFilePath] = none;
    EXPECT_TRUE(panel->saveSpectrumFile({inf, nan}, {1, 2}, r).isEmpty());
    EXPECT_FALSE(QFile::exists(none));
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].kind, "warning");
}

