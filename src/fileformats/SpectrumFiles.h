#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>

// The header values of one written spectrum: the record's texts and the state of the
// program that decides the captions.
struct SpectrumFileHeader
{
    QString name;
    QString laserLength;
    QString laserLevel;
    QString intgrTime;
    QString device;      // the spectrometer that measured it (empty: not a measurement of this program)
    int xAxisType = 0;   // 0 pixel, 1 nm, 2 Raman shift, 3 wavenumber
    // What the y values are; every file says it (JCAMP-DX YUNITS, SPC y type, the CSV header's
    // second column, the text file's "##YUNITS:").
    enum class YUnit { Counts, Intensity, Absorbance, Transmittance, Reflectance, Arbitrary };
    YUnit yUnit = YUnit::Counts;
    // The file's own word for a quantity the program holds no unit of ("KUBELKA-MUNK"): written in
    // place of the unit's word wherever a file names its y quantity.
    QString yUnitWord;
    int language = 0;    // 3 English
    int displayMode = 3; // 1 raw spectra shown
    QDateTime stamp = QDateTime::currentDateTime();
};

class JcampDx;

// One member of a mapping group as written into a group file.
struct GroupFileMember
{
    QString indexX;
    QString indexY;
    QVector<double> x;
    QVector<double> y;
};

// The spectrum files the record page writes: the comma-separated table, the
// labelled text file, the group file of a mapping scan, and the hand-over of one
// spectrum to the JCAMP-DX and SPC writers. Texts are UTF-8 without byte-order mark,
// numbers six significant digits in the C locale, every line ended by "\n". Every
// file goes through a replacement file, so a failed write leaves the old file alone.
namespace SpectrumFiles {

enum class Format { Unknown, Jcamp, Csv, Spc, Txt };

// By the ending of the path, case-sensitively: ".dx"/".jdx", ".csv", ".spc", ".txt".
Format formatForPath(const QString &path);

// "%g" with six significant digits in the C locale.
QString number(double value);
void appendNumber(QByteArray &out, double value);

// Caption of the table's first line ("" for an x-axis type outside 0..3: no header line).
QString csvCaption(int xAxisType, int language);
// "##X_AXIS:" and "##Y_AXIS:" values of the text file.
QString txtXAxis(int xAxisType);
QString txtYAxis(int displayMode);

// The CSV header's second column: "Count" for counts and a measurement's intensities, else the
// quantity's English name ("Absorbance", "Transmittance", "Reflectance", "Arbitrary Units").
// A word of a quantity the program holds no unit of is written as it is (a comma in it as ";").
QString csvYCaption(SpectrumFileHeader::YUnit unit, const QString &word = QString());
QByteArray csvText(const QVector<double> &x, const QVector<double> &y, int xAxisType, int language,
                   SpectrumFileHeader::YUnit unit = SpectrumFileHeader::YUnit::Counts, const QString &word = QString());
QByteArray txtText(const QVector<double> &x, const QVector<double> &y, const SpectrumFileHeader &header);
// "##NAME:" holds the path of the file itself; the laser values come from the header, and
// "##Y_AXIS:" says what the members' values are ("COUNT" for counts, else the JCAMP-DX YUNITS).
QByteArray groupText(const QString &path, const SpectrumFileHeader &header, const QList<GroupFileMember> &members);

// Writes the bytes through a replacement file; false with the reason when not written.
bool writeBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);
// The JCAMP-DX labels in their order and the points; false when nothing was written
// (no points, or the file could not be written).
bool writeJcamp(const QString &path, const QVector<double> &x, const QVector<double> &y,
                const SpectrumFileHeader &header, QString *error = nullptr);
// The labels every JCAMP-DX file the program writes fills alike: the title, the date and time
// of the stamp, RESOLUTION, DELTAX and both factors 1, the laser labels, and the points.
void fillJcampCommon(JcampDx &file, const QString &title, const QDateTime &stamp, const QString &laserLength,
                     const QString &laserLevel, const QString &intgrTime, const QVector<double> &x,
                     const QVector<double> &y);
// The JCAMP-DX XUNITS, YUNITS and DATA TYPE of the header's axis and y unit.
QString jcampXUnits(int xAxisType);
// A word of a quantity the program holds no unit of is the YUNITS as it is.
QString jcampYUnits(SpectrumFileHeader::YUnit unit, const QString &word = QString());
QString jcampDataType(int xAxisType);
// The SPC x and y unit type codes of the header's axis and y unit.
int spcXType(int xAxisType);
// A word of a quantity the program holds no unit of gives the Galactic code of that name
// ("Kubelka-Munk" 3, "Log (1/R)" 10, ...), else 0 (arbitrary), and spcYLabel says whether the
// word goes into the file's axis labels.
int spcYType(SpectrumFileHeader::YUnit unit, const QString &word = QString());
// The Galactic y code whose name the word is (case, spaces and the "Monk" spelling aside); -1 for none.
int spcYTypeOfWord(const QString &word);

// The points (counted from 0) whose x or y is not a finite number (NaN or an infinity).
QVector<int> nonFinitePoints(const QVector<double> &x, const QVector<double> &y);
// x and y without the points of nonFinitePoints (ascending).
void leaveOutPoints(QVector<double> &x, QVector<double> &y, const QVector<int> &points);
// One subfile with its own x values as floats, typed by the header's axis and y unit.
bool writeSpc(const QString &path, const QVector<double> &x, const QVector<double> &y,
              const SpectrumFileHeader &header, QString *error = nullptr);
// The writer chosen by the path's ending; false for an unknown ending (error names it).
bool writeSpectrum(const QString &path, const QVector<double> &x, const QVector<double> &y,
                   const SpectrumFileHeader &header, QString *error = nullptr);

} // namespace SpectrumFiles
