/*
 * Checks the text format of a saved PLS model from both ends: the number formats and the written
 * file against Python, the reader against hand-altered lines. A file is twelve lines, one header
 * and eleven matrix blocks, and fileLines() builds the same twelve from a model so that a test can
 * spoil one of them before parse(). workedModel() supplies a small two-component model for that,
 * and expectSameModel() compares what was read with what was written. The later tests save to
 * targets that refuse the file and look at what is left behind.
 */
#include "quantitative/pls/PlsModelFile.h"
#include "PlsTestData.h"

#include "TestSupport.h"
#include "WriterTargetChecks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file. It is not
// opened in text mode, so line ends reach the comparison unchanged.
QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The ASSERT macros return from the enclosing function, so this helper has to be void. A failure
// ends the helper, not the test that called it.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

PlsModel workedModel()
{
    Eigen::MatrixXd X(3, 2);
    X << 1, 2, 3, 4, 5, 7;
    // Passing 20 still gives a model of two components, the count that ReaderTable expects back.
    return fitPlsModel(X, (Eigen::VectorXd(3) << 1, 2, 3).finished(), 20);
}

// The list index is the line's place in the file: 0 the header, 1 the scores, 5 the weights, 11
// the last block. The tests change lines by these numbers, so the blocks must keep this order,
// with the four reserved ones in place even though they are empty.
QStringList fileLines(const PlsModel &m)
{
    QStringList lines{PlsModelFile::headerLine(m)};
    const Eigen::MatrixXd blocks[] = {m.scores,          m.xLoadings,       m.reservedMatrix3, m.reservedMatrix4,
                                      m.weights,         m.reservedMatrix6, m.reservedMatrix7, m.yLoadings,
                                      m.coefficients,    m.explainedX,      m.explainedY};
    for (const Eigen::MatrixXd &b : blocks)
        lines << PlsModelFile::blockLine(b);
    return lines;
}

// Values as the file keeps them: 4 decimals above 10, else 20.
void expectAsWritten(const Eigen::MatrixXd &read, const Eigen::MatrixXd &written)
{
    // Sizes come first because the loop reads both matrices with the same indices. The tolerance
    // 5e-5 is half a unit of the fourth decimal: 12.34567 is kept as 12.3457, which is off by
    // 3e-5.
    ASSERT_EQ(read.rows(), written.rows());
    ASSERT_EQ(read.cols(), written.cols());
    for (Eigen::Index i = 0; i < read.rows(); ++i)
        for (Eigen::Index j = 0; j < read.cols(); ++j)
            EXPECT_NEAR(read(i, j), written(i, j), std::fabs(written(i, j)) > 10 ? 5e-5 : 1e-14);
}

// The arguments are not interchangeable: a is the model read back, whose reserved matrices must be
// empty, and b is the original that sets the tolerances.
void expectSameModel(const PlsModel &a, const PlsModel &b)
{
    expectAsWritten(a.scores, b.scores);
    expectAsWritten(a.xLoadings, b.xLoadings);
    expectAsWritten(a.weights, b.weights);
    expectAsWritten(a.yLoadings, b.yLoadings);
    expectAsWritten(a.coefficients, b.coefficients);
    expectAsWritten(a.explainedX, b.explainedX);
    expectAsWritten(a.explainedY, b.explainedY);
    for (const Eigen::MatrixXd *m : {&a.reservedMatrix3, &a.reservedMatrix4, &a.reservedMatrix6, &a.reservedMatrix7})
        EXPECT_EQ(m->size(), 0);
    // The sums stand in the header, where large values keep 20 decimals too, so the tolerance is
    // relative to the value.
    EXPECT_NEAR(a.sumSquaresX, b.sumSquaresX, 1e-12 * std::fabs(b.sumSquaresX));
    EXPECT_NEAR(a.sumSquaresY, b.sumSquaresY, 1e-12 * std::fabs(b.sumSquaresY));
}

} // namespace

TEST(PlsModelFile, ValueFormatsMatchPython)
{
    // The list sits around the switch between the two formats: 10 and -10 still get 20 decimals,
    // 10.0001 and -10.5 get four. 1e-21 is less than half a unit of the 20th decimal and comes out
    // as zeros.
    std::vector<double> values = {0, 1, -1, 3, 10, -10, 10.0001, -10.5, 10.5, 0.1, 1e-7, -3.14159, 123456.789,
                                  9.99999, 1e-21, 0.5, 1234567890.123, 2.5e15};
    const Eigen::MatrixXd random = PlsTestData::randomMatrix(1, 200, 7, -50, 50);
    for (Eigen::Index j = 0; j < random.cols(); ++j)
        values.push_back(random(0, j));
    const QString dir = TestSupport::makeTempDir("fmt");
    const QString path = TestSupport::writeNumbers(dir + "/v.txt", values);
    const QString out = TestSupport::runPython(
        "import sys\n"
        "for line in open(sys.argv[1]):\n"
        "    v = float(line)\n"
        "    print('%.20f %s' % (v, ('%.4f' % v) if abs(v) > 10 else ('%.20f' % v)))\n",
        {path});
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // Each value must have produced one line, otherwise the at() calls below would run past the
    // list.
    ASSERT_EQ(lines.size(), int(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        const QStringList two = lines.at(int(i)).split(' ');
        EXPECT_EQ(PlsModelFile::formatHeaderValue(values[i]), two.at(0)) << values[i];
        EXPECT_EQ(PlsModelFile::formatBlockValue(values[i]), two.at(1)) << values[i];
    }
    // Literal texts pin the strict limit at 10 without leaning on the comparison inside the Python
    // script.
    EXPECT_EQ(PlsModelFile::formatBlockValue(10), "10.00000000000000000000");
    EXPECT_EQ(PlsModelFile::formatBlockValue(10.0001), "10.0001");
    EXPECT_EQ(PlsModelFile::formatBlockValue(-10.5), "-10.5000");
    EXPECT_EQ(PlsModelFile::formatHeaderValue(3), "3.00000000000000000000");
}

TEST(PlsModelFile, BlockLines)
{
    Eigen::MatrixXd m(2, 2);
    m << 1, 20, 0.5, -12.25;
    // Values go out row after row although Eigen stores columns. The format is chosen per value,
    // so one line mixes both. The last value has its comma too, and an empty matrix leaves a lone
    // comma.
    EXPECT_EQ(PlsModelFile::blockLine(m), "1.00000000000000000000,20.0000,0.50000000000000000000,-12.2500,\n");
    EXPECT_EQ(PlsModelFile::blockLine(Eigen::MatrixXd()), ",\n");
    EXPECT_EQ(PlsModelFile::blockLine(Eigen::VectorXd::Constant(2, 2.0)),
              "2.00000000000000000000,2.00000000000000000000,\n");
}

TEST(PlsModelFile, WrittenFileMatchesPythonLineForLine)
{
    const Eigen::MatrixXd X = PlsTestData::randomMatrix(6, 4, 3, 0, 30);
    const Eigen::VectorXd y = PlsTestData::randomMatrix(6, 1, 4, 0, 20);
    const PlsModel m = fitPlsModel(X, y, 20);
    // The script below has n, p, a = 6, 4, 4 written into it, so a fit with another number of
    // components must stop the test here.
    ASSERT_EQ(m.components(), 4);
    const QString dir = TestSupport::makeTempDir("file");
    const QString path = dir + "/model.dat";
    QStringList texts;
    ASSERT_TRUE(savePlsModelFile(m, path, [&](const QString &t) { texts << t; }));
    // Fourteen messages: two at the start, one for each of the eleven blocks, the empty reserved
    // ones included, and one at the end.
    QStringList expectedTexts{"开始保存模型", "创建模型"};
    for (int b = 1; b <= 11; ++b)
        expectedTexts << QString("写入模型数据(%1/11)").arg(b);
    expectedTexts << "模型建立完成";
    EXPECT_EQ(texts, expectedTexts);
    // This listing has to come before values.txt is put into the same folder. It shows that saving
    // leaves no helper file beside the model.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"model.dat"});

    // Python writes the same values: header from the dimensions, blocks row-major.
    std::vector<double> values;
    // The reserved matrices are left out because the script inserts their bare comma lines itself.
    // The seven blocks give 24 + 16 + 16 + 4 + 4 + 4 + 4 = 72 numbers, in the order of the
    // script's sizes list.
    const Eigen::MatrixXd blocks[] = {m.scores, m.xLoadings, m.weights, m.yLoadings, m.coefficients, m.explainedX,
                                      m.explainedY};
    for (const Eigen::MatrixXd &b : blocks)
        for (Eigen::Index i = 0; i < b.rows(); ++i)
            for (Eigen::Index j = 0; j < b.cols(); ++j)
                values.push_back(b(i, j));
    // The sums go last because the script takes them from the end as v[-2] and v[-1].
    values.push_back(m.sumSquaresX);
    values.push_back(m.sumSquaresY);
    const QString numbers = TestSupport::writeNumbers(dir + "/values.txt", values);
    const QString expected = TestSupport::runPython(
        "import sys\n"
        "v = [float(l) for l in open(sys.argv[1])]\n"
        "n, p, a = 6, 4, 4\n"
        "sizes = [(n, a), (p, a), (p, a), (a, 1), (p, 1), (a, 1), (a, 1)]\n"
        "head = [n, a, p, a, 0, 0, 0, 0, p, a, 0, 0, 0, 0, a, 1, p, 1, a, 1, a, 1, v[-2], v[-1]]\n"
        "out = ''.join('%.20f,' % h for h in head) + '\\n'\n"
        "pos = 0\n"
        "blocks = []\n"
        "for r, c in sizes:\n"
        "    blocks.append(''.join((('%.4f' % x) if abs(x) > 10 else ('%.20f' % x)) + ',' for x in v[pos:pos + r * c]) + '\\n')\n"
        "    pos += r * c\n"
        "order = [blocks[0], blocks[1], ',\\n', ',\\n', blocks[2], ',\\n', ',\\n', blocks[3], blocks[4], blocks[5], blocks[6]]\n"
        "sys.stdout.write(out + ''.join(order))\n",
        {numbers});
    EXPECT_EQ(readText(path), expected);
}

TEST(PlsModelFile, RoundTrip)
{
    // Eight rows against twelve columns keep scores and loadings at different lengths, so swapped
    // dimensions would show.
    const PlsModel m = fitPlsModel(PlsTestData::randomMatrix(8, 12, 5, 0, 5), PlsTestData::randomMatrix(8, 1, 6), 20);
    const QString path = TestSupport::makeTempDir("rt") + "/m.dat";
    ASSERT_TRUE(savePlsModelFile(m, path, nullptr));
    PlsModel back;
    ASSERT_EQ(PlsModelFile::read(path, &back), PlsModelFile::ReadError::None);
    EXPECT_EQ(back.components(), m.components());
    EXPECT_EQ(back.scores.rows(), 8);
    expectSameModel(back, m);
}

TEST(PlsModelFile, ReaderTable)
{
    using E = PlsModelFile::ReadError;
    const PlsModel good = workedModel();
    const QStringList lines = fileLines(good);
    // Positions count from 1, as in the case names. Each block takes two places, rows then
    // columns: 1 and 2 belong to the scores, 3 is the length of the X loadings, 15 that of the y
    // loadings, 21 the rows of the last block. 23 and 24 are the sums of squares.
    auto withHeaderValue = [&](int position, const QString &value) {
        QStringList l = lines;
        QStringList parts = l[0].split(',');
        parts[position - 1] = value;
        l[0] = parts.join(',');
        return l;
    };
    auto withLine = [&](int index, const QString &text) {
        QStringList l = lines;
        l[index] = text;
        return l;
    };
    // Neither text nor numbers after the twelfth line may disturb a good file.
    QStringList extra = lines;
    extra << "garbage,line\n" << "1,2,3\n";
    QStringList crlf;
    for (const QString &l : lines)
        crlf << QString(l).replace("\n", "\r\n");
    QStringList noFinalFeed = lines;
    noFinalFeed[11].chop(1);
    // Cutting up to the first comma leaves three values where the header announces 2 x 2.
    QStringList weightsShort = lines;
    weightsShort[5] = weightsShort[5].section(',', 1); // one value fewer
    // chop(2) takes the comma and the line feed, and the line feed goes back on. All four weights
    // are present and just the closing comma is missing.
    QStringList noFinalComma = lines;
    noFinalComma[5].chop(2);
    noFinalComma[5] += "\n";

    struct Case { const char *name; QStringList lines; E expected; };
    // 10000.5 would pass if it were cut to 10000 first, so the limit applies to the value as
    // written. Header entries that contradict each other give OutOfRange, a header that
    // contradicts a block gives Mismatch. Three rows for P against two for W is the first kind.
    // Scores of 4 x 2 need eight values where the line has six, which is the second.
    const Case cases[] = {
        {"as written", lines, E::None},
        {"fewer than 12 lines", lines.mid(0, 11), E::Incomplete},
        {"no lines", QStringList(), E::Incomplete},
        {"a dimension above 10000", withHeaderValue(1, "10001"), E::OutOfRange},
        {"the 20th value above 10000", withHeaderValue(20, "10000.5"), E::OutOfRange},
        {"position 21 above 10000", withHeaderValue(21, "20000"), E::OutOfRange},
        {"a negative dimension", withHeaderValue(2, "-1"), E::OutOfRange},
        {"W and P of different lengths", withHeaderValue(3, "3"), E::OutOfRange},
        {"q shorter than W has columns", withHeaderValue(15, "1"), E::OutOfRange},
        {"a block one value short", weightsShort, E::Mismatch},
        {"a block without its final comma", noFinalComma, E::Mismatch},
        {"scores of other rows", withHeaderValue(1, "4"), E::Mismatch},
        {"a reserved block with values", withLine(3, "1,\n"), E::Mismatch},
        {"CR LF line ends", crlf, E::None},
        {"extra lines after line 12", extra, E::None},
        {"last line without its line feed", noFinalFeed, E::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlsModel model = workedModel();
        model.sumSquaresX = -7; // marks the previous model
        const E result = PlsModelFile::parse(c.lines, &model);
        EXPECT_EQ(result, c.expected);
        if (c.expected == E::None) {
            EXPECT_EQ(model.components(), 2);
            expectSameModel(model, good);
        } else {
            // A failed parse must leave the caller's model untouched, so the marker is still
            // there. After a success the comparison with good shows that it was replaced.
            EXPECT_EQ(model.sumSquaresX, -7);
            EXPECT_FALSE(PlsModelFile::readErrorText(result).isEmpty());
        }
    }
    // The sums of squares are not limited.
    PlsModel huge;
    // Position 23 lies behind the 22 dimensions. The exponent form is accepted as well.
    ASSERT_EQ(PlsModelFile::parse(withHeaderValue(23, "1e30"), &huge), E::None);
    EXPECT_EQ(huge.sumSquaresX, 1e30);
    EXPECT_EQ(PlsModelFile::readErrorText(E::Incomplete), "PLS文件数组不完整，需要重新生成PLS学习文件！");
    EXPECT_EQ(PlsModelFile::readErrorText(E::OutOfRange), "PLS文件数组越界，需要重新生成PLS学习文件！");
    EXPECT_EQ(PlsModelFile::readErrorText(E::Mismatch), "头信息与实际数据不匹配");
}

TEST(PlsModelFile, DimensionsAreTruncated)
{
    // A 1 x 2 model written with dimensions 3.5 and "3.99999999999999999999"
    // (which parses to exactly 4.0) for a 3 x 4 scores block.
    QStringList lines;
    // Cut to whole numbers, 3.5 x 4.5 becomes 3 x 4, which fits the twelve values of the next
    // line. Rounding would ask for more values and end in a mismatch.
    lines << "3.5,4.5,1,1,0,0,0,0,1,1,0,0,0,0,1,1,1,1,1,1,1,1,5,6,\n";
    lines << "1,2,3,4,5,6,7,8,9,10,11,12,\n";
    lines << "0.5,\n" << ",\n" << ",\n" << "1,\n" << ",\n" << ",\n" << "2,\n" << "1,\n" << "90,\n" << "80,\n";
    PlsModel m;
    ASSERT_EQ(PlsModelFile::parse(lines, &m), PlsModelFile::ReadError::None);
    EXPECT_EQ(m.scores.rows(), 3);
    EXPECT_EQ(m.scores.cols(), 4);
    // With four columns the fifth value opens the second row.
    EXPECT_EQ(m.scores(1, 0), 5);
    EXPECT_EQ(m.scores(2, 3), 12);
    EXPECT_EQ(m.sumSquaresY, 6);
    // The same twelve values now fill 4 x 3. The text becomes a double before it is cut, so the
    // first number does not end up as 3.
    lines[0] = "3.99999999999999999999,3,1,1,0,0,0,0,1,1,0,0,0,0,1,1,1,1,1,1,1,1,5,6,\n";
    ASSERT_EQ(PlsModelFile::parse(lines, &m), PlsModelFile::ReadError::None);
    EXPECT_EQ(m.scores.rows(), 4);
    EXPECT_EQ(m.scores.cols(), 3);
    // Values past the 30th header place are ignored.
    lines[0] = "4,3,1,1,0,0,0,0,1,1,0,0,0,0,1,1,1,1,1,1,1,1,5,6,7,8,9,10,11,12,13,14,15,99999,\n";
    EXPECT_EQ(PlsModelFile::parse(lines, &m), PlsModelFile::ReadError::None);
}

TEST(PlsModelFile, FailedWritesLeaveTheOldFile)
{
    const QString dir = TestSupport::makeTempDir("fail");
    const QString old = dir + "/m.dat";
    writeAll(old, "old content\n");
    QStringList texts;
    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(savePlsModelFile(workedModel(), dir + "/missing/m.dat", [&](const QString &t) { texts << t; }));
    // The save gives up before its second message.
    EXPECT_EQ(texts, QStringList{"开始保存模型"});
    // A folder in the way of the target.
    QDir(dir).mkdir("adir.dat");
    EXPECT_FALSE(savePlsModelFile(workedModel(), dir + "/adir.dat", nullptr));
    EXPECT_EQ(readText(old), "old content\n");
    EXPECT_FALSE(appendPlsBlock(Eigen::MatrixXd::Ones(1, 1), dir + "/missing/x.dat"));
    // The same path can be written, so this save replaces the old text. The new header opens with
    // the three rows and two columns of the scores. The folder adir.dat is absent from the listing
    // below because the filter takes files only.
    ASSERT_TRUE(savePlsModelFile(workedModel(), old, nullptr));
    EXPECT_TRUE(readText(old).startsWith("3.00000000000000000000,2.00000000000000000000,"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"m.dat"});
}

namespace {
// Adapts the save to the target checks, which supply a path and a place for the cause. It runs
// without progress messages.
bool savePlsForTargetCheck(const QString &path, QString *cause)
{
    return savePlsModelFile(workedModel(), path, nullptr, cause);
}
} // namespace

TEST(PlsModelFile, ADeviceNodeOrPipeIsRefusedWithItsCause)
{
    WriterTargetChecks::expectDeviceNodesRefused(savePlsForTargetCheck);
}

// The header has 24 values of at least 22 characters, each followed by a comma, which makes 552
// bytes or more.
TEST(PlsModelFile, AFullDiskKeepsTheOldModelAndNoTemporaryFile)
{
    // The header line alone is longer than 64 bytes.
    WriterTargetChecks::expectFullDiskKeepsOldFile(savePlsForTargetCheck, 64);
}

TEST(PlsModelFile, AReadOnlyFolderKeepsTheOldModel)
{
    // A process that overrides permissions could write into the read-only folder and the check
    // would prove nothing. The test is then run again without privileges and takes its result from
    // there.
    if (TestSupport::overridesFilePermissions()) {
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    WriterTargetChecks::expectReadOnlyFolderRefused(savePlsForTargetCheck);
}

TEST(PlsModelFile, ReadingAMissingFileIsIncomplete)
{
    // A caller cannot tell a missing file from one with fewer than twelve lines, as both give the
    // same error.
    PlsModel m;
    EXPECT_EQ(PlsModelFile::read(TestSupport::makeTempDir("none") + "/absent.dat", &m),
              PlsModelFile::ReadError::Incomplete);
}
