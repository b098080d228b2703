// The public JCAMP-DX sample files (see tests/data/README.md):
//   fixinc2.jdx   AFFN (X++(Y..Y)), YFACTOR 0.0001            → same points as an independent AFFN reader
//   blckpac1.jdx  multi-block LINK file, five AFFN blocks       → same points as an independent AFFN reader
//   pktab1.jdx    PEAK TABLE without XYDATA/XYPOINTS            → fails: no spectrum
//   pacdec1.jdx   PAC form (signs as separators)                → fails: compressed
//   jtpolysd.jdx  DIF/DUP form with Y checks, factors ≠ 1        → fails: compressed
//   sqzdupd1.jdx  SQZ/DUP form, 18669 points                    → fails: compressed
#include "fileformats/JcampDx.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

QString samplesDir()
{
    return TestSupport::testDataDir() + "/samples/jcamp/";
}

QString samplePath(const char *name)
{
    return samplesDir() + name;
}

// An AFFN reader written apart from the program's: it spaces the values of a
// line by (LASTX − FIRSTX)/(NPOINTS − 1) of the current block from the line's x.
const char *affnReader = R"PY(
import sys
xf = yf = 1.0
first = last = None
n = None
step = 0.0
inblock = False
out = []
with open(sys.argv[1], encoding='latin-1') as fh:
    for raw in fh:
        line = raw.rstrip('\r\n')
        if line.startswith('##'):
            body = line[2:].split('$$')[0]
            if '=' not in body:
                continue
            key, value = body.split('=', 1)
            key = key.strip().upper()
            value = value.strip()
            if key == 'END':
                inblock = False
            elif key == 'XFACTOR':
                xf = float(value)
            elif key == 'YFACTOR':
                yf = float(value)
            elif key == 'FIRSTX':
                first = float(value)
            elif key == 'LASTX':
                last = float(value)
            elif key == 'NPOINTS':
                n = int(float(value))
            elif key == 'XYDATA':
                inblock = value.replace(' ', '') == '(X++(Y..Y))'
                step = (last - first) / (n - 1)
            continue
        if not inblock:
            continue
        fields = line.split('$$')[0].split()
        if len(fields) < 2:
            continue
        x0 = float(fields[0]) * xf
        for j, text in enumerate(fields[1:]):
            out.append('%r %r' % (x0 + j * step, float(text) * yf))
print('\n'.join(out))
)PY";

std::vector<std::pair<double, double>> independentPoints(const QString &path)
{
    bool ok = false;
    const QString text = TestSupport::runPython(affnReader, {path}, &ok);
    EXPECT_TRUE(ok);
    std::vector<std::pair<double, double>> points;
    for (const QString &line : text.split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ');
        if (parts.size() == 2)
            points.emplace_back(parts[0].toDouble(), parts[1].toDouble());
    }
    return points;
}

JcampDx readSample(const char *name)
{
    const QString path = samplePath(name);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    JcampDx file;
    EXPECT_TRUE(file.readFile(path.toStdWString())) << file.errorString();
    EXPECT_EQ(file.x.size(), file.y.size());
    return file;
}

// The cause of a sample (or a text made from one) that must not read.
std::string readFailure(const QByteArray &text)
{
    JcampDx file;
    if (file.readText(text.toStdString()))
        return "read";
    EXPECT_TRUE(file.x.empty());
    return file.errorString();
}

QByteArray sampleBytes(const char *name)
{
    QFile f(samplePath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

void expectSamePoints(const char *name)
{
    SCOPED_TRACE(name);
    const JcampDx file = readSample(name);
    const auto want = independentPoints(samplePath(name));
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(file.x.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Line x values agree with the even spacing to 0.01 units.
        EXPECT_NEAR(file.x[i], want[i].first, 0.01) << i;
        EXPECT_NEAR(file.y[i], want[i].second, 1e-9 * std::max(1.0, std::fabs(want[i].second))) << i;
    }
}

} // namespace

TEST(JcampSamples, AffnSamplesMatchAnIndependentReader)
{
    expectSamePoints("fixinc2.jdx");
    expectSamePoints("blckpac1.jdx");
}

TEST(JcampSamples, AffnSingleBlockFigures)
{
    const JcampDx file = readSample("fixinc2.jdx");
    ASSERT_EQ(file.x.size(), 3601u);
    // x = FIRSTX + i·(LASTX − FIRSTX)/(NPOINTS − 1) = 400 + i, whatever the line x says.
    for (std::size_t i = 0; i < file.x.size(); ++i)
        ASSERT_EQ(file.x[i], 400.0 + double(i)) << i;
    EXPECT_NEAR(file.y.front(), 0.3487, 1e-12);
    EXPECT_NEAR(file.y.back(), 0.1275, 1e-12);
    EXPECT_NEAR(*std::min_element(file.y.begin(), file.y.end()), 0.0999, 1e-12);
    EXPECT_NEAR(*std::max_element(file.y.begin(), file.y.end()), 3, 1e-12);
    EXPECT_EQ(file.labels.at("TITLE"), "Indene  (fixinc2.jdx)");
    EXPECT_EQ(file.labels.at("JCAMP-DX"), "4.24");
    EXPECT_EQ(file.getXUnits(), "1/CM");
    EXPECT_EQ(file.getYUnits(), "ABSORBANCE");
}

TEST(JcampSamples, MultiBlockFileAppendsEveryBlock)
{
    const JcampDx file = readSample("blckpac1.jdx");
    ASSERT_EQ(file.x.size(), 880u);
    const double firstY[] = {-0.00613605976, -0.00798201561, -0.00860404968, -0.00892102718, -0.00910508633};
    const double lastY[] = {0.193442106, 0.181147099, 0.179311991, 0.177956104, 0.176864028};
    for (int block = 0; block < 5; ++block) {
        EXPECT_EQ(file.x[block * 176], 700) << block;
        EXPECT_EQ(file.x[block * 176 + 175], 350) << block;
        EXPECT_EQ(file.x[block * 176 + 1], 698) << block;
        EXPECT_NEAR(file.y[block * 176], firstY[block], 1e-9) << block;
        EXPECT_NEAR(file.y[block * 176 + 175], lastY[block], 1e-9) << block;
    }
    // The first TITLE (of the link block) stays.
    EXPECT_EQ(file.labels.at("TITLE"), "Aquation of trans-[Co(en)2Cl2]+");
}

TEST(JcampSamples, MultiBlockFileKeepsEveryBlockApart)
{
    const JcampDx file = readSample("blckpac1.jdx");
    ASSERT_EQ(file.spectra.size(), 5u);
    for (std::size_t block = 0; block < 5; ++block) {
        const JcampDx::Spectrum &one = file.spectra[block];
        EXPECT_EQ(one.title, "Aquation of trans-[Co(en)2Cl2]+ (t" + std::to_string(block + 1) + ")");
        EXPECT_EQ(one.xUnits, "nm");
        ASSERT_EQ(one.x.size(), 176u);
        ASSERT_EQ(one.y.size(), 176u);
        // The same points as the appended lists hold for the block.
        EXPECT_TRUE(std::equal(one.x.begin(), one.x.end(), file.x.begin() + long(block) * 176));
        EXPECT_TRUE(std::equal(one.y.begin(), one.y.end(), file.y.begin() + long(block) * 176));
    }
    const JcampDx single = readSample("fixinc2.jdx");
    ASSERT_EQ(single.spectra.size(), 1u);
    EXPECT_EQ(single.spectra[0].title, "Indene  (fixinc2.jdx)");
    EXPECT_EQ(single.spectra[0].xUnits, "1/CM");
    EXPECT_EQ(single.spectra[0].x, single.x);
}

TEST(JcampSamples, PeakTableWithoutDataLabelIsNoSpectrum)
{
    EXPECT_EQ(readFailure(sampleBytes("pktab1.jdx")), "the file holds no XYDATA or XYPOINTS data");
}

TEST(JcampSamples, CompressedSamplesFailClearly)
{
    for (const char *name : {"pacdec1.jdx", "jtpolysd.jdx", "sqzdupd1.jdx"}) {
        SCOPED_TRACE(name);
        const std::string cause = readFailure(sampleBytes(name));
        EXPECT_EQ(cause.rfind("compressed JCAMP-DX data is not supported (line ", 0), 0u) << cause;
    }
}

TEST(JcampSamples, FileCutAtTwoThirdsFails)
{
    const QByteArray whole = sampleBytes("fixinc2.jdx");
    const int cut = whole.indexOf('\n', whole.size() * 2 / 3);
    ASSERT_GT(cut, 0);
    const QByteArray part = whole.left(cut + 1);
    // The independent reader counts the points of the part.
    const QString path = TestSupport::makeTempDir("jcamp-cut") + "/part.jdx";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(part);
    out.close();
    const std::size_t held = independentPoints(path).size();
    ASSERT_GT(held, 0u);
    ASSERT_LT(held, 3601u);
    EXPECT_EQ(readFailure(part), "file holds " + std::to_string(held) + " of 3601 points");
}

TEST(JcampSamples, LinkFileWithBlanksInItsLabelsReads)
{
    // The LINK sample with every label written "## NAME = value", as some programs do.
    QByteArray text = sampleBytes("blckpac1.jdx");
    QByteArray spaced;
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("##") && line.contains('=')) {
            const int eq = line.indexOf('=');
            spaced += "## " + line.mid(2, eq - 2).trimmed() + " = " + line.mid(eq + 1).trimmed() + "\n";
        } else {
            spaced += line + "\n";
        }
    }
    ASSERT_TRUE(spaced.contains("## XYDATA = (X++(Y..Y))"));
    JcampDx spacedFile;
    ASSERT_TRUE(spacedFile.readText(spaced.toStdString())) << spacedFile.errorString();
    const JcampDx plain = readSample("blckpac1.jdx");
    EXPECT_EQ(spacedFile.x, plain.x);
    EXPECT_EQ(spacedFile.y, plain.y);
    EXPECT_EQ(spacedFile.labels.at("DATA TYPE"), "LINK");
}

TEST(JcampSamples, ReadWriteReadKeepsTheNumbers)
{
    // fixinc2 has YFACTOR 0.0001: written again, the factor must not apply twice.
    const JcampDx first = readSample("fixinc2.jdx");
    JcampDx copy = first;
    const QString path = TestSupport::makeTempDir("jcamp-again") + "/again.dx";
    ASSERT_TRUE(copy.writeFile(path.toStdWString()));
    JcampDx second;
    ASSERT_TRUE(second.readFile(path.toStdWString())) << second.errorString();
    ASSERT_EQ(second.x.size(), first.x.size());
    for (std::size_t i = 0; i < first.x.size(); ++i) {
        ASSERT_NEAR(second.x[i], first.x[i], 5e-6 * std::fabs(first.x[i])) << i;
        ASSERT_NEAR(second.y[i], first.y[i], 5e-6 * std::fabs(first.y[i])) << i;
    }
}
