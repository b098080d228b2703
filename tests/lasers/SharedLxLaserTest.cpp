// The real liblxlaser.so on a machine without lasers: a C program finds every
// export, and the dynamic symbol table holds those 23 functions and no other.
#include "LaserLibraryPaths.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

TEST(LxLaserSharedLibrary, CProgramFindsEveryExportWithTheRealLibusb)
{
    QProcess probe;
    probe.start(lxLaserProbe(), {lxLaserLibrary()});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitCode(), 0) << out.toStdString();
    // The whole output is compared, not searched, so one additional line on standard output
    // already fails the test. The answers of 2 come from calls made with no laser present.
    EXPECT_EQ(out, QString("exports 23\nopen before enumerate 2\nenumerate 0\nopen 2\npower 2\nclose 2\ndlclose 0\n"));
}

TEST(LxLaserSharedLibrary, OnlyThe23FunctionsAreExported)
{
    QProcess nm;
    // The option -D reads the dynamic symbol table, which is what programs link against. With
    // --defined-only the functions that the library merely imports are left out.
    nm.start("nm", {"-D", "--defined-only", lxLaserLibrary()});
    ASSERT_TRUE(nm.waitForFinished(60000));
    ASSERT_EQ(nm.exitCode(), 0);
    QStringList functions, others;
    for (const QString &line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
        // A defined symbol is printed as address, type letter and name, so a line with fewer than
        // three fields is not one.
        if (parts.size() < 3)
            continue;
        // T is a global function in the code section, W a weak symbol and i an indirect function.
        // A line with another letter, such as D for data, is kept whole so that the failure
        // message can show it.
        if (parts[1] == "T" || parts[1] == "W" || parts[1] == "i")
            functions << parts[2];
        else
            others << line;
    }
    // List equality depends on order, so both sides are sorted. A missing, additional or repeated
    // name then makes them differ.
    functions.sort();
    QStringList expected = {"enumerateDevices", "openDevice", "closeDevice", "handShakeLaser", "setLaserEnable",
                            "getLaserStatus", "setLaserVoltage", "getLaserVoltage", "setLaserPower", "getLaserPower",
                            "setLaserVoltageCoef", "getLaserVoltageCoef", "setLaserPowerCoef", "getLaserPowerCoef",
                            "getLaserTECTemperature", "getLaserBoxTemperature", "getLaserSwitchPosition",
                            "setLaserFactoryInfo", "getLaserFactoryInfo", "getLaserModule", "getLaserSerialNumber",
                            "getLaserWavelength", "getLaserPowerRange"};
    expected.sort();
    EXPECT_EQ(functions, expected);
    EXPECT_TRUE(others.isEmpty()) << others.join("\n").toStdString();
}
