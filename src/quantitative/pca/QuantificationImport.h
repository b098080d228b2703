#pragma once

#include <QString>
#include <QStringList>

class QuantificationImportHost;

// The import of the quantification dialogs: spectrum files of known concentration, confirmed
// against the plot's x-axis unit, and the list of spectrum files that the first chosen file
// names.
class QuantificationImport
{
public:
    // By the plot's x-axis unit:
    //   1 (wavelength): confirmed → the path list from files[0]; import (kind 1); confirmed
    //     again → records cleared and the files imported again (kind 1).
    //   0 (pixel): confirmed → records cleared, import (kind 2); confirmed again → the same again.
    //   any other unit, no files or an answer other than Yes: nothing (more).
    void run(int xAxisType, const QStringList &files, QuantificationImportHost &host);

    // The files the last list file named (see readPathList).
    const QStringList &pathList() const { return paths; }

    // Per line of the list file (UTF-8 text, "\n", "\r\n" or "\r" line ends) the text before its
    // first ",", kept when it is not empty and names an existing file. A file that cannot be
    // opened gives an empty list and *opened false.
    static QStringList readPathList(const QString &listFile, bool *opened = nullptr);

private:
    QStringList paths;
};
