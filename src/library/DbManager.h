#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>

class DbNetworkHelper;
class DbSQLiteHelper;
class LibraryNetworkSide;
class LibraryNetworkViews;

// One spectral library ("speclib.db" Raman, "speclibNIR.db" near infrared) as
// the rest of the program reaches it. In local mode (1) every operation goes to
// the SQLite store of the file, in network mode (2) to the network library
// client; operations the network library does not offer give fixed answers
// there. Each side is created on first need and kept across mode switches.
class DbManager : public QObject
{
    Q_OBJECT
public:
    using NetworkSideFactory = std::function<LibraryNetworkSide *()>;

    // The views its network library client reaches (none: no view) outlive the manager.
    DbManager(const QString &databaseName, const LibraryNetworkViews *views = nullptr, QObject *parent = nullptr);
    ~DbManager() override;

    // The maker of network sides for managers that have none yet; the default
    // makes the network library client (DbNetworkHelper). An empty factory
    // restores the default.
    static void setNetworkSideFactory(NetworkSideFactory factory);

    QString databaseName() const { return m_databaseName; }
    // 1 local, 2 network, 0 before the first open.
    int mode() const { return m_mode; }
    // 1 selects the local store, any other value the network side; returns the new mode.
    int open(int mode);
    // Returns to a mode the facade had before (0 or a side that exists), as after
    // a refused login; any other value changes nothing.
    void restoreMode(int mode);

    // The two sides, for the synchronisation that drives them directly; null until created.
    DbSQLiteHelper *localStore() const { return m_local.get(); }
    LibraryNetworkSide *networkSide() const { return m_network.get(); }
    // The network library client when the network side is one; null otherwise.
    DbNetworkHelper *networkClient() const;

    // Local: opens (and on first use creates) the file; the texts are unused.
    // Network: logs in to the server.
    bool login(const QString &server, const QString &user, const QString &password);
    // Why the last network login was refused, as the operator is told; empty otherwise.
    QString loginRefusal() const;
    void closeDatabase();
    // Local: arrays in stored order. Network: uploads / updates on the server.
    bool insertSpectrum(const QVariantMap &record);
    bool updateSpectrum(const QVariantMap &record);
    bool deleteSpectrum(int id);
    bool deleteSpectra(const QVector<int> &ids);
    bool insertCategory(const QVariantMap &record);
    bool deleteCategory(int id);
    bool deleteCategories(const QVector<int> &ids);
    // The whole library with arrays in host order. Local: the rows of the last
    // call, shared, while the file is unchanged (DbSQLiteHelper::allSpectraKept).
    QList<QVariantMap> getAllSpectra();
    QList<QVariantMap> getSpectraPage(int pageSize, int pageIndex);
    QStringList getSpectrumNames();
    QList<int> getCategoryIds();
    QStringList getCategoryNames();
    // Outside text goes in values, never in the statement.
    QList<QVariantMap> query(const QString &statement, const QVariantList &values = QVariantList());
    QList<QVariantMap> queryRows(const QString &statement, const QVariantList &values = QVariantList());
    // query's rows handed to each one at a time as they are read, none kept (the network
    // side's cached rows one after another). False when the statement did not run.
    bool queryEach(const QString &statement, const QVariantList &values, const std::function<void(QVariantMap &)> &each);
    int countRows(const QString &table);
    bool execSql(const QString &statement);
    bool execUpdateSql(const QString &statement);
    bool execUpdateSql(const QString &statement, const QVariantList &values);
    bool execStatement(const QString &statement);
    bool execSqlStatement(const QString &statement);
    bool execPrepared(const QString &statement, const QVariantList &values);
    QString lastErrorText();
    bool registerUser(const QString &user, const QString &password);
    void updateSpectraView();
    // Identifies the current measurement against this library: asks for the local search in
    // local mode, for the network one (the cloud search) in network mode.
    void searchLibrary();
    // Reaches the local store in both modes.
    QList<QVariantMap> getSearchSpectra();

private:
    bool isLocal() const { return m_mode == 1 && m_local; }
    bool isNetwork() const { return m_mode == 2 && m_network; }

    QString m_databaseName;
    const LibraryNetworkViews *const m_views;
    std::unique_ptr<DbSQLiteHelper> m_local;
    std::unique_ptr<LibraryNetworkSide> m_network;
    int m_mode = 0;

Q_SIGNALS:
    // searchLibrary in local mode and in network mode.
    void localSearchRequested();
    void networkSearchRequested();
    // A category was added or removed: every list of the categories reads them again.
    void categoriesChanged();
};
