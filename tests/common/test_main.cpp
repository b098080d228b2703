// The shared main of every test program: a private HOME and XDG folders, so no
// test touches the operator's settings, and a headless Qt application.
#include "app/BlasThreads.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char **argv)
{
    // OpenBLAS started on one thread, as in the program; the tests and the processes they
    // start see the environment they were given.
    BlasThreads::restoreEnvironmentAtStart();
    QTemporaryDir sandbox(QDir::tempPath() + "/tarvex-test-XXXXXX");
    if (!sandbox.isValid())
        return 2;
    const QByteArray root = sandbox.path().toLocal8Bit();
    const QByteArray runtime = root + "/runtime";
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("TARVEX_TEST_SANDBOX", root);
    qputenv("HOME", root + "/home");
    qputenv("XDG_DATA_HOME", root + "/home/.local/share");
    qputenv("XDG_CONFIG_HOME", root + "/home/.config");
    qputenv("XDG_CACHE_HOME", root + "/home/.cache");
    qputenv("XDG_RUNTIME_DIR", runtime);
    // A private temporary folder, so tests that look at temporary files see only their own.
    QDir().mkpath(QString::fromLocal8Bit(root + "/tmp"));
    qputenv("TMPDIR", root + "/tmp");
    if (qEnvironmentVariableIsEmpty("TARVEX_APP_DIR")) {
        QDir().mkpath(QString::fromLocal8Bit(root + "/app"));
        qputenv("TARVEX_APP_DIR", root + "/app");
    }
    // Headless unless a program that needs a display names its platform (the OpenGL tests: xcb
    // on a virtual display).
    const QByteArray platform = qgetenv("TARVEX_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QDir().mkpath(QString::fromLocal8Bit(root + "/home"));

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
