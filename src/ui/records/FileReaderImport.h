#pragma once

#include "ui/fileformats/FileReaderManager.h"

#include "records/SpectrumRecord.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QWidget;
class RecordPageHost;

// The spectrum import that adds records: FileReaderManager::importSpectrumFiles reads JCAMP-DX,
// CSV/TXT, SPC and MIC files through it into the record store and the record tree of a record
// page host. It lives beside the record page so the readers need nothing of the records.
class FileReaderImport
{
public:
    // An import into this host only, for FileReaderManager::setSpectrumImport.
    static std::unique_ptr<SpectrumImportTarget> into(RecordPageHost *host);

    // See FileReaderManager::importSpectrumFiles; without a host nothing is imported.
    static void importSpectrumFiles(FileReaderManager &reader, const QString &typeText, const QStringList &paths,
                                    int axisKind, RecordPageHost *host);

private:
    // The texts keep the readers' translation context.
    static QString tr(const char *text) { return FileReaderManager::tr(text); }
    static QWidget *dialogParent(FileReaderManager &reader, RecordPageHost *host);
    // After an import: the files that added nothing, each with its reason, in one warning.
    static void warnRefused(FileReaderManager &reader, RecordPageHost *host, const QStringList &refused);
    // Adds one spectrum: its axes from x read as axisKind, its id, colour and counts.
    static void addRecord(FileReaderManager &reader, RecordPageHost *host, SpectrumRecord record,
                          const QVector<double> &x, const QVector<double> &y, int axisKind, bool process);
    static void importJcamp(FileReaderManager &reader, const QStringList &paths, int axisKind, RecordPageHost *host);
    static void importText(FileReaderManager &reader, const QStringList &paths, int axisKind, bool process,
                           RecordPageHost *host);
    static void importSpc(FileReaderManager &reader, const QStringList &paths, int axisKind, RecordPageHost *host);
    static bool importMic(FileReaderManager &reader, const QStringList &paths, RecordPageHost *host);
};
