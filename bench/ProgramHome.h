#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// A fresh home for one start of the program: its folders made under root (with the extra ones
// asked), and the environment that points the program at them, on the offscreen platform and
// the default simulated scene as shipped.
inline QProcessEnvironment programHome(const QString &root, const QString &sourceDir,
                                       std::initializer_list<const char *> extraDirs = {})
{
    for (const char *dir : {"/home", "/data", "/config", "/cache", "/app", "/runtime"})
        QDir().mkpath(root + dir);
    for (const char *dir : extraDirs)
        QDir().mkpath(root + dir);
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", root + "/home");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_CACHE_HOME", root + "/cache");
    env.insert("XDG_RUNTIME_DIR", root + "/runtime");
    env.insert("TARVEX_APP_DIR", root + "/app");
    env.insert("TARVEX_SIM_DEVICES", sourceDir + "/resources/sim/default.json");
    return env;
}
