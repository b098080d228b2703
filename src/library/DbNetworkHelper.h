#pragma once

#include "library/LibraryNetworkSide.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>

class LibraryNetworkViews;
class QJsonValue;
class QNetworkReply;
class QTimer;

// The network side of a library: the client of the network library server.
// It logs in and keeps its token fresh, caches the server's categories,
// spectra list and detection records, downloads records one by one for the
// synchronisation, uploads and updates library spectra and runs the cloud
// search of the current measurement. Every request is one blocking exchange
// (post) with a time-out; the reply decoders fill the caches.
//
// The cached lists are shared with the synchronisation thread and the library
// browser: every read or change of them, of the token and of the batch
// counters happens under networkSyncMutex, which is never held while a
// request waits or a widget is touched.
class DbNetworkHelper : public QObject, public LibraryNetworkSide
{
    Q_OBJECT
public:
    // The views (none: no view is reached) outlive the client.
    explicit DbNetworkHelper(const LibraryNetworkViews *views = nullptr, QObject *parent = nullptr);
    ~DbNetworkHelper() override;

    static QMutex networkSyncMutex;

    // One exchange: POST of the form to url, waiting at most the kind's
    // time-out. 3 time-out; 0 failure or a body that is not JSON; 2, 4, 5 the
    // login refusals; otherwise the server's resultCode.
    int post(const QString &url, const QVariantMap &form, int kind, int *progress);

    bool login(const QString &server, const QString &user, const QString &password) override;
    QString loginRefusal() const override;
    void categorySync();
    void getSearchList();
    // False when the server gave no list (no answer, a refusal, a reply over the cap).
    bool requestSpectraList();
    QList<QVariantMap> getSpectraList() override;
    // The last spectra-list request gave no list: what getSpectraList returned is no answer.
    bool spectraListFailed() const { return m_spectraListFailed.load(); }
    QList<int> getCategoryIds() override;
    QStringList getCategoryNames() override;
    // Empty text: the cached category ids; otherwise the cached spectra whose
    // "catename" or "name" is exactly the text.
    QList<QVariantMap> queryCachedLists(const QString &text) override;
    bool removeSpectrum(int id) override;
    void refreshBrowser() override;
    QStringList getSpectrumNames() override;
    // True only when the server accepted (none of 0, 2, 3, 4, 5).
    bool uploadSpectrum(const QVariantMap &record) override;
    bool updateStdData(const QVariantMap &record) override;
    bool registerUser(const QString &user, const QString &password) override;
    int syncSpectrum(int id, int *progress);
    void syncSearchResult(int id, int *progress);
    // Starts or stops batch counting; starting clears the batch's failure count.
    void setSyncActive(bool on);
    // Failed download attempts of the current (or last) batch.
    int batchFailures() const;
    QVariantMap buildSearchRequest();
    void cloudSearch(const QVariantMap &request);

    // Fixed answers of operations the network library does not offer.
    void closeDatabase() {}
    bool execSql(const QString &) { return false; }
    bool execSqlStatement(const QString &) { return false; }
    bool execUpdateSql(const QString &) { return false; }
    bool execPrepared(const QString &, const QList<QVariant> &) { return false; }
    bool deleteCategory(int) { return false; }
    bool insertCategory(const QVariantMap &) { return false; }
    QList<QVariantMap> queryRows(const QString &) { return {}; }

    // Decoders, run by post on its thread after the reply finished.
    int parseReply(QNetworkReply *reply, int kind);
    int parseSpectraReply(QNetworkReply *reply, int kind, int *progress);
    int parseSearchReply(QNetworkReply *reply, int kind, int *progress);
    static QByteArray jsonArrayToDoubles(const QJsonValue &value);
    static QByteArray jsonArrayToInt32s(const QJsonValue &value);

    // Copies taken under the lock, for readers on any thread.
    QList<QVariantMap> categories() const;
    QList<QVariantMap> spectraSummaries() const;
    QList<QVariantMap> spectraWorkingList() const;
    QList<QVariantMap> downloads() const;
    QList<QVariantMap> searchRecords() const;
    QList<QVariantMap> searchRecordWorkingList() const;
    QList<QVariantMap> cloudSearchResults() const;
    // Takes and empties the downloaded spectra.
    QList<QVariantMap> takeDownloads();
    QString server() const;
    // Whether the periodic token refresh runs (from the first successful login on).
    bool refreshTimerActive() const;

public Q_SLOTS:
    void gettoken();

public:
    // The caches; touch only under networkSyncMutex.
    QList<QVariantMap> categoryList;
    QList<QVariantMap> spectraList;
    QList<QVariantMap> specdataList;
    QList<QVariantMap> downloadList;
    QVariantMap currentRecord;
    QList<QVariantMap> surveyList;
    QList<QVariantMap> surveyDataList;
    QList<QVariantMap> searchResultList;
    bool syncActive = false;
    int syncedCount = 0;

private:
    int decodeGeneric(const QByteArray &body, int kind);
    int decodeSpectra(const QByteArray &body, int kind);
    int decodeSearch(const QByteArray &body, int kind);
    void countBatchAttempt(int *progress, bool searchRecords, bool failed);
    void showCloudSearchResult(const QList<QVariantMap> &summary);
    QString url(const QString &path) const;

    // Credentials and token: never logged, shown or written anywhere.
    QString serverAddress;
    QString userName;
    QString password;
    QString model;
    QString serialNumber;
    QString token;
    int m_batchFailures = 0;

    const LibraryNetworkViews *const m_views;
    QTimer *m_refreshTimer;
    std::atomic<bool> m_refreshing{false};
    // The reason of the last refused login (the login dialog shows it).
    QString m_loginRefusal;
    std::atomic<bool> m_spectraListFailed{false};
};
