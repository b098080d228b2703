/*
 * Checks the data behind the colour computation: the files built in as Qt resources, the constant
 * tables and the loaders that fill the global observer and illuminant vectors. The files are first
 * checked line by line for layout, then compared with the formula for illuminant A, with colord's
 * copy and with the output of the generator script. resourceBytes and rowsOf turn a resource into
 * rows of numbers for these comparisons. The tests have no fixture, so tables loaded by the last
 * test stay loaded after it.
 */
#include "colour/ColourMatchingTables.h"
#include "colour/ColourTables.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <numeric>

namespace {

QByteArray resourceBytes(const QString &dir, const QString &name)
{
    // Called on each read, so that no test depends on another one having run first.
    initColourResources();
    QFile f(dir + "/" + name);
    // ASSERT_TRUE cannot be used in a function that returns a value. After a failed open readAll
    // returns an empty array, so the caller's own size checks fail next.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Parses "a,b,c" lines (any blanks around the fields) into rows of numbers.
std::vector<std::vector<double>> rowsOf(const QByteArray &bytes)
{
    std::vector<std::vector<double>> rows;
    for (const QByteArray &line : bytes.split('\n')) {
        // Trimming removes the CR that splitting at the LF leaves behind. It also turns the piece
        // after a final line break into an empty one, which is skipped.
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        std::vector<double> row;
        for (const QByteArray &field : trimmed.split(','))
            row.push_back(field.trimmed().toDouble());
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(ColourTables, ResourceFilesHaveTheirLayouts)
{
    // 471 lines are 360 to 830 nm in steps of 1 nm, and the 531 lines of D50 start at 300 nm.
    // Where last is null, only the first line is compared.
    const struct {
        QString dir, name;
        int lines;
        bool crlfAfterLast;
        const char *first, *last;
    } cases[] = {
        {observerDir, "ciexyz_1931_2.dat", 471, true, "360,0.000129900000,0.000003917000,0.000606100000", nullptr},
        {observerDir, "ciexyz_1964_10.dat", 471, true, "360,0.000000122200,0.000000013398,0.000000535027", nullptr},
        {lightPowerDir, "CIE_A.csv", 471, true, "360,6.144620", "830,261.602000"},
        {lightPowerDir, "CIE_B.csv", 471, true, "360.0,9.6", nullptr},
        {lightPowerDir, "CIE_C.csv", 471, true, "360.0,12.9", nullptr},
        {lightPowerDir, "CIE_D50.csv", 531, true, "300,0.01922", nullptr},
        {lightPowerDir, "CIE_D65.csv", 471, true, "360,46.638300", "830,60.312500"},
        {chromaticityDir, "cie_1931.csv", 471, false, "360, 0.175560, 0.005294, 0.819146", "830, 0.734690, 0.265310, 0.000000"},
        {chromaticityDir, "cie_1964.csv", 471, false, "360, 0.182218, 0.019978, 0.797804", "830, 0.711523, 0.288477, 0.000000"},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = resourceBytes(c.dir, c.name);
        QList<QByteArray> lines = bytes.split('\n');
        if (c.crlfAfterLast) {
            ASSERT_TRUE(bytes.endsWith("\r\n")) << c.name.toStdString();
            // Splitting "a\r\nb\r\n" at the LF gives "a\r", "b\r" and an empty piece. That last
            // piece is not a line and must go before the count.
            lines.removeLast();
        } else {
            ASSERT_FALSE(bytes.endsWith("\n")) << c.name.toStdString();
        }
        ASSERT_EQ(lines.size(), c.lines) << c.name.toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            const bool last = i == lines.size() - 1;
            // CR LF after every line, or between lines only for the locus files.
            const bool expectCr = !last || c.crlfAfterLast;
            // The CR has to be checked before the line is trimmed, since trimming removes it.
            ASSERT_EQ(lines[i].endsWith('\r'), expectCr) << c.name.toStdString() << " line " << i;
            lines[i] = lines[i].trimmed();
        }
        EXPECT_EQ(lines.first(), QByteArray(c.first)) << c.name.toStdString();
        if (c.last) {
            EXPECT_EQ(lines.last(), QByteArray(c.last)) << c.name.toStdString();
        }
    }
    // The second line is compared too, which pins the step of 1 nm at the start of the file.
    EXPECT_TRUE(resourceBytes(lightPowerDir, "CIE_B.csv").startsWith("360.0,9.6\r\n361.0,10.16\r\n"));
    EXPECT_TRUE(resourceBytes(lightPowerDir, "CIE_C.csv").startsWith("360.0,12.9\r\n361.0,13.76\r\n"));
    EXPECT_TRUE(resourceBytes(lightPowerDir, "CIE_D50.csv").startsWith("300,0.01922\r\n301,0.222348\r\n"));
    EXPECT_TRUE(resourceBytes(lightPowerDir, "CIE_A.csv").contains("\r\n560,100.000000\r\n"));
}

TEST(ColourTables, CataloguesAndConstants)
{
    EXPECT_EQ(chromaticityDir, ":/file/ColorCompute/colorParameter/ChromaticityCoordinates");
    EXPECT_EQ(lightPowerDir, ":/file/ColorCompute/colorParameter/sdtLightPower");
    EXPECT_EQ(observerDir, ":/file/ColorCompute/colorParameter/ObserverData");
    EXPECT_EQ(defaultIlluminantFile, "CIE_D65.csv");
    EXPECT_EQ(defaultObserverFile, "ciexyz_1931_2.dat");
    // The digit in front of each name fixes this order when the keys are sorted as text.
    EXPECT_EQ(illuminantFiles.keys(), QStringList({"1:D65", "2:D50", "3:A", "4:B", "5:C"}));
    EXPECT_EQ(illuminantFiles.value("3:A"), "CIE_A.csv");
    EXPECT_EQ(observerFiles.value("CIE 1964").colourMatching, "ciexyz_1964_10.dat");
    EXPECT_EQ(observerFiles.value("CIE 1931").locus, "cie_1931.csv");
    // Every illuminant that can be chosen needs a white under the same key, or the lookup for the
    // pair would find nothing.
    EXPECT_EQ(whitePoints.keys(), illuminantFiles.keys());
    EXPECT_EQ(whitePoints.value("3:A").tenDegree, (std::array<double, 3>{1.11144, 1.0, 0.352}));
    EXPECT_EQ(whitePoints.value("1:D65").twoDegree, (std::array<double, 3>{0.95047, 1.0, 1.08883}));

    ASSERT_EQ(robertsonTable.u.size(), 31);
    // The second column is the reciprocal temperature in 1/K: 1e-4 is 10000 K, 6e-4 is about 1667
    // K, and 0 stands for an infinite temperature.
    const struct { int row; double r, t, u, v; } quoted[] = {
        {0, 0, -0.24341, 0.18006, 0.26352},
        {10, 1e-4, -0.47888, 0.19032, 0.29326},
        {18, 3e-4, -2.0637, 0.2401, 0.34308},
        {30, 6e-4, -116.45, 0.33724, 0.36051},
    };
    for (const auto &q : quoted) {
        EXPECT_NEAR(robertsonTable.reciprocalTemperature[q.row], q.r, 1e-15);
        EXPECT_EQ(robertsonTable.slope[q.row], q.t);
        EXPECT_EQ(robertsonTable.u[q.row], q.u);
        EXPECT_EQ(robertsonTable.v[q.row], q.v);
    }
    // In units of 1e-6 per kelvin the rows rise by 10 up to row 10 and by 25 after it. Row 18
    // gives 100 + 25 * 8 = 300, the 3e-4 quoted above.
    for (int i = 1; i < 31; ++i)
        EXPECT_NEAR(robertsonTable.reciprocalTemperature[i] * 1e6, i <= 10 ? 10.0 * i : 100.0 + 25.0 * (i - 10), 1e-9);

    ASSERT_EQ(nirWavelengths.size(), 87);
    ASSERT_EQ(nirWeights.size(), 87);
    EXPECT_EQ(nirWavelengths.first(), 780.0);
    EXPECT_EQ(nirWavelengths.last(), 2500.0);
    EXPECT_EQ(nirWeights.first(), 0.0519);
    EXPECT_EQ(nirWeights.last(), 0.00075);
    // The weights add up to 1.00012 and not to 1, so a mean has to be divided by the sum of the
    // weights it used.
    EXPECT_NEAR(std::accumulate(nirWeights.begin(), nirWeights.end(), 0.0), 1.00012, 1e-9);
    ASSERT_EQ(solarWavelengths.size(), 95);
    ASSERT_EQ(solarWeights.size(), 95);
    // Rows 20 and 60 are 400 and 800 nm, which is 40 steps of 10 nm, and the next step is 50 nm. A
    // shifted row would show here, while the sum of the weights would not notice it.
    EXPECT_EQ(solarWavelengths[20], 400.0);
    EXPECT_EQ(solarWavelengths[21], 410.0);
    EXPECT_EQ(solarWavelengths[60], 800.0);
    EXPECT_EQ(solarWavelengths[61], 850.0);
    EXPECT_EQ(solarWavelengths.last(), 2500.0);
    EXPECT_EQ(solarWeights.first(), 0.0);
    EXPECT_EQ(solarWeights.last(), 0.000475);
    EXPECT_NEAR(std::accumulate(solarWeights.begin(), solarWeights.end(), 0.0), 1.0, 2e-6);
}

TEST(ColourTables, PhotopicEfficiencyIsTheTwoDegreeYBar)
{
    ASSERT_EQ(photopicEfficiency.size(), 471);
    const auto rows = rowsOf(resourceBytes(observerDir, "ciexyz_1931_2.dat"));
    ASSERT_EQ(rows.size(), 471u);
    // Column 0 of a file row is the wavelength and columns 1 to 3 are the colour matching
    // functions, so index 2 is ȳ.
    for (int i = 0; i < 471; ++i)
        EXPECT_NEAR(photopicEfficiency[i], rows[size_t(i)][2], 1e-12) << 360 + i;
    const struct { int nm; double v; } quoted[] = {
        {360, 3.917e-6}, {380, 3.9e-5}, {500, 0.323}, {555, 1.0}, {600, 0.631}, {700, 0.004102}, {830, 4.518e-7},
    };
    // The tolerance is relative because the values range from 1 down to 4.5e-7, where a fixed one
    // would either hide errors or be too strict.
    for (const auto &q : quoted)
        EXPECT_NEAR(photopicEfficiency[q.nm - 360], q.v, q.v * 1e-4) << q.nm;
    // The table and the file could share a slip, so the quoted values and this sum check them
    // against numbers outside both.
    EXPECT_NEAR(std::accumulate(photopicEfficiency.begin(), photopicEfficiency.end(), 0.0), 106.8569, 5e-5);
}

TEST(ColourTables, IlluminantAFollowsItsDefinition)
{
    const auto rows = rowsOf(resourceBytes(lightPowerDir, "CIE_A.csv"));
    ASSERT_EQ(rows.size(), 471u);
    for (const auto &row : rows) {
        const double l = row[0];
        // The radiation law at 2848 K, scaled to 100 at 560 nm: at l = 560 both the power and the
        // quotient of the brackets are 1. Wavelengths are in nm, so the constant 1.435e7 is in nm
        // K.
        const double expected = 100.0 * std::pow(560.0 / l, 5) * (std::exp(1.435e7 / (2848.0 * 560.0)) - 1.0)
                                / (std::exp(1.435e7 / (2848.0 * l)) - 1.0);
        // The published table carries six significant digits.
        const double halfUnit = 0.5 * std::pow(10.0, std::floor(std::log10(expected)) - 5);
        // The half unit follows the size of the value. For 6.14462 at 360 nm it is 0.000005, and
        // for 261.602 at 830 nm it is 0.0005.
        EXPECT_NEAR(row[1], expected, halfUnit + 1e-9) << l;
    }
}

TEST(ColourTables, FiveNanometreRowsAgreeWithColordData)
{
    // Debian's colord-data carries an independent copy of the CIE tables at 5 nm.
    // Sets of an IT8-style colord file keyed by integer wavelength.
    const QString script = R"(
import json, re
def sets(path):
    text = open(path).read()
    start = float(re.search(r'SPECTRAL_START_NM\s+([0-9.]+)', text).group(1))
    stop = float(re.search(r'SPECTRAL_END_NM\s+([0-9.]+)', text).group(1))
    body = text[text.index('BEGIN_DATA\n') + 11:text.index('END_DATA\n', text.index('BEGIN_DATA\n'))]
    rows = [[float(v) for v in line.split()] for line in body.strip().splitlines()]
    n = len(rows[0])
    step = (stop - start) / (n - 1)
    return {str(int(round(start + i * step))): [r[i] for r in rows] for i in range(n)}
print(json.dumps({
  'cmf2': sets('/usr/share/colord/cmf/CIE1931-2deg-XYZ.cmf'),
  'cmf10': sets('/usr/share/colord/cmf/CIE1964-10deg-XYZ.cmf'),
  'A': sets('/usr/share/colord/illuminant/CIE-A.sp'),
  'D65': sets('/usr/share/colord/illuminant/CIE-D65.sp'),
}))
)";
    // The reference files belong to a system package and not to the source tree, so their absence
    // is reported with the way to get them instead of as a script error.
    ASSERT_TRUE(QFile::exists("/usr/share/colord/cmf/CIE1931-2deg-XYZ.cmf"))
        << "colord-data is missing; scripts/install-deps.sh installs it";
    bool ok = false;
    const QString out = TestSupport::runPython(script, {}, &ok);
    ASSERT_TRUE(ok) << out.toStdString();
    // The script turns colord's layout, one line per function, into one list per wavelength. The
    // key "555" then holds the three function values at 555 nm, or a single value for an
    // illuminant.
    const QJsonObject all = QJsonDocument::fromJson(out.toUtf8()).object();
    ASSERT_FALSE(all.isEmpty());

    // colord keeps 7 significant digits of the functions and 6 of the illuminants (÷100).
    const struct { const char *key; QString dir, name; double scale, relTol, absTol; } cases[] = {
        {"cmf2", observerDir, "ciexyz_1931_2.dat", 1.0, 1e-6, 5e-13},
        {"cmf10", observerDir, "ciexyz_1964_10.dat", 1.0, 1e-6, 5e-13},
        {"A", lightPowerDir, "CIE_A.csv", 100.0, 5e-6, 5e-7},
        {"D65", lightPowerDir, "CIE_D65.csv", 100.0, 5e-6, 5e-7},
    };
    for (const auto &c : cases) {
        const QJsonObject reference = all.value(c.key).toObject();
        const auto rows = rowsOf(resourceBytes(c.dir, c.name));
        int compared = 0;
        for (const auto &row : rows) {
            const int nm = int(row[0]);
            // The resource has a row per nanometre and colord one value per 5 nm, so other rows
            // have no counterpart. Wavelengths that colord does not cover are skipped as well.
            if (nm % 5 != 0 || !reference.contains(QString::number(nm)))
                continue;
            const QJsonValue ref = reference.value(QString::number(nm));
            std::vector<double> expected;
            for (const QJsonValue &v : ref.toArray())
                expected.push_back(v.toDouble() * c.scale);
            // A row has the wavelength in front of its values and so one entry more. The assertion
            // also keeps the index 1 + k below within the row.
            ASSERT_EQ(expected.size() + 1, row.size()) << c.key;
            for (size_t k = 0; k < expected.size(); ++k) {
                // Compare to the digits both copies carry.
                const double tol = std::fabs(expected[k]) * c.relTol + c.absTol;
                EXPECT_NEAR(row[1 + k], expected[k], tol) << c.key << " " << nm << " column " << k;
            }
            ++compared;
        }
        // Without this count the test would pass if no wavelength matched at all. From 360 to 830
        // nm in steps of 5 there are at most 95 rows.
        EXPECT_GE(compared, 80) << c.key;
    }
}

TEST(ColourTables, LocusIsTheNormalisedColourMatchingFunctions)
{
    const struct { const char *cmf, *locus; } cases[] = {{"ciexyz_1931_2.dat", "cie_1931.csv"}, {"ciexyz_1964_10.dat", "cie_1964.csv"}};
    for (const auto &c : cases) {
        const auto cmf = rowsOf(resourceBytes(observerDir, c.cmf));
        const auto locus = rowsOf(resourceBytes(chromaticityDir, c.locus));
        ASSERT_EQ(cmf.size(), locus.size());
        for (size_t i = 0; i < cmf.size(); ++i) {
            // At 360 nm the sum is 0.000739917, and 0.0001299 divided by it is 0.175560, the first
            // x in the locus file. The tolerance of 5e-7 is half a unit of its sixth decimal.
            const double sum = cmf[i][1] + cmf[i][2] + cmf[i][3];
            EXPECT_EQ(locus[i][0], cmf[i][0]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(locus[i][size_t(1 + k)], cmf[i][size_t(1 + k)] / sum, 5e-7 + 1e-9) << c.locus << " " << cmf[i][0];
        }
    }
}

TEST(ColourTables, GeneratorReproducesTheCommittedFiles)
{
    const QString source = TestSupport::testDataDir() + "/cie";
    ASSERT_TRUE(QFile::exists(source + "/cie1931_2deg_cmf_1nm.csv")) << "tests/data/cie is missing";
    const QString out = TestSupport::makeTempDir("colourtables");
    bool ok = false;
    // The inline code drops its own first argument, so the generator finds its path in sys.argv[0]
    // and the two directories after it. The run name __main__ makes it act as if started from the
    // command line.
    TestSupport::runPython(
        "import runpy, sys; sys.argv = sys.argv[1:]; runpy.run_path(sys.argv[0], run_name='__main__')",
        {TestSupport::sourceDir() + "/resources/ColorCompute/make_colour_tables.py", source, out}, &ok);
    ASSERT_TRUE(ok);
    QStringList generated;
    QDirIterator it(out, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        generated << QDir(out).relativeFilePath(it.next());
    // The loop below goes only over the files that were generated, so one the script failed to
    // write would go unnoticed without this count.
    ASSERT_EQ(generated.size(), 10);
    for (const QString &relative : generated) {
        // The generator writes the same relative paths that the files have in the source tree, so
        // one name finds both copies.
        QFile a(out + "/" + relative), b(TestSupport::sourceDir() + "/" + relative);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << relative.toStdString();
        // Putting the comparison inside EXPECT_TRUE keeps a mismatch from printing both files in
        // full.
        EXPECT_TRUE(a.readAll() == b.readAll()) << relative.toStdString() << " differs from the committed file";
    }
}

TEST(ColourTables, LoadersReadEveryRowAndKeepOnlyTheVisibleIlluminantRange)
{
    loadObserverTable("ciexyz_1964_10.dat");
    ASSERT_EQ(observerWavelengths.size(), 471u);
    EXPECT_EQ(observerWavelengths.front(), 360.0);
    EXPECT_EQ(observerXBar.front(), 0.0000001222);
    EXPECT_EQ(observerWavelengths.back(), 830.0);
    loadObserverTable("ciexyz_1931_2.dat");
    ASSERT_EQ(observerYBar.size(), 471u);
    EXPECT_EQ(observerYBar[195], 1.0);  // 555 nm

    loadIlluminantTable("CIE_D50.csv");  // 300-830 nm in the file
    // The file has 531 rows, and the loader keeps those from 360 nm on. Index 200 is therefore 560
    // nm for each illuminant; without the cut it would be 500 nm for D50.
    ASSERT_EQ(illuminantWavelengths.size(), 471u);
    EXPECT_EQ(illuminantWavelengths.front(), 360.0);
    EXPECT_EQ(illuminantPower[200], 100.0); // 560 nm
    loadIlluminantTable("CIE_B.csv");
    // The three files differ at 560 nm, with 100, 102.8 and 105.3, so this one value tells which
    // table is loaded.
    EXPECT_EQ(illuminantPower[200], 102.8);
    loadIlluminantTable("CIE_C.csv");
    EXPECT_EQ(illuminantPower[200], 105.3);

    // A missing file leaves the tables as they were.
    loadIlluminantTable("missing.csv");
    // Still the value of illuminant C, so the failed load neither emptied the table nor fell back
    // to the default.
    EXPECT_EQ(illuminantPower[200], 105.3);
    loadObserverTable("missing.dat");
    EXPECT_EQ(observerWavelengths.size(), 471u);
}
