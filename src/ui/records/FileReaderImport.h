#pragma once

#include "ui/fileformats/FileReaderManager.h"

#include "fileformats/DeclaredXUnit.h"
#include "fileformats/SpectrumFiles.h"
#include "records/SpectrumRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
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
    static SpectrumImportResult importSpectrumFiles(FileReaderManager &reader, const QString &typeText,
                                                    const QStringList &paths, int axisKind,
                                                    const RecordImportHosts &hosts,
                                                    const std::function<bool()> &confirmAxis = {});

    // What an SPC file read gives: its x axis and unit, one y array per spectrum read, the texts
    // of a file read in part, and how many values the intensity floor raised.
    struct SpcRead
    {
        QVector<double> x;
        QList<QVector<double>> ys;
        unsigned subfiles = 1;
        DeclaredXUnit::Unit unit;
        SpectrumFileHeader::YUnit yUnit = SpectrumFileHeader::YUnit::Counts;
        bool yDeclared = false;
        QString yWord; // the file's word for a quantity of no held unit
        qint64 raised = 0;
        QStringList partly;
    };
    // Reads the SPC file on the calling thread (the import calls it off the window's thread):
    // the refusal cause, empty when it read. A file that changed while it was read (size or
    // modification time) is refused with that cause and read holds nothing. progress gets
    // 0..1000 before each spectrum; cancel stops between spectra.
    static QString readSpc(FileReaderManager &reader, const QString &path, const std::atomic<bool> &cancel,
                           const std::function<void(int)> &progress, SpcRead &read);

private:
    static QString readSpcInPlace(FileReaderManager &reader, const QString &path, const std::atomic<bool> &cancel,
                                  const std::function<void(int)> &progress, SpcRead &read);
    // The texts keep the readers' translation context.
    static QString tr(const char *text) { return FileReaderManager::tr(text); }
    static QWidget *dialogParent(FileReaderManager &reader, const RecordImportHosts &hosts);
    // What an import tells afterwards: the files that added nothing, each with its reason;
    // the files whose values it changed, each once with what it changed.
    struct Outcome
    {
        QStringList refused;
        QStringList changed;
        // Asked at the first file read that names no x unit (empty: nobody is asked), and its answer.
        std::function<bool()> confirmAxis;
        int axisConfirmed = -1;
        // The host's excitation (nm) when the import began: the workers compute the axes at it.
        double laser = 0.0;
        // What the import came to, for the caller: the window's close box during a read stops it.
        SpectrumImportResult result;
        // A MIC file without its labels ended the import, and told so itself.
        bool micEnded = false;
        // Names the file with why it added nothing.
        void refuse(const QString &path, const QString &why);
    };
    // Whether a file read whose own x unit is declaredKind (0: none) is added: one that names its
    // unit always; one that names none once the operator confirmed the axis (asked once).
    static bool axisAccepted(Outcome &outcome, int declaredKind);
    // After an import: the refusals in one warning, the changed values in one notice.
    static void tell(FileReaderManager &reader, const RecordImportHosts &hosts, const Outcome &outcome);
    // The file's read with the checks every kind shares (no plain file, over the size bound),
    // off the window's thread; false, with the file named in the refusals, when it did not read.
    // parse gets the cancel flag, which it looks at as it goes, and a progress sink (0..1000 of the
    // parse; the window's bar gives the read its first fifth).
    using Parse = std::function<QString(const QByteArray &, const std::atomic<bool> &cancel,
                                        const std::function<void(int)> &progress)>;
    static bool readOffThread(FileReaderManager &reader, const RecordImportHosts &hosts, const QString &path,
                              Outcome &outcome, const Parse &parse);
    // Adds one spectrum: its axes from x read as axisKind, its id, colour and counts.
    // axes, when given, were computed off the window's thread at outcome's laser (a file of
    // millions of points would hold the window for the time it takes); else they are made here.
    static void addRecord(FileReaderManager &reader, const RecordImportHosts &hosts, SpectrumRecord record,
                          const QVector<double> &x, const QVector<double> &y, int axisKind, bool process,
                          const FileReaderManager::AxisSet *axes = nullptr, double laser = 0.0);
    static void importJcamp(FileReaderManager &reader, const QStringList &paths, int axisKind, const RecordImportHosts &hosts,
                            Outcome &outcome);
    static void importText(FileReaderManager &reader, const QStringList &paths, int axisKind, bool process,
                           const RecordImportHosts &hosts, Outcome &outcome);
    static void importSpc(FileReaderManager &reader, const QStringList &paths, int axisKind, const RecordImportHosts &hosts,
                          Outcome &outcome);
    static bool importMic(FileReaderManager &reader, const QStringList &paths, const RecordImportHosts &hosts,
                          Outcome &outcome);
};
