// The spectrum import: JCAMP-DX, CSV/TXT, SPC and MIC files into records.
#include "ui/records/FileReaderImport.h"

#include "ui/fileformats/FileReaderManager.h"

#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "ui/records/DataSourcePanel.h"
#include "fileformats/DeclaredXUnit.h"
#include "fileformats/DeclaredYUnit.h"
#include "fileformats/Gramsspc.h"
#include "fileformats/JcampDx.h"
#include "fileformats/LineBlocks.h"
#include "ui/widgets/LogWidget.h"
#include "fileformats/MicScanReader.h"
#include "ui/widgets/Prompter.h"
#include "ui/records/RecordImportHosts.h"
#include "app/RegularFileReading.h"
#include "app/TipSink.h"
#include "app/WorkbenchCodes.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTreeWidgetItem>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <exception>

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

// The quantity of the file's y values, kept with the record so that its exports say it again.
void keepYUnit(SpectrumRecord &record, bool declared, const SpectrumFileHeader::YUnit &unit)
{
    if (declared)
        record[RecordKey::YUnit] = DeclaredYUnit::recordText(unit);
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

} // namespace

std::unique_ptr<SpectrumImportTarget> FileReaderImport::into(const RecordImportHosts &hosts)
{
    class IntoHost final : public SpectrumImportTarget
    {
    public:
        explicit IntoHost(const RecordImportHosts &hosts) : hosts(hosts) {}
        void importSpectrumFiles(FileReaderManager &reader, const QString &typeText, const QStringList &paths,
                                 int axisKind) override
        {
            FileReaderImport::importSpectrumFiles(reader, typeText, paths, axisKind, hosts);
        }

    private:
        const RecordImportHosts hosts;
    };
    return std::make_unique<IntoHost>(hosts);
}

QWidget *FileReaderImport::dialogParent(FileReaderManager &reader, const RecordImportHosts &hosts)
{
    if (auto *w = dynamic_cast<QWidget *>(reader.tipSink))
        return w;
    return dynamic_cast<QWidget *>(hosts.records);
}

void FileReaderImport::importSpectrumFiles(FileReaderManager &reader, const QString &typeText,
                                           const QStringList &paths, int axisKind, const RecordImportHosts &hosts)
{
    if (!hosts.records || !hosts.records->recordStore() || !hosts.records->recordPanel()) {
        qWarning() << "spectrum import: no record store to import into";
        return;
    }
    bool process = false;
    if (hosts.processing->processingSettings().chain.autoProcess) {
        process = Prompter::instance()->question(dialogParent(reader, hosts), tr("信息"), tr("需要对导入的谱图进行‘数据处理’吗？"),
                                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    if (typeText.contains("JCAMP"))
        importJcamp(reader, paths, axisKind, hosts);
    else if (typeText.contains("CSV") || typeText.contains("TXT"))
        importText(reader, paths, axisKind, process, hosts);
    else if (typeText.contains(".SPC") || typeText.contains(".spc"))
        importSpc(reader, paths, axisKind, hosts);
    else if (typeText.contains(".MIC") || typeText.contains(".mic"))
        importMic(reader, paths, hosts);
}

void FileReaderImport::warnRefused(FileReaderManager &reader, const RecordImportHosts &hosts, const QStringList &refused)
{
    if (!refused.isEmpty())
        Prompter::instance()->warning(dialogParent(reader, hosts), tr("警告"), tr("以下文件无法导入：") + "\n" + refused.join("\n"));
}

void FileReaderImport::addRecord(FileReaderManager &reader, const RecordImportHosts &hosts, SpectrumRecord record,
                                 const QVector<double> &x, const QVector<double> &y, int axisKind, bool process)
{
    const FileReaderManager::AxisSet axes = reader.axisSet(x, axisKind);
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

void FileReaderImport::importJcamp(FileReaderManager &reader, const QStringList &paths, int axisKind, const RecordImportHosts &hosts)
{
    QStringList refused;
    for (const QString &path : paths) {
        if (refusedAsNoFile(path, refused))
            continue;
        JcampDx file;
        // A file that does not read adds nothing; it is named with the reason afterwards.
        if (!file.readFile(path.toStdWString())) {
            refused << path + QStringLiteral("：") + QString::fromStdString(file.errorString()).simplified();
            continue;
        }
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
            const int n = int(std::min(block.x.size(), block.y.size()));
            QVector<double> x(n), y(n);
            for (int i = 0; i < n; ++i) {
                x[i] = block.x[std::size_t(i)] * unit.scale;
                y[i] = reader.clampIntensity(block.y[std::size_t(i)]);
            }
            const QString title = QString::fromStdString(block.title);
            SpectrumRecord record;
            record[RecordKey::ImportedFilePath] = path;
            record[RecordKey::Name] = blocks == 1 ? FileReaderManager::fileNameWithExtension(path) : names[int(k)];
            record[RecordKey::Title] = title.isEmpty() ? label("TITLE") : title;
            record["XUNITS"] = QString::fromStdString(block.xUnits);
            SpectrumFileHeader::YUnit yUnit = SpectrumFileHeader::YUnit::Counts;
            const bool declared = DeclaredYUnit::ofJcamp(QString::fromStdString(block.yUnits),
                                                         QString::fromStdString(block.dataType), &yUnit);
            keepYUnit(record, declared, yUnit);
            record[RecordKey::LaserLength] = label("LASERLENGTH");
            record[RecordKey::LaserLevel] = label("LASERLEVEL");
            record[RecordKey::IntgrTime] = label("INTGRTIME");
            record[RecordKey::ModifyDate] = date;
            record[RecordKey::CreateDate] = date;
            record[RecordKey::Version] = label("JCAMP-DX");
            addRecord(reader, hosts, record, x, y, unit.axisKind ? unit.axisKind : axisKind, false);
        }
    }
    warnRefused(reader, hosts, refused);
}

void FileReaderImport::importText(FileReaderManager &reader, const QStringList &paths, int axisKind, bool process, const RecordImportHosts &hosts)
{
    QStringList refused;
    for (const QString &path : paths) {
        if (refusedAsNoFile(path, refused))
            continue;
        QVector<double> x, y;
        QStringList captions;
        QFile file(path);
        // A file that does not open or holds no (x, y) line adds nothing and is named
        // with the reason afterwards.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            refused << path + QStringLiteral("：") + file.errorString().simplified();
            continue;
        }
        bool data = false;
        LineBlocks lines(file);
        const char *begin = nullptr;
        const char *end = nullptr;
        while (lines.next(begin, end)) {
            const QString line = QString::fromUtf8(begin, int(end - begin));
            if (!data && LogWidget::containsLetters(line)) {
                captions << line;
                continue;
            }
            data = true;
            reader.parseXYLine(x, y, line);
        }
        if (file.error() != QFileDevice::NoError) {
            refused << path + QStringLiteral("：") + file.errorString().simplified();
            continue;
        }
        if (x.isEmpty()) {
            refused << path + QStringLiteral("：") + tr("no line holds an x and a y value");
            continue;
        }
        // A caption that names the x unit decides the axis.
        const DeclaredXUnit::Unit unit = DeclaredXUnit::ofCaptions(captions);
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
        keepYUnit(record, declared, yUnit);
        addRecord(reader, hosts, record, x, y, unit.axisKind ? unit.axisKind : axisKind, process);
    }
    warnRefused(reader, hosts, refused);
}

void FileReaderImport::importSpc(FileReaderManager &reader, const QStringList &paths, int axisKind, const RecordImportHosts &hosts)
{
    QStringList refused;
    for (const QString &path : paths) {
        if (refusedAsNoFile(path, refused))
            continue;
        // Files that do not open, hold no readable values or fewer than two points
        // are skipped and named afterwards with the reason, so one bad file neither
        // stops the others nor brings the program down.
        QVector<double> x;
        QList<QVector<double>> ys;
        unsigned subfiles = 1;
        DeclaredXUnit::Unit unit;
        SpectrumFileHeader::YUnit yUnit = SpectrumFileHeader::YUnit::Counts;
        bool yDeclared = false;
        // One line per file: the reader's diagnostics may span lines.
        auto refuse = [&](const QString &why) { refused << path + QStringLiteral("：") + why.simplified(); };
        try {
            Gramsspc spc;
            if (!spc.open(QFile::encodeName(path).toStdString(), std::ios::in)) {
                refuse(spc.lastDiagnostic().empty() ? tr("the file cannot be opened")
                                                    : QString::fromStdString(spc.lastDiagnostic()));
                continue;
            }
            // Subfiles that each carry their own X values have no common point count to
            // read: the file is named with its layout, not as one of no points.
            if (spc.getFileType() == TXYXYS) {
                refuse(tr("it holds X-Y pairs: %1 subfile(s), each with its own X values, %2 point(s) in the "
                          "first; only files with one X axis for all subfiles are read")
                           .arg(spc.getNumSubfiles())
                           .arg(spc.getXYPairPoints()));
                continue;
            }
            unit = DeclaredXUnit::ofSpc(spc.getXType());
            yDeclared = DeclaredYUnit::ofSpc(spc.getYType(), &yUnit);
            // An old-format file keeps its point count apart from the new header, and gives no
            // subfile count: only its first spectrum is read.
            const bool old = spc.getFormat() == SpcOld;
            const unsigned n = old ? spc.getNumPoints() : spc.header.fnpts;
            if (n < 2) {
                refuse(tr("it holds %1 point(s), a spectrum needs at least 2").arg(n));
                continue;
            }
            const std::unique_ptr<float[]> xs = spc.getXValues();
            if (!xs) {
                refuse(spc.lastDiagnostic().empty() ? tr("its values cannot be read")
                                                    : QString::fromStdString(spc.lastDiagnostic()));
                continue;
            }
            x.resize(int(n));
            for (unsigned i = 0; i < n; ++i)
                x[int(i)] = double(xs[i]) * unit.scale;
            subfiles = old ? 1u : std::max(1u, spc.getNumSubfiles());
            for (unsigned k = 1; k <= subfiles; ++k) {
                const std::unique_ptr<float[]> values = spc.getYValues(k);
                if (!values || unsigned(spc.getLastCount()) < n) {
                    const QString why = spc.lastDiagnostic().empty() ? tr("its values cannot be read")
                                                                     : QString::fromStdString(spc.lastDiagnostic());
                    if (subfiles == 1)
                        refuse(why);
                    else
                        refuse(tr("%1 of %2 spectra read; spectrum %3: %4").arg(k - 1).arg(subfiles).arg(k).arg(why));
                    break;
                }
                QVector<double> y(static_cast<int>(n));
                for (unsigned i = 0; i < n; ++i)
                    y[int(i)] = reader.clampIntensity(values[i]);
                ys << y;
            }
            if (old && (spc.oldHeader().oftflgs & 0x04))
                refuse(tr("1 spectrum read: an old-format file with several spectra gives no count of them"));
            spc.close();
        } catch (const std::exception &e) {
            qDebug() << "SPC import:" << path << e.what();
            refuse(QString::fromLocal8Bit(e.what()));
            if (ys.isEmpty())
                continue;
        }
        for (int k = 0; k < ys.size(); ++k) {
            SpectrumRecord record;
            record[RecordKey::ImportedFilePath] = path;
            const QString name = FileReaderManager::fileNameWithExtension(path);
            record[RecordKey::Name] = subfiles > 1 ? QStringLiteral("%1 (%2)").arg(name).arg(k + 1) : name;
            keepYUnit(record, yDeclared, yUnit);
            addRecord(reader, hosts, record, x, ys[k], unit.axisKind ? unit.axisKind : axisKind, false);
        }
    }
    warnRefused(reader, hosts, refused);
}

bool FileReaderImport::importMic(FileReaderManager &reader, const QStringList &paths, const RecordImportHosts &hosts)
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
                v = reader.clampIntensity(v);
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
    };

    QStringList refused;
    for (const QString &path : paths) {
        if (refusedAsNoFile(path, refused))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug() << "Can't open the file!";
            continue;
        }
        Records records(reader, hosts, path);
        if (const char *missing = MicScanReader::read(file, records)) {
            warnRefused(reader, hosts, refused);
            Prompter::instance()->information(dialogParent(reader, hosts), tr("问题"), tr(missing), QMessageBox::Ok);
            return false;
        }
    }
    warnRefused(reader, hosts, refused);
    return true;
}
