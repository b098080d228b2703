/*
 * Gives the library tests an application folder of their own, arrays as raw bytes, ready spectrum
 * records, an outside reader of the database file and a log of Qt messages. A record is built by
 * turning numbers into host-order bytes and then swapping them into stored order with
 * DbSQLiteHelper. The message log sits at file scope behind a mutex, because Qt accepts only a
 * plain function as handler; captures therefore share one list and should not overlap.
 */
#include "LibraryTestSupport.h"

#include "library/DbSQLiteHelper.h"
#include "TestSupport.h"

#include <QDir>
#include <QProcess>

#include <cstring>

namespace LibraryTestSupport {

QString freshApplicationDir()
{
    const QString dir = TestSupport::makeTempDir("app");
    qputenv("TARVEX_APP_DIR", QDir(dir).absolutePath().toLocal8Bit());
    return dir;
}

QString sqlite3(const QString &file, const QString &sql, bool *ok)
{
    QProcess process;
    process.start("/usr/bin/sqlite3", {"-batch", file});
    process.waitForStarted(10000);
    process.write(sql.toUtf8());
    // Ends the tool's input. Without it sqlite3 would wait for more SQL until the 30 second limit.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(30000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray doubles(const QVector<double> &values)
{
    return QByteArray(reinterpret_cast<const char *>(values.constData()), int(values.size() * sizeof(double)));
}

QByteArray int32s(const QVector<qint32> &values)
{
    return QByteArray(reinterpret_cast<const char *>(values.constData()), int(values.size() * sizeof(qint32)));
}

QVector<double> toDoubles(const QByteArray &bytes)
{
    // The integer division drops an incomplete value at the end: 19 bytes give 2 doubles.
    QVector<double> values(bytes.size() / int(sizeof(double)));
    std::memcpy(values.data(), bytes.constData(), size_t(values.size()) * sizeof(double));
    return values;
}

QVector<qint32> toInt32s(const QByteArray &bytes)
{
    QVector<qint32> values(bytes.size() / int(sizeof(qint32)));
    std::memcpy(values.data(), bytes.constData(), size_t(values.size()) * sizeof(qint32));
    return values;
}

QVariantMap storedSpectrum(const QString &name, int cateid, int points)
{
    QVector<double> x, y;
    // With 4 points x is 100 to 103 and y is 0.5, 10.5, 20.5, 30.5. The fixed peak below is point
    // 1, (101, 10.5), so it fits the curve only from 2 points on.
    for (int i = 0; i < points; ++i) {
        x << 100.0 + i;
        y << 10.0 * i + 0.5;
    }
    QVariantMap record;
    record["name"] = name;
    record["cateid"] = cateid;
    record["catename"] = QString("stored-%1").arg(cateid);
    record["orglength"] = points;
    record["prelength"] = points;
    record["orgwavelength"] = DbSQLiteHelper::swapDoubleBytes(doubles(x));
    record["orgintensity"] = DbSQLiteHelper::swapDoubleBytes(doubles(y));
    record["prewavelength"] = DbSQLiteHelper::swapDoubleBytes(doubles(x));
    record["preintensity"] = DbSQLiteHelper::swapDoubleBytes(doubles(y));
    record["peakshift"] = DbSQLiteHelper::swapDoubleBytes(doubles({101.0}));
    record["peakrshitidx"] = DbSQLiteHelper::swapInt32Bytes(int32s({1}));
    record["peakintensity"] = DbSQLiteHelper::swapDoubleBytes(doubles({10.5}));
    record["createdate"] = QString("2024-01-02 03:04:05");
    record["modifydate"] = QString("2024-01-02 03:04:05");
    return record;
}

} // namespace LibraryTestSupport

#include <QMutex>

namespace {
QMutex captureMutex;
QStringList capturedLines;
}

MessageCapture::MessageCapture()
{
    QMutexLocker lock(&captureMutex);
    // Cleared before the handler is installed, so lines of an earlier capture never show up in
    // this one.
    capturedLines.clear();
    m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        QMutexLocker lock(&captureMutex);
        capturedLines << message;
    });
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
}

QStringList MessageCapture::lines() const
{
    QMutexLocker lock(&captureMutex);
    return capturedLines;
}

bool MessageCapture::contains(const QString &text) const
{
    // lines() returns a copy, so the mutex is not held during the search.
    for (const QString &line : lines())
        if (line.contains(text))
            return true;
    return false;
}
