/*
 * Writes and reads the same JCAMP-DX and CSV data twice, first in the locale the process runs in
 * and then in one with a comma as decimal separator, and expects identical results down to the
 * bytes of the file. The locale is a setting of the whole process, so the test saves the old one
 * and sets it back whether or not the switch worked.
 */
#include "ui/fileformats/FileReaderManager.h"
#include "fileformats/JcampDx.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

// A locale whose decimal separator is a comma: one of the machine's, or one
// compiled into the sandbox from the system's locale sources.
bool switchToCommaLocale()
{
    auto commaActive = [] { return std::string(std::localeconv()->decimal_point) == ","; };
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "nl_NL.UTF-8"}) {
        // setlocale returns null for a locale that is not installed. The separator is checked as
        // well, since the name alone proves nothing.
        if (std::setlocale(LC_ALL, name) && commaActive())
            return true;
    }
    const QString localeDir = TestSupport::makeTempDir("locales");
    QProcess p;
    p.start("localedef", {"-i", "de_DE", "-f", "UTF-8", localeDir + "/de_DE.UTF-8"});
    // Compiling a locale takes long on a busy machine; ctest bounds the test.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit ||
        !QFile::exists(localeDir + "/de_DE.UTF-8"))
        return false;
    // glibc looks up LOCPATH during setlocale, so it must be set before that call.
    qputenv("LOCPATH", QFile::encodeName(localeDir));
    return std::setlocale(LC_ALL, "de_DE.UTF-8") && commaActive();
}

struct Outcome
{
    QByteArray bytes;
    std::vector<double> x, y;
    std::string deltaX;
    double yFactor = 0;
    QVector<QVector<double>> csv;
};

Outcome writeAndRead(const QString &dir)
{
    const double xs[] = {200, 201.5, 203, 0.00001};
    const double ys[] = {1000, 1500.25, 1234.5678, 1234567};
    JcampDx out;
    out.setTitle("sample1");
    out.setDate("2024-05-06");
    out.setTime("14:03:22");
    out.setLabel("LASERLENGTH", "785.5");
    out.setDeltaX(0.5);
    out.setXFactor(1.0);
    out.setYFactor(0.25);
    out.setOrigin("ORG");
    out.setOwner("ORG");
    out.setXYData(4, xs, ys);
    const QString path = dir + "/locale.dx";
    EXPECT_TRUE(out.writeFile(path.toStdWString()));

    Outcome result;
    result.bytes = readBytes(path);
    JcampDx in;
    EXPECT_TRUE(in.readFile(path.toStdWString()));
    result.x = in.x;
    result.y = in.y;
    result.deltaX = in.labels["DELTAX"];
    result.yFactor = in.yFactor;

    EXPECT_TRUE(writeBytes(dir + "/locale.csv", "1.5,2.25\n-3.5e2,4\n"));
    EXPECT_TRUE(FileReaderManager::getInstance()->readCsvFile(dir + "/locale.csv", result.csv, 0));
    return result;
}

} // namespace

TEST(JcampLocale, CommaDecimalLocaleChangesNothing)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const Outcome plain = writeAndRead(TestSupport::makeTempDir("locale-c"));
    EXPECT_EQ(plain.x, (std::vector<double>{200, 201.5, 203, 0.00001}));
    // The file carries the y values as set along with the factor, and the reader applies it: 1000
    // * 0.25 = 250.
    EXPECT_EQ(plain.y, (std::vector<double>{250, 375.0625, 1234.5678 * 0.25, 1234567 * 0.25}));
    // The points' own mean step, (0.00001 - 200) / 3, to ten digits with a point, never a comma.
    EXPECT_EQ(plain.deltaX, "-66.66666333");

    if (!switchToCommaLocale()) {
        std::setlocale(LC_ALL, saved.c_str());
        FAIL() << "no comma-decimal locale: localedef (package locales) is missing; scripts/install-deps.sh installs it";
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%g", 1.5);
    // Proves that printf-style output now uses the comma; otherwise the comparisons below could
    // pass without testing anything.
    EXPECT_STREQ(probe, "1,5") << "the comma locale is in force";
    const Outcome comma = writeAndRead(TestSupport::makeTempDir("locale-comma"));
    // Set back before the comparisons, so a failure there cannot leave the comma locale to later
    // tests.
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(comma.bytes, plain.bytes);
    EXPECT_EQ(comma.x, plain.x);
    EXPECT_EQ(comma.y, plain.y);
    EXPECT_EQ(comma.deltaX, plain.deltaX);
    EXPECT_EQ(comma.yFactor, 0.25);
    EXPECT_EQ(comma.csv, plain.csv);
    EXPECT_EQ(plain.csv, (QVector<QVector<double>>{{1.5, 2.25}, {-350, 4}}));
}
