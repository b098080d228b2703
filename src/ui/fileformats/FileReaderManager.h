#pragma once

#include "app/FileDialogFolders.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QPixmap;
class QWidget;
class ReplacementPdf;
class TipSink;

// What the file services need of the workbench around them. The window implements it;
// the default knows no laser.
class FileReaderManager;

// What one import came to, for the window's status line.
struct SpectrumImportResult
{
    int records = 0;        // the records it added
    int refusedFiles = 0;   // the files named in its refusals (a cancelled read included)
    bool cancelled = false; // the operator cancelled a file's read
    bool windowClosing = false; // the window's close box cancelled it: no file after it was read
};

// What adds imported spectra to the records (the record page's FileReaderImport), so the readers
// need nothing of the record store.
class SpectrumImportTarget
{
public:
    virtual ~SpectrumImportTarget() = default;
    // confirmAxis (when given) is asked once, at the first file that was read and names no x
    // unit of its own, whether its x values are axisKind's; false adds no such file.
    virtual SpectrumImportResult importSpectrumFiles(FileReaderManager &reader, const QString &typeText,
                                                     const QStringList &paths, int axisKind,
                                                     const std::function<bool()> &confirmAxis) = 0;
};

class FileReaderHost
{
public:
    virtual ~FileReaderHost() = default;
    // The excitation wavelength in nm, as the device panel's laser field holds it
    // (0 when it is not a number).
    virtual double laserWavelength() const { return 0.0; }
};

// The spectrum file services: x-axis conversion, folder and save pickers, folder
// helpers, image text conversions, the spectrum PDF report, and the CSV/TXT line
// parser, matrix reader and table writer. The window owns the one the program
// uses and hands it to whoever imports or writes files. The operations keep no
// state between calls and run on the GUI thread.
class FileReaderManager : public QObject
{
    Q_OBJECT
public:
    // host must outlive the manager; without one the laser wavelength is unknown.
    explicit FileReaderManager(const FileReaderHost &host = noHost(), QObject *parent = nullptr);

    // A manager without a host, made on first use and never deleted, for code that has no
    // owner to hand it one; the window's own is the one the program uses.
    static FileReaderManager *getInstance();
    // Drops that instance so the next getInstance starts afresh (tests).
    static void resetInstance();
    // The host that knows no laser.
    static const FileReaderHost &noHost();

    // ---- neighbours ---------------------------------------------------------------
    // What shows the readers' tips; without one a top-level window that shows tips (the main
    // window) is used when there is one, else the text goes to the debug log.
    void setTipSink(TipSink *sink);
    // What adds imported spectra to the records: the record page's import (FileReaderImport)
    // is handed over here by the owner. Without one, importSpectrumFiles refuses with a warning
    // and lastError says why.
    void setSpectrumImport(std::unique_ptr<SpectrumImportTarget> import);
    // Why the last write, or the last CSV read, failed.
    QString lastError() const;

    // ---- x axes -------------------------------------------------------------------
    // Per value, with L the laser wavelength (785 nm, and a toast, when below 1):
    // type 2 wavelength → Raman shift 1e7/L − 1e7/x; type 3 wavelength ↔ wavenumber 1e7/x;
    // any other type Raman shift → wavelength 1e7/(1e7/L − x) (= L·1e7/(1e7 − L·x)).
    // A division by zero gives NaN, not an infinite value.
    QVector<double> convertXAxis(QVector<double> x, int type);

    // ---- folders and pickers -------------------------------------------------------
    // Names of the readable, not hidden plain files matching a wildcard (any case), sorted case-sensitively.
    QStringList listDirectoryFiles(QString folder, QStringList nameFilters);
    QString selectDirectory(QWidget *parent);
    // An empty caption is "select dir", an empty start folder the last export path.
    QString selectDirectoryWithCaption(QWidget *parent, QString caption, QString startFolder);
    // Save dialog without parent or caption, starting in the folder last used for the kind of
    // file; empty when cancelled.
    QString getSaveFileName(QString nameFilter,
                            FileDialogFolders::Kind kind = FileDialogFolders::Kind::SpectraExport);
    // True when the folder exists or could be made with its missing parents.
    bool makePath(QString path);
    // Asks for the target and writes the text as UTF-8; false when cancelled or not written.
    bool saveTextFile(QString text, QString nameFilter);

    // ---- images as text -------------------------------------------------------------
    QString pixmapToBase64(QPixmap image);
    QPixmap pixmapFromBase64(QString text);

    // ---- spectrum report -------------------------------------------------------------
    // What a report says besides the three values: the quantity and unit of each axis as the
    // plot titles them, when the spectrum was taken, the spectrometer and its averaging. An empty
    // text is left out of the report, as is a laser power or centre wavelength that is not a
    // number (a spectrum taken without a laser has neither).
    struct ReportFacts
    {
        QString xAxisTitle;
        QString yAxisTitle;
        QString dateTime;     // "yyyy-MM-dd hh:mm:ss"
        QString spectrometer;
        QString averages;
    };
    QString buildReportHtml(QString imagePath, int imageWidth, int imageHeight, int integrationTime,
                            double laserPower, double laserWavelength, const ReportFacts &facts = ReportFacts());
    // The A4 report laid out from buildReportHtml; false when no complete PDF was written.
    bool exportPdfReport(QString pdfPath, QPixmap plot, int integrationTime, double laserPower, double laserWavelength,
                         const ReportFacts &facts = ReportFacts());
    // The painted variant: the plot scaled to the page width, the three values below it.
    bool paintPdfReport(QString pdfPath, QPixmap plot, int integrationTime, double laserPower, double laserWavelength);

    // ---- CSV and TXT spectrum text ----------------------------------------------------
    // Appends at most one (x, y) pair: fields split at blanks (tabs count as blanks)
    // or else at commas; exactly two fields that are both numbers give a pair, y
    // through clampIntensity. True when a pair was appended; a caption line gives none.
    bool parseXYLine(QVector<double> &xs, QVector<double> &ys, QString line);
    // The intensity floor: values below −10000 become −10000, all others pass.
    double clampIntensity(double v);
    // Numeric matrix of a ".csv" file: orientation 0 one vector per line, 1 one per column.
    // Lines with text that is not a number (captions) and blank lines are skipped; an
    // empty field of a number line reads as 0. False for a path without ".csv" (matrix
    // untouched), and, with the matrix emptied and lastError() telling why, for a file
    // that cannot be read or holds no line of numbers.
    bool readCsvFile(QString path, QVector<QVector<double>> &matrix, int orientation);
    // The same for the bytes of a file; false when no line holds numbers.
    static bool parseCsvText(const QByteArray &bytes, QVector<QVector<double>> &matrix, int orientation);
    // Asks for a target and writes buildSpectrumTable's text there.
    bool saveSpectrumTable(int kind, QStringList names, QVector<double> x, QVector<QVector<double>> spectra,
                           QString nameFilter);
    // Header "PIXEL"/"WAVELENGTH"/"RAMAN" (kind −1/0/1) and the names, then one line per x;
    // every line ends in ",\n". False (text untouched) for a kind outside −1..1, no spectra,
    // names and spectra of different counts, an empty x or a spectrum shorter than x.
    bool buildSpectrumTable(int kind, QStringList names, QVector<double> x, QVector<QVector<double>> spectra,
                            QString &text);

    // ---- spectrum import ------------------------------------------------------------------
    // Reads the files into records of the record store and items of the record tree,
    // in list order. Each file's own ending picks its reader (any case): ".jdx", ".dx",
    // ".jcamp"; ".csv", ".txt"; ".spc"; ".mic". typeText (first match, case-sensitive:
    // "JCAMP"; "CSV" or "TXT"; ".SPC"/".spc"; ".MIC"/".mic") decides only for a file whose
    // ending names none; a file neither names is refused. Each file is read off the window's
    // thread under a progress window with a Cancel; one larger than ImportFileRead::MaxBytes
    // is refused before it is read, as is one that changes while it is read or holds a value
    // that is not a finite number. axisKind (ImportAxisKind) says what the x values of
    // JCAMP-DX, CSV, TXT and SPC files are: Raman shift, wavenumber, anything else wavelength
    // (MIC files say it themselves). With the automatic processing box checked, asks whether
    // the imported CSV/TXT spectra are processed. Files that add nothing are named with their
    // cause in one warning afterwards, files whose values the intensity floor raised in one
    // notice; a MIC file without its axis, column or row label ends the whole import with a
    // notice.
    SpectrumImportResult importSpectrumFiles(QString typeText, QStringList paths, int axisKind);
    // The same; confirmAxis is asked once, only after a file was read and accepted and only when
    // it names no x unit of its own, whether its x values are axisKind's: false adds no such file.
    SpectrumImportResult importSpectrumFiles(QString typeText, QStringList paths, int axisKind,
                                             std::function<bool()> confirmAxis);
    // The text after the last "/" (the whole path without one).
    static QString fileNameWithExtension(const QString &path);
    // The text between the last "/" and the last "." (see the import's name rules).
    static QString fileNameWithoutExtension(const QString &path);

    // ---- what the spectrum import (FileReaderImport) reads through -----------------------------
    struct AxisSet
    {
        QVector<double> wavenumbers;
        QVector<double> wavelengths;
        QVector<double> ramanShifts;
        QVector<double> zeros;
    };
    // The three x axes of spectra whose first column is of axisKind, and a zero array.
    AxisSet axisSet(const QVector<double> &x, int axisKind);
    // The same at an excitation (nm) looked up already (usableLaser): it looks at nothing else,
    // so the import computes the axes of a large file off the window's thread.
    static AxisSet axisSetAt(const QVector<double> &x, int axisKind, double laser);
    // The excitation the axes are computed at: the host's, else 785 nm.
    static double usableLaser(double laser);
    // Tells the operator that the excitation is unknown when it is.
    void tellUnknownLaser(double laser);
    double laserWavelength() const;
    // Where the tips go (null: nowhere), which the import's dialogs stand over when it is a widget.
    TipSink *tips() const { return tipSink; }

private:
    // Keeps why a report was not written (the temporary file goes with the target object); false.
    bool pdfFailed(ReplacementPdf &target, const QString &why = QString());
    void showTip(const QString &text, int ms);
    bool writeTextFile(const QString &path, const QString &text);

    const FileReaderHost &host;
    std::unique_ptr<SpectrumImportTarget> spectrumImport;
    QString failure;
    TipSink *tipSink = nullptr;
};
