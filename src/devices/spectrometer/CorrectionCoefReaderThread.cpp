/*
 * Loads correction data for each device on a worker thread and hands out copies of it under a
 * lock. requestRun leaves the keys in pendingKeys and tells the caller whether to start the
 * thread; run then serves one set of keys after another, CSV matrices first and database records
 * second, until no request is waiting. The mutex guards the request fields and the three result
 * maps, while readerKeys is used by the running thread alone. Earlier results stay until newer
 * data for the same key replaces them.
 */
#include "devices/spectrometer/CorrectionCoefReaderThread.h"
#include "app/RegularFileReading.h"

#include "app/AppPaths.h"
#include "app/ConfigManager.h"
#include "devices/spectrometer/StrayLightMatrix.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <vector>

namespace {
const char *const kConnectionName = "connection_correction";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A whole cell as a C-locale number, surrounding blanks allowed.
bool parseCell(const char *begin, const char *end, double *value)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped before it is
    // called.
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    if (begin < end && *begin == '+')
        ++begin;
    if (begin == end)
        return false;
    const std::from_chars_result r = std::from_chars(begin, end, *value);
    // The number must reach the end of the cell; this rejects text such as 1.5x, which from_chars
    // would read as 1.5.
    return r.ec == std::errc() && r.ptr == end;
}

double littleEndianDouble(const char *bytes)
{
    // Going through an integer gives the host's byte order, and memcpy turns the bits into a
    // double without breaking aliasing rules.
    const quint64 bits = qFromLittleEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
} // namespace

CorrectionCoefReaderThread::CorrectionCoefReaderThread(QObject *parent)
    : QThread(parent)
{
}

CorrectionCoefReaderThread::~CorrectionCoefReaderThread()
{
    // run uses this object's members, so they must not be destroyed before it has returned. This
    // can block for the rest of a read.
    wait();
}

bool CorrectionCoefReaderThread::requestRun(const QStringList &keys)
{
    std::lock_guard<std::mutex> guard(mutex);
    // A newer request replaces the waiting keys and is not merged with them: A and then B, both
    // before the thread picks them up, serves B only.
    pendingKeys = keys;
    runPending = true;
    if (active)
        return true;
    // Set here and not in run, so a second request that comes before the thread has started also
    // gets true and causes no second start.
    active = true;
    return false;
}

void CorrectionCoefReaderThread::run()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            // Testing runPending and clearing active happen under one lock, so a request is either
            // picked up by this loop or finds active false.
            if (!runPending) {
                active = false;
                return;
            }
            readerKeys = pendingKeys;
            runPending = false;
        }
        readStrayLightMap();
        readProfileDb();
    }
}

// Collects the numbers in one flat list with a count per row, then shapes the matrix. The lines
// "1,2" and "3,x" give the cells 1, 2, 3 and the lengths 2 and 1: a 2 by 2 matrix whose last cell
// is 0, with 1 passed on as the narrowest row.
StrayLightMatrix CorrectionCoefReaderThread::parseStrayLightMap(const QByteArray &text)
{
    std::vector<double> cells;
    std::vector<int> rowLengths;
    cells.reserve(size_t(text.size() / 8));
    const char *p = text.constData();
    const char *const end = p + text.size();
    while (p < end) {
        const char *lineEnd = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!lineEnd)
            lineEnd = end;
        int length = 0;
        const char *cell = p;
        for (;;) {
            const char *comma = static_cast<const char *>(std::memchr(cell, ',', size_t(lineEnd - cell)));
            const char *cellEnd = comma ? comma : lineEnd;
            double value;
            // A rejected cell takes no place, so the numbers after it move one column left. An
            // empty line still counts as a row, of length 0.
            if (parseCell(cell, cellEnd, &value)) {
                cells.push_back(value);
                ++length;
            } else {
                const char *shown = cellEnd;
                if (!comma && shown > cell && shown[-1] == '\r')
                    --shown;
                qWarning() << QString("无法转换字符串为double：") + QString::fromUtf8(cell, int(shown - cell));
            }
            if (!comma)
                break;
            cell = comma + 1;
        }
        rowLengths.push_back(length);
        p = lineEnd + 1;
    }

    int widest = 0;
    int narrowest = rowLengths.empty() ? 0 : INT_MAX;
    for (int n : rowLengths) {
        widest = std::max(widest, n);
        narrowest = std::min(narrowest, n);
    }
    StrayLightMatrix::Storage m;
    if (narrowest == widest) {
        // The flat list is taken as it lies, which needs a matrix type that stores row by row.
        m = Eigen::Map<const StrayLightMatrix::Storage>(cells.data(), Eigen::Index(rowLengths.size()), widest);
    } else {
        m = StrayLightMatrix::Storage::Zero(Eigen::Index(rowLengths.size()), widest);
        size_t at = 0;
        for (size_t j = 0; j < rowLengths.size(); ++j)
            for (int i = 0; i < rowLengths[j]; ++i)
                m(Eigen::Index(j), i) = cells[at++];
    }
    return StrayLightMatrix(std::move(m), narrowest);
}

void CorrectionCoefReaderThread::readStrayLightMap()
{
    for (const QString &key : readerKeys) {
        QFile file(ConfigManager::getInstance()->getDeviceDir(key) + "/sl_map.csv");
        // A device without a readable file is skipped, and a matrix read for it earlier stays in
        // the map.
        if (!file.exists() || !openRegularFile(file, QIODevice::ReadOnly | QIODevice::Text))
            continue;
        auto matrix = std::make_shared<const StrayLightMatrix>(parseStrayLightMap(file.readAll()));
        std::lock_guard<std::mutex> guard(mutex);
        strayLightMapsRead.insert(key, matrix);
    }
}

void CorrectionCoefReaderThread::readProfileDb()
{
    const QString path = AppPaths::shippedFile(QStringLiteral("profile.db"));
    if (!QFileInfo::exists(path)) {
        qDebug() << "CorrectionCoefReaderThread DB not exists";
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kConnectionName);
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (!db.open()) {
            qDebug() << "CorrectionCoefReaderThread run DB open faild";
        } else {
            for (const QString &key : readerKeys) {
                const QStringList parts = key.split("-");
                if (parts.size() != 2)
                    continue;  // a dash inside the model or serial: the key cannot be looked up
                QSqlQuery query(db);
                query.prepare("SELECT info_type, info_data FROM profile WHERE device_model = ? AND device_serial = ?");
                query.addBindValue(parts[0]);
                query.addBindValue(parts[1]);
                if (!query.exec()) {
                    qDebug() << "Error code:" << query.lastError().nativeErrorCode();
                    qDebug() << "Error text:" << query.lastError().text();
                    continue;
                }
                while (query.next()) {
                    const QString type = query.value(0).toString();
                    const QByteArray data = query.value(1).toByteArray();
                    std::lock_guard<std::mutex> guard(mutex);
                    if (type == "dark_noise") {
                        if (data.size() % 16 != 0)
                            continue;
                        QVector<DarkNoiseRecord> records;
                        for (int at = 0; at < data.size(); at += 16)
                            records.append({ littleEndianDouble(data.constData() + at),
                                             littleEndianDouble(data.constData() + at + 8) });
                        darkNoiseRecords.insert(key, records);
                    } else if (type == "linearity") {
                        if (data.size() != 80)
                            continue;
                        QVector<double> block;
                        for (int at = 0; at < 80; at += 8)
                            block.append(littleEndianDouble(data.constData() + at));
                        linearityBlocks.insert(key, block);
                    } else {
                        qDebug() << "CorrectionCoefReaderThread: unkonw info_type";
                    }
                }
            }
            db.close();
        }
    }
    // Must come after the inner block, which destroys db and the queries; Qt requires that no
    // object still uses a connection when it is removed.
    QSqlDatabase::removeDatabase(kConnectionName);
}

QMap<QString, std::shared_ptr<const StrayLightMatrix>> CorrectionCoefReaderThread::strayLightMaps() const
{
    // The copy shares the matrices, so they stay valid for the caller when a later run replaces
    // entries in the map.
    std::lock_guard<std::mutex> guard(mutex);
    return strayLightMapsRead;
}

QVector<DarkNoiseRecord> CorrectionCoefReaderThread::darkNoiseRecordsFor(const QString &key) const
{
    std::lock_guard<std::mutex> guard(mutex);
    return darkNoiseRecords.value(key);
}

QVector<double> CorrectionCoefReaderThread::linearityBlockFor(const QString &key) const
{
    std::lock_guard<std::mutex> guard(mutex);
    return linearityBlocks.value(key);
}
