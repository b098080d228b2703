/*
 * Turns a spectrum and its header into the contents of CSV, TXT, JCAMP-DX and SPC files, and the
 * members of a mapping scan into one group text. writeSpectrum picks the writer by the path's
 * ending: CSV and TXT are built whole in memory and handed to writeBytes, while writeJcamp and
 * writeSpc check the arrays and then drive JcampDx and Gramsspc. Small mapping functions give each
 * format its own terms for the axis and the y quantity, a free word in the header winning over the
 * unit. No state is kept between calls; a writer returns false and puts the reason into the
 * optional error string.
 */
#include "fileformats/SpectrumFiles.h"

#include "fileformats/Gramsspc.h"
#include "fileformats/JcampDx.h"
#include "app/ReplacementFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

namespace SpectrumFiles {

namespace {

// Uses QFile::encodeName, so the name has the bytes Qt itself would use for it. writeSpc goes the
// opposite way with decodeName when it measures the work file.
std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

void appendLine(QByteArray &out, const QString &text)
{
    out += text.toUtf8();
    out += '\n';
}

// Writes as many lines as the shorter array has values: with five x and four y the fifth x is
// dropped without an error. csvText, txtText and groupText do not compare the lengths themselves.
void appendPoints(QByteArray &out, const QVector<double> &x, const QVector<double> &y)
{
    const int n = std::min(x.size(), y.size());
    for (int i = 0; i < n; ++i) {
        appendNumber(out, x[i]);
        out += ',';
        appendNumber(out, y[i]);
        out += '\n';
    }
}

// The pair encloses the points in the text file. In a group file one pair encloses all members
// together, with their position lines in between.
const char *const beginMarker = "##>>>>>Begin Processed Spectral Data<<<<<";
const char *const endMarker = "##>>>>>End Processed Spectral Data<<<<<";

// A null error means the caller wants no reason, so the writers can call this without testing the
// pointer.
void fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
}

} // namespace

Format formatForPath(const QString &path)
{
    if (path.endsWith(".dx") || path.endsWith(".jdx"))
        return Format::Jcamp;
    if (path.endsWith(".csv"))
        return Format::Csv;
    if (path.endsWith(".spc"))
        return Format::Spc;
    if (path.endsWith(".txt"))
        return Format::Txt;
    return Format::Unknown;
}

// Six significant digits limit what the text formats can tell apart: 1234567 becomes
// "1.23457e+06", and 1234.561 and 1234.564 both become "1234.56".
void appendNumber(QByteArray &out, double value)
{
    // Handled before to_chars so that a NaN with its sign bit set also gives plain "nan".
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    // to_chars with a precision follows printf's "%.6g" in the C locale, whatever the
    // process locale, and is much faster than formatting through a stream.
    char buffer[32];
    // The longest text six digits can give is like "-1.23457e-308", 13 characters, so the buffer
    // cannot run out and the result's error code needs no test.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, int(result.ptr - buffer));
}

QString number(double value)
{
    QByteArray out;
    appendNumber(out, value);
    return QString::fromLatin1(out);
}

// Each language but 3 takes the translate path, which returns the Chinese source text when no
// translator has an entry for it.
QString csvCaption(int xAxisType, int language)
{
    // The English captions are the file's own words; the Chinese ones speak the interface's
    // script (a Traditional interface translates them).
    const bool english = language == 3;
    switch (xAxisType) {
    case 0:
        return english ? QStringLiteral("Pixel") : QCoreApplication::translate("SpectrumFiles", "像素");
    case 1:
        return english ? QStringLiteral("Wavelength") : QCoreApplication::translate("SpectrumFiles", "波长");
    case 2:
        return english ? QStringLiteral("Raman Shift") : QCoreApplication::translate("SpectrumFiles", "拉曼位移");
    case 3:
        return english ? QStringLiteral("Wavenumber") : QCoreApplication::translate("SpectrumFiles", "波数");
    default:
        return QString();
    }
}

// A type outside 0..3 gives an empty string; txtText still writes the "##X_AXIS:" line then, with
// nothing after the colon, whereas csvText leaves its caption line out.
QString txtXAxis(int xAxisType)
{
    switch (xAxisType) {
    case 0:
        return QStringLiteral("PIXEL");
    case 1:
        return QStringLiteral("WAVELENGTH");
    case 2:
        return QStringLiteral("Raman Shift(cm-1)");
    case 3:
        return QStringLiteral("Wavelength(cm-1)");
    default:
        return QString();
    }
}

// Mode 1 alone counts as raw; each other value, the header's default 3 included, gives the
// dark-reduced name.
QString txtYAxis(int displayMode)
{
    return displayMode == 1 ? QStringLiteral("ORIGINAL") : QStringLiteral("ORIGINAL_REDUCE_DARK");
}

QString csvYCaption(SpectrumFileHeader::YUnit unit, const QString &word)
{
    // simplified() turns line breaks and runs of blanks into single spaces, so the word cannot
    // break the caption line, and replacing commas keeps that line at two columns: "a, b" becomes
    // "a; b". A word of blanks alone counts as no word, and the unit decides.
    if (!word.simplified().isEmpty())
        return word.simplified().replace(QLatin1Char(','), QLatin1Char(';'));
    switch (unit) {
    case SpectrumFileHeader::YUnit::Counts:
    case SpectrumFileHeader::YUnit::Intensity:
        // A measured spectrum's (processed) counts keep the table's own word.
        return QStringLiteral("Count");
    case SpectrumFileHeader::YUnit::Absorbance:
        return QStringLiteral("Absorbance");
    case SpectrumFileHeader::YUnit::Transmittance:
        return QStringLiteral("Transmittance");
    case SpectrumFileHeader::YUnit::Reflectance:
        return QStringLiteral("Reflectance");
    case SpectrumFileHeader::YUnit::Arbitrary:
        break;
    }
    return QStringLiteral("Arbitrary Units");
}

QByteArray csvText(const QVector<double> &x, const QVector<double> &y, int xAxisType, int language,
                   SpectrumFileHeader::YUnit unit, const QString &word)
{
    QByteArray out;
    // An estimate, not a limit: two numbers of 13 characters, a comma and a line end take 28
    // bytes, and the array simply grows past the reserved room when needed.
    out.reserve(24 * x.size() + 64);
    const QString caption = csvCaption(xAxisType, language);
    if (!caption.isEmpty())
        appendLine(out, caption + QLatin1Char(',') + csvYCaption(unit, word));
    appendPoints(out, x, y);
    return out;
}

QByteArray txtText(const QVector<double> &x, const QVector<double> &y, const SpectrumFileHeader &header)
{
    QByteArray out;
    out.reserve(24 * x.size() + 512);
    appendLine(out, "##NAME:" + header.name);
    appendLine(out, "##X_AXIS:" + txtXAxis(header.xAxisType));
    appendLine(out, "##Y_AXIS:" + txtYAxis(header.displayMode));
    appendLine(out, "##DATE:" + header.stamp.toString("yyyy-MM-dd"));
    appendLine(out, "##TIME:" + header.stamp.toString("HH:mm:ss"));
    appendLine(out, "##LASERLENGTH:" + header.laserLength);
    appendLine(out, "##LASERLEVEL:" + header.laserLevel);
    appendLine(out, "##INTGRTIME:" + header.intgrTime);
    // What the values are, in the JCAMP-DX words ("##Y_AXIS:" says which list they came from).
    appendLine(out, "##YUNITS:" + jcampYUnits(header.yUnit, header.yUnitWord));
    appendLine(out, beginMarker);
    appendPoints(out, x, y);
    appendLine(out, endMarker);
    return out;
}

// One block of labels serves the whole group. Each member then brings its two position lines and
// its own x and y, so members may differ in length and in x values.
QByteArray groupText(const QString &path, const SpectrumFileHeader &header, const QList<GroupFileMember> &members)
{
    QByteArray out;
    appendLine(out, "##NAME:" + path);
    appendLine(out, header.xAxisType == 2 ? QStringLiteral("##X_AXIS:RAMAN") : QStringLiteral("##X_AXIS:WAVELENGTH"));
    // What the members' values are: "COUNT" for counts, as the file always said, else the
    // quantity's JCAMP-DX word.
    const bool counts = header.yUnit == SpectrumFileHeader::YUnit::Counts || header.yUnit == SpectrumFileHeader::YUnit::Intensity;
    // Counts and intensities must be caught before jcampYUnits, which would give "COUNTS" and
    // "Intensity" for them. A free word wins here too, even when the unit is still the default
    // Counts.
    appendLine(out, "##Y_AXIS:" + (counts && header.yUnitWord.simplified().isEmpty() ? QStringLiteral("COUNT")
                                                                                     : jcampYUnits(header.yUnit, header.yUnitWord)));
    appendLine(out, "##DATE:" + header.stamp.toString("yyyy-MM-dd"));
    appendLine(out, "##TIME:" + header.stamp.toString("HH:mm:ss"));
    appendLine(out, "##LASERLENGTH:" + header.laserLength);
    appendLine(out, "##LASERLEVEL:" + header.laserLevel);
    appendLine(out, "##INTGRTIME:" + header.intgrTime);
    appendLine(out, beginMarker);
    for (const GroupFileMember &member : members) {
        appendLine(out, "##POSITIONX:" + member.indexX);
        appendLine(out, "##POSITIONY:" + member.indexY);
        appendPoints(out, member.x, member.y);
    }
    appendLine(out, endMarker);
    return out;
}

bool writeBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    // An empty path is refused here, while empty bytes are passed on like others.
    if (path.isEmpty()) {
        fail(error, QStringLiteral("no file name"));
        return false;
    }
    std::string why;
    if (!ReplacementFile::writeWhole(fsPath(path), bytes.constData(), std::size_t(bytes.size()), &why)) {
        fail(error, QString::fromStdString(why));
        return false;
    }
    return true;
}

// The length of x is used as the count for both arrays, so y must hold at least as many values.
// writeJcamp makes sure of it before the call; other callers have to do the same.
void fillJcampCommon(JcampDx &file, const QString &title, const QDateTime &stamp, const QString &laserLength,
                     const QString &laserLevel, const QString &intgrTime, const QVector<double> &x,
                     const QVector<double> &y)
{
    file.setTitle(title.toStdString());
    file.setDate(stamp.toString("yyyy-MM-dd").toStdString());
    file.setTime(stamp.toString("HH:mm:ss").toStdString());
    file.setResolution(1.0);
    file.setDeltaX(1.0);
    file.setXFactor(1.0);
    file.setYFactor(1.0);
    file.setNPoints(x.size());
    file.setLabel("LASERLENGTH", laserLength.toStdString());
    file.setLabel("LASERLEVEL", laserLevel.toStdString());
    file.setLabel("INTGRTIME", intgrTime.toStdString());
    file.setXYData(x.size(), x.constData(), y.constData());
}

bool writeJcamp(const QString &path, const QVector<double> &x, const QVector<double> &y,
                const SpectrumFileHeader &header, QString *error)
{
    // Unequal arrays are refused rather than cut to the shorter as in the text formats, because
    // fillJcampCommon hands over raw pointers with a single count.
    if (x.size() != y.size()) {
        fail(error, QStringLiteral("x and y differ in length"));
        return false;
    }
    JcampDx file;
    fillJcampCommon(file, header.name, header.stamp, header.laserLength, header.laserLevel, header.intgrTime, x, y);
    file.setLabel("CATEID", "-1");
    // A measurement names its instrument beside the program and its excitation.
    if (!header.device.isEmpty()) {
        QString system = header.device + QStringLiteral(", TarvexPlus");
        // The excitation is added only when the laser text is a positive number: "532.0" adds "
        // (532 nm excitation)", while an empty text, "off" or "0" adds nothing. Without a device
        // the spectrometer is not set at all.
        bool ok = false;
        const double nm = header.laserLength.toDouble(&ok);
        if (ok && nm > 0)
            system += QStringLiteral(" (%1 nm excitation)").arg(nm, 0, 'g', 6);
        file.setSpectrometer(system.toStdString());
    }
    file.setDataType(jcampDataType(header.xAxisType).toStdString());
    file.setXUnits(jcampXUnits(header.xAxisType).toStdString());
    file.setYUnits(jcampYUnits(header.yUnit, header.yUnitWord).toStdString());
    if (!file.writeFile(path.toStdWString())) {
        // Two empty arrays are equal in length and pass the check above, so an empty spectrum gets
        // this far; when the write fails for it, the fixed text takes the place of the writer's
        // own message.
        fail(error, x.isEmpty() ? QStringLiteral("no points to write") : QString::fromStdString(file.errorString()));
        return false;
    }
    return true;
}

// Type 0 and each unknown type give "PIXELS", so the label has a value even where csvCaption would
// return an empty text.
QString jcampXUnits(int xAxisType)
{
    switch (xAxisType) {
    case 1:
        return QStringLiteral("NANOMETERS");
    case 2:
        // The text the program's Raman files have always carried, and its readers know.
        return QStringLiteral("Raman Shift(cm-1)");
    case 3:
        return QStringLiteral("1/CM");
    default:
        return QStringLiteral("PIXELS");
    }
}

QString jcampYUnits(SpectrumFileHeader::YUnit unit, const QString &word)
{
    // Blanks are tidied as in csvYCaption, but commas stay, since the label's value is not split
    // into columns.
    if (!word.simplified().isEmpty())
        return word.simplified();
    switch (unit) {
    case SpectrumFileHeader::YUnit::Counts:
        return QStringLiteral("COUNTS");
    case SpectrumFileHeader::YUnit::Absorbance:
        return QStringLiteral("ABSORBANCE");
    case SpectrumFileHeader::YUnit::Transmittance:
        return QStringLiteral("TRANSMITTANCE");
    case SpectrumFileHeader::YUnit::Reflectance:
        return QStringLiteral("REFLECTANCE");
    case SpectrumFileHeader::YUnit::Arbitrary:
        return QStringLiteral("ARBITRARY UNITS");
    case SpectrumFileHeader::YUnit::Intensity:
        break;
    }
    return QStringLiteral("Intensity");
}

// The type follows from the x axis alone: pixel and unknown axes are written as Raman spectra,
// like axis type 2.
QString jcampDataType(int xAxisType)
{
    switch (xAxisType) {
    case 1:
        return QStringLiteral("UV/VIS SPECTRUM");
    case 3:
        return QStringLiteral("INFRARED SPECTRUM");
    default:
        return QStringLiteral("RAMAN SPECTRUM");
    }
}

int spcXType(int xAxisType)
{
    // Galactic codes: 0 arbitrary, 1 wavenumber (cm-1), 3 nanometres, 13 Raman shift (cm-1).
    switch (xAxisType) {
    case 1:
        return 3;
    case 2:
        return 13;
    case 3:
        return 1;
    default:
        return 0;
    }
}

int spcYTypeOfWord(const QString &word)
{
    auto plain = [](QString t) {
        // Both the word and the code names go through this, so "log(1/r)" and "Log (1/R)" both
        // become "LOG(1/R)", and "Kubelka-Monk" matches "Kubelka-Munk".
        t = t.toUpper();
        t.remove(QLatin1Char(' '));
        t.replace(QLatin1String("MONK"), QLatin1String("MUNK"));
        return t;
    };
    const QString wanted = plain(word);
    // Leaving early keeps a blank word from matching a code whose name happens to be empty.
    if (wanted.isEmpty())
        return -1;
    // Codes are tried in ascending order, so the lowest one wins if two names come out equal.
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 128, 129, 130}) {
        if (plain(QString::fromStdString(SpcUnits::yUnitName(code))) == wanted)
            return code;
    }
    return -1;
}

int spcYType(SpectrumFileHeader::YUnit unit, const QString &word)
{
    // No match (-1) becomes 0 here, which is also a code a word can match. writeSpc therefore asks
    // spcYTypeOfWord again to learn whether the word was found.
    if (!word.simplified().isEmpty()) {
        const int code = spcYTypeOfWord(word);
        return code >= 0 ? code : 0;
    }
    // Galactic codes: 0 arbitrary intensity, 2 absorbance, 4 counts, 128 transmission, 129 reflectance.
    switch (unit) {
    case SpectrumFileHeader::YUnit::Counts:
        return 4;
    case SpectrumFileHeader::YUnit::Absorbance:
        return 2;
    case SpectrumFileHeader::YUnit::Transmittance:
        return 128;
    case SpectrumFileHeader::YUnit::Reflectance:
        return 129;
    case SpectrumFileHeader::YUnit::Arbitrary:
    case SpectrumFileHeader::YUnit::Intensity:
        break;
    }
    return 0;
}

bool writeSpc(const QString &path, const QVector<double> &x, const QVector<double> &y,
              const SpectrumFileHeader &header, QString *error)
{
    if (x.isEmpty() || x.size() != y.size()) {
        fail(error, QStringLiteral("no points to write"));
        return false;
    }
    // The file holds single-precision floats: a value beyond their range would be written as
    // an infinity no reader takes back. Nothing is written then, and the point is named.
    const float largest = std::numeric_limits<float>::max();
    for (int i = 0; i < x.size(); ++i) {
        // The comparisons are negated so that NaN is caught as well, since NaN <= largest is
        // false. 3.4e38 passes, 1e39 does not. The message counts points from 1.
        if (!(std::fabs(x[i]) <= largest) || !(std::fabs(y[i]) <= largest)) {
            fail(error, QCoreApplication::translate("DataSourcePanel",
                                                    "第 %1 个点（x %2，y %3）超出 SPC 文件单精度数值的范围（±3.4e38），文件未保存。")
                            .arg(i + 1)
                            .arg(x[i], 0, 'g', 6)
                            .arg(y[i], 0, 'g', 6));
            return false;
        }
    }
    // These copies rely on the range check above, because converting a double beyond the range of
    // float is undefined. A float keeps about seven significant digits, so finer detail is lost.
    std::vector<float> xs(x.begin(), x.end());
    std::vector<float> ys(y.begin(), y.end());
    // The SPC writer works on the file in place; it works on the temporary file so the
    // target is replaced only by a complete file.
    ReplacementFile target(fsPath(path));
    if (!target.prepare()) {
        fail(error, QString::fromStdString(target.errorString()));
        return false;
    }
    const std::string work = target.workPath().string();
    bool written = false;
    // An exception is turned into a failed write here, so that control still reaches the discard
    // below.
    try {
        Gramsspc spc;
        if (spc.open(work, std::ios::out)) {
            spc.setXType(spcXType(header.xAxisType));
            const int yType = spcYType(header.yUnit, header.yUnitWord);
            spc.setYType(yType);
            // A quantity of no Galactic code keeps its word in the axis labels, beside the x unit.
            if (!header.yUnitWord.simplified().isEmpty() && spcYTypeOfWord(header.yUnitWord) < 0) {
                static const char *const xLabels[] = {"Pixel", "nm", "Raman Shift", "cm-1"};
                // An axis type outside 0..3 falls back to 0, which keeps the index inside xLabels.
                const int axis = header.xAxisType >= 0 && header.xAxisType <= 3 ? header.xAxisType : 0;
                const std::string xLabel = xLabels[axis];
                std::string yLabel = header.yUnitWord.simplified().toStdString();
                // The two labels share one total: the x label goes in whole and the y label gets
                // what remains, at most SpcLabelMax. The difference is unsigned, so each text in
                // xLabels must stay shorter than SpcLabelTotalMax.
                const std::size_t room = std::min<std::size_t>(SpcLabelMax, SpcLabelTotalMax - xLabel.size());
                yLabel.resize(std::min(yLabel.size(), room));
                spc.setUseAxisLabels(true);
                spc.setXLabel(xLabel);
                spc.setYLabel(yLabel);
            }
            written = spc.putXYValues(unsigned(xs.size()), xs.data(), ys.data());
            if (!written)
                fail(error, QString::fromStdString(spc.lastDiagnostic()));
            // The file has to be closed before its size is read below, or data still buffered
            // would be missing from the count.
            spc.close();
        } else {
            fail(error, QStringLiteral("cannot open ") + QString::fromStdString(work));
        }
    } catch (const std::exception &e) {
        fail(error, QString::fromUtf8(e.what()));
        written = false;
    }
    // Header, x values, subfile header and y values: a shorter file did not reach the disk.
    const qint64 least = 512 + 8 * qint64(xs.size()) + 32;
    if (written && QFileInfo(QFile::decodeName(work.c_str())).size() < least) {
        fail(error, QStringLiteral("incomplete file"));
        written = false;
    }
    if (!written) {
        target.discard();
        return false;
    }
    if (!target.commit()) {
        fail(error, QString::fromStdString(target.errorString()));
        return false;
    }
    return true;
}

// The indices come out ascending and without duplicates, the form leaveOutPoints needs. Values
// beyond the length of the shorter array are not looked at.
QVector<int> nonFinitePoints(const QVector<double> &x, const QVector<double> &y)
{
    QVector<int> points;
    const int n = std::min(x.size(), y.size());
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            points.append(i);
    }
    return points;
}

// One pass with a single cursor into points, so the list must be ascending: {1, 2} on four points
// keeps 0 and 3, but with {2, 1} the cursor would wait at 1 after that index had passed, and point
// 1 would stay. An empty list leaves both arrays as they are; otherwise both end at the shorter
// length.
void leaveOutPoints(QVector<double> &x, QVector<double> &y, const QVector<int> &points)
{
    if (points.isEmpty())
        return;
    QVector<double> keptX, keptY;
    keptX.reserve(x.size() - points.size());
    keptY.reserve(y.size() - points.size());
    int next = 0;
    const int n = std::min(x.size(), y.size());
    for (int i = 0; i < n; ++i) {
        if (next < points.size() && points[next] == i) {
            ++next;
            continue;
        }
        keptX.append(x[i]);
        keptY.append(y[i]);
    }
    x = keptX;
    y = keptY;
}

bool writeSpectrum(const QString &path, const QVector<double> &x, const QVector<double> &y,
                   const SpectrumFileHeader &header, QString *error)
{
    // The formats differ in what they accept: CSV and TXT write NaN as "nan" and cut unequal
    // arrays to the shorter, SPC refuses both, and JCAMP-DX refuses unequal arrays.
    switch (formatForPath(path)) {
    case Format::Jcamp:
        return writeJcamp(path, x, y, header, error);
    case Format::Csv:
        return writeBytes(path, csvText(x, y, header.xAxisType, header.language, header.yUnit, header.yUnitWord), error);
    case Format::Spc:
        return writeSpc(path, x, y, header, error);
    case Format::Txt:
        return writeBytes(path, txtText(x, y, header), error);
    case Format::Unknown:
        break;
    }
    // A path such as "a.CSV" also ends here, as the endings are compared with case; nothing has
    // been written by then.
    fail(error, QStringLiteral("unknown file type"));
    return false;
}

} // namespace SpectrumFiles
