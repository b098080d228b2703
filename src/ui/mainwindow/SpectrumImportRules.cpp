/*
 * Decides what the window asks and accepts before spectrum files go to the importer. One group of
 * functions finds the x unit, from a header line's words or from what a file declares; another
 * picks the reader name and checks whether a file would be read; the last turns the plot's x unit
 * into a question and an axis kind. Unit lookups answer -1 and name lookups an empty string when
 * nothing is found, so the caller can fall back. The functions are independent of each other's
 * results and share just a constant word table.
 */
#include "ui/mainwindow/SpectrumImportRules.h"

#include "fileformats/DeclaredXUnit.h"
#include "fileformats/Gramsspc.h"
#include "fileformats/ImportFileRead.h"
#include "fileformats/JcampDx.h"
#include "fileformats/SpectrumTextRead.h"
#include "app/RegularFileReading.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <exception>

namespace SpectrumImportRules {

namespace {

struct HeaderGroup
{
    int axisType;
    QStringList dialogWords; // compared in their exact case
    QStringList dropWords;   // compared with the lowered line
};

// The order of the groups is their priority: a line holding both "Wavelength" and "Wavenumber"
// gives XAXIS_WAVELENGTH. The table is built on the first call and reused.
const QList<HeaderGroup> &headerGroups()
{
    static const QList<HeaderGroup> groups = {
        {XAXIS_WAVELENGTH,
         {"WAVELENGTH", "wavelength", "Wavelength", QString::fromUtf8("波长")},
         {"wavelength", QString::fromUtf8("波长")}},
        {XAXIS_PIXEL, {"PIXEL", "pixel", "Pixel", QString::fromUtf8("像素")}, {"pixel", QString::fromUtf8("像素")}},
        {XAXIS_RAMAN_SHIFT,
         {"RAMAN", "raman", "Raman", QString::fromUtf8("拉曼位移")},
         {"raman", QString::fromUtf8("拉曼位移")}},
        {XAXIS_WAVENUMBER,
         {"WAVENUMBER", "wavenumber", "Wavenumber", QString::fromUtf8("波数")},
         {"wavenumber", QString::fromUtf8("波数")}},
    };
    return groups;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

int headerAxisType(const QString &firstLine, Source source)
{
    // "WaveLength (nm)" shows the difference: a drop lowers it and finds "wavelength", while the
    // dialog's exact spellings do not match and the answer is -1.
    const QString line = source == Source::Drop ? firstLine.toLower() : firstLine;
    for (const HeaderGroup &group : headerGroups()) {
        const QStringList &words = source == Source::Drop ? group.dropWords : group.dialogWords;
        for (const QString &word : words) {
            // A hit anywhere in the line counts, so units or other columns around the word do not
            // matter.
            if (line.contains(word))
                return group.axisType;
        }
    }
    return -1;
}

bool headerApplies(const QString &firstPath)
{
    // suffix() is what follows the last dot: "run.1.CSV" applies, "run.csv.txt" does not.
    return QFileInfo(firstPath).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

int jcampUnitAxisType(const QString &xUnits, const QString &dataType)
{
    return DeclaredXUnit::xAxisTypeOf(DeclaredXUnit::ofJcamp(xUnits, dataType).axisKind);
}

int declaredAxisType(const QString &path, const QString &typeText)
{
    // Only plain files are opened: a pipe or device would block the window on its first read.
    const QFileInfo info(path);
    if (!info.isFile())
        return -1;
    using ImportFileRead::Kind;
    // The file's own ending wins; the chosen type is consulted just when the ending names no
    // reader.
    Kind kind = ImportFileRead::kindOfPath(path);
    if (kind == Kind::Unknown)
        kind = ImportFileRead::kindOfTypeText(typeText);
    if (kind == Kind::Jcamp) {
        // A JCAMP-DX file is read whole for its unit only when it is small: a larger one is read
        // off the window's thread by the import, which takes each block's unit from the file.
        if (info.size() > DeclaredUnitReadBytes)
            return -1;
        JcampDx file;
        if (!file.readFile(path.toStdWString()) || file.spectra.empty())
            return -1;
        // The first spectrum answers for the whole file here, even when later blocks declare
        // another unit.
        const JcampDx::Spectrum &first = file.spectra.front();
        return jcampUnitAxisType(QString::fromStdString(first.xUnits), QString::fromStdString(first.dataType));
    }
    if (kind == Kind::Spc) {
        // A std::exception from the reader counts as "no unit declared" and does not leave this
        // function.
        try {
            Gramsspc spc;
            if (!spc.open(QFile::encodeName(path).toStdString(), std::ios::in))
                return -1;
            return DeclaredXUnit::xAxisTypeOf(DeclaredXUnit::ofSpc(spc.getXType()).axisKind);
        } catch (const std::exception &) {
            return -1;
        }
    }
    if (kind == Kind::Text) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return -1;
        // The captions stand before the first line of numbers; a header is short.
        QStringList captions;
        // Bounds the read for files without a data line: 64 reads of at most 64 KiB, so under 4
        // MiB in total. An overlong line comes back in pieces, and each piece uses up one of the
        // 64 turns.
        for (int i = 0; i < 64 && !file.atEnd(); ++i) {
            const QString line = QString::fromUtf8(file.readLine(64 * 1024));
            if (SpectrumTextRead::isDataLine(line))
                break;
            captions << line;
        }
        return DeclaredXUnit::xAxisTypeOf(DeclaredXUnit::ofCaptions(captions).axisKind);
    }
    // MIC files and files of unknown kind end here, without being opened.
    return -1;
}

QString dropTypeText(const QString &firstPath)
{
    switch (ImportFileRead::kindOfPath(firstPath)) {
    case ImportFileRead::Kind::Jcamp:
        return QStringLiteral("JCAMP");
    case ImportFileRead::Kind::Text:
        // Both text endings share one kind, so the suffix is looked at again; a text file not
        // ending in "txt" is reported as CSV.
        return QFileInfo(firstPath).suffix().toLower() == QLatin1String("txt") ? QStringLiteral("TXT")
                                                                               : QStringLiteral("CSV");
    case ImportFileRead::Kind::Spc:
        return QStringLiteral(".SPC");
    case ImportFileRead::Kind::Mic:
        return QStringLiteral(".MIC");
    case ImportFileRead::Kind::Unknown:
        break;
    }
    return QString();
}

QString dropTypeText(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QString type = dropTypeText(path);
        if (!type.isEmpty())
            return type;
    }
    return QString();
}

bool willBeRead(const QString &path, const QString &typeText)
{
    const QFileInfo info(path);
    // notRegularFileText returns a refusal text, so an empty result means the path passed;
    // sizeRefusal below works the same way.
    if (!info.exists() || !notRegularFileText(path).isEmpty())
        return false;
    // Both lookups must fail for a refusal: a file with an unfamiliar ending is still accepted
    // when the chosen type names a reader.
    if (ImportFileRead::kindOfPath(path) == ImportFileRead::Kind::Unknown
        && ImportFileRead::kindOfTypeText(typeText) == ImportFileRead::Kind::Unknown)
        return false;
    return ImportFileRead::sizeRefusal(path).isEmpty();
}

// One readable file is enough, and the search stops there. An empty list gives false.
bool anyWillBeRead(const QStringList &paths, const QString &typeText)
{
    for (const QString &path : paths) {
        if (willBeRead(path, typeText))
            return true;
    }
    return false;
}

// Both outputs are optional and may be null. They are written together after the switch, so a
// false result leaves the caller's variables untouched. With XAXIS_WAVENUMBER, for example, the
// caller gets the wavenumber question and ImportAxisWavenumber.
bool confirmation(int xAxisType, Source source, QString *question, int *axisKind)
{
    QString text;
    int kind = 0;
    switch (xAxisType) {
    case XAXIS_WAVELENGTH:
        text = tr("当前X轴处于波长模式，请确认导入文件中包含【波长】信息，确认继续导入吗？");
        kind = ImportAxisWavelength;
        break;
    case XAXIS_PIXEL:
        // Pixel positions carry no unit of their own: the files are read as Raman shifts either way,
        // although the two ways of importing word the question differently.
        text = source == Source::Dialog
                   ? tr("当前X轴处于像素模式，请确认导入文件中包含【拉曼位移】信息，确认继续导入吗？")
                   : tr("当前X轴处于像素模式，请确认导入文件中包含【像素】信息，确认继续导入吗？");
        kind = ImportAxisRamanShift;
        break;
    case XAXIS_RAMAN_SHIFT:
        text = tr("当前X轴处于拉曼位移模式，请确认导入文件中包含【拉曼位移】信息，确认继续导入吗？");
        kind = ImportAxisRamanShift;
        break;
    case XAXIS_WAVENUMBER:
        text = tr("当前X轴处于波数模式，请确认导入文件中包含【波数】信息，确认继续导入吗？");
        kind = ImportAxisWavenumber;
        break;
    default:
        return false;
    }
    if (question)
        *question = text;
    if (axisKind)
        *axisKind = kind;
    return true;
}

QString questionTitle()
{
    return tr("信息");
}

QString wrongTypeText()
{
    return tr("当前导入文件类型错误！仅支持JCAMP、CSV、TXT、SPC、MIC类型的文件");
}

} // namespace SpectrumImportRules
