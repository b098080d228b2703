/*
 * Checks the helpers that prepare training data: label combinations, normalization, tiling, paired
 * shuffling and small text files. Where an independent answer is available, a Python script
 * computes it with itertools or numpy and the C++ result must match it exactly. The remaining
 * tests use worked values and edge cases such as empty rows, constant rows and missing files. The
 * combination tests treat the full list and the direct lookup by index as two views of one order:
 * singles first, then pairs, then triples.
 */
#include "TestSupport.h"
#include "identification/train/TrainingRoutines.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <cstring>
#include <random>
#include <sstream>

using namespace TrainingData;

namespace {

// Writes commas inside a combination and a semicolon after it, the same text the Python script
// prints, so whole lists compare as strings. An empty list gives an empty string.
std::string joined(const ClassList &list)
{
    std::ostringstream out;
    for (const Combination &c : list) {
        for (size_t i = 0; i < c.size(); ++i)
            out << (i ? "," : "") << c[i];
        out << ";";
    }
    return out.str();
}

// The file is closed when the QFile goes out of scope, so its bytes are written by the time the
// caller gets the path.
QString writeText(const QString &name, const QByteArray &bytes)
{
    const QString path = TestSupport::makeTempDir("routines") + "/" + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

TEST(TrainingRoutinesTest, LabelCombinationsMatchItertoolsUpToThirteen)
{
    // Prints one line for each n from 0 to 13, so the line number equals n; the line for 0 is
    // empty.
    const QString script = "import itertools,sys\n"
                           "for n in range(14):\n"
                           "    items=[c for k in (1,2,3) for c in itertools.combinations(range(n),k)]\n"
                           "    print(''.join(','.join(map(str,c))+';' for c in items))\n";
    bool ok = false;
    const QStringList lines = TestSupport::runPython(script, {}, &ok).split('\n');
    ASSERT_TRUE(ok);
    for (int n = 0; n <= 13; ++n) {
        const ClassList list = labelCombinations(n);
        EXPECT_EQ(joined(list), lines.value(n).toStdString()) << "n = " << n;
        EXPECT_EQ(int64_t(list.size()), labelCombinationCount(n));
        // The lookup by index must agree with the list at every position, since it is computed
        // separately from it.
        for (size_t i = 0; i < list.size(); ++i)
            ASSERT_EQ(labelCombinationAt(n, int64_t(i)), list[i]) << "n = " << n << " index " << i;
        // An index equal to the list size is one past the end and yields an empty combination.
        EXPECT_TRUE(labelCombinationAt(n, int64_t(list.size())).empty());
    }
}

TEST(TrainingRoutinesTest, UnrankingMatchesItertoolsOnSampledIndicesOfTwoHundred)
{
    const int n = 200;
    const int64_t total = labelCombinationCount(n);
    // 200 singles, 19900 pairs and 1313400 triples make 1333500 entries.
    ASSERT_EQ(total, 200 + 19900 + 1313400);
    std::vector<int64_t> indices;
    // The multiplier is 883 less than the total, so from s = 1 on the index walks down in steps of
    // 883, from 1332628 to 451394. Those samples are all triples; s = 0 gives the single at 11.
    for (int s = 0; s < 1000; ++s)
        indices.push_back((int64_t(s) * 1332617 + 11) % total);
    // The borders between group sizes are added by hand: 0 and 199 are the first and last single,
    // 200 is the first pair, and total - 1 is the last triple.
    indices.push_back(0);
    indices.push_back(199);
    indices.push_back(200);
    indices.push_back(total - 1);
    QStringList args;
    for (int64_t i : indices)
        args << QString::number(i);
    // Python builds the long list once and answers for all indices in one call, in the order of
    // the arguments.
    const QString script = "import itertools,sys\n"
                           "items=[c for k in (1,2,3) for c in itertools.combinations(range(200),k)]\n"
                           "for a in sys.argv[1:]:\n"
                           "    print(','.join(map(str,items[int(a)])))\n";
    bool ok = false;
    const QStringList lines = TestSupport::runPython(script, args, &ok).split('\n');
    ASSERT_TRUE(ok);
    for (size_t k = 0; k < indices.size(); ++k) {
        const Combination c = labelCombinationAt(n, indices[k]);
        std::ostringstream text;
        for (size_t i = 0; i < c.size(); ++i)
            text << (i ? "," : "") << c[i];
        EXPECT_EQ(text.str(), lines.value(int(k)).toStdString()) << "index " << indices[k];
    }
}

TEST(TrainingRoutinesTest, WorkedEntriesAndCounts)
{
    EXPECT_EQ(labelCombinationAt(4, 3), Combination({3}));
    // With n = 4 the pairs start at index 4: {0,1}, {0,2}, {0,3}, then {1,2} at 7. Triples start
    // at 10, so 13 is the last one.
    EXPECT_EQ(labelCombinationAt(4, 7), Combination({1, 2}));
    EXPECT_EQ(labelCombinationAt(4, 13), Combination({1, 2, 3}));
    // For n = 13 the triples start at 13 + 78 = 91, so 300 is triple number 209. Those starting
    // with 0 to 3 take 66 + 55 + 45 + 36 = 202, leaving 7. The seven triples starting 4,5 use that
    // up, so {4,6,7} follows.
    EXPECT_EQ(labelCombinationAt(13, 300), Combination({4, 6, 7}));
    // 1000 + 499500 + 166167000; the last index is one less.
    EXPECT_EQ(labelCombinationCount(1000), 166667500);
    EXPECT_EQ(labelCombinationAt(1000, 166667499), Combination({997, 998, 999}));
    EXPECT_TRUE(labelCombinationAt(3, -1).empty());
    EXPECT_EQ(joined(labelCombinations(2)), "0;1;0,1;");
    EXPECT_EQ(labelCombinations(3).size(), 7u);
    EXPECT_EQ(labelCombinations(3).back(), Combination({0, 1, 2}));
    EXPECT_TRUE(labelCombinations(0).empty());
    // Asking for more elements than there are gives no combination.
    EXPECT_TRUE(combinations({1, 2}, 3).empty());
}

TEST(TrainingRoutinesTest, MinMaxNormalizeReplaysNumpyFloat32BitForBit)
{
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> value(-500.0, 70000.0);
    std::vector<double> row;
    // The last row is scaled by 0.001, to between -0.5 and 70, so that a much smaller range is
    // covered too.
    for (int r = 0; r < 5; ++r)
        for (int i = 0; i < 400; ++i)
            row.push_back(r == 4 ? value(engine) * 1e-3 : value(engine));
    // Five rows one after another: the oracle replays each row separately.
    const QString path = TestSupport::writeNumbers(TestSupport::makeTempDir("norm") + "/rows.txt", row);
    // The order of roundings decides the last bit. Minimum, maximum and range are rounded to
    // float32, the division is done in double, and the quotient is cut to float32 before it is
    // scaled by 100000. Halves are rounded away from zero by hand, because numpy's own rounding
    // takes them to the even neighbour.
    const QString script = "import numpy as np,sys\n"
                           "v=np.loadtxt(sys.argv[1])\n"
                           "for r in range(5):\n"
                           "    x=v[r*400:(r+1)*400]\n"
                           "    hi=np.float32(x.max()); lo=np.float32(x.min())\n"
                           "    rng=float(np.float32(hi-lo)); low=float(lo)\n"
                           "    t=((x-low)/rng).astype(np.float32)\n"
                           "    t=(t*np.float32(100000)).astype(np.float32)\n"
                           "    d=t.astype(np.float64)\n"
                           "    t=(np.sign(d)*np.floor(np.abs(d)+0.5)).astype(np.float32)\n"
                           "    out=(t.astype(np.float64)/100000.0).astype(np.float32)\n"
                           "    for o in out: print(repr(float(o)))\n";
    const std::vector<double> expected = TestSupport::pythonNumbers(script, {path});
    ASSERT_EQ(expected.size(), row.size());
    for (int r = 0; r < 5; ++r) {
        const std::vector<double> part(row.begin() + r * 400, row.begin() + (r + 1) * 400);
        const std::vector<float> asFloat = minMaxNormalizeToFloat(part);
        const std::vector<double> asDouble = minMaxNormalize(part);
        for (int i = 0; i < 400; ++i) {
            const float want = float(expected[size_t(r * 400 + i)]);
            // Comparing bytes also tells 0.0 from -0.0, which == would let pass.
            ASSERT_EQ(std::memcmp(&asFloat[size_t(i)], &want, sizeof want), 0) << "row " << r << " value " << i;
            // The double version holds the float result widened, not a more precise value.
            ASSERT_EQ(asDouble[size_t(i)], double(want));
        }
    }
}

TEST(TrainingRoutinesTest, NormalizeEdgeRows)
{
    // The range is 4 - 2 = 2, so 3 becomes (3 - 2) / 2 = 0.5.
    EXPECT_EQ(minMaxNormalize({2.0, 4.0, 3.0}), std::vector<double>({0.0, 1.0, 0.5}));
    // A constant row has a range of 0; the result is zeros instead of a division by zero.
    EXPECT_EQ(minMaxNormalize({7.0, 7.0, 7.0}), std::vector<double>({0.0, 0.0, 0.0}));
    EXPECT_TRUE(minMaxNormalize({}).empty());
    // The whole spectrum is repeated end to end, not value by value.
    EXPECT_EQ(tileSpectrum({1.0, 2.0}, 3), std::vector<double>({1, 2, 1, 2, 1, 2}));
    const std::vector<double> spectrum(1801, 1.5);
    const std::vector<double> tiled = tileSpectrum(spectrum, 4);
    // 1801 * 4 values, the length of one network sample.
    ASSERT_EQ(tiled.size(), 7204u);
}

TEST(TrainingRoutinesTest, ShuffleKeepsPairsAndOneSampleStays)
{
    // A fixed seed, so the check that something moved does not depend on chance from run to run.
    std::srand(12345);
    std::vector<std::string> samples;
    std::vector<int> labels;
    for (int i = 0; i < 50; ++i) {
        samples.push_back("s" + std::to_string(i));
        labels.push_back(i);
    }
    shuffleSamples(samples, labels);
    std::vector<int> seen(50, 0);
    bool moved = false;
    for (int i = 0; i < 50; ++i) {
        // Sample and label started with the same number, so a match here means both lists were
        // permuted alike.
        EXPECT_EQ(samples[size_t(i)], "s" + std::to_string(labels[size_t(i)]));
        ++seen[size_t(labels[size_t(i)])];
        moved = moved || labels[size_t(i)] != i;
    }
    EXPECT_TRUE(moved);
    // Each label occurs once, so nothing was lost or doubled.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 50);

    std::vector<std::string> one{"only"};
    std::vector<int> oneLabel{3};
    shuffleSamples(one, oneLabel);
    EXPECT_EQ(one, std::vector<std::string>{"only"});
    EXPECT_EQ(oneLabel, std::vector<int>{3});
}

TEST(TrainingRoutinesTest, NumericTextFileRows)
{
    const QString path = writeText("two.txt", "1,2,3\n4\n");
    const std::vector<std::vector<double>> rows = readNumericTextFile(path.toStdString());
    // The result has 5001 rows however short the file is; rows without a line stay empty.
    ASSERT_EQ(rows.size(), 5001u);
    EXPECT_EQ(rows[0], std::vector<double>({1, 2, 3}));
    EXPECT_EQ(rows[1], std::vector<double>({4}));
    for (size_t i = 2; i < rows.size(); ++i)
        ASSERT_TRUE(rows[i].empty());

    // strtol: blanks skipped, a fraction cut, a piece without digits 0, no piece after a final comma.
    const QString odd = writeText("odd.txt", " 12.75,abc,-3x,\n5,6\n");
    const std::vector<std::vector<double>> oddRows = readNumericTextFile(odd.toStdString());
    EXPECT_EQ(oddRows[0], std::vector<double>({12, 0, -3}));
    // The second column of the same file: abc reads as 0, and the next line gives 6.
    EXPECT_EQ(readSecondColumn(odd.toStdString()), std::vector<double>({0, 6}));

    const std::vector<std::vector<double>> missing = readNumericTextFile("/nonexistent/for/sure.txt");
    // A missing file gives the same shape as an empty one, so callers cannot detect it by the row
    // count.
    ASSERT_EQ(missing.size(), 5001u);
    EXPECT_TRUE(missing[0].empty());
}

TEST(TrainingRoutinesTest, IndexedValuesWrittenAndRefused)
{
    const QString dir = TestSupport::makeTempDir("indexed");
    ASSERT_TRUE(writeIndexedValues((dir + "/v.txt").toStdString(), {0.5f, 1.25f}));
    QFile file(dir + "/v.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Indices start at 200, so the second value is written with 201.
    EXPECT_EQ(file.readAll(), QByteArray("200,0.5\n201,1.25\n"));
    // A folder in the way or a missing folder: nothing written, and it says so.
    EXPECT_FALSE(writeIndexedValues(dir.toStdString(), {1.0f}));
    EXPECT_FALSE(writeIndexedValues((dir + "/no/such/v.txt").toStdString(), {1.0f}));
}
