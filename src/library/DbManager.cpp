/*
 * Routes each library operation to a local SQLite side or a network side, whichever mode is
 * current. open creates a side the first time it is wanted and keeps it, so changing modes does
 * not discard the other one. Operations that the current side does not offer mostly answer false,
 * zero or an empty value. Successful category edits and search requests are announced by signals.
 */
#include "library/DbManager.h"

#include "library/DbNetworkHelper.h"
#include "library/DbSQLiteHelper.h"
#include "library/LibraryNetworkSide.h"
#include "library/NullLibraryNetworkSide.h"

namespace {

// One factory shared by all managers, built on first use and empty until setNetworkSideFactory
// fills it.
DbManager::NetworkSideFactory &networkFactory()
{
    static DbManager::NetworkSideFactory factory;
    return factory;
}

LibraryNetworkSide *makeDefaultNetworkSide(const LibraryNetworkViews *views)
{
    return new DbNetworkHelper(views, nullptr);
}

} // namespace

DbManager::DbManager(const QString &databaseName, const LibraryNetworkViews *views, QObject *parent)
    : QObject(parent), m_databaseName(databaseName), m_views(views)
{
}

DbManager::~DbManager() = default;

// Affects only network sides not yet created, since open consults the factory just once per
// manager. Setting an empty factory brings back the default.
void DbManager::setNetworkSideFactory(NetworkSideFactory factory)
{
    networkFactory() = std::move(factory);
}

// Unlike open, this creates nothing: a mode whose side does not exist yet is ignored and the
// current mode stays. Mode 0 is accepted at any time.
void DbManager::restoreMode(int mode)
{
    if (mode == 0 || (mode == 1 && m_local) || (mode == 2 && m_network))
        m_mode = mode;
}

// Any value other than 1 selects the network, so open(0) answers 2. For the local side this only
// creates the helper; login is what opens the database.
int DbManager::open(int mode)
{
    if (mode == 1) {
        m_mode = 1;
        if (!m_local)
            m_local.reset(new DbSQLiteHelper(m_databaseName, nullptr));
    } else {
        m_mode = 2;
        if (!m_network) {
            const NetworkSideFactory &factory = networkFactory();
            m_network.reset(factory ? factory() : makeDefaultNetworkSide(m_views));
            if (!m_network)
                m_network.reset(new NullLibraryNetworkSide);
        }
    }
    return m_mode;
}

// Before the first open no side exists; every operation then answers as a failure.

bool DbManager::login(const QString &server, const QString &user, const QString &password)
{
    if (isLocal())
        return m_local->openDatabase(server, user, password);
    if (isNetwork())
        return m_network->login(server, user, password);
    return false;
}

QString DbManager::loginRefusal() const
{
    return isNetwork() ? m_network->loginRefusal() : QString();
}

// Only the local side is closed. The helper and the mode stay, so later operations still go to it.
void DbManager::closeDatabase()
{
    if (isLocal())
        m_local->close();
}

bool DbManager::insertSpectrum(const QVariantMap &record)
{
    if (isLocal())
        return m_local->insertSpectrum(record);
    if (isNetwork())
        return m_network->uploadSpectrum(record);
    return false;
}

bool DbManager::updateSpectrum(const QVariantMap &record)
{
    if (isLocal())
        return m_local->updateSpectrum(record);
    if (isNetwork())
        return m_network->updateStdData(record);
    return false;
}

bool DbManager::deleteSpectrum(int id)
{
    if (isLocal())
        return m_local->deleteSpectrum(id);
    if (isNetwork())
        return m_network->removeSpectrum(id);
    return false;
}

// Batch deletion exists for the local side only; in network mode nothing is deleted and the answer
// is false.
bool DbManager::deleteSpectra(const QVector<int> &ids)
{
    return isLocal() ? m_local->deleteSpectra(ids) : false;
}

// isLocal is tested first, so m_local is not touched in another mode. Listeners are told only
// after the insertion succeeded.
bool DbManager::insertCategory(const QVariantMap &record)
{
    const bool done = isLocal() && m_local->insertCategory(record);
    if (done)
        Q_EMIT categoriesChanged();
    return done;
}

bool DbManager::deleteCategory(int id)
{
    const bool done = isLocal() && m_local->deleteCategory(id);
    if (done)
        Q_EMIT categoriesChanged();
    return done;
}

// Emits one signal for the whole batch, not one per id.
bool DbManager::deleteCategories(const QVector<int> &ids)
{
    const bool done = isLocal() && m_local->deleteCategories(ids);
    if (done)
        Q_EMIT categoriesChanged();
    return done;
}

QList<QVariantMap> DbManager::getAllSpectra()
{
    if (isLocal())
        return m_local->allSpectraKept();
    if (isNetwork())
        return m_network->getSpectraList();
    return {};
}

// The network side ignores both page arguments and returns its whole list, so asking for page 0 or
// page 3 makes the same request. A loop that waits for an empty page cannot rely on this in
// network mode.
QList<QVariantMap> DbManager::getSpectraPage(int pageSize, int pageIndex)
{
    if (isLocal())
        return m_local->getSpectraPage(pageSize, pageIndex);
    if (isNetwork())
        return m_network->getSpectraList();
    return {};
}

QStringList DbManager::getSpectrumNames()
{
    if (isLocal())
        return m_local->getSpectrumNames();
    if (isNetwork())
        return m_network->getSpectrumNames();
    return {};
}

QList<int> DbManager::getCategoryIds()
{
    if (isLocal())
        return m_local->getCategoryIds();
    if (isNetwork())
        return m_network->getCategoryIds();
    return {};
}

QStringList DbManager::getCategoryNames()
{
    if (isLocal())
        return m_local->getCategoryNames();
    if (isNetwork())
        return m_network->getCategoryNames();
    return {};
}

// Over the network only the statement text is passed on; the bound values are dropped.
QList<QVariantMap> DbManager::query(const QString &statement, const QVariantList &values)
{
    if (isLocal())
        return m_local->query(statement, values);
    if (isNetwork())
        return m_network->queryCachedLists(statement);
    return {};
}

// The network side fetches its complete list before the first callback, and the answer is true
// even when there were no rows. False there means only that no side is active.
bool DbManager::queryEach(const QString &statement, const QVariantList &values,
                          const std::function<void(QVariantMap &)> &each)
{
    if (isLocal())
        return m_local->queryEach(statement, values, each);
    if (!isNetwork())
        return false;
    for (QVariantMap &row : m_network->queryCachedLists(statement))
        each(row);
    return true;
}

QList<QVariantMap> DbManager::queryRows(const QString &statement, const QVariantList &values)
{
    return isLocal() ? m_local->queryRows(statement, values) : QList<QVariantMap>();
}

// Zero can mean an empty table or simply that the local side is not active.
int DbManager::countRows(const QString &table)
{
    return isLocal() ? m_local->countRows(table) : 0;
}

// In network mode the statement is not run, yet the answer is true; true alone does not prove that
// anything was executed.
bool DbManager::execSql(const QString &statement)
{
    if (isLocal())
        return m_local->execSqlText(statement);
    return isNetwork();
}

bool DbManager::execUpdateSql(const QString &statement)
{
    return isLocal() ? m_local->execUpdateSql(statement) : false;
}

bool DbManager::execUpdateSql(const QString &statement, const QVariantList &values)
{
    return isLocal() ? m_local->execUpdateSql(statement, values) : false;
}

bool DbManager::execStatement(const QString &statement)
{
    return isLocal() ? m_local->execSql(statement) : false;
}

bool DbManager::execSqlStatement(const QString &statement)
{
    return isLocal() ? m_local->execSqlStatement(statement) : false;
}

bool DbManager::execPrepared(const QString &statement, const QVariantList &values)
{
    return isLocal() ? m_local->execPrepared(statement, values) : false;
}

// Empty in network mode, where loginRefusal is the text to ask for after a failed login.
QString DbManager::lastErrorText()
{
    return isLocal() ? m_local->lastErrorText() : QString();
}

bool DbManager::registerUser(const QString &user, const QString &password)
{
    return isNetwork() ? m_network->registerUser(user, password) : false;
}

void DbManager::updateSpectraView()
{
    if (isNetwork())
        m_network->refreshBrowser();
}

// Only asks for a search; whoever is connected to the signal carries it out. With no active side
// nothing is emitted.
void DbManager::searchLibrary()
{
    if (isLocal())
        Q_EMIT localSearchRequested();
    else if (isNetwork())
        Q_EMIT networkSearchRequested();
}

// Null before the network side exists, and also when a factory supplied another kind of side, so
// callers must check. The manager keeps ownership.
DbNetworkHelper *DbManager::networkClient() const
{
    return dynamic_cast<DbNetworkHelper *>(m_network.get());
}

// Tests m_local rather than the mode, so local spectra remain available for searching in network
// mode, provided the local side was created earlier.
QList<QVariantMap> DbManager::getSearchSpectra()
{
    return m_local ? m_local->getSearchSpectra() : QList<QVariantMap>();
}
