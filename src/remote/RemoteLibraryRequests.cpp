// The library requests of the server role: a controller adds, edits, deletes and pages through
// the spectra and categories of the library of the running mode. Every value taken from a request
// reaches SQLite as a bound parameter.
#include "remote/RemoteManager.h"

#include "library/DbManager.h"
#include "remote/FrameCodec.h"
#include "remote/RemoteHosts.h"
#include "remote/RemoteLog.h"
#include "remote/RemoteRequestParsing.h"
#include "remote/TcpServer.h"
#include "veltraRemote.pb.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QtEndian>

#include <charconv>
#include <cstring>

namespace {

// How the rows keep their times: spectra without, categories with the day name.
const QString SpectrumTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// The date and time part matches SpectrumTimeFormat character for character, so rowTime can read
// both kinds of row; keep the day name last.
const QString CategoryTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss ddd");

// A text field of a request: its UTF-8 up to the first NUL.
QString requestText(const std::string &bytes)
{
    // A protobuf string carries its own length, so a NUL can sit inside it: the bytes "abc", NUL,
    // "xy" give "abc". A leading NUL gives an empty text, which the handlers treat as a text not
    // given.
    const size_t end = bytes.find('\0');
    const size_t length = end == std::string::npos ? bytes.size() : end;
    return QString::fromUtf8(bytes.data(), int(length));
}

// Fills a protobuf text field with UTF-8, passing the byte count explicitly so that the copy does
// not stop at a NUL.
void setText(std::string *field, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    field->assign(utf8.constData(), size_t(utf8.size()));
}

// The library's array form: each double big-endian, eight bytes.
QByteArray bigEndianBlob(const QVector<double> &values)
{
    // The bytes may start uninitialized because the loop writes each of them: three values give 24
    // bytes, filled in three steps of eight. An empty vector gives an empty blob.
    QByteArray blob(values.size() * 8, Qt::Uninitialized);
    char *out = blob.data();
    for (double v : values) {
        quint64 bits;
        // The bits are copied into an integer because the byte order can only be turned on an
        // integer. For example 1.0 has the bits 0x3FF0000000000000 and is stored as 3F F0 followed
        // by six zero bytes, whatever the order of the machine.
        std::memcpy(&bits, &v, sizeof bits);
        qToBigEndian(bits, out);
        out += 8;
    }
    return blob;
}

// prelength values: as many whole doubles as the blob holds (at most that many), then zeros.
void decodeSpectrum(const QByteArray &blob, int length, google::protobuf::RepeatedField<double> *out)
{
    // A missing or negative length adds nothing, so the caller has to hand in an already cleared
    // field.
    if (length < 1)
        return;
    // Sized and zeroed before the blob is read, so the positions the blob does not reach keep 0.0.
    out->Resize(length, 0.0);
    // With length 5 and a blob of 27 bytes, 27 / 8 gives 3 stored values: the last three bytes are
    // ignored and values 3 and 4 stay zero. A blob longer than the length is cut at the length.
    const int stored = qMin(length, blob.size() / 8);
    const char *in = blob.constData();
    for (int i = 0; i < stored; ++i) {
        const quint64 bits = qFromBigEndian<quint64>(in + 8 * i);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        out->Set(i, v);
    }
}

// Seconds since 1970 of the local time a row holds; all 32 bits set when it does not read.
// Only the first 19 characters count, so a category time written under any locale's day name
// still reads.
quint32 rowTime(const QVariant &value)
{
    // SpectrumTimeFormat is 19 characters long, so the cut removes just the blank and the day name
    // of a category time and leaves a spectrum time whole.
    const QString text = value.toString().left(19);
    const QDateTime time = QDateTime::fromString(text, SpectrumTimeFormat);
    // An empty column gives an empty text, which does not parse and so ends here as well.
    if (!time.isValid())
        return 0xFFFFFFFFu;
    return quint32(time.toSecsSinceEpoch());
}

// The system locale supplies the day name when the format asks for one. rowTime cuts that name off
// again, so rows written under different locales can share a table.
QString nowText(const QString &format)
{
    return QLocale::system().toString(QDateTime::currentDateTime(), format);
}

// The shortest decimal text that reads back as the same float.
QString floatText(float value)
{
    // Without a precision, to_chars writes the shortest text that reads back, and 64 characters
    // are more than a float needs. The float nearest 78.11 gives "78.11", where widening it to a
    // double first would show 78.1100006...
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

} // namespace

// Stores the newest acquisition under the name and details the controller sent. The arrays come
// from the record host, not from the request. The answer is 0 when stored, 2 for an empty name and
// 1 for any other failure.
void RemoteManager::handleDatabaseAddLastCollectedSpectrum(const VELTRA_HEAD &head, const QByteArray &payload)
{
    // Never null: without a server the replies go to the detached one, so the handler needs no
    // check before each answer. The other library handlers start the same way.
    TcpServer *reply = server ? server.data() : unsentReplies();
    RemoteRecordHost &records = *neighbours.records;
    // The selection changes before anything is checked, so it stays changed even when the request
    // is refused below.
    records.selectFirstRecordOnly();
    const RemoteAcquisition newest = records.newestAcquisition();
    // An empty shown axis stands for "nothing acquired yet". This is tested before the request is
    // parsed, so it is reported ahead of an empty name.
    if (newest.shownAxis.isEmpty()) {
        reply->replyDatabaseAddLastCollectedSpectrum(1, tr("请先采集数据"));
        return;
    }
    const auto req = parseRequest<Veltra::DatabaseAddLastCollectedSpectrumReq>(head, payload);
    const Veltra::DatabaseSpectrumInfo &info = req.spectruminfo();
    const QString name = requestText(info.name());
    if (name.isEmpty()) {
        reply->replyDatabaseAddLastCollectedSpectrum(2, tr("名称不能为空"));
        return;
    }
    // There may be no library for the running mode; the pointer has to be tested before use in
    // each handler here.
    DbManager *library = records.runningModeLibrary();
    if (!library) {
        reply->replyDatabaseAddLastCollectedSpectrum(1, RemoteAnswer::failed());
        return;
    }
    QVariantMap record;
    record.insert("name", name);
    record.insert("cateid", info.categoryid());
    record.insert("intgrtime", info.integraltime());
    record.insert("laserlevel", info.laserpower());
    record.insert("iupacname", requestText(info.iupacname()));
    record.insert("formula", requestText(info.formula()));
    record.insert("casno", requestText(info.casno()));
    record.insert("weight", double(info.molecularweight()));
    // Two pairs of arrays are kept: the raw intensity over the wavelengths, and the processed
    // intensity over the Raman shift. Each has its own length column.
    record.insert("orglength", newest.rawIntensity.size());
    record.insert("orgwavelength", bigEndianBlob(newest.wavelengths));
    record.insert("orgintensity", bigEndianBlob(newest.rawIntensity));
    // handleDatabaseSearchSpectrum passes this length to decodeSpectrum, so it decides how many
    // values of preintensity a controller gets back.
    record.insert("prelength", newest.ramanShift.size());
    record.insert("prewavelength", bigEndianBlob(newest.ramanShift));
    record.insert("preintensity", bigEndianBlob(newest.processedIntensity));
    record.insert("modifydate", nowText(SpectrumTimeFormat));
    record.insert("createdate", nowText(SpectrumTimeFormat));
    // The error text is read straight after the failed insert, before another library call could
    // replace it.
    if (library->insertSpectrum(record))
        reply->replyDatabaseAddLastCollectedSpectrum(0, RemoteAnswer::success());
    else
        reply->replyDatabaseAddLastCollectedSpectrum(1, library->lastErrorText());
}

// Deletes the listed spectra in one library call and sends one answer for the whole list: 0 for
// success, 1 for a failed deletion, 2 for an empty list.
void RemoteManager::handleDatabaseDeleteSpectrum(const VELTRA_HEAD &head, const QByteArray &payload)
{
    TcpServer *reply = server ? server.data() : unsentReplies();
    const auto req = parseRequest<Veltra::DatabaseDeleteSpectrumReq>(head, payload);
    if (req.spectrumid_size() == 0) {
        reply->replyDatabaseDeleteSpectrum(2, tr("至少有一个光谱id"));
        return;
    }
    QVector<int> ids;
    for (int id : req.spectrumid())
        ids.append(id);
    DbManager *library = neighbours.records->runningModeLibrary();
    // The library is tested first, so without one nothing is called and the answer is just "Delete
    // failed:" with no reason after it.
    if (library && library->deleteSpectra(ids))
        reply->replyDatabaseDeleteSpectrum(0, RemoteAnswer::success());
    else
        reply->replyDatabaseDeleteSpectrum(1, "Delete failed:" + (library ? library->lastErrorText() : QString()));
}

// Updates only the columns for which the request brings a usable value. The name is the exception:
// without one the whole request counts as "No modifications" and is answered with code 0, even if
// other fields are filled.
void RemoteManager::handleDatabaseModifySpectrumInfo(const VELTRA_HEAD &head, const QByteArray &payload)
{
    TcpServer *reply = server ? server.data() : unsentReplies();
    const auto req = parseRequest<Veltra::DatabaseModifySpectrumInfoReq>(head, payload);
    const Veltra::DatabaseSpectrumInfo &info = req.newinfo();
    const QString name = requestText(info.name());
    if (name.isEmpty()) {
        reply->replyDatabaseModifySpectrumInfo(0, "No modifications");
        return;
    }
    // Columns and values grow in step, since the statement binds its placeholders by position.
    // Adding to one list alone would shift every later value into the wrong column.
    QStringList columns{"name"};
    QVariantList values{name};
    // The column names become part of the statement text and are literals of this function; what
    // the request brings goes only into the bound values.
    auto set = [&](const char *column, const QVariant &value) {
        columns << column;
        values << value;
    };
    // Zero means "leave as stored" here and for the numbers below, so an edit cannot set one of
    // these columns to zero.
    if (info.categoryid() > 0)
        set("cateid", info.categoryid());
    // Read as signed, a value with the top bit set is negative and skipped as well: 0x80000000
    // becomes -2147483648.
    if (qint32(info.integraltime()) > 0)
        set("intgrtime", info.integraltime());
    if (info.laserpower() != 0)
        set("laserlevel", info.laserpower());
    // The pairs point at strings inside the parsed request, which lives until the handler returns.
    // An empty text keeps the stored one, so these columns cannot be emptied here.
    for (const auto &text : {std::make_pair("iupacname", &info.iupacname()), std::make_pair("formula", &info.formula()),
                             std::make_pair("casno", &info.casno())}) {
        const QString value = requestText(*text.second);
        if (!value.isEmpty())
            set(text.first, value);
    }
    // Written as decimal text so that the column gets the digits the controller meant, not the
    // tail a float gains when widened to a double.
    if (info.molecularweight() > 0.0f)
        set("weight", floatText(info.molecularweight()));
    set("modifydate", nowText(SpectrumTimeFormat));
    // The id goes in last, to meet the placeholder of the WHERE clause.
    values << req.spectrumid();
    DbManager *library = neighbours.records->runningModeLibrary();
    // The join puts " = ?, " between the names and the tail closes the last one. A name and a
    // category give "UPDATE spectra SET name = ?, cateid = ?, modifydate = ? WHERE id = ?", with
    // four values to bind.
    const QString statement = "UPDATE spectra SET " + columns.join(" = ?, ") + " = ? WHERE id = ?";
    if (library && library->execUpdateSql(statement, values))
        reply->replyDatabaseModifySpectrumInfo(0, RemoteAnswer::success());
    else
        reply->replyDatabaseModifySpectrumInfo(1, "Modify failed:" + (library ? library->lastErrorText() : QString()));
}

// Answers with a page of spectra, newest id first, together with the size of the whole table.
// Without a library the answer still reads as a success, with a total of zero and no spectra.
void RemoteManager::handleDatabaseSearchSpectrum(const VELTRA_HEAD &head, const QByteArray &payload)
{
    TcpServer *reply = server ? server.data() : unsentReplies();
    const auto req = parseRequest<Veltra::DatabaseSearchSpectrumReq>(head, payload);
    DbManager *library = neighbours.records->runningModeLibrary();
    // The answer goes into its frame one spectrum at a time through one reused message: a page
    // of whole spectra is large, and each copy of it costs as much as reading it.
    const int command = commandNumber(RemoteCommandId::DatabaseSearchSpectrum);
    Veltra::DatabaseSearchSpectrumRsp answer;
    setText(answer.mutable_head()->mutable_msg(), RemoteAnswer::success());
    if (!library) {
        reply->sendReply(answer, command);
        return;
    }
    // This counts the table, not the page, so the controller can work out how far to go on. A
    // negative count is raised to 0 first; cast directly, -1 would become 4294967295.
    answer.set_totalsize(uint(qMax(0, library->countRows("spectra"))));
    // The array column under an alias of its own: it arrives as stored, big-endian.
    QString statement = QStringLiteral(
        "SELECT spectra.id AS id, category.id AS cateid, spectra.name AS name, spectra.formula AS formula, "
        "spectra.casno AS casno, spectra.laserlevel AS laserlevel, spectra.intgrtime AS intgrtime, "
        "spectra.weight AS weight, spectra.iupacname AS iupacname, spectra.prelength AS prelength, "
        "spectra.createdate AS createdate, spectra.modifydate AS modifydate, "
        "spectra.preintensity AS storedintensity "
        "FROM spectra JOIN category ON spectra.cateid = category.id ORDER BY spectra.id DESC");
    QVariantList values;
    // A page size of 0 means no limit: every joined row is sent.
    if (req.pagesize() != 0) {
        // Here the index is a row offset, not a page number.
        statement += " LIMIT ? OFFSET ?";
        // A size of 20 with index 40 gives the 41st to 60th spectrum. The category search would
        // skip 800 rows for the same numbers.
        values << qint64(req.pagesize()) << qint64(req.pageindex());
    }
    // The spectra follow the head and the total, as the message's own encoding orders them,
    // each as its row is read: no row outlives its turn.
    QByteArray frame = FrameCodec::startFrame(answer);
    // In protobuf's encoding a repeated message is a run of separate entries under one field
    // number, so entries appended one by one parse just like a message encoded whole.
    const int spectraField = Veltra::DatabaseSearchSpectrumRsp::kDatabaseSpectrumDatasFieldNumber;
    Veltra::DatabaseSpectrumData data;
    library->queryEach(statement, values, [&](QVariantMap &row) {
        // Clear keeps the memory already allocated for the next row. It is also needed for
        // correctness: decodeSpectrum adds nothing for a length below 1, and the previous row's
        // values would otherwise be sent again.
        data.Clear();
        Veltra::DatabaseSpectrumInfo *info = data.mutable_info();
        setText(info->mutable_name(), row.value("name").toString());
        info->set_categoryid(row.value("cateid").toInt());
        info->set_integraltime(row.value("intgrtime").toUInt());
        info->set_laserpower(row.value("laserlevel").toUInt());
        setText(info->mutable_iupacname(), row.value("iupacname").toString());
        setText(info->mutable_formula(), row.value("formula").toString());
        setText(info->mutable_casno(), row.value("casno").toString());
        info->set_molecularweight(row.value("weight").toFloat());
        data.set_spectrumid(row.value("id").toInt());
        data.set_createtime(rowTime(row.value("createdate")));
        data.set_modifytime(rowTime(row.value("modifydate")));
        decodeSpectrum(row.value("storedintensity").toByteArray(), row.value("prelength").toInt(),
                       data.mutable_spectrum());
        FrameCodec::appendRepeated(&frame, spectraField, data);
    });
    // A frame that cannot be finished is dropped whole. A small answer with code 1 goes in its
    // place, so the controller is not left waiting.
    if (!FrameCodec::finishFrame(&frame, command)) {
        qCWarning(remoteLog).noquote() << "remote control: the spectrum search answer is too large for one frame";
        Veltra::DatabaseSearchSpectrumRsp failed;
        failed.mutable_head()->set_code(1);
        setText(failed.mutable_head()->mutable_msg(), RemoteAnswer::failed());
        reply->sendReply(failed, command);
        return;
    }
    reply->sendFrame(frame, command);
}

// Adds a category with equal formats for both times. Only the name is required; an empty
// description is stored as it is.
void RemoteManager::handleDatabaseAddCategory(const VELTRA_HEAD &head, const QByteArray &payload)
{
    TcpServer *reply = server ? server.data() : unsentReplies();
    const auto req = parseRequest<Veltra::DatabaseAddCategoryReq>(head, payload);
    const QString name = requestText(req.categoryname());
    if (name.isEmpty()) {
        qCDebug(remoteLog).noquote() << "Add Datavse Category: The name cannot be empty";
        reply->replyDatabaseAddCategory(2, "The name cannot be empty");
        return;
    }
    QVariantMap record;
    record.insert("name", name);
    record.insert("desc", requestText(req.categorydescribe()));
    record.insert("modifydate", nowText(CategoryTimeFormat));
    record.insert("createdate", nowText(CategoryTimeFormat));
    DbManager *library = neighbours.records->runningModeLibrary();
    if (library && library->insertCategory(record)) {
        reply->replyDatabaseAddCategory(0, RemoteAnswer::success());
        return;
    }
    // Built once for both the log and the controller, while the library still holds the error of
    // this insert.
    const QString why = "The operation failed:" + (library ? library->lastErrorText() : QString());
    qCDebug(remoteLog).noquote() << why;
    reply->replyDatabaseAddCategory(1, why);
}

void RemoteManager::handleDatabaseDeleteCategory(const VELTRA_HEAD &head, const QByteArray &payload)
{
    TcpServer *reply = server ? server.data() : unsentReplies();
    const auto req = parseRequest<Veltra::DatabaseDeleteCategoryReq>(head, payload);
    if (req.categoryid_size() == 0) {
        reply->replyDatabaseDeleteCategory(2, "Parameter error");
        return;
    }
    QVector<int> ids;
    for (int id : req.categoryid())
        ids.append(id);
    DbManager *library = neighbours.records->runningModeLibrary();
    bool ok = false;
    // A single id takes the library's one-category call and a longer list its bulk call; without a
    // library ok stays false.
    if (library)
        ok = ids.size() == 1 ? library->deleteCategory(ids.first()) : library->deleteCategories(ids);
    if (ok)
        reply->replyDatabaseDeleteCategory(0, RemoteAnswer::success());
    else
        reply->replyDatabaseDeleteCategory(1, "Delete failed:" + (library ? library->lastErrorText() : QString()));
}

// Unlike the spectrum edit, a name or a description alone is enough. An empty one leaves its
// column as stored, so a description can be replaced here but not emptied.
void RemoteManager::handleDatabaseModifyCategory(const VELTRA_HEAD &head, const QByteArray &payload)
{
    TcpServer *reply = server ? server.data() : unsentReplies();
    const auto req = parseRequest<Veltra::DatabaseModifyCategoryReq>(head, payload);
    const QString name = requestText(req.newname());
    const QString describe = requestText(req.newdescribe());
    if (name.isEmpty() && describe.isEmpty()) {
        reply->replyDatabaseModifyCategory(0, "No modifications");
        return;
    }
    QStringList columns;
    QVariantList values;
    if (!name.isEmpty()) {
        columns << "name";
        values << name;
    }
    if (!describe.isEmpty()) {
        columns << "desc";
        values << describe;
    }
    // Reached only when something changes, so the time moves only with a real edit. A description
    // alone gives "UPDATE category SET desc = ?, modifydate = ? WHERE id = ?".
    columns << "modifydate";
    values << nowText(CategoryTimeFormat) << req.categoryid();
    DbManager *library = neighbours.records->runningModeLibrary();
    const QString statement = "UPDATE category SET " + columns.join(" = ?, ") + " = ? WHERE id = ?";
    if (library && library->execUpdateSql(statement, values))
        reply->replyDatabaseModifyCategory(0, RemoteAnswer::success());
    else
        reply->replyDatabaseModifyCategory(1, "Modify failed:" + (library ? library->lastErrorText() : QString()));
}

// Answers with a page of categories, newest id first, each with its number of spectra. Without a
// library it answers with a total of 0 and no rows.
void RemoteManager::handleDatabaseSearchCategory(const VELTRA_HEAD &head, const QByteArray &payload)
{
    TcpServer *reply = server ? server.data() : unsentReplies();
    const auto req = parseRequest<Veltra::DatabaseSearchCategoryReq>(head, payload);
    DbManager *library = neighbours.records->runningModeLibrary();
    QVector<Veltra::DatabaseCategoryInfo> rows;
    uint total = 0;
    if (library) {
        QString statement = QStringLiteral("SELECT * FROM category ORDER BY id DESC");
        QVariantList values;
        if (req.pagesize() != 0) {
            // Here the index is a page number counted from 0.
            statement += " LIMIT ? OFFSET ?";
            // Both factors are widened before multiplying, so a large page number cannot wrap at
            // 32 bits. A size of 20 and page 2 skip 40 rows.
            values << qint64(req.pagesize()) << qint64(req.pagesize()) * qint64(req.pageindex());
        }
        const QList<QVariantMap> found = library->query(statement, values);
        // One grouped count answers every category of the page.
        QHash<int, uint> counts;
        // The count runs over the whole spectra table, so it is spared when the page has no
        // category to use it.
        if (!found.isEmpty()) {
            for (const QVariantMap &row :
                 library->query("SELECT cateid AS cateid, count(*) AS n FROM spectra GROUP BY cateid"))
                counts.insert(row.value("cateid").toInt(), row.value("n").toUInt());
        }
        rows.reserve(found.size());
        for (const QVariantMap &row : found) {
            Veltra::DatabaseCategoryInfo info;
            const int id = row.value("id").toInt();
            info.set_categoryid(id);
            setText(info.mutable_categoryname(), row.value("name").toString());
            setText(info.mutable_categorydescribe(), row.value("desc").toString());
            // A category without spectra has no group in the count and so no entry in the hash;
            // the default supplies its 0.
            info.set_spectrumcount(counts.value(id, 0));
            info.set_createtime(rowTime(row.value("createdate")));
            info.set_modifytime(rowTime(row.value("modifydate")));
            rows.append(std::move(info));
        }
        // All categories are counted, whatever the page holds, with a negative count raised to 0.
        total = uint(qMax(0, library->countRows("category")));
    }
    reply->replyDatabaseSearchCategory(total, rows);
}
