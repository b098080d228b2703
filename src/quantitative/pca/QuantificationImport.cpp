/*
 * Hands the chosen files to the host as spectrum records, asking for confirmation before each
 * round. Either unit imports the same files up to twice, and a refusal ends the run but keeps what
 * earlier rounds did. The path list changes only on the wavelength branch.
 */
#include "quantitative/pca/QuantificationImport.h"
#include "app/RegularFileReading.h"

#include "quantitative/pca/QuantificationImportHost.h"
#include "app/WorkbenchCodes.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

void QuantificationImport::run(int xAxisType, const QStringList &files, QuantificationImportHost &host)
{
    if (files.isEmpty())
        return;
    switch (xAxisType) {
    case 1:
        if (!host.confirmAxis(xAxisType))
            return;
        // An unreadable list file replaces the earlier paths with an empty list, and the import
        // still goes ahead.
        paths = readPathList(files.first());
        host.importFiles(files, ImportAxisWavelength);
        if (!host.confirmAxis(xAxisType))
            return;
        host.clearRecords();
        host.importFiles(files, ImportAxisWavelength);
        return;
    case 0:
        for (int round = 0; round < 2; ++round) {
            if (!host.confirmAxis(xAxisType))
                return;
            host.clearRecords();
            host.importFiles(files, ImportAxisRamanShift);
        }
        return;
    default:
        return;
    }
}

QStringList QuantificationImport::readPathList(const QString &listFile, bool *opened)
{
    QStringList found;
    QFile file(listFile);
    const bool ok = openRegularFile(file, QIODevice::ReadOnly);
    if (opened)
        *opened = ok;
    if (!ok) {
        qDebug() << "Can't open the file!";
        return found;
    }
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left here would become part of the first path.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    for (const QString &line : text.split(lineEnd)) {
        // "a.csv,12.5" gives "a.csv"; blanks around the path are kept, and a relative path is
        // looked up from the working directory.
        const QString path = line.section(QLatin1Char(','), 0, 0);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            found.append(path);
    }
    return found;
}
