#pragma once

#include "ui/fileformats/FileReaderManager.h"

#include "records/SpectrumRecord.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QWidget;
struct RecordImportHosts;

// The spectrum import that adds records: FileReaderManager::importSpectrumFiles reads JCAMP-DX,
// CSV/TXT, SPC and MIC files through it into the record store and the record tree of the record
// page. It lives beside the record page so the readers need nothing of the records.
class FileReaderImport
{
public:
    // An import into these hosts only, for FileReaderManager::setSpectrumImport.
    static std::unique_ptr<SpectrumImportTarget> into(const RecordImportHosts &hosts);

    // See FileReaderManager::importSpectrumFiles; without records nothing is imported.
    static void importSpectrumFiles(FileReaderManager &reader, const QString &typeText, const QStringList &paths,
                                    int axisKind, const RecordImportHosts &hosts);

private:
    // The texts keep the readers' translation context.
    static QString tr(const char *text) { return FileReaderManager::tr(text); }
    static QWidget *dialogParent(FileReaderManager &reader, const RecordImportHosts &hosts);
    // After an import: the files that added nothing, each with its reason, in one warning.
    static void warnRefused(FileReaderManager &reader, const RecordImportHosts &hosts, const QStringList &refused);
    // Adds one spectrum: its axes from x read as axisKind, its id, colour and counts.
    static void addRecord(FileReaderManager &reader, const RecordImportHosts &hosts, SpectrumRecord record,
                          const QVector<double> &x, const QVector<double> &y, int axisKind, bool process);
    static void importJcamp(FileReaderManager &reader, const QStringList &paths, int axisKind, const RecordImportHosts &hosts);
    static void importText(FileReaderManager &reader, const QStringList &paths, int axisKind, bool process,
                           const RecordImportHosts &hosts);
    static void importSpc(FileReaderManager &reader, const QStringList &paths, int axisKind, const RecordImportHosts &hosts);
    static bool importMic(FileReaderManager &reader, const QStringList &paths, const RecordImportHosts &hosts);
};
