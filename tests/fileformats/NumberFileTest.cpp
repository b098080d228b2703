/*
 * Checks how text tables become an Eigen matrix: field splitting, line ends, refusal of uneven
 * tables, and decimals under a foreign locale. Each case goes through a real file written by a
 * helper, whose path is handed to the reader. A refused or missing file shows as an empty matrix.
 * The locale test changes a setting of the whole process and has to put it back.
 */
#include "fileformats/DelimitedNumberFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>

#include <clocale>

namespace {
QString writeNumberFile(const QByteArray &bytes)
{
    // The running number gives each call its own file name. The file is flushed and closed when f
    // goes out of scope, before the caller reads it.
    static int count = 0;
    const QString path = TestSupport::makeTempDir("numbers") + QString("/table%1.txt").arg(++count);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
} // namespace

TEST(DelimitedNumberFile, ReadsTablesAndRefusesBlankOrRaggedLines)
{
    // Values are listed row by row. Empty fields are skipped, so "3,,4" is a row of two, while
    // text without a leading number counts as 0.
    const struct { const char *bytes; const char *delimiter; int rows, cols; std::vector<double> values; } cases[] = {
        {"1,2\n3,,4\n", ",", 2, 2, {1, 2, 3, 4}},
        {"1,2\n3,,4", ",", 2, 2, {1, 2, 3, 4}},               // no final newline
        {"1,2\r\n3,4\r\n", ",", 2, 2, {1, 2, 3, 4}},          // CR LF
        {"  7.5 x,abc,-2e3\n", ",", 1, 3, {7.5, 0, -2000}},   // atof prefix rule
        {"1 2  3\n4 5 6\n", " ", 2, 3, {1, 2, 3, 4, 5, 6}},
        {"1,2\n3\n", ",", 0, 0, {}},                          // ragged
        {"1,2\n\n3,4\n", ",", 0, 0, {}},                      // blank line
        {"1,2\n3,4\n\n", ",", 0, 0, {}},                      // blank last line
        {"1,2\r\n\r\n3,4\r\n", ",", 0, 0, {}},                // a line of only CR
        {"", ",", 0, 0, {}},
    };
    for (const auto &c : cases) {
        const Eigen::MatrixXd m = readDelimitedNumberFile(writeNumberFile(c.bytes), c.delimiter);
        // Sizes are asserted first, since indexing a smaller matrix below would be out of range.
        ASSERT_EQ(m.rows(), c.rows) << c.bytes;
        ASSERT_EQ(m.cols(), c.cols) << c.bytes;
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.cols; ++col)
                EXPECT_EQ(m(r, col), c.values[size_t(r * c.cols + col)]) << c.bytes;
    }
    EXPECT_EQ(readDelimitedNumberFile(TestSupport::makeTempDir("none") + "/missing.txt", ",").size(), 0);
}

TEST(DelimitedNumberFile, PointDecimalsUnderACommaDecimalLocale)
{
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // A copy is needed because later setlocale calls may overwrite the returned string.
    const std::string saved = previous ? previous : "C";
    const char *set = nullptr;
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if ((set = std::setlocale(LC_NUMERIC, name)))
            break;
    if (!set) {
        // Compile a German locale into a private folder (the machine may carry
        // only C and POSIX); glibc finds it through LOCPATH.
        const QString dir = TestSupport::makeTempDir("locale");
        QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", dir + "/de_DE.UTF-8"});
        qputenv("LOCPATH", dir.toLocal8Bit());
        // LOCPATH has to be set while the locale is loaded, and is cleared right after so that
        // later lookups use the normal folders.
        set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        qunsetenv("LOCPATH");
    }
    ASSERT_TRUE(set) << "no comma-decimal locale: localedef (package locales) is missing; scripts/install-deps.sh installs it";
    ASSERT_EQ(*std::localeconv()->decimal_point, ',');
    const Eigen::MatrixXd m = readDelimitedNumberFile(writeNumberFile("1.5,2.25\n"), ",");
    // Restored before the checks, because a failed assert leaves the test at once.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(m.rows(), 1);
    EXPECT_EQ(m(0, 0), 1.5);
    EXPECT_EQ(m(0, 1), 2.25);
}
