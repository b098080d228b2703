#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

// The program itself, started from outside as an operator would, on the
// offscreen platform with empty settings.
TEST(ProgramStart, StartsShowsItsWindowAndEndsCleanly)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../../../TarvexPlus");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the program is not part of this build";
    const QString root = TestSupport::makeTempDir("program");
    QDir().mkpath(root + "/app");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARVEX_QUIT_AFTER_SHOW", "1");
    env.insert("TARVEX_APP_DIR", root + "/app");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, QStringList());
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray log = process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << log.constData();
    EXPECT_TRUE(log.contains("This is the only instance")) << log.constData();
    // The libraries lie in the application folder and the run ended cleanly.
    EXPECT_TRUE(QFileInfo::exists(root + "/app/speclib.db"));
    EXPECT_TRUE(QFileInfo::exists(root + "/app/speclibNIR.db"));
    QSettings soft(root + "/data/TarvexPlus/soft.ini", QSettings::IniFormat);
    EXPECT_EQ(soft.value("normal_exit").toInt(), 1);
    // No crash report was left behind.
    EXPECT_TRUE(QDir(root + "/app").entryList({"*.dmp"}, QDir::Files).isEmpty());
}
