// The spectrum import: JCAMP-DX, CSV/TXT, SPC and MIC files into records.
#include "ui/records/FileReaderImport.h"

#include "ui/fileformats/FileReaderManager.h"

#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "fileformats/DeclaredXUnit.h"
#include "fileformats/DeclaredYUnit.h"
#include "fileformats/Gramsspc.h"
#include "fileformats/ImportFileRead.h"
#include "fileformats/JcampDx.h"
#include "fileformats/MicScanReader.h"
#include "fileformats/SpectrumTextRead.h"
#include "ui/records/ImportOffThread.h"
#include "ui/widgets/Prompter.h"
#include "ui/records/RecordImportHosts.h"
#include "app/RegularFileReading.h"
#include "app/TipSink.h"
#include "app/WorkbenchCodes.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTreeWidgetItem>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <vector>

namespace {

void appendRecord(DataSource *store, const QVector<double> &wavenumbers, const QVector<double> &wavelengths,
                  const QVector<double> &ramanShifts, const QVector<double> &extra, const QVector<double> &y,
                  const SpectrumRecord &record)
{
    store->append(wavenumbers, wavenumbers, wavelengths, ramanShifts, extra, y, y, wavelengths, ramanShifts, extra,
                  y, y, record);
}

// A folder, pipe or device is no spectrum file: it is named with its cause and adds
// nothing, and it is never opened (a pipe would hold the window until a writer came).
bool refusedAsNoFile(const QString &path, QStringList &refused)
{
    const QString cause = notRegularFileText(path);
    if (cause.isEmpty())
        return false;
    refused << path + QStringLiteral("：") + cause;
    return true;
}

// The quantity of the file's y values, kept with the record so that its exports say it again: a
// unit the program holds in its own word, any other as the file gave it.
void keepYUnit(SpectrumRecord &record, bool declared, const SpectrumFileHeader::YUnit &unit, const QString &word)
{
    if (declared)
        record[RecordKey::YUnit] = DeclaredYUnit::recordText(unit);
    else if (!word.simplified().isEmpty())
        record[RecordKey::YUnit] = word.simplified();
}

// The names of the records of a file of several data blocks: the file and each block's own
// title, else its own data type; blocks that would share a name are told apart by their data
// type, then their y unit, then their number. A block with neither is the file and its number.
QStringList jcampBlockNames(const QString &fileName, const std::vector<JcampDx::Spectrum> &blocks)
{
    auto text = [](const std::string &s) { return QString::fromStdString(s).simplified(); };
    auto ownType = [&](const JcampDx::Spectrum &b) {
        const QString type = text(b.ownDataType);
        return type.contains(QLatin1String("LINK"), Qt::CaseInsensitive) ? QString() : type;
    };
    QStringList names;
    for (int level = 0; level < 4; ++level) {
        names.clear();
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            const JcampDx::Spectrum &b = blocks[k];
            QStringList parts;
            const QString title = text(b.title);
            const QString type = ownType(b);
            parts << (title.isEmpty() ? type : title);
            if (level >= 1 && !title.isEmpty())
                parts << type;
            if (level >= 2)
                parts << text(b.yUnits);
            parts.removeAll(QString());
            if (parts.isEmpty()) {
                names << QStringLiteral("%1 %2").arg(fileName).arg(k + 1);
                continue;
            }
            if (level >= 3)
                parts << QString::number(k + 1);
            names << fileName + QStringLiteral(" - ") + parts.join(QStringLiteral(", "));
        }
        if (QSet<QString>(names.begin(), names.end()).size() == names.size())
            break;
    }
    return names;
}

QString refusalLine(const QString &path, const QString &why)
{
    return path + QStringLiteral("：") + why.simplified();
}

// Values below the intensity floor are raised to it; count says how many were.
double floored(FileReaderManager &reader, double v, qint64 &count)
{
    const double out = reader.clampIntensity(v);
    if (out != v)
        ++count;
    return out;
}

// The SPC reader's own diagnostics are for the log; the operator reads a sentence of the
// interface's language.
QString spcCause(const std::string &diagnostic, const QString &otherwise)
{
    if (!diagnostic.empty())
        qDebug().noquote() << "SPC import:" << QString::fromStdString(diagnostic);
    const QString text = QString::fromStdString(diagnostic);
    if (text.contains(QLatin1String("fversn")))
        return FileReaderManager::tr("它不是 SPC 文件（版本字节未知）。");
    if (text.contains(QLatin1String("Corrupt")))
        return FileReaderManager::tr("它的文件头已损坏。");
    if (text.contains(QLatin1String("exceeds the file size")) || text.contains(QLatin1String("Problems retrieving")))
        return FileReaderManager::tr("它比文件头给出的点数短。");
    if (text.contains(QLatin1String("blkindex")) || text.contains(QLatin1String("Invalid filenum"))
        || text.contains(QLatin1String("subheader")))
        return FileReaderManager::tr("它的子谱目录已损坏。");
    return otherwise;
}

// The JCAMP-DX reader names its causes for the log, in English; the operator reads them as
// sentences of the interface's language. A cause of no known form is named with its text.
QString jcampCause(const QString &text)
{
    qDebug().noquote() << "JCAMP-DX import:" << text;
    struct Form
    {
        const char *pattern;
        const char *sentence;
    };
    static const Form forms[] = {
        {R"re(^line (\d+): "(.*)" is not a number \(NaN or infinity\))re",
         QT_TRANSLATE_NOOP("FileReaderManager", "第 %1 行的“%2”不是有限数（NaN 或无穷大），文件未导入。")},
        {R"re(^compressed JCAMP-DX data is not supported \(line (\d+)\))re",
         QT_TRANSLATE_NOOP("FileReaderManager", "第 %1 行是压缩的 JCAMP-DX 数据（SQZ、DIF、DUP、PAC），不支持读取。")},
        {R"re(^line (\d+): "(.*)" is not a number$)re", QT_TRANSLATE_NOOP("FileReaderManager", "第 %1 行的“%2”不是数值。")},
        {R"re(^line (\d+): "(.*)" is out of range)re", QT_TRANSLATE_NOOP("FileReaderManager", "第 %1 行的“%2”超出数值范围。")},
        {R"re(^line (\d+): an x value without its y value)re",
         QT_TRANSLATE_NOOP("FileReaderManager", "第 %1 行有一个 x 值缺少对应的 y 值。")},
        {R"re(^line (\d+): NPOINTS "(.*)" is not a point count)re",
         QT_TRANSLATE_NOOP("FileReaderManager", "第 %1 行的 NPOINTS“%2”不是点数。")},
        {R"re(^line (\d+): (\S+) "(.*)" is not a usable factor)re",
         QT_TRANSLATE_NOOP("FileReaderManager", "第 %1 行的 %2“%3”不是可用的系数。")},
        {R"re(^line (\d+): the data table form "(.*)" is not supported)re",
         QT_TRANSLATE_NOOP("FileReaderManager", "第 %1 行的数据表格式“%2”不受支持。")},
        {R"re(^a compound \(LINK\) file whose blocks hold no spectrum)re",
         QT_TRANSLATE_NOOP("FileReaderManager", "它是复合（LINK）文件，其数据块中没有谱图：没有 XYDATA 或 XYPOINTS 数据。")},
        {R"re(^the file holds no XYDATA or XYPOINTS data)re",
         QT_TRANSLATE_NOOP("FileReaderManager", "文件中没有 XYDATA 或 XYPOINTS 数据。")},
        {R"re(^file holds no points)re", QT_TRANSLATE_NOOP("FileReaderManager", "文件中的谱图没有数据点。")},
        {R"re(^block (\d+) holds no points)re", QT_TRANSLATE_NOOP("FileReaderManager", "第 %1 个数据块没有数据点。")},
        {R"re(^file holds (\d+) of (\d+) points)re",
         QT_TRANSLATE_NOOP("FileReaderManager", "文件只有 %1 个点，而不是声明的 %2 个。")},
        {R"re(^block (\d+) holds (\d+) of (\d+) points)re",
         QT_TRANSLATE_NOOP("FileReaderManager", "第 %1 个数据块只有 %2 个点，而不是声明的 %3 个。")},
    };
    const QString line = text.simplified();
    for (const Form &form : forms) {
        const QRegularExpressionMatch match = QRegularExpression(QString::fromUtf8(form.pattern)).match(line);
        if (!match.hasMatch())
            continue;
        QString sentence = FileReaderManager::tr(form.sentence);
        for (int i = 1; i <= match.lastCapturedIndex(); ++i)
            sentence = sentence.arg(match.captured(i));
        return sentence;
    }
    return FileReaderManager::tr("它无法按 JCAMP-DX 读取（%1）。").arg(line);
}

} // namespace

std::unique_ptr<SpectrumImportTarget> FileReaderImport::into(const RecordImportHosts &hosts)
{
    class IntoHost final : public SpectrumImportTarget
    {
    public:
        explicit IntoHost(const RecordImportHosts &hosts) : hosts(hosts) {}
        SpectrumImportResult importSpectrumFiles(FileReaderManager &reader, const QString &typeText,
                                                 const QStringList &paths, int axisKind,
                                                 const std::function<bool()> &confirmAxis) override
        {
            return FileReaderImport::importSpectrumFiles(reader, typeText, paths, axisKind, hosts, confirmAxis);
        }

    private:
        const RecordImportHosts hosts;
    };
    return std::make_unique<IntoHost>(hosts);
}

QWidget *FileReaderImport::dialogParent(FileReaderManager &reader, const RecordImportHosts &hosts)
{
    if (auto *w = dynamic_cast<QWidget *>(reader.tips()))
        return w;
    return dynamic_cast<QWidget *>(hosts.records);
}

bool FileReaderImport::axisAccepted(Outcome &outcome, int declaredKind)
{
    if (declaredKind != 0 || !outcome.confirmAxis)
        return true;
    if (outcome.axisConfirmed < 0)
        outcome.axisConfirmed = outcome.confirmAxis() ? 1 : 0;
    return outcome.axisConfirmed == 1;
}

void FileReaderImport::Outcome::refuse(const QString &path, const QString &why)
{
    refused << refusalLine(path, why);
    ++result.refusedFiles;
    if (why == ImportFileRead::cancelledText())
        result.cancelled = true;
}

SpectrumImportResult FileReaderImport::importSpectrumFiles(FileReaderManager &reader, const QString &typeText,
                                                           const QStringList &paths, int axisKind,
                                                           const RecordImportHosts &hosts,
                                                           const std::function<bool()> &confirmAxis)
{
    if (!hosts.records || !hosts.records->recordStore() || !hosts.records->recordPanel()) {
        qWarning() << "spectrum import: no record store to import into";
        SpectrumImportResult none;
        none.refusedFiles = int(paths.size());
        return none;
    }
    const int recordsBefore = hosts.records->recordStore()->count();
    // Each file goes to the reader its own ending names, whatever its folder is called; the
    // chosen type decides only for a file whose ending names none. Runs of one kind keep the
    // files' order.
    using ImportFileRead::Kind;
    const Kind chosen = ImportFileRead::kindOfTypeText(typeText);
    Outcome outcome;
    outcome.confirmAxis = confirmAxis;
    outcome.laser = reader.laserWavelength();
    QList<QPair<Kind, QStringList>> runs;
    for (const QString &path : paths) {
        Kind kind = ImportFileRead::kindOfPath(path);
        if (kind == Kind::Unknown)
            kind = chosen;
        if (runs.isEmpty() || runs.last().first != kind)
            runs.append({kind, QStringList()});
        runs.last().second << path;
    }
    const bool anyKnown = std::any_of(runs.begin(), runs.end(), [](const auto &run) { return run.first != Kind::Unknown; });
    bool process = false;
    if (anyKnown && hosts.processing->processingSettings().chain.autoProcess) {
        process = Prompter::instance()->question(dialogParent(reader, hosts), tr("信息"), tr("需要对导入的谱图进行‘数据处理’吗？"),
                                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    for (const auto &run : runs) {
        if (run.first == Kind::Jcamp)
            importJcamp(reader, run.second, axisKind, hosts, outcome);
        else if (run.first == Kind::Text)
            importText(reader, run.second, axisKind, process, hosts, outcome);
        else if (run.first == Kind::Spc)
            importSpc(reader, run.second, axisKind, hosts, outcome);
        else if (run.first == Kind::Mic && !importMic(reader, run.second, hosts, outcome))
            break;
        else if (run.first == Kind::Unknown) {
            // Neither the file's ending nor the chosen type names a reader.
            for (const QString &path : run.second)
                outcome.refuse(path, tr("它的类型未知：仅支持JCAMP、CSV、TXT、SPC、MIC类型的文件。"));
        }
        if (outcome.result.windowClosing)
            break;
    }
    outcome.result.records = hosts.records->recordStore()->count() - recordsBefore;
    // The operator closes the window: no box stands in the way of its question.
    if (!outcome.result.windowClosing && !outcome.micEnded)
        tell(reader, hosts, outcome);
    return outcome.result;
}

void FileReaderImport::tell(FileReaderManager &reader, const RecordImportHosts &hosts, const Outcome &outcome)
{

    if (!outcome.refused.isEmpty())
        Prompter::instance()->warning(dialogParent(reader, hosts), tr("导入光谱数据"),
                                      tr("以下文件无法导入：") + "\n" + outcome.refused.join("\n"));
    if (!outcome.changed.isEmpty())
        Prompter::instance()->information(dialogParent(reader, hosts), tr("导入光谱数据"),
                                          tr("以下文件导入时数值被改动：") + "\n" + outcome.changed.join("\n"));
}

bool FileReaderImport::readOffThread(FileReaderManager &reader, const RecordImportHosts &hosts, const QString &path,
                                     Outcome &outcome, const Parse &parse)
{

    if (outcome.result.windowClosing)
        return false;
    if (refusedAsNoFile(path, outcome.refused)) {
        ++outcome.result.refusedFiles;
        return false;
    }
    // A file over the bound is refused before a byte of it is read.
    const QString tooLarge = ImportFileRead::sizeRefusal(path);
    if (!tooLarge.isEmpty()) {
        outcome.refuse(path, tooLarge);
        return false;
    }
    const QString cause = runImportOffThread(
        dialogParent(reader, hosts), FileReaderManager::fileNameWithExtension(path),
        [&](const std::atomic<bool> &cancel, const std::function<void(int)> &progress) {
            // The bar runs over the whole work: the read its first fifth, the parse the rest.
            QByteArray bytes;
            QString why = ImportFileRead::readWhole(path, bytes, cancel, [&progress](int p) { progress(p / 5); });
            if (why.isEmpty())
                why = parse(bytes, cancel, [&progress](int p) { progress(200 + qBound(0, p, 1000) * 4 / 5); });
            // The bytes go back before the window's thread takes over.
            bytes = QByteArray();
            return cancel.load() ? ImportFileRead::cancelledText() : why;
        },
        &outcome.result.windowClosing);
    if (cause.isEmpty())
        return true;
    outcome.refuse(path, cause);
    return false;
}

void FileReaderImport::addRecord(FileReaderManager &reader, const RecordImportHosts &hosts, SpectrumRecord record,
                                 const QVector<double> &x, const QVector<double> &y, int axisKind, bool process,
                                 const FileReaderManager::AxisSet *ready, double laser)
{
    // The axes are the record's new arrays (the rest share the read ones): when memory runs out
    // for them, the record is not added and the store stays as it was.
    FileReaderManager::AxisSet axes;
    try {
        if (ready) {
            reader.tellUnknownLaser(laser);
            axes = *ready;
        } else {
            axes = reader.axisSet(x, axisKind);
        }
    } catch (const std::bad_alloc &) {
        Prompter::instance()->warning(dialogParent(reader, hosts), tr("导入光谱数据"),
                                      tr("以下文件无法导入：") + "\n"
                                          + refusalLine(record.value(RecordKey::ImportedFilePath).toString(),
                                                        ImportFileRead::noMemoryText()));
        return;
    }
    const QUuid id = QUuid::createUuid();
    record[RecordKey::PlotColor] = ConfigManager::getInstance()->nextPlotColor(-1);
    record[RecordKey::Id] = id;
    record[RecordKey::DataLength] = QString::number(x.size());
    record[RecordKey::AverageNumber] = QStringLiteral("0");
    record[RecordKey::OffDark] = QVariant::fromValue(y);
    appendRecord(hosts.records->recordStore(), axes.wavenumbers, axes.wavelengths, axes.ramanShifts, axes.zeros, y, record);
    hosts.records->recordPanel()->addSpectrumItem(record, true);
    if (process)
        hosts.records->recordPanel()->preprocessSpectrum(hosts.records->recordStore()->indexOfId(id));
}

void FileReaderImport::importJcamp(FileReaderManager &reader, const QStringList &paths, int axisKind, const RecordImportHosts &hosts,
                                   Outcome &outcome)
{
    for (const QString &path : paths) {
        JcampDx file;
        // Each block's points and axes, made off the window's thread once the file has read.
        struct Points
        {
            QVector<double> x, y;
            FileReaderManager::AxisSet axes;
        };
        std::vector<Points> points;
        qint64 raised = 0;
        // A file that does not read adds nothing; it is named with the reason afterwards.
        if (!readOffThread(reader, hosts, path, outcome,
                           [&](const QByteArray &bytes, const std::atomic<bool> &cancel,
                               const std::function<void(int)> &progress) {
                               const bool read = file.readText(bytes.toStdString(), [&](std::size_t done, std::size_t all) {
                                   progress(all ? int(qint64(done) * 900 / qint64(all)) : 0);
                                   return !cancel.load();
                               });
                               if (cancel.load())
                                   return ImportFileRead::cancelledText();
                               if (!read)
                                   return jcampCause(QString::fromStdString(file.errorString()));
                               progress(900);
                               for (JcampDx::Spectrum &block : file.spectra) {
                                   const DeclaredXUnit::Unit unit = DeclaredXUnit::ofJcamp(
                                       QString::fromStdString(block.xUnits), QString::fromStdString(block.dataType));
                                   const int n = int(std::min(block.x.size(), block.y.size()));
                                   Points p;
                                   p.x.resize(n);
                                   p.y.resize(n);
                                   for (int i = 0; i < n; ++i) {
                                       p.x[i] = block.x[std::size_t(i)] * unit.scale;
                                       p.y[i] = floored(reader, block.y[std::size_t(i)], raised);
                                   }
                                   // The reader's own copy of the points goes back at once.
                                   std::vector<double>().swap(block.x);
                                   std::vector<double>().swap(block.y);
                                   p.axes = FileReaderManager::axisSetAt(p.x, unit.axisKind ? unit.axisKind : axisKind,
                                                                         FileReaderManager::usableLaser(outcome.laser));
                                   points.push_back(std::move(p));
                                   if (cancel.load())
                                       return ImportFileRead::cancelledText();
                               }
                               std::vector<double>().swap(file.x);
                               std::vector<double>().swap(file.y);
                               return QString();
                           }))
            continue;
        auto label = [&file](const char *key) {
            const auto it = file.labels.find(key);
            return it == file.labels.end() ? QString() : QString::fromStdString(it->second);
        };
        const QString date = label("DATE") + QLatin1Char(' ') + label("TIME");
        const std::size_t blocks = file.spectra.size();
        // Each data block is a spectrum of its own (a LINK file holds a spectrum and its variance,
        // say): one record each, named by the file and the block.
        const QStringList names = jcampBlockNames(FileReaderManager::fileNameWithExtension(path), file.spectra);
        for (std::size_t k = 0; k < blocks; ++k) {
            const JcampDx::Spectrum &block = file.spectra[k];
            const DeclaredXUnit::Unit unit =
                DeclaredXUnit::ofJcamp(QString::fromStdString(block.xUnits), QString::fromStdString(block.dataType));
            if (!axisAccepted(outcome, unit.axisKind))
                continue;
            const QString title = QString::fromStdString(block.title);
            SpectrumRecord record;
            record[RecordKey::ImportedFilePath] = path;
            record[RecordKey::Name] = blocks == 1 ? FileReaderManager::fileNameWithExtension(path) : names[int(k)];
            record[RecordKey::Title] = title.isEmpty() ? label("TITLE") : title;
            record["XUNITS"] = QString::fromStdString(block.xUnits);
            SpectrumFileHeader::YUnit yUnit = SpectrumFileHeader::YUnit::Counts;
            const bool declared = DeclaredYUnit::ofJcamp(QString::fromStdString(block.yUnits),
                                                         QString::fromStdString(block.dataType), &yUnit);
            keepYUnit(record, declared, yUnit, QString::fromStdString(block.yUnits));
            record[RecordKey::LaserLength] = label("LASERLENGTH");
            record[RecordKey::LaserLevel] = label("LASERLEVEL");
            record[RecordKey::IntgrTime] = label("INTGRTIME");
            record[RecordKey::ModifyDate] = date;
            record[RecordKey::CreateDate] = date;
            record[RecordKey::Version] = label("JCAMP-DX");
            Points &p = points[k];
            addRecord(reader, hosts, record, p.x, p.y, unit.axisKind ? unit.axisKind : axisKind, false, &p.axes,
                      outcome.laser);
            // The store holds the record's arrays now; these copies go back.
            p = Points();
        }
        if (raised > 0)
            outcome.changed << refusalLine(path, ImportFileRead::flooredText(raised));
    }
}

void FileReaderImport::importText(FileReaderManager &reader, const QStringList &paths, int axisKind, bool process,
                                  const RecordImportHosts &hosts, Outcome &outcome)
{
    for (const QString &path : paths) {
        QVector<double> x, y;
        FileReaderManager::AxisSet axes;
        QStringList captions;
        QVector<qint64> unmeasured;
        qint64 raised = 0;
        // A file that does not read or holds no (x, y) line adds nothing and is named with the
        // reason afterwards; so is one with a point that is not a finite number.
        const bool read = readOffThread(reader, hosts, path, outcome, [&](const QByteArray &bytes,
                                                                          const std::atomic<bool> &cancel,
                                                                          const std::function<void(int)> &progress) {
            SpectrumTextRead::Points points;
            const QString why = SpectrumTextRead::read(bytes, points, &cancel, [&progress](int p) { progress(p * 9 / 10); });
            if (cancel.load())
                return ImportFileRead::cancelledText();
            if (!why.isEmpty())
                return why;
            x = std::move(points.x);
            y = std::move(points.y);
            for (double &v : y)
                v = floored(reader, v, raised);
            captions = std::move(points.captions);
            unmeasured = std::move(points.unmeasuredLines);
            // The record's axes too are made here, off the window's thread.
            progress(900);
            const DeclaredXUnit::Unit declared = DeclaredXUnit::ofCaptions(captions);
            axes = FileReaderManager::axisSetAt(x, declared.axisKind ? declared.axisKind : axisKind,
                                                FileReaderManager::usableLaser(outcome.laser));
            return cancel.load() ? ImportFileRead::cancelledText() : QString();
        });
        if (!read)
            continue;
        // A caption that names the x unit decides the axis.
        const DeclaredXUnit::Unit unit = DeclaredXUnit::ofCaptions(captions);
        if (!axisAccepted(outcome, unit.axisKind))
            continue;
        SpectrumRecord record;
        record[RecordKey::ImportedFilePath] = path;
        record[RecordKey::Name] = FileReaderManager::fileNameWithoutExtension(path);
        record[RecordKey::LaserLength] = QString();
        record[RecordKey::LaserLevel] = QString();
        record[RecordKey::IntgrTime] = QString();
        record[RecordKey::ModifyDate] = QString();
        record[RecordKey::CreateDate] = QString();
        record[RecordKey::Version] = QString();
        SpectrumFileHeader::YUnit yUnit = SpectrumFileHeader::YUnit::Counts;
        const bool declared = DeclaredYUnit::ofCaptions(captions, &yUnit);
        keepYUnit(record, declared, yUnit, DeclaredYUnit::captionWord(captions));
        addRecord(reader, hosts, record, x, y, unit.axisKind ? unit.axisKind : axisKind, process, &axes, outcome.laser);
        if (raised > 0)
            outcome.changed << refusalLine(path, ImportFileRead::flooredText(raised));
        if (!unmeasured.isEmpty()) {
            outcome.changed << refusalLine(path, ImportFileRead::unmeasuredText(unmeasured.size(),
                                                                                SpectrumTextRead::lineList(unmeasured)));
        }
    }
}

QString FileReaderImport::readSpc(FileReaderManager &reader, const QString &path, const std::atomic<bool> &cancel,
                                  const std::function<void(int)> &progress, SpcRead &read)
{
    // The reader reads the file in place: one changed while it is read (size or modification
    // time before and after) gives no record at all, whatever the read made of it.
    const ImportFileRead::Stamp before = ImportFileRead::stampOf(path);
    const QString cause = readSpcInPlace(reader, path, cancel, progress, read);
    if (ImportFileRead::stampOf(path) != before) {
        read = SpcRead();
        return ImportFileRead::changedText();
    }
    return cause;
}

QString FileReaderImport::readSpcInPlace(FileReaderManager &reader, const QString &path, const std::atomic<bool> &cancel,
                                         const std::function<void(int)> &progress, SpcRead &read)
{
    QString why;
    try {
        Gramsspc spc;
        if (!spc.open(QFile::encodeName(path).toStdString(), std::ios::in))
            return spcCause(spc.lastDiagnostic(), tr("the file cannot be opened"));
        // Subfiles that each carry their own X values have no common point count to
        // read: the file is named with its layout, not as one of no points.
        if (spc.getFileType() == TXYXYS) {
            return tr("it holds X-Y pairs: %1 subfile(s), each with its own X values, %2 point(s) in the "
                      "first; only files with one X axis for all subfiles are read")
                .arg(spc.getNumSubfiles())
                .arg(spc.getXYPairPoints());
        }
        read.unit = DeclaredXUnit::ofSpc(spc.getXType());
        read.yDeclared = DeclaredYUnit::ofSpc(spc.getYType(), &read.yUnit);
        // A quantity the program holds no unit of keeps its name: the file's own axis label, else
        // the Galactic name of its code ("Kubelka-Monk", "Log (1/R)").
        const std::string label = spc.usesAxisLabels() ? spc.getYLabel() : std::string();
        if ((!read.yDeclared || spc.getYType() == 0) && !label.empty() && !SpcUnits::isYUnitName(label)) {
            read.yDeclared = false;
            read.yWord = QString::fromStdString(label);
        } else if (!read.yDeclared) {
            read.yWord = QString::fromStdString(SpcUnits::yUnitName(spc.getYType()));
        }
        // An old-format file keeps its point count apart from the new header, and gives no
        // subfile count: only its first spectrum is read.
        const bool old = spc.getFormat() == SpcOld;
        const unsigned n = old ? spc.getNumPoints() : spc.header.fnpts;
        // A spectrum of one point is one the program writes (and reads from CSV) as well.
        if (n < 1)
            return tr("文件中的谱图没有数据点。");
        std::unique_ptr<float[]> xs = spc.getXValues();
        // The reader makes no even axis of a single point: it stands at the file's first x.
        if (!xs && n == 1 && spc.getFileType() == YVALS_ONLY) {
            xs.reset(new float[1]);
            xs[0] = old ? spc.oldHeader().ofirst : float(spc.header.ffirst);
        }
        if (!xs)
            return spcCause(spc.lastDiagnostic(), tr("its values cannot be read"));
        read.x.resize(int(n));
        for (unsigned i = 0; i < n; ++i) {
            if (!std::isfinite(xs[i]))
                return ImportFileRead::nonFiniteText(qint64(i) + 1);
            read.x[int(i)] = double(xs[i]) * read.unit.scale;
        }
        read.subfiles = old ? 1u : std::max(1u, spc.getNumSubfiles());
        for (unsigned k = 1; k <= read.subfiles; ++k) {
            if (cancel.load())
                return ImportFileRead::cancelledText();
            if (progress)
                progress(int(qint64(k - 1) * 1000 / read.subfiles));
            const std::unique_ptr<float[]> values = spc.getYValues(k);
            if (!values || unsigned(spc.getLastCount()) < n) {
                const QString bad = spcCause(spc.lastDiagnostic(), tr("its values cannot be read"));
                if (read.subfiles == 1)
                    return bad;
                read.partly << tr("%1 of %2 spectra read; spectrum %3: %4").arg(k - 1).arg(read.subfiles).arg(k).arg(bad);
                break;
            }
            QVector<double> y(static_cast<int>(n));
            for (unsigned i = 0; i < n; ++i) {
                if (!std::isfinite(values[i])) {
                    return read.subfiles == 1 ? ImportFileRead::nonFiniteText(qint64(i) + 1)
                                              : tr("spectrum %1: %2").arg(k).arg(ImportFileRead::nonFiniteText(qint64(i) + 1));
                }
                y[int(i)] = floored(reader, values[i], read.raised);
            }
            read.ys << y;
        }
        if (old && (spc.oldHeader().oftflgs & 0x04))
            read.partly << tr("1 spectrum read: an old-format file with several spectra gives no count of them");
        spc.close();
    } catch (const std::bad_alloc &) {
        why = ImportFileRead::noMemoryText();
    } catch (const std::exception &e) {
        qDebug() << "SPC import:" << path << e.what();
        why = spcCause(e.what(), tr("its values cannot be read"));
    }
    if (!why.isEmpty() && read.ys.isEmpty())
        return why;
    if (!why.isEmpty())
        read.partly << why;
    return QString();
}

void FileReaderImport::importSpc(FileReaderManager &reader, const QStringList &paths, int axisKind, const RecordImportHosts &hosts,
                                 Outcome &outcome)
{
    for (const QString &path : paths) {
        if (outcome.result.windowClosing)
            return;
        if (refusedAsNoFile(path, outcome.refused)) {
            ++outcome.result.refusedFiles;
            continue;
        }
        const QString tooLarge = ImportFileRead::sizeRefusal(path);
        if (!tooLarge.isEmpty()) {
            outcome.refuse(path, tooLarge);
            continue;
        }
        // Files that do not open, hold no readable values or fewer than two points
        // are skipped and named afterwards with the reason, so one bad file neither
        // stops the others nor brings the program down.
        SpcRead read;
        FileReaderManager::AxisSet axes;
        const QString cause = runImportOffThread(
            dialogParent(reader, hosts), FileReaderManager::fileNameWithExtension(path),
            [&](const std::atomic<bool> &cancel, const std::function<void(int)> &progress) {
                const QString why = readSpc(reader, path, cancel, [&progress](int p) { progress(p * 9 / 10); }, read);
                if (!why.isEmpty() || read.ys.isEmpty())
                    return why;
                // One x axis for every spectrum of the file: its axes made once, off the window's thread.
                progress(900);
                axes = FileReaderManager::axisSetAt(read.x, read.unit.axisKind ? read.unit.axisKind : axisKind,
                                                    FileReaderManager::usableLaser(outcome.laser));
                return QString();
            },
            &outcome.result.windowClosing);
        if (!cause.isEmpty()) {
            outcome.refuse(path, cause);
            continue;
        }
        for (const QString &text : read.partly)
            outcome.refused << refusalLine(path, text);
        if (!axisAccepted(outcome, read.unit.axisKind))
            continue;
        for (int k = 0; k < read.ys.size(); ++k) {
            SpectrumRecord record;
            record[RecordKey::ImportedFilePath] = path;
            const QString name = FileReaderManager::fileNameWithExtension(path);
            record[RecordKey::Name] = read.subfiles > 1 ? QStringLiteral("%1 (%2)").arg(name).arg(k + 1) : name;
            keepYUnit(record, read.yDeclared, read.yUnit, read.yWord);
            addRecord(reader, hosts, record, read.x, read.ys[k], read.unit.axisKind ? read.unit.axisKind : axisKind, false,
                      &axes, outcome.laser);
        }
        if (read.raised > 0)
            outcome.changed << refusalLine(path, ImportFileRead::flooredText(read.raised));
    }
}

bool FileReaderImport::importMic(FileReaderManager &reader, const QStringList &paths, const RecordImportHosts &hosts,
                                 Outcome &outcome)
{
    // Groups and points become records as the reader meets them.
    class Records : public MicScanReader::Handler
    {
    public:
        Records(FileReaderManager &reader, const RecordImportHosts &hosts, const QString &path)
            : reader(reader), store(hosts.records->recordStore()), panel(hosts.records->recordPanel()), groupId(QUuid::createUuid())
        {
            base[RecordKey::ImportedFilePath] = path;
            base[RecordKey::Name] = FileReaderManager::fileNameWithoutExtension(path);
            base[RecordKey::AverageNumber] = QStringLiteral("0");
            base[RecordKey::ModifyDate] = QString();
            base[RecordKey::CreateDate] = QString();
            base[RecordKey::Version] = QString();
        }

        void group(const MicScanReader::Labels &labels, MicScanReader::Axis axis, const QVector<double> &x, int row,
                   int column) override
        {
            axes = reader.axisSet(x, axis == MicScanReader::Axis::Wavelength ? ImportAxisWavelength
                                                                              : ImportAxisRamanShift);
            SpectrumRecord group = withLabels(labels);
            group[RecordKey::Id] = groupId;
            group[RecordKey::GroupId] = groupId;
            QTreeWidgetItem *groupItem = panel->addSpectrumItem(group, true);
            panel->addDataItem(groupItem, group, Qt::Checked, QString::number(row), QString::number(column));
        }

        void point(const MicScanReader::Labels &labels, int row, int column, QVector<double> &y) override
        {
            for (double &v : y)
                v = floored(reader, v, raised);
        SpectrumRecord record = withLabels(labels);
            record[RecordKey::Row] = QString::number(row);
            record[RecordKey::Column] = QString::number(column);
            record[RecordKey::Id] = QUuid::createUuid();
            record[RecordKey::GroupId] = groupId;
            record[RecordKey::PlotColor] = ConfigManager::getInstance()->nextPlotColor(-1);
            record[RecordKey::OffDark] = QVariant::fromValue(y);
            // The group's axes and zero array are shared by all its points.
            appendRecord(store, axes.wavenumbers, axes.wavelengths, axes.ramanShifts, axes.zeros, y, record);
        }

    private:
        SpectrumRecord withLabels(const MicScanReader::Labels &labels) const
        {
            SpectrumRecord record = base;
            if (labels.hasLaserLength)
                record[RecordKey::LaserLength] = labels.laserLength;
            if (labels.hasLaserLevel)
                record[RecordKey::LaserLevel] = labels.laserLevel;
            if (labels.hasIntgrTime)
                record[RecordKey::IntgrTime] = labels.intgrTime;
            return record;
        }

        FileReaderManager &reader;
        DataSource *store;
        DataSourcePanel *panel;
        const QUuid groupId;
        SpectrumRecord base;
        FileReaderManager::AxisSet axes;

    public:
        qint64 raised = 0;
    };

    // What the reader met, kept off the window's thread and handed to the records afterwards.
    class Collected : public MicScanReader::Handler
    {
    public:
        struct Event
        {
            bool group = false;
            MicScanReader::Labels labels;
            MicScanReader::Axis axis = MicScanReader::Axis::Unset;
            QVector<double> values;
            int row = 0;
            int column = 0;
        };
        void group(const MicScanReader::Labels &labels, MicScanReader::Axis axis, const QVector<double> &x, int row,
                   int column) override
        {
            const int bad = firstNonFiniteOf(x);
            if (bad > 0 && nonFinite.isEmpty())
                nonFinite = FileReaderManager::tr("x 轴的第 %1 个值不是有限数（NaN 或无穷大），文件未导入。").arg(bad);
            events.push_back({true, labels, axis, x, row, column});
        }
        void point(const MicScanReader::Labels &labels, int row, int column, QVector<double> &y) override
        {
            // The reader has no stop of its own: a cancel leaves it through the handler.
            if (cancel && cancel->load())
                throw Cancelled();
            if (progress && (events.size() & 255) == 0)
                progress();
            const int bad = firstNonFiniteOf(y);
            if (bad > 0 && nonFinite.isEmpty())
                nonFinite = FileReaderManager::tr("第 %1 行第 %2 列的扫描点的第 %3 个值不是有限数（NaN 或无穷大），文件未导入。")
                                .arg(row)
                                .arg(column)
                                .arg(bad);
            events.push_back({false, labels, MicScanReader::Axis::Unset, y, row, column});
        }
        void replay(Handler &into)
        {
            for (Event &e : events) {
                if (e.group)
                    into.group(e.labels, e.axis, e.values, e.row, e.column);
                else
                    into.point(e.labels, e.row, e.column, e.values);
            }
        }
        struct Cancelled
        {
        };
        const std::atomic<bool> *cancel = nullptr;
        std::function<void()> progress;
        std::vector<Event> events;
        // Why the file is refused for a value that is not a finite number; empty when none is.
        QString nonFinite;

    private:
        // The place (from 1) of the first value that is not finite, 0 when all are.
        static int firstNonFiniteOf(const QVector<double> &v)
        {
            for (int i = 0; i < v.size(); ++i) {
                if (!std::isfinite(v[i]))
                    return i + 1;
            }
            return 0;
        }
    };

    for (const QString &path : paths) {
        Collected collected;
        const char *missing = nullptr;
        if (!readOffThread(reader, hosts, path, outcome,
                           [&](const QByteArray &bytes, const std::atomic<bool> &cancel,
                               const std::function<void(int)> &progress) {
                QBuffer buffer;
                buffer.setData(bytes);
                buffer.open(QIODevice::ReadOnly);
                collected.cancel = &cancel;
                collected.progress = [&] { progress(bytes.isEmpty() ? 0 : int(buffer.pos() * 1000 / bytes.size())); };
                try {
                    missing = MicScanReader::read(buffer, collected);
                } catch (const Collected::Cancelled &) {
                    collected.events.clear();
                    return ImportFileRead::cancelledText();
                }
                if (!missing && !collected.nonFinite.isEmpty())
                    return collected.nonFinite;
                return QString();
            }))
            continue;
        if (missing) {
            outcome.micEnded = true;
            tell(reader, hosts, outcome);
            Prompter::instance()->information(dialogParent(reader, hosts), tr("问题"), tr(missing), QMessageBox::Ok);
            return false;
        }
        Records records(reader, hosts, path);
        collected.replay(records);
        if (records.raised > 0)
            outcome.changed << refusalLine(path, ImportFileRead::flooredText(records.raised));
    }
    return true;
}
