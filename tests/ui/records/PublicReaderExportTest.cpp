// The record page's JCAMP-DX exports as public readers see them: the npm package jcampconverter
// (installed by scripts/test/install.sh into the build folder; the program itself uses nothing
// from npm) and the reader written from the JCAMP-DX standard, tests/fileformats/spectrum_reader.py.
#include "RecordTestHost.h"

#include "ui/records/FileReaderImport.h"
#include "ui/records/RecordImportHosts.h"
#include "ui/fileformats/FileReaderManager.h"
#include "app/WorkbenchCodes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

namespace {

// Prints, as JSON, every spectrum jcampconverter finds: its title, YUNITS and points.
const char *jcampconverterScript = R"JS(
const [moduleFile, path] = process.argv.slice(1);
const { pathToFileURL } = await import('node:url');
const { readFileSync } = await import('node:fs');
const { convert } = await import(pathToFileURL(moduleFile).href);
const result = convert(readFileSync(path, 'latin1'));
const out = [];
for (const entry of result.flatten)
  for (const s of entry.spectra)
    out.push({ title: entry.title, yunits: entry.info.YUNITS, x: Array.from(s.data.x), y: Array.from(s.data.y) });
console.log(JSON.stringify(out));
)JS";

QString npmFolder()
{
    const QString given = qEnvironmentVariable("TARVEX_NPM_DIR");
    return given.isEmpty() ? QStringLiteral(TARVEX_NPM_DIR) : given;
}

QString jcampconverterModule()
{
    return npmFolder() + "/node_modules/jcampconverter/dist/jcampconverter.js";
}

struct Points
{
    QVector<double> x, y;
    QString yUnits;
};

Points spectrumOf(const QJsonObject &o)
{
    Points p;
    for (const QJsonValue &v : o.value("x").toArray())
        p.x << v.toDouble();
    for (const QJsonValue &v : o.value("y").toArray())
        p.y << v.toDouble();
    p.yUnits = o.value("yunits").toString();
    return p;
}

// Within 1e-6 of the value, relative; zero only as zero.
void expectSamePoints(const Points &got, const QVector<double> &x, const QVector<double> &y, const std::string &who)
{
    ASSERT_EQ(got.x.size(), x.size()) << who;
    ASSERT_EQ(got.y.size(), y.size()) << who;
    int bad = 0;
    for (int i = 0; i < x.size() && bad < 5; ++i) {
        const bool okX = std::fabs(got.x[i] - x[i]) <= 1e-6 * std::fabs(x[i]);
        const bool okY = std::fabs(got.y[i] - y[i]) <= 1e-6 * std::fabs(y[i]);
        EXPECT_TRUE(okX) << who << " x[" << i << "] " << got.x[i] << " for " << x[i];
        EXPECT_TRUE(okY) << who << " y[" << i << "] " << got.y[i] << " for " << y[i];
        bad += !okX || !okY;
    }
}

// The first device of the simulated scene resources/sim/default.json, as shipped.
QJsonObject simulatedDevice()
{
    QFile file(TestSupport::sourceDir() + "/resources/sim/default.json");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object()["devices"].toArray()[0].toObject();
}

// Its wavelength axis, pixel by pixel from the axis polynomial (ascending powers), and a frame of
// its lamp lines on the dark level: the live wavelength frame the device panel hands the records.
void simulatedFrame(QVector<double> &nm, QVector<double> &counts)
{
    const QJsonObject device = simulatedDevice();
    const QJsonArray poly = device["wavelengthPolynomial"].toArray();
    const double t = 50.0;
    for (int i = 0; i < device["pixelCount"].toInt(); ++i) {
        double x = 0;
        for (int k = 0; k < poly.size(); ++k)
            x += poly[k].toDouble() * std::pow(double(i), k);
        double v = device["darkLevel"].toDouble() + device["darkSlope"].toDouble() * t + 0.37 * std::sin(i * 0.7);
        for (const QJsonValue &p : device["peaks"].toArray()) {
            const QJsonObject peak = p.toObject();
            v += peak["countsPerMs"].toDouble() * t *
                 std::exp(-0.5 * std::pow((x - peak["nm"].toDouble()) / peak["width"].toDouble(), 2));
        }
        nm << x;
        counts << v;
    }
}

class PublicReaderExports : public RecordPageFixture
{
protected:
    void SetUp() override
    {
        RecordPageFixture::SetUp();
        dir = TestSupport::makeTempDir("public-readers");
        settings = ConfigManager::getInstance();
        settings->setLanguage(3);
        host->workbench.setDisplayMode(DISPLAY_RAW);
        host->runningMode = RUNNING_MODE_SPECTROMETER;
    }

    // node and the installed reader, or why the test cannot run (a skip only without node, and
    // never under CI, which installs both).
    bool readerReady()
    {
        node = QStandardPaths::findExecutable("node");
        if (node.isEmpty()) {
            if (!qEnvironmentVariable("CI").isEmpty()) {
                ADD_FAILURE() << "node is missing: scripts/test/install.sh installs nodejs and npm";
                return false;
            }
            skipReason = "node is not installed (scripts/test/install.sh installs it): the jcampconverter reading is skipped";
            return false;
        }
        if (!QFile::exists(jcampconverterModule())) {
            ADD_FAILURE() << "jcampconverter is missing at " << jcampconverterModule().toStdString()
                          << ": scripts/test/install.sh installs it";
            return false;
        }
        return true;
    }

    QList<Points> readWithJcampconverter(const QString &path)
    {
        QProcess p;
        p.start(node, {"--input-type=module", "-e", jcampconverterScript, jcampconverterModule(), path});
        EXPECT_TRUE(p.waitForFinished(120000));
        const QByteArray out = p.readAllStandardOutput();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        QList<Points> spectra;
        for (const QJsonValue &v : QJsonDocument::fromJson(out).array())
            spectra << spectrumOf(v.toObject());
        return spectra;
    }

    QList<Points> readWithTheStandardReader(const QString &path)
    {
        QFile script(TestSupport::sourceDir() + "/tests/fileformats/spectrum_reader.py");
        EXPECT_TRUE(script.open(QIODevice::ReadOnly));
        bool ok = false;
        const QString out = TestSupport::runPython(QString::fromUtf8(script.readAll()), {path}, &ok);
        EXPECT_TRUE(ok) << out.toStdString();
        QList<Points> spectra;
        for (const QJsonValue &v : QJsonDocument::fromJson(out.toUtf8()).array()) {
            Points p = spectrumOf(v.toObject());
            p.yUnits = v.toObject().value("labels").toObject().value("YUNITS").toString();
            spectra << p;
        }
        return spectra;
    }

    // Exports the points as a record of the page and reads the file with both readers.
    void exportAndRead(const QVector<double> &x, const QVector<double> &y, int axis, const char *form,
                       const std::string &what)
    {
        settings->setXAxisType(axis);
        const QString path = dir + "/" + QString::fromStdString(what) + ".jdx";
        SpectrumRecord r = makeRecord("spectrum");
        r[RecordKey::ExportFilePath] = path;
        ASSERT_EQ(panel->saveSpectrumFile(x, y, r), path) << what;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.contains(QByteArray("##XYDATA = ") + form)) << what;
        // No exponent letters in the numbers: they would read as compressed-form digits.
        for (const QByteArray &line : text.split('\n'))
            if (!line.startsWith("##")) {
                EXPECT_FALSE(line.contains('e') || line.contains('E')) << what << ": " << line.constData();
            }

        const QList<Points> standard = readWithTheStandardReader(path);
        ASSERT_EQ(standard.size(), 1) << what;
        expectSamePoints(standard[0], x, y, what + " (standard reader)");
        if (node.isEmpty())
            return;
        const QList<Points> public_ = readWithJcampconverter(path);
        ASSERT_EQ(public_.size(), 1) << what;
        expectSamePoints(public_[0], x, y, what + " (jcampconverter)");
    }

    QString dir;
    QString node;
    std::string skipReason;
    ConfigManager *settings = nullptr;
};

} // namespace

// A live frame of the simulated spectrometer, on its wavelength axis and as Raman shifts: both
// axes are uneven and are written with every x; an imported evenly spaced file keeps its form.
TEST_F(PublicReaderExports, EveryPointReadsBackOnEveryAxis)
{
    const bool withNode = readerReady();
    if (!withNode && skipReason.empty())
        return;
    QVector<double> nm, counts;
    simulatedFrame(nm, counts);
    ASSERT_EQ(nm.size(), 2048);
    exportAndRead(nm, counts, XAXIS_WAVELENGTH, "(XY..XY)", "wavelength-frame");

    const QString eeprom = simulatedDevice()["eeprom"].toObject()["16"].toString();
    const double laser = eeprom.mid(eeprom.indexOf("L:") + 2).toDouble();
    ASSERT_GT(laser, 700.0);
    QVector<double> shifts;
    for (double v : nm)
        shifts << 1e7 / laser - 1e7 / v;
    exportAndRead(shifts, counts, XAXIS_RAMAN_SHIFT, "(XY..XY)", "raman-frame");

    // An evenly spaced file (400 to 4000 cm-1 by 1), imported and exported again as it was read.
    FileReaderManager::resetInstance();
    FileReaderManager *reader = FileReaderManager::getInstance();
    reader->setSpectrumImport(FileReaderImport::into(RecordImportHosts::of(*host)));
    reader->importSpectrumFiles("JCAMP - DX(*.dx *.jdx)",
                                {TestSupport::sourceDir() + "/tests/data/samples/jcamp/fixinc2.jdx"},
                                ImportAxisWavenumber);
    ASSERT_EQ(host->store.count(), 1);
    const QVector<double> wavenumbers = host->store.arraysOf(host->store.count() - 1).wavenumbers;
    const QVector<double> absorbance = host->store.arraysOf(host->store.count() - 1).rawSpectra;
    ASSERT_EQ(wavenumbers.size(), 3601);
    exportAndRead(wavenumbers, absorbance, XAXIS_WAVENUMBER, "(X++(Y..Y))", "imported-even");
    FileReaderManager::resetInstance();
    if (!withNode)
        GTEST_SKIP() << skipReason;
}
