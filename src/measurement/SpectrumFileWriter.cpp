/*
 * A spectrum is turned into text and stored in one of three ways: as a separate file, as a
 * time-series row, or as a spectrum row appended to a run file. The mode and the host's collection
 * state choose the way. The host supplies state, folders and series and is told of the outcome, so
 * the writer itself touches no window. The folder helper is static and keeps its run state in
 * variables owned by the caller.
 */
#include "measurement/SpectrumFileWriter.h"

#include "app/AppendFile.h"
#include "app/ReplacementFile.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// A continuous run puts at most this many separate files into one folder.
constexpr int FilesPerOutputFolder = 100;

// The texts keep the device panel's translation context, where the translations have them.
QString writerText(const char *text)
{
    return QCoreApplication::translate("DevicePanel", text);
}
}

SpectrumFileHost::~SpectrumFileHost() = default;

QString SpectrumFileHost::continuousOutputFolder(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

SpectrumFileHost *SpectrumFileHost::none()
{
    // One shared instance lives until the program ends, so the pointer must not be deleted.
    static SpectrumFileHost host;
    return &host;
}

SpectrumFileWriter::SpectrumFileWriter(SpectrumFileHost *host)
    : host(host ? host : SpectrumFileHost::none())
{
}

bool SpectrumFileWriter::write(int mode, const QString &path, bool header, const WrittenList &list, bool ofContinuousRun)
{
    // Read once, so that a single file is handled under one state even if the window's state
    // changes meanwhile.
    const int state = host->collectState();
    const QString caption = FollowUpFileText::xCaption(list.xAxisType);
    const QString quantity = RecordQuantity::followUpTitle(list.quantity);

    bool written = false;
    if (mode == 0) {
        const QByteArray text = FollowUpFileText::separateSpectrum(caption, list.x, list.y, quantity, list.unmeasured).toUtf8();
        if (!path.contains('.'))
            host->badFileName();
        const QFileInfo info(path);
        // A clock of 1700000123456 ms gives 3456; small remainders are not padded, so 42 stays
        // "42".
        const qint64 tag = QDateTime::currentMSecsSinceEpoch() % 10000;
        const bool continuous = state == COLLECT_CONTINUOUS || ofContinuousRun;
        const QString folder = continuous ? host->continuousOutputFolder(path) : info.absolutePath();
        if (folder.isEmpty()) {
            host->fileFailed(writerText("无法创建文件夹: %1").arg(info.absolutePath()));
            return false;
        }
        // Only the last suffix is split off: "run.1.txt" with tag 3456 becomes "run.1_3456.txt".
        const QString name = folder + '/' + info.completeBaseName() + '_' + QString::number(tag) + '.' + info.suffix();
        std::string error;
        written = ReplacementFile::writeWhole(QFile::encodeName(name).toStdString(), text.constData(),
                                              size_t(text.size()), &error);
        if (!written)
            host->fileFailed(QString::fromStdString(error));
    } else if (state == COLLECT_INTENSITY_SERIES || state == COLLECT_PEAK_SERIES) {
        // The row comes from the host's series, and the list handed in is not written in these
        // states.
        const QString row = FollowUpFileText::timeSeriesRow(host->timeSeries(state));
        // With no sample to write, the call returns false without reporting a failure to the host.
        if (row.isEmpty())
            return false;
        QString error;
        written = AppendFile::appendWhole(path, row.toUtf8(), &error);
        if (!written)
            host->fileFailed(error);
    } else {
        const bool periodic = state == COLLECT_PERIODIC;
        QString text = header ? FollowUpFileText::appendedSpectrumHeader(caption, list.x, periodic, quantity) : QString();
        // One clock reading serves both the row and lastRowTime, so the two agree.
        rowTime = QDateTime::currentDateTime();
        const QString counter = periodic ? host->periodCounterText() : QString();
        text += FollowUpFileText::appendedSpectrumRow(rowTime, list.y, counter, list.unmeasured);
        QString error;
        written = AppendFile::appendWhole(path, text.toUtf8(), &error);
        if (!written)
            host->fileFailed(error);
    }
    if (written)
        host->fileWritten();
    // Time-series rows are left out because they hold none of the list's values, so its unmeasured
    // count would not describe them.
    if (written && !list.unmeasured.isEmpty() && state != COLLECT_INTENSITY_SERIES && state != COLLECT_PEAK_SERIES)
        host->unmeasuredWritten(list.unmeasured.size());
    return written;
}

QString SpectrumFileWriter::continuousFolder(const QString &filePath, QString &folder, int &fileCount,
                                             const std::function<QDateTime()> &clock)
{
    const QString base = QFileInfo(filePath).absolutePath();
    // A count of 99 still keeps the folder and becomes 100; the next call then starts a new
    // folder, whose count becomes 1.
    const bool keep = !folder.isEmpty() && fileCount < FilesPerOutputFolder && folder.startsWith(base, Qt::CaseSensitive);
    if (!keep) {
        QDir().mkpath(base);
        const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
        const QString made = base + '/' + now.toString("yyyy-MM-dd_HH-mm-ss");
        // A folder that could not be made is not used: the file counts as not written.
        if (!QDir().mkpath(made) || !QFileInfo(made).isDir()) {
            qWarning() << "创建文件夹失败:" << made;
            // Returning before folder and fileCount are assigned leaves the run as it was, so the
            // next call decides afresh.
            return QString();
        }
        qDebug() << "新建输出文件夹:" << made;
        folder = made;
        fileCount = 0;
    }
    // The count rises when the folder is handed out, before any file is written, so a later failed
    // write still uses up a place.
    fileCount += 1;
    return folder;
}
