#pragma once

#include "FileReaderManager.h"

#include <QString>
#include <QStringList>

class QWidget;
class RecordPageHost;

// The spectrum import that adds records: FileReaderManager::importSpectrumFiles reads JCAMP-DX,
// CSV/TXT, SPC and MIC files through it into the record store and the record tree of a record
// page host. It lives beside the record page so the readers need nothing of the records.
class FileReaderImport
{
public:
    // Makes every reader import into the top-level window that is a RecordPageHost (the main
    // window installs it once).
    static void install();
    // An import into this host only, for FileReaderManager::setSpectrumImport.
    static FileReaderManager::SpectrumImport into(RecordPageHost *host);

    // See FileReaderManager::importSpectrumFiles; a null host means the top-level one.
    static void importSpectrumFiles(FileReaderManager &reader, const QString &typeText, const QStringList &paths,
                                    int axisKind, RecordPageHost *host);

private:
    // The texts keep the readers' translation context.
    static QString tr(const char *text) { return FileReaderManager::tr(text); }
    static RecordPageHost *topLevelHost();
    static QWidget *dialogParent(FileReaderManager &reader, RecordPageHost *host);
    static void importJcamp(FileReaderManager &reader, const QStringList &paths, int axisKind, RecordPageHost *host);
    static void importText(FileReaderManager &reader, const QStringList &paths, int axisKind, bool process,
                           RecordPageHost *host);
    static void importSpc(FileReaderManager &reader, const QStringList &paths, int axisKind, RecordPageHost *host);
    static bool importMic(FileReaderManager &reader, const QStringList &paths, RecordPageHost *host);
};
