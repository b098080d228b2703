/*
 * Talks to the network library server through HTTP form posts and keeps the lists it answers with
 * in memory. The request methods build a form and give it to post, which waits in a nested event
 * loop and passes the reply to the decoder for its kind; the decoder fills the cached lists and
 * returns a result code. login comes first, because it sets the server address and credentials the
 * later requests read, and its success starts the token refresh. The plain getters then copy from
 * the caches without a request. Those caches and the session values are shared state, read and
 * written under networkSyncMutex.
 */
#include "library/DbNetworkHelper.h"

#include "library/CloudSearchView.h"
#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "library/LibraryBrowserView.h"
#include "library/LibraryNetworkViews.h"
#include "library/NetworkLibraryProtocol.h"
#include "library/NetworkReplyReader.h"
#include "library/SearchRequestSource.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <memory>

// Static, so one lock serves all clients. It is not recursive: a method that holds it must release
// it before calling url(), server() or post(), which lock it again. That is why the forms are
// filled in a small inner block that ends before the request.
QMutex DbNetworkHelper::networkSyncMutex;

namespace {

const int tokenRefreshMs = 90000;

// Runs the step on the GUI thread and waits for it; directly when already there.
void onGuiThread(const std::function<void()> &step)
{
    QCoreApplication *app = QCoreApplication::instance();
    // A blocking queued call to the thread one is already on would deadlock, hence the direct
    // call. A caller on another thread should not hold networkSyncMutex here, since the GUI thread
    // may be waiting for that lock while this thread waits for the GUI.
    if (!app || QThread::currentThread() == app->thread())
        step();
    else
        QMetaObject::invokeMethod(app, step, Qt::BlockingQueuedConnection);
}

// Writes the values as a bracketed, comma separated list with six significant digits: {1, 2.5,
// 1234.5678} becomes "[1,2.5,1234.57]". No values give a null string, not "[]".
QString vectorText(const QVector<double> &values)
{
    if (values.isEmpty())
        return QString();
    QStringList parts;
    parts.reserve(values.size());
    for (double v : values)
        parts << QString::number(v, 'g', 6);
    return "[" + parts.join(",") + "]";
}

// The common start of the decoders: the reply's top-level object (a document
// that is not an object reads as one without members). A body that is not
// JSON is logged, with the kind when kind >= 0, and gives false.
bool readReply(const QByteArray &body, int kind, QJsonObject *object)
{
    QJsonDocument document;
    QString error;
    // The size limit is handed to the parser as well, besides the check post makes while the reply
    // arrives.
    if (!NetworkReplyReader::parseDocument(body, ConfigManager::getInstance()->getNetworkReplyMaxBytes(), &document,
                                           &error)) {
        qWarning().noquote() << error;
        if (kind >= 0)
            qDebug().noquote() << QString::fromUtf8("解析Json失败") << kind;
        else
            qDebug().noquote() << QString::fromUtf8("解析Json失败");
        return false;
    }
    *object = document.isObject() ? document.object() : QJsonObject();
    return true;
}

} // namespace

// The views may be null; each use of them checks for that. The timer is a child of the client, so
// it is deleted with it and follows it to another thread.
DbNetworkHelper::DbNetworkHelper(const LibraryNetworkViews *views, QObject *parent)
    : QObject(parent), m_views(views), m_refreshTimer(new QTimer(this))
{
    // Refreshing starts with the first successful login, so no credentials
    // travel before the operator has given working ones.
    m_refreshTimer->setInterval(FixedWaits::ms(tokenRefreshMs));
    connect(m_refreshTimer, &QTimer::timeout, this, &DbNetworkHelper::gettoken);
}

// The QObject base destructor emits destroyed, which ends the event loop of a post still waiting
// on this client.
DbNetworkHelper::~DbNetworkHelper() = default;

// Takes the lock itself, so it is called with the lock released, as in the argument lists of post.
QString DbNetworkHelper::url(const QString &path) const
{
    QMutexLocker lock(&networkSyncMutex);
    return NetworkLibraryProtocol::urlFor(serverAddress, path);
}

QString DbNetworkHelper::server() const
{
    QMutexLocker lock(&networkSyncMutex);
    return serverAddress;
}

bool DbNetworkHelper::refreshTimerActive() const
{
    return m_refreshTimer->isActive();
}

// Sends one form and blocks the caller until the reply is complete, the time-out passes or the
// client is deleted; events of this thread are still handled meanwhile, so other slots can run in
// between. Returns the decoder's code: 1 for success, 0 for no usable reply, 2, 4 and 5 for the
// refusals decodeGeneric recognises, 3 for a time-out, and otherwise the server's own number.
int DbNetworkHelper::post(const QString &url, const QVariantMap &form, int kind, int *progress)
{
    const QByteArray body = NetworkLibraryProtocol::encodeForm(form);
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded;charset=utf-8");
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    if (NetworkLibraryProtocol::sendsCookie(kind)) {
        // Held only while the token is copied; the wait below must run without the lock, because
        // the decoders take it.
        QMutexLocker lock(&networkSyncMutex);
        // Sent also when no token is held: an empty (but not null) value keeps the header.
        const QByteArray value = token.toUtf8();
        request.setRawHeader("cookie", value.isNull() ? QByteArray("") : value);
    }

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A manager for this one request. It owns the reply, so both go when the function returns,
    // after the decoders have read the body.
    std::unique_ptr<QNetworkAccessManager> manager(new QNetworkAccessManager);
    QNetworkReply *reply = manager->post(request, body);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply larger than the limit is dropped while it arrives, not buffered whole.
    const qint64 maxBytes = ConfigManager::getInstance()->getNetworkReplyMaxBytes();
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
        if (received > maxBytes)
            reply->abort();
    });
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A client deleted while its request waits (its window closed) must not hold
    // the caller until the time-out: minutes for the library requests.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // Started once and not restarted by progress, so the limit covers the whole request, however
    // steadily the data arrives.
    timer.start(FixedWaits::ms(NetworkLibraryProtocol::timeoutMs(kind)));
    // Turns null when the client is deleted inside the loop; after that no member may be touched,
    // so the reply is decoded only while it is set.
    QPointer<DbNetworkHelper> self(this);
    // If the reply were already finished, its signal would have passed and the loop would run
    // until the time-out.
    if (!reply->isFinished())
        loop.exec();

    // Stands when the loop ended through the timer, with the reply unfinished and the client still
    // there.
    int result = 3;
    if (reply->isFinished() && self) {
        timer.stop();
        if (kind == SpectraListRequest || kind == DownloadSpectrumRequest)
            result = parseSpectraReply(reply, kind, progress);
        else if (kind == SearchRecordListRequest || kind == DownloadSearchRecordRequest)
            result = parseSearchReply(reply, kind, progress);
        else
            result = parseReply(reply, kind);
    } else if (!self) {
        result = 0; // the client went away while the request waited
    }
    // abort makes an unfinished reply emit finished; the loop is disconnected first so that this
    // signal no longer reaches it.
    disconnect(reply, nullptr, &loop, nullptr);
    reply->abort();
    reply->close();
    return result;
}

int DbNetworkHelper::parseReply(QNetworkReply *reply, int kind)
{
    return decodeGeneric(reply->readAll(), kind);
}

int DbNetworkHelper::parseSpectraReply(QNetworkReply *reply, int kind, int *)
{
    // The batch counting of downloads is done by the caller of the download,
    // so failed and timed-out attempts count too.
    return decodeSpectra(reply->readAll(), kind);
}

int DbNetworkHelper::parseSearchReply(QNetworkReply *reply, int kind, int *)
{
    return decodeSearch(reply->readAll(), kind);
}

QByteArray DbNetworkHelper::jsonArrayToDoubles(const QJsonValue &value)
{
    return NetworkReplyReader::jsonArrayToDoubles(value);
}

QByteArray DbNetworkHelper::jsonArrayToInt32s(const QJsonValue &value)
{
    return NetworkReplyReader::jsonArrayToInt32s(value);
}

// Decodes the replies that are neither spectra nor search records. The refusal texts are tested
// before the code and win over it, and such a reply returns before any cached value changes. For
// kinds without a branch below, such as an upload, only the code is returned and nothing is
// stored.
int DbNetworkHelper::decodeGeneric(const QByteArray &body, int kind)
{
    QJsonObject object;
    if (!readReply(body, kind, &object))
        return 0;
    const QString message = NetworkReplyReader::readText(object.value("resultMsg"));
    // The text only has to occur somewhere in the message, so words around it do not matter.
    if (message.contains(QString::fromUtf8("密码不正确")))
        return 2;
    if (message.contains(QString::fromUtf8("用户名不存在")))
        return 4;
    if (message.contains(QString::fromUtf8("用户对应的设备被禁止")))
        return 5;
    const int code = NetworkReplyReader::readInt(object.value("resultCode"));
    const QJsonValue data = object.value("data");

    if (kind == LoginRequest || kind == TokenRefreshRequest) {
        QMutexLocker lock(&networkSyncMutex);
        // post sends this value as the cookie of the kinds that carry one. login saves the earlier
        // token beforehand and puts it back when the result is not 1.
        token = NetworkReplyReader::readText(data);
    } else if (kind == CategoryListRequest) {
        // Built in a local list first, so the lock is held only for the assignment. Data that is
        // not an array reads as an empty one and leaves no categories.
        QList<QVariantMap> categories;
        for (const QJsonValue &entry : data.toArray())
            categories << NetworkReplyReader::category(entry.toObject());
        QMutexLocker lock(&networkSyncMutex);
        categoryList = categories;
        currentRecord = categories.isEmpty() ? QVariantMap() : categories.last();
    } else if (kind == CloudSearchRequest) {
        QList<QVariantMap> matches;
        for (const QJsonValue &entry : data.toArray())
            matches << NetworkReplyReader::cloudSearchMatch(entry.toObject());
        {
            // The inner block ends the lock before showCloudSearchResult, which may wait for the
            // GUI thread.
            QMutexLocker lock(&networkSyncMutex);
            searchResultList = matches;
            currentRecord = matches.isEmpty() ? QVariantMap() : matches.last();
        }
        // The view gets at most one row, the first match in the server's order, with a fixed
        // purity of 100. Matches A and B give a summary of A alone, while searchResultList keeps
        // both.
        QList<QVariantMap> summary;
        if (!matches.isEmpty()) {
            QVariantMap first;
            first["name"] = matches.first().value("name");
            first["fcorr"] = matches.first().value("fcorr").toDouble();
            first["purity"] = 100;
            summary << first;
        }
        showCloudSearchResult(summary);
    }
    return code;
}

void DbNetworkHelper::showCloudSearchResult(const QList<QVariantMap> &summary)
{
    CloudSearchView *view = m_views ? m_views->cloudSearchView() : nullptr;
    if (!view)
        return;
    // An empty match list shows an empty result too, so the operator sees the search ended.
    onGuiThread([view, summary] {
        view->showSearchResults(summary);
        // Undoes the setAutoDetect(true) that cloudSearch made before sending the request.
        view->setAutoDetect(false);
    });
}

// Fills the lists from a spectra listing or puts one downloaded spectrum in its place. Code 0
// returns early and leaves the lists as they were.
int DbNetworkHelper::decodeSpectra(const QByteArray &body, int kind)
{
    QJsonObject object;
    if (!readReply(body, kind, &object))
        return 0;
    const int code = NetworkReplyReader::readInt(object.value("resultCode"));
    if (code == 0)
        return 0;
    const QJsonValue data = object.value("data");
    if (kind == SpectraListRequest) {
        QList<QVariantMap> summaries;
        for (const QJsonValue &entry : data.toArray())
            summaries << NetworkReplyReader::spectrumSummary(entry.toObject());
        QMutexLocker lock(&networkSyncMutex);
        // Two copies with different roles: spectraList stays as the server listed it and serves to
        // look up downloads by uuid, while specdataList is the working copy, where full records
        // replace summaries and removeSpectrum takes entries out.
        spectraList = summaries;
        specdataList = summaries;
        // Unlike the category and cloud search replies, an empty list here keeps the previous
        // currentRecord.
        if (!summaries.isEmpty())
            currentRecord = summaries.last();
    } else if (kind == DownloadSpectrumRequest) {
        const QVariantMap record = NetworkReplyReader::downloadedSpectrum(data.toObject());
        const QString uuid = record.value("uuid").toString();
        QMutexLocker lock(&networkSyncMutex);
        currentRecord = record;
        // A record without a uuid (a reply without data) never takes a summary's place.
        int j = -1;
        for (int i = 0; i < spectraList.size() && !uuid.isEmpty(); ++i) {
            if (spectraList[i].value("uuid").toString() == uuid) {
                j = i;
                break;
            }
        }
        if (j < 0) {
            lock.unlock();
            qDebug() << "item download but not find spectra";
        } else {
            // Inserting at the summary's position tends to keep listing order when downloads
            // arrive out of turn. Arrivals at positions 2, 0, 1 are appended, inserted at 0 and
            // inserted at 1, which gives 0, 1, 2. Nothing is replaced, so a spectrum downloaded
            // twice stands twice until takeDownloads empties the list.
            if (downloadList.size() > j)
                downloadList.insert(j, record);
            else
                downloadList.append(record);
            // specdataList can be shorter than spectraList, for example after getSpectraList
            // cleared it, so the index is checked.
            if (j < specdataList.size())
                specdataList[j] = record;
        }
    }
    return code;
}

// The counterpart of decodeSpectra for search records: surveyList keeps the summaries and
// surveyDataList is the working copy. The kind is not passed to readReply, so a parse failure is
// logged without it.
int DbNetworkHelper::decodeSearch(const QByteArray &body, int kind)
{
    QJsonObject object;
    if (!readReply(body, -1, &object))
        return 0;
    const int code = NetworkReplyReader::readInt(object.value("resultCode"));
    if (code == 0)
        return 0;
    const QJsonValue data = object.value("data");
    if (kind == SearchRecordListRequest) {
        QList<QVariantMap> summaries;
        for (const QJsonValue &entry : data.toArray())
            summaries << NetworkReplyReader::searchRecordSummary(entry.toObject());
        QMutexLocker lock(&networkSyncMutex);
        surveyList = summaries;
        surveyDataList = summaries;
        if (!summaries.isEmpty())
            currentRecord = summaries.last();
    } else if (kind == DownloadSearchRecordRequest) {
        const QVariantMap record = NetworkReplyReader::downloadedSearchRecord(data.toObject());
        const QString id = record.value("id").toString();
        QMutexLocker lock(&networkSyncMutex);
        currentRecord = record;
        // Only the first entry with this id is replaced; a record whose id is not listed is kept
        // in currentRecord alone.
        for (QVariantMap &entry : surveyDataList) {
            if (entry.value("id").toString() == id) {
                entry = record;
                break;
            }
        }
    }
    return code;
}

// Counts one finished attempt of a batch download, failed or not, against the length of the
// working list. A null progress marks a download outside a batch and is not counted.
void DbNetworkHelper::countBatchAttempt(int *progress, bool searchRecords, bool failed)
{
    if (!progress)
        return;
    QMutexLocker lock(&networkSyncMutex);
    const int n = searchRecords ? surveyDataList.size() : specdataList.size();
    if (syncActive && n > 0) {
        // With four entries the progress runs 24, 49, 74, 99: integer division rounds down and the
        // count itself stops at 99. The product is made in 64 bits so that it cannot overflow.
        ++syncedCount;
        *progress = int(qint64(syncedCount) * 99 / n);
        if (failed)
            ++m_batchFailures;
    }
    // The last attempt ends the batch and readies the counter for the next one; an empty list ends
    // it at once, as 0 equals 0. m_batchFailures is left alone so that batchFailures can still be
    // read afterwards.
    if (syncedCount == n) {
        syncActive = false;
        syncedCount = 0;
    }
}

// Logs in with new values and falls back to the old ones on refusal. The new address and
// credentials are stored before the request because url() reads the address from the member.
bool DbNetworkHelper::login(const QString &server, const QString &user, const QString &pass)
{
    QString previousServer, previousUser, previousPassword, previousToken, previousModel, previousSerial;
    m_loginRefusal.clear();
    {
        QMutexLocker lock(&networkSyncMutex);
        // A login abandons the count of a batch that was under way.
        syncedCount = 0;
        syncActive = false;
        previousServer = serverAddress;
        previousUser = userName;
        previousPassword = password;
        previousToken = token;
        previousModel = model;
        previousSerial = serialNumber;
        model = "tarvexplus";
        serialNumber = "tarvexplus";
        serverAddress = server;
        userName = user;
        password = pass;
    }
    QVariantMap form;
    form["password"] = pass;
    form["serialnumber"] = QStringLiteral("tarvexplus");
    form["username"] = user;
    const int result = post(url("/api/login"), form, LoginRequest, nullptr);
    if (result == 1) {
        // A QTimer may only be started and stopped from its own thread; invokeMethod queues the
        // call when login runs on another one.
        QMetaObject::invokeMethod(m_refreshTimer, qOverload<>(&QTimer::start));
        // The category and search record lists are fetched at once to fill the caches. Their
        // outcome is not checked, so the login still counts as successful when one of them fails.
        categorySync();
        getSearchList();
        return true;
    }

    // A refused login leaves the client as it was and stops sending credentials.
    {
        QMutexLocker lock(&networkSyncMutex);
        serverAddress = previousServer;
        userName = previousUser;
        password = previousPassword;
        token = previousToken;
        model = previousModel;
        serialNumber = previousSerial;
    }
    QMetaObject::invokeMethod(m_refreshTimer, &QTimer::stop);
    QString text;
    // The numbers are the codes of post. One without a text of its own is appended to the general
    // message, so 7 ends the text with "7".
    switch (result) {
    case 0: text = tr("连接服务器失败！"); break;
    case 2: text = tr("用户名或密码错误！"); break;
    case 3: text = tr("连接服务器超时！"); break;
    case 4: text = tr("用户名不存在！"); break;
    case 5: text = tr("用户设备被禁止登录！"); break;
    default: text = tr("未知的错误！") + QString::number(result); break;
    }
    m_loginRefusal = text;
    return false;
}

QString DbNetworkHelper::loginRefusal() const
{
    return m_loginRefusal;
}

// Runs on each timeout of m_refreshTimer with the credentials of the moment; decodeGeneric stores
// the new token.
void DbNetworkHelper::gettoken()
{
    // A refresh that fires while another one waits (nested event loop) is skipped.
    if (m_refreshing.exchange(true))
        return;
    qDebug().noquote() << QString::fromUtf8("token更新");
    QVariantMap form;
    {
        QMutexLocker lock(&networkSyncMutex);
        form["username"] = userName;
        form["password"] = password;
        form["serialnumber"] = serialNumber;
    }
    post(url("/api/gettoken"), form, TokenRefreshRequest, nullptr);
    m_refreshing.store(false);
}

void DbNetworkHelper::categorySync()
{
    QVariantMap form;
    {
        QMutexLocker lock(&networkSyncMutex);
        form["model"] = model;
        form["serialnumber"] = serialNumber;
        form["username"] = userName;
    }
    post(url("/api/categorysync"), form, CategoryListRequest, nullptr);
}

void DbNetworkHelper::getSearchList()
{
    QVariantMap form;
    {
        QMutexLocker lock(&networkSyncMutex);
        form["username"] = userName;
        form["password"] = password;
    }
    post(url("/api/getyunsearchlist"), form, SearchRecordListRequest, nullptr);
}

// True only for code 1. The flag records whether the last request failed, which an empty list
// alone does not tell.
bool DbNetworkHelper::requestSpectraList()
{
    QVariantMap form;
    {
        QMutexLocker lock(&networkSyncMutex);
        form["model"] = model;
        form["serialnumber"] = serialNumber;
    }
    const bool answered = post(url("/api/getspectralist"), form, SpectraListRequest, nullptr) == 1;
    m_spectraListFailed.store(!answered);
    return answered;
}

// The working list is cleared first, so a failed request gives an empty list instead of the
// earlier one. The lock is released for the request, since post and the decoder need it, and taken
// again for the copy.
QList<QVariantMap> DbNetworkHelper::getSpectraList()
{
    {
        QMutexLocker lock(&networkSyncMutex);
        specdataList.clear();
    }
    requestSpectraList();
    QMutexLocker lock(&networkSyncMutex);
    return specdataList;
}

// Walks categoryList in the same order as getCategoryNames, so equal positions belong together as
// long as no new list arrives between the two calls.
QList<int> DbNetworkHelper::getCategoryIds()
{
    QMutexLocker lock(&networkSyncMutex);
    QList<int> ids;
    for (const QVariantMap &entry : categoryList)
        ids << entry.value("id").toInt();
    return ids;
}

QStringList DbNetworkHelper::getCategoryNames()
{
    QMutexLocker lock(&networkSyncMutex);
    QStringList names;
    for (const QVariantMap &entry : categoryList)
        names << entry.value("name").toString();
    return names;
}

// Answers from the cached lists without a request. An empty text gives one row per category
// holding just its id; any other text gives the spectra whose category name or own name equals it
// exactly. A spectrum that matches both ways appears twice.
QList<QVariantMap> DbNetworkHelper::queryCachedLists(const QString &text)
{
    QList<QVariantMap> categories, spectra;
    {
        QMutexLocker lock(&networkSyncMutex);
        categories = categoryList;
        spectra = specdataList;
    }
    QList<QVariantMap> result;
    if (text.isEmpty()) {
        for (const QVariantMap &entry : categories)
            result << QVariantMap{{"id", entry.value("id").toInt()}};
        return result;
    }
    const char *categoryBanner = "*********************categoryList************************";
    const char *spectraBanner = "*********************specdataList************************";
    if (!categories.isEmpty())
        qDebug() << categoryBanner << categories.first();
    // Puts a match at its position in the spectra list when the result is already longer than
    // that, otherwise at the end. If spectrum 1 matches by category and spectrum 0 by name, the
    // first pass gives [1] and the second inserts 0 in front: [0, 1].
    auto place = [&result](int i, const QVariantMap &entry) {
        if (result.size() > i)
            result.insert(i, entry);
        else
            result.append(entry);
    };
    for (int i = 0; i < spectra.size(); ++i)
        if (spectra[i].value("catename").toString() == text)
            place(i, spectra[i]);
    if (!spectra.isEmpty())
        qDebug() << spectraBanner << spectra.first();
    for (int i = 0; i < spectra.size(); ++i)
        if (spectra[i].value("name").toString() == text)
            place(i, spectra[i]);
    if (!spectra.isEmpty())
        qDebug() << spectraBanner << spectra.first();
    return result;
}

// Takes the first entry with this id out of the working list only; no request is sent and
// spectraList keeps its summary. The result is true also when the id is not found.
bool DbNetworkHelper::removeSpectrum(int id)
{
    QMutexLocker lock(&networkSyncMutex);
    for (int i = 0; i < specdataList.size(); ++i) {
        if (specdataList[i].value("id").toInt() == id) {
            specdataList.removeAt(i);
            break;
        }
    }
    return true;
}

void DbNetworkHelper::refreshBrowser()
{
    QList<QVariantMap> spectra;
    {
        QMutexLocker lock(&networkSyncMutex);
        spectra = specdataList;
    }
    LibraryBrowserView *view = m_views ? m_views->libraryBrowser() : nullptr;
    // The list can be captured by reference because onGuiThread returns only after the step has
    // run. The lock is already released, so the view may call the getters.
    if (view)
        onGuiThread([view, &spectra] { view->showSpectra(spectra); });
}

QStringList DbNetworkHelper::getSpectrumNames()
{
    // The network library names no spectra here; no SQL connection is touched.
    return QStringList();
}

namespace {
// Any code outside the listed failures passes, so 1 and 6 both count as accepted; login is
// stricter and takes only 1.
bool accepted(int result)
{
    return result != 0 && result != 2 && result != 3 && result != 4 && result != 5;
}
} // namespace

// The form is built under the lock because it mixes in the session's model, serial number and
// user. The cached lists do not change; a new spectrum appears in them after the next list
// request.
bool DbNetworkHelper::uploadSpectrum(const QVariantMap &record)
{
    QVariantMap form;
    {
        QMutexLocker lock(&networkSyncMutex);
        form = NetworkLibraryProtocol::uploadForm(record, model, serialNumber, userName);
    }
    return accepted(post(url("/api/uploadspectradatainfo"), form, UploadSpectrumRequest, nullptr));
}

bool DbNetworkHelper::updateStdData(const QVariantMap &record)
{
    QVariantMap form;
    {
        QMutexLocker lock(&networkSyncMutex);
        form = NetworkLibraryProtocol::updateForm(record, model, serialNumber, userName);
    }
    return accepted(post(url("/api/updatestddata"), form, UpdateSpectrumRequest, nullptr));
}

bool DbNetworkHelper::registerUser(const QString &user, const QString &pass)
{
    QVariantMap form;
    form["username"] = user;
    form["password"] = pass;
    return accepted(post(url("/api/register"), form, CategoryListRequest, nullptr));
}

// Downloads one full record; decodeSpectra stores it and the code is returned. progress must stay
// valid through the wait, as it is written after the reply.
int DbNetworkHelper::syncSpectrum(int id, int *progress)
{
    QVariantMap form;
    {
        QMutexLocker lock(&networkSyncMutex);
        form["model"] = model;
        form["serialnumber"] = serialNumber;
        form["username"] = userName;
    }
    form["id"] = id;
    const int result = post(url("/api/spectrasync"), form, DownloadSpectrumRequest, progress);
    // Only no usable reply (0) and a time-out (3) count as failures; other codes count as attempts
    // alone.
    countBatchAttempt(progress, false, result == 0 || result == 3);
    return result;
}

// Works like syncSpectrum, but the batch total is the length of surveyDataList and the code is not
// returned.
void DbNetworkHelper::syncSearchResult(int id, int *progress)
{
    QVariantMap form;
    form["id"] = id;
    const int result = post(url("/api/yunsearchsync"), form, DownloadSearchRecordRequest, progress);
    countBatchAttempt(progress, true, result == 0 || result == 3);
}

// Switching on starts a new failure count; switching off keeps the count so it can still be read.
void DbNetworkHelper::setSyncActive(bool on)
{
    QMutexLocker lock(&networkSyncMutex);
    syncActive = on;
    if (on)
        m_batchFailures = 0;
}

int DbNetworkHelper::batchFailures() const
{
    QMutexLocker lock(&networkSyncMutex);
    return m_batchFailures;
}

// Collects the measurement and settings into the map that cloudSearch takes. The inputs belong to
// the user interface, so they are read on the GUI thread; without a source they keep their default
// values.
QVariantMap DbNetworkHelper::buildSearchRequest()
{
    SearchRequestSource::Inputs in;
    SearchRequestSource *source = m_views ? m_views->searchRequestSource() : nullptr;
    if (source)
        onGuiThread([&in, source] { in = source->readInputs(); });

    const QString now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
    QVariantMap s;
    // Text that is not a number becomes 0 here, without an error.
    s["average"] = in.averagingText.trimmed().toDouble();
    s["laserlength"] = in.laserWavelengthText.trimmed().toDouble();
    s["hqilevel"] = in.matchThresholdText;
    s["laserlevel"] = in.laserPower;
    // Microseconds to milliseconds: 1500 gives 1.5.
    s["intgrtime"] = float(double(in.integrationTimeUs) / 1000.0);
    s["orglength"] = in.rawIntensity.size();
    s["wavelength"] = vectorText(in.wavelengths);
    s["intensity"] = vectorText(in.rawIntensity);
    s["ramanshift"] = vectorText(in.ramanShift);
    s["ramanspec"] = vectorText(in.processedIntensity);
    // Counts the points of the shift axis, while orglength above counts the raw intensities; the
    // two can differ.
    s["prelength"] = in.ramanShift.size();
    s["modifydate"] = now;
    s["createdate"] = now;
    s["comment"] = " ";
    s["model"] = in.model;
    s["serialnumber"] = in.serialNumber;
    return s;
}

// Sends the search and returns when it has ended. The view is prepared first because the reply is
// decoded inside post, where decodeGeneric already shows the result; the returned code is
// therefore not used.
void DbNetworkHelper::cloudSearch(const QVariantMap &request)
{
    CloudSearchView *view = m_views ? m_views->cloudSearchView() : nullptr;
    if (view) {
        onGuiThread([view] {
            view->setAutoDetect(true);
            view->selectFirstAlgorithm();
        });
    }
    post(url("/api/yunsearch"), NetworkLibraryProtocol::cloudSearchForm(request), CloudSearchRequest, nullptr);
}

// Like the getters below, returns a copy taken under the lock, so the caller can walk it while a
// later reply replaces the cached list.
QList<QVariantMap> DbNetworkHelper::categories() const
{
    QMutexLocker lock(&networkSyncMutex);
    return categoryList;
}

QList<QVariantMap> DbNetworkHelper::spectraSummaries() const
{
    QMutexLocker lock(&networkSyncMutex);
    return spectraList;
}

QList<QVariantMap> DbNetworkHelper::spectraWorkingList() const
{
    QMutexLocker lock(&networkSyncMutex);
    return specdataList;
}

QList<QVariantMap> DbNetworkHelper::downloads() const
{
    QMutexLocker lock(&networkSyncMutex);
    return downloadList;
}

// Hands over the downloads and empties the list under one lock, so a record arriving meanwhile is
// either in this batch or kept for the next call.
QList<QVariantMap> DbNetworkHelper::takeDownloads()
{
    QMutexLocker lock(&networkSyncMutex);
    QList<QVariantMap> taken;
    taken.swap(downloadList);
    return taken;
}

QList<QVariantMap> DbNetworkHelper::searchRecords() const
{
    QMutexLocker lock(&networkSyncMutex);
    return surveyList;
}

QList<QVariantMap> DbNetworkHelper::searchRecordWorkingList() const
{
    QMutexLocker lock(&networkSyncMutex);
    return surveyDataList;
}

// All matches of the last decoded search, where the view was given only the first.
QList<QVariantMap> DbNetworkHelper::cloudSearchResults() const
{
    QMutexLocker lock(&networkSyncMutex);
    return searchResultList;
}
