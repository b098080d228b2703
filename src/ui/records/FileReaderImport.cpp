// The spectrum import: JCAMP-DX, CSV/TXT, SPC and MIC files into records.
#include "FileReaderImport.h"

#include "FileReaderManager.h"

#include "ConfigManager.h"
#include "DataSource.h"
#include "DataSourcePanel.h"
#include "Gramsspc.h"
#include "JcampDx.h"
#include "LogWidget.h"
#include "ProcessingChainPanel.h"
#include "Prompter.h"
#include "RecordPageHost.h"
#include "WorkbenchCodes.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidgetItem>
#include <QUuid>
#include <QWidget>

#include <charconv>
#include <exception>

namespace {

enum class MicAxis { Unset, Wavelength, RamanShift };

// A field as QString::toDouble reads it (white space at both ends allowed, 0 for
// anything that is not a number), without building a QString per value.
double fieldValue(const char *begin, const char *end)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (begin < end && blank(*begin))
        ++begin;
    while (end > begin && blank(end[-1]))
        --end;
    if (begin < end && *begin == '+')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return 0;
    return value;
}

// Fields 2 to the last of a comma-separated line, the non-empty ones read as numbers.
QVector<double> lineValues(const char *p, const char *end, bool clamp, FileReaderManager *reader)
{
    QVector<double> values;
    const char *comma = static_cast<const char *>(memchr(p, ',', size_t(end - p)));
    if (!comma)
        return values;
    const int fields = int(std::count(comma, end, ','));
    values.reserve(fields); // exactly: a resize alone would reserve room to grow
    values.resize(fields);
    double *out = values.data();
    int count = 0;
    p = comma + 1;
    while (true) {
        const char *next = static_cast<const char *>(memchr(p, ',', size_t(end - p)));
        const char *fieldEnd = next ? next : end;
        if (fieldEnd > p) {
            const double v = fieldValue(p, fieldEnd);
            out[count++] = clamp ? reader->clampIntensity(v) : v;
        }
        if (!next)
            break;
        p = next + 1;
    }
    values.resize(count);
    return values;
}

// The lines of a file read in large blocks, without their line ends (LF, or CR LF as a
// text-mode read gives them). A scan file of a large grid is read at the speed of the
// number parsing, not of a read call and a buffer per line.
class LineBlocks
{
public:
    explicit LineBlocks(QFile &file) : file(file), block(1 << 20, Qt::Uninitialized) {}

    // The next line as [begin, end); false at the end of the file.
    bool next(const char *&begin, const char *&end)
    {
        while (true) {
            const char *nl = static_cast<const char *>(memchr(block.constData() + pos, '\n', size_t(filled - pos)));
            if (nl) {
                const char *start = block.constData() + pos;
                pos = int(nl - block.constData()) + 1;
                if (carry.isEmpty()) {
                    begin = start;
                    end = nl;
                } else {
                    carry.append(start, int(nl - start));
                    joined.swap(carry);
                    carry.clear();
                    begin = joined.constData();
                    end = begin + joined.size();
                }
                if (end > begin && end[-1] == '\r')
                    --end;
                return true;
            }
            carry.append(block.constData() + pos, filled - pos);
            pos = filled = 0;
            const qint64 got = atEnd ? 0 : file.read(block.data(), block.size());
            if (got <= 0) {
                atEnd = true;
                if (carry.isEmpty())
                    return false;
                joined.swap(carry);
                carry.clear();
                begin = joined.constData();
                end = begin + joined.size();
                if (end > begin && end[-1] == '\r')
                    --end;
                return true;
            }
            filled = int(got);
        }
    }

private:
    QFile &file;
    QByteArray block;
    QByteArray carry;
    QByteArray joined;
    int pos = 0;
    int filled = 0;
    bool atEnd = false;
};

void appendRecord(DataSource *store, const QVector<double> &wavenumbers, const QVector<double> &wavelengths,
                  const QVector<double> &ramanShifts, const QVector<double> &extra, const QVector<double> &y,
                  const SpectrumRecord &record)
{
    store->append(wavenumbers, wavenumbers, wavelengths, ramanShifts, extra, y, y, wavelengths, ramanShifts, extra,
                  y, y, record);
}

} // namespace

void FileReaderImport::install()
{
    FileReaderManager::setDefaultSpectrumImport(
        [](FileReaderManager &reader, const QString &typeText, const QStringList &paths, int axisKind) {
            importSpectrumFiles(reader, typeText, paths, axisKind, nullptr);
        });
}

FileReaderManager::SpectrumImport FileReaderImport::into(RecordPageHost *host)
{
    return [host](FileReaderManager &reader, const QString &typeText, const QStringList &paths, int axisKind) {
        importSpectrumFiles(reader, typeText, paths, axisKind, host);
    };
}

RecordPageHost *FileReaderImport::topLevelHost()
{
    if (qApp) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *host = dynamic_cast<RecordPageHost *>(w))
                return host;
    }
    return nullptr;
}

QWidget *FileReaderImport::dialogParent(FileReaderManager &reader, RecordPageHost *host)
{
    if (auto *w = qobject_cast<QWidget *>(reader.mainWindow.data()))
        return w;
    return dynamic_cast<QWidget *>(host);
}

void FileReaderImport::importSpectrumFiles(FileReaderManager &reader, const QString &typeText,
                                           const QStringList &paths, int axisKind, RecordPageHost *host)
{
    if (!host)
        host = topLevelHost();
    if (!host || !host->recordStore() || !host->recordPanel()) {
        qWarning() << "spectrum import: no record store to import into";
        return;
    }
    bool process = false;
    ProcessingChainPanel *chain = host->processingPanel();
    if (chain && chain->processingSettings().autoProcess) {
        process = Prompter::instance()->question(dialogParent(reader, host), tr("信息"), tr("需要对导入的谱图进行‘数据处理’吗？"),
                                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    if (typeText.contains("JCAMP"))
        importJcamp(reader, paths, axisKind, host);
    else if (typeText.contains("CSV") || typeText.contains("TXT"))
        importText(reader, paths, axisKind, process, host);
    else if (typeText.contains(".SPC") || typeText.contains(".spc"))
        importSpc(reader, paths, axisKind, host);
    else if (typeText.contains(".MIC") || typeText.contains(".mic"))
        importMic(reader, paths, host);
}

void FileReaderImport::importJcamp(FileReaderManager &reader, const QStringList &paths, int axisKind, RecordPageHost *host)
{
    QStringList refused;
    for (const QString &path : paths) {
        JcampDx file;
        // A file that does not read still gives its (empty) record, and is named with the reason.
        if (!file.readFile(path.toStdWString()))
            refused << path + QStringLiteral("：") + QString::fromStdString(file.errorString()).simplified();
        const std::size_t n = std::min(file.x.size(), file.y.size());
        QVector<double> x(static_cast<int>(n)), y(static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i) {
            x[int(i)] = file.xData()[i];
            y[int(i)] = reader.clampIntensity(file.yData()[i]);
        }
        auto label = [&file](const char *key) {
            const auto it = file.labels.find(key);
            return it == file.labels.end() ? QString() : QString::fromStdString(it->second);
        };
        const FileReaderManager::AxisSet axes = reader.axisSet(x, axisKind);
        SpectrumRecord record;
        record[RecordKey::ImportedFilePath] = path;
        record[RecordKey::Name] = FileReaderManager::fileNameWithExtension(path);
        record[RecordKey::Title] = label("TITLE");
        record[RecordKey::PlotColor] = ConfigManager::getInstance()->nextPlotColor(-1);
        record[RecordKey::Id] = QUuid::createUuid();
        record[RecordKey::DataLength] = QString::number(n);
        record[RecordKey::AverageNumber] = QStringLiteral("0");
        record["XUNITS"] = label("XUNITS");
        record[RecordKey::LaserLength] = label("LASERLENGTH");
        record[RecordKey::LaserLevel] = label("LASERLEVEL");
        record[RecordKey::IntgrTime] = label("INTGRTIME");
        const QString date = label("DATE") + QLatin1Char(' ') + label("TIME");
        record[RecordKey::ModifyDate] = date;
        record[RecordKey::CreateDate] = date;
        record[RecordKey::Version] = label("JCAMP-DX");
        record[RecordKey::OffDark] = QVariant::fromValue(y);
        appendRecord(host->recordStore(), axes.wavenumbers, axes.wavelengths, axes.ramanShifts, axes.zeros, y,
                     record);
        host->recordPanel()->addSpectrumItem(record, true);
    }
    if (!refused.isEmpty())
        Prompter::instance()->warning(dialogParent(reader, host), tr("警告"), tr("以下文件无法导入：") + "\n" + refused.join("\n"));
}

void FileReaderImport::importText(FileReaderManager &reader, const QStringList &paths, int axisKind, bool process, RecordPageHost *host)
{
    for (const QString &path : paths) {
        QVector<double> x, y;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qDebug() << "Can't open the file!";
        } else {
            bool data = false;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine());
                if (!data && LogWidget::containsLetters(line))
                    continue;
                data = true;
                reader.parseXYLine(x, y, line);
            }
        }
        const FileReaderManager::AxisSet axes = reader.axisSet(x, axisKind);
        SpectrumRecord record;
        const QUuid id = QUuid::createUuid();
        record[RecordKey::ImportedFilePath] = path;
        record[RecordKey::Name] = FileReaderManager::fileNameWithoutExtension(path);
        record[RecordKey::PlotColor] = ConfigManager::getInstance()->nextPlotColor(-1);
        record[RecordKey::Id] = id;
        record[RecordKey::DataLength] = QString::number(x.size());
        record[RecordKey::AverageNumber] = QStringLiteral("0");
        record[RecordKey::LaserLength] = QString();
        record[RecordKey::LaserLevel] = QString();
        record[RecordKey::IntgrTime] = QString();
        record[RecordKey::ModifyDate] = QString();
        record[RecordKey::CreateDate] = QString();
        record[RecordKey::Version] = QString();
        record[RecordKey::OffDark] = QVariant::fromValue(y);
        appendRecord(host->recordStore(), axes.wavenumbers, axes.wavelengths, axes.ramanShifts, axes.zeros, y,
                     record);
        host->recordPanel()->addSpectrumItem(record, true);
        if (process)
            host->recordPanel()->preprocessSpectrum(host->recordStore()->indexOfId(id));
    }
}

void FileReaderImport::importSpc(FileReaderManager &reader, const QStringList &paths, int axisKind, RecordPageHost *host)
{
    QStringList refused;
    for (const QString &path : paths) {
        // Files that do not open, hold no readable values or fewer than two points
        // are skipped and named afterwards with the reason, so one bad file neither
        // stops the others nor brings the program down.
        QVector<double> x, y;
        // One line per file: the reader's diagnostics may span lines.
        auto refuse = [&](const QString &why) { refused << path + QStringLiteral("：") + why.simplified(); };
        try {
            Gramsspc spc;
            if (!spc.open(QFile::encodeName(path).toStdString(), std::ios::in)) {
                refuse(spc.lastDiagnostic().empty() ? tr("the file cannot be opened")
                                                    : QString::fromStdString(spc.lastDiagnostic()));
                continue;
            }
            // The unit types are set on the new formats only: an old-format file
            // carries none and refuses any change, but its values read as they are.
            if (spc.getFormat() != SpcOld) {
                spc.setXType(13);
                spc.setYType(2);
            }
            // An old-format file keeps its point count apart from the new header.
            const unsigned n = spc.getFormat() == SpcOld ? spc.getNumPoints() : spc.header.fnpts;
            if (n < 2) {
                refuse(tr("it holds %1 point(s), a spectrum needs at least 2").arg(n));
                continue;
            }
            const std::unique_ptr<float[]> xs = spc.getXValues();
            const std::unique_ptr<float[]> ys = spc.getYValues();
            if (!xs || !ys || unsigned(spc.getLastCount()) < n) {
                refuse(spc.lastDiagnostic().empty() ? tr("its values cannot be read")
                                                    : QString::fromStdString(spc.lastDiagnostic()));
                continue;
            }
            x.resize(int(n));
            y.resize(int(n));
            for (unsigned i = 0; i < n; ++i) {
                x[int(i)] = xs[i];
                y[int(i)] = reader.clampIntensity(ys[i]);
            }
            spc.close();
        } catch (const std::exception &e) {
            qDebug() << "SPC import:" << path << e.what();
            refuse(QString::fromLocal8Bit(e.what()));
            continue;
        }
        const FileReaderManager::AxisSet axes = reader.axisSet(x, axisKind);
        SpectrumRecord record;
        record[RecordKey::ImportedFilePath] = path;
        record[RecordKey::Name] = FileReaderManager::fileNameWithExtension(path);
        record[RecordKey::PlotColor] = ConfigManager::getInstance()->nextPlotColor(-1);
        record[RecordKey::Id] = QUuid::createUuid();
        record[RecordKey::DataLength] = QString::number(x.size());
        record[RecordKey::AverageNumber] = QStringLiteral("0");
        record[RecordKey::OffDark] = QVariant::fromValue(y);
        appendRecord(host->recordStore(), axes.wavenumbers, axes.wavelengths, axes.ramanShifts, axes.zeros, y,
                     record);
        host->recordPanel()->addSpectrumItem(record, true);
    }
    if (!refused.isEmpty())
        Prompter::instance()->warning(dialogParent(reader, host), tr("警告"), tr("以下文件无法导入：") + "\n" + refused.join("\n"));
}

bool FileReaderImport::importMic(FileReaderManager &reader, const QStringList &paths, RecordPageHost *host)
{
    DataSource *store = host->recordStore();
    DataSourcePanel *panel = host->recordPanel();
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug() << "Can't open the file!";
            continue;
        }
        SpectrumRecord base;
        base[RecordKey::ImportedFilePath] = path;
        base[RecordKey::Name] = FileReaderManager::fileNameWithoutExtension(path);
        base[RecordKey::AverageNumber] = QStringLiteral("0");
        base[RecordKey::ModifyDate] = QString();
        base[RecordKey::CreateDate] = QString();
        base[RecordKey::Version] = QString();
        const QUuid groupId = QUuid::createUuid();
        MicAxis axis = MicAxis::Unset;
        int rows = 0;    // "##ROW:": X positions per grid row
        int columns = 0; // "##COLUMN:"
        bool begin = false;
        int rowCounter = 0;
        int columnCounter = 0;
        QTreeWidgetItem *groupItem = nullptr;
        FileReaderManager::AxisSet axes;
        QVector<double> x;

        LineBlocks lines(file);
        const char *lineBegin = nullptr;
        const char *lineEnd = nullptr;
        while (lines.next(lineBegin, lineEnd)) {
            const QByteArray line = QByteArray::fromRawData(lineBegin, int(lineEnd - lineBegin));
            if (line.contains("##")) {
                QString text = QString::fromUtf8(lineBegin, int(lineEnd - lineBegin));
                auto take = [&text, &base](const char *marker, const char *label, const char *key) {
                    if (!text.contains(QLatin1String(marker)))
                        return;
                    text.remove(QLatin1String(label));
                    base[key] = text.toUtf8();
                };
                take("##LASERLENGTH", "##LASERLENGTH:", RecordKey::LaserLength);
                take("##LASERLEVEL", "##LASERLEVEL:", RecordKey::LaserLevel);
                take("##INTGRTIME", "##INTGRTIME:", RecordKey::IntgrTime);
                if (text.contains(QLatin1String("##X_AXIS")))
                    axis = text.contains(QLatin1String("WAVELENGTH")) ? MicAxis::Wavelength : MicAxis::RamanShift;
                if (text.contains(QLatin1String("##ROW"))) {
                    text.remove(QLatin1String("##ROW:"));
                    rows = text.trimmed().toInt();
                }
                if (text.contains(QLatin1String("##COLUMN"))) {
                    text.remove(QLatin1String("##COLUMN:"));
                    columns = text.trimmed().toInt();
                }
                if (text.contains(QLatin1String("##Begin")) || text.contains(QLatin1String("##begin")) ||
                    text.contains(QLatin1String("##BEGIN")))
                    begin = true;
                continue;
            }
            if (begin) {
                const char *missing = nullptr;
                if (axis == MicAxis::Unset)
                    missing = "缺少 ##X_AXIS:WAVELENGTH 大写标记";
                else if (columns == 0)
                    missing = "缺少 ##COLUMN: 大写标记";
                else if (rows == 0)
                    missing = "缺少 ##ROW: 大写标记";
                if (missing) {
                    Prompter::instance()->information(dialogParent(reader, host), tr("问题"), tr(missing), QMessageBox::Ok);
                    return false;
                }
                begin = false;
                x = lineValues(lineBegin, lineEnd, false, &reader);
                axes = reader.axisSet(x, axis == MicAxis::Wavelength ? ImportAxisWavelength : ImportAxisRamanShift);
                SpectrumRecord group = base;
                group[RecordKey::Id] = groupId;
                group[RecordKey::GroupId] = groupId;
                groupItem = panel->addSpectrumItem(group, true);
                panel->addDataItem(groupItem, group, Qt::Checked, QString::number(rowCounter),
                                   QString::number(columnCounter));
                continue;
            }
            if (!groupItem)
                continue;
            const QVector<double> y = lineValues(lineBegin, lineEnd, true, &reader);
            if (y.size() != x.size()) {
                qDebug() << "fatal error column and row is not match";
                continue;
            }
            SpectrumRecord record = base;
            record[RecordKey::Row] = QString::number(rowCounter + 1);
            record[RecordKey::Column] = QString::number(++columnCounter);
            record[RecordKey::Id] = QUuid::createUuid();
            record[RecordKey::GroupId] = groupId;
            record[RecordKey::PlotColor] = ConfigManager::getInstance()->nextPlotColor(-1);
            record[RecordKey::OffDark] = QVariant::fromValue(y);
            // The group's axes and zero array are shared by all its points.
            appendRecord(store, axes.wavenumbers, axes.wavelengths, axes.ramanShifts, axes.zeros, y, record);
            if (columnCounter == rows) {
                ++rowCounter;
                columnCounter = 0;
            }
        }
    }
    return true;
}
