#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

// The walk's driver program and the analysis service of this build, beside the test programs'
// folder: what a test that starts the program from outside runs.
struct WalkBuild
{
    QString program;
    QString service;

    static WalkBuild ofThisBuild()
    {
        const QString build = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../../..");
        return {build + "/tarvex_walk", build + "/PyService/socketService"};
    }
    // Both built: a build without them skips the tests that need them.
    bool present() const { return QFileInfo(program).isExecutable() && QFileInfo(service).isExecutable(); }
};
