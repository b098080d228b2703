/*
 * Serves the library table: a search fills the lists that later calls address by row number. The
 * running mode's library is looked up anew by each operation, and its mode (2 for the network) and
 * the chosen view select the source. Cloud detection results live in searchRecords, everything
 * else on show in records. Cloud entries can be mere summaries, so plotting or exporting first
 * asks the client for the full entry and then finds it by id in the client's working list. A row
 * number holds only until a search, download or deletion changes the list.
 */
#include "library/browser/LibraryBrowserModel.h"

#include "library/LibraryCategoryNames.h"

#include "library/DbManager.h"
#include "library/DbNetworkHelper.h"
#include "library/DbSQLiteHelper.h"
#include "library/browser/LibraryExport.h"
#include "library/RunningModeLibrary.h"

#include <QtGlobal>

#include <QDir>

#include <cstddef>

namespace {

// The columns the local searches select: those the table, the plot and the record transfer read.
const char *const localColumns =
    "SELECT id, catename, name, prelength, peakshift, prewavelength, preintensity, peakrshitidx, peakintensity, "
    "createdate, orgwavelength, orgintensity, laserlevel, intgrtime FROM spectra";

// QT_TRANSLATE_NOOP only marks a header for the translation files and leaves the literal as it is.
// The order matters: columns() takes laserlevel out by its position, 3, counted from 0.
const BrowserColumn localStandardColumns[] = {
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "名称"), "name", true},
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "类别"), "catename", true},
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "积分时间"), "intgrtime", true},
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "激光功率"), "laserlevel", true},
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "创建时间"), "createdate", true},
};
const BrowserColumn localDetectionColumns[] = {
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "名称"), "name", true},
    {"ID", "id", false},
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "结果"), "result", true},
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "相似值"), "hqi", true},
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "检测时间"), "createdate", true},
};
const BrowserColumn cloudStandardColumns[] = {
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "名称"), "name", true},
    {"ID", "id", false},
    {"cateid", "cateid", false},
    {"uuid", "uuid", false},
};
const BrowserColumn cloudDetectionColumns[] = {
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "名称"), "name", true},
    {"ID", "id", false},
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "结果"), "result", true},
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "相似值"), "corrCoef", true},
    {QT_TRANSLATE_NOOP("ViewDatabaseWidget", "检测时间"), "createdate", true},
};

// The array is taken by reference so that its length N is deduced; a table can gain or lose rows
// without a count to maintain.
template <std::size_t N>
QList<BrowserColumn> listOf(const BrowserColumn (&columns)[N])
{
    QList<BrowserColumn> out;
    for (const BrowserColumn &c : columns)
        out << c;
    return out;
}

const int reflectionMode = 21;

} // namespace

LibraryBrowserModel::LibraryBrowserModel(const RunningModeLibrary &libraries) : m_libraries(libraries)
{
}

DbManager *LibraryBrowserModel::library() const
{
    return m_libraries.runningModeLibrary();
}

bool LibraryBrowserModel::isCloud() const
{
    DbManager *lib = library();
    return lib && lib->mode() == 2;
}

const QList<QVariantMap> &LibraryBrowserModel::shownList() const
{
    return isCloud() && m_view == DetectionView ? searchRecords : records;
}

QList<BrowserColumn> LibraryBrowserModel::columns(int runningMode) const
{
    if (isCloud())
        return m_view == DetectionView ? listOf(cloudDetectionColumns) : listOf(cloudStandardColumns);
    if (m_view == DetectionView)
        return listOf(localDetectionColumns);
    QList<BrowserColumn> columns = listOf(localStandardColumns);
    if (runningMode == reflectionMode)
        columns.removeAt(3);
    return columns;
}

QString LibraryBrowserModel::cellText(int row, const char *key) const
{
    const QList<QVariantMap> &list = shownList();
    if (row < 0 || row >= list.size())
        return QString();
    const QString text = list.at(row).value(QString::fromLatin1(key)).toString();
    return qstrcmp(key, "catename") == 0 ? LibraryCategoryNames::displayName(text) : text;
}

QStringList LibraryBrowserModel::categoryNames() const
{
    DbManager *lib = library();
    return lib ? lib->getCategoryNames() : QStringList();
}

// Without a library both lists are emptied. The form counts fully only for spectra: the cloud
// detection search reads just the text, and the local detection view takes the survey list
// whatever the form says.
void LibraryBrowserModel::search(const Query &query)
{
    DbManager *lib = library();
    if (!lib) {
        records.clear();
        searchRecords.clear();
        return;
    }
    if (lib->mode() == 2) {
        if (m_view == DetectionView) {
            searchCloudRecords(lib, query.text);
            // The standard list is left empty here, as the detection search gives no spectra.
            records.clear();
            return;
        }
        records = searchCloudSpectra(lib, query);
        return;
    }
    if (m_view == DetectionView) {
        DbSQLiteHelper *store = lib->localStore();
        records = store ? store->getSurveyList() : QList<QVariantMap>();
        return;
    }
    records = searchLocal(lib, query);
}

// Reads and clears the flag, so a second call gives false until another search fails.
bool LibraryBrowserModel::takeListFailure()
{
    const bool failed = m_listFailed;
    m_listFailed = false;
    return failed;
}

// Without a filter the library's full list is returned. Otherwise placeholders and bound values
// are appended in step: the text abc with a category of id 7 gives WHERE name LIKE ? AND cateid =
// ? with the values %abc% and 7, in that order.
QList<QVariantMap> LibraryBrowserModel::searchLocal(DbManager *library, const Query &query) const
{
    if (query.text.isEmpty() && query.categoryIndex <= 0)
        return library->getAllSpectra();
    // Entry k - 1 of the ids is the category at index k of the box: both lists come from the
    // category table in the same order.
    int categoryId = 0;
    const bool byCategory = query.categoryIndex > 0;
    if (byCategory) {
        const QList<int> ids = library->getCategoryIds();
        // An index beyond the ids gives no rows rather than a read past the end. Index 3 needs at
        // least three ids and takes ids.at(2).
        if (query.categoryIndex - 1 >= ids.size())
            return {};
        categoryId = ids.at(query.categoryIndex - 1);
    }
    QString statement = QString::fromLatin1(localColumns);
    QVariantList values;
    if (query.text.isEmpty()) {
        statement += QStringLiteral(" WHERE cateid = ?");
        values << categoryId;
    } else {
        // The operator's text only ever travels as a bound value.
        statement += query.field == CasField ? QStringLiteral(" WHERE casno LIKE ?") : QStringLiteral(" WHERE name LIKE ?");
        values << QString(QLatin1Char('%') + query.text + QLatin1Char('%'));
        if (byCategory) {
            statement += QStringLiteral(" AND cateid = ?");
            values << categoryId;
        }
    }
    statement += QStringLiteral(" ORDER BY id DESC");
    return library->query(statement, values);
}

// Three cases in order: no filter asks for the whole list anew; a text goes to the library's
// query, and the category is then ignored; a category alone is filtered here from the client's
// working list.
QList<QVariantMap> LibraryBrowserModel::searchCloudSpectra(DbManager *library, const Query &query)
{
    if (query.text.isEmpty() && query.categoryIndex <= 0) {
        const QList<QVariantMap> fresh = library->getAllSpectra();
        DbNetworkHelper *client = library->networkClient();
        // On failure the old rows go back to search(), which assigns them to records again, and
        // downloadedIds is kept because it still describes them. Only a list that arrived resets
        // the ids, so that its entries can be downloaded afresh.
        if (client && client->spectraListFailed()) {
            m_listFailed = true;
            return records;
        }
        downloadedIds.clear();
        return fresh;
    }
    if (!query.text.isEmpty())
        return library->query(query.text);
    // The list's summaries carry the category's id only ("cateid"); a downloaded entry carries
    // its name too. Either identifies the chosen category.
    DbNetworkHelper *client = library->networkClient();
    if (!client)
        return library->query(query.categoryText);
    const QList<int> ids = library->getCategoryIds();
    const int categoryId = query.categoryIndex - 1 < ids.size() ? ids.at(query.categoryIndex - 1) : -1;
    QList<QVariantMap> result;
    for (const QVariantMap &entry : client->spectraWorkingList()) {
        const QString name = entry.value("catename").toString();
        // The name decides when there is one, the id only when the name is missing. The contains()
        // test is needed because an absent cateid would read as 0 and could pass for a category
        // with that id.
        if (name.isEmpty() ? (entry.contains("cateid") && entry.value("cateid").toInt() == categoryId)
                           : name == query.categoryText)
            result << entry;
    }
    return result;
}

void LibraryBrowserModel::searchCloudRecords(DbManager *library, const QString &text)
{
    searchRecords.clear();
    downloadedRecordIds.clear();
    DbNetworkHelper *client = library->networkClient();
    if (!client)
        return;
    client->getSearchList();
    const QList<QVariantMap> list = client->searchRecordWorkingList();
    if (text.isEmpty()) {
        searchRecords = list;
        return;
    }
    for (const QVariantMap &entry : list) {
        const QString created = entry.value("createdate").toString();
        // The text must equal the whole name or the part of createdate before the first blank;
        // with the blank at index 10 the first 10 characters are compared. A createdate without a
        // blank is compared whole.
        const int blank = created.indexOf(QLatin1Char(' '));
        const QString date = blank < 0 ? created : created.left(blank);
        if (entry.value("name").toString() == text || date == text)
            searchRecords << entry;
    }
}

// Asks for the full entry of one row and then replaces the shown list by the client's whole
// working list, so row numbers the caller still holds may no longer fit. Downloaded says that the
// request was made; whether the arrays arrived shows only in the entry itself.
LibraryBrowserModel::Download LibraryBrowserModel::download(int row)
{
    DbManager *lib = library();
    if (!lib || lib->mode() != 2)
        return Download::NotCloud;
    DbNetworkHelper *client = lib->networkClient();
    const bool detection = m_view == DetectionView;
    const QList<QVariantMap> &list = detection ? searchRecords : records;
    if (!client || row < 0 || row >= list.size())
        return Download::NoRecord;
    const int id = list.at(row).value("id").toInt();
    QList<int> &downloaded = detection ? downloadedRecordIds : downloadedIds;
    if (downloaded.contains(id))
        return Download::Duplicate;
    // The id is entered before the request, which blocks in an event loop: a second call for the
    // same entry during that time finds it and answers Duplicate.
    downloaded << id;
    if (detection) {
        client->syncSearchResult(id, nullptr);
        searchRecords = client->searchRecordWorkingList();
    } else {
        client->syncSpectrum(id, nullptr);
        records = client->spectraWorkingList();
    }
    return Download::Downloaded;
}

LibraryBrowserModel::MenuOffer LibraryBrowserModel::menuOffer(int row) const
{
    MenuOffer offer;
    const bool cloud = isCloud();
    if (cloud && m_view == DetectionView)
        return offer;
    // records is the list on show in every case that gets this far, as the cloud detection view
    // has already returned.
    if (row < 0 || row >= records.size())
        return offer;
    // A cloud entry without its category is not a spectrum of the library (yet).
    if (cloud && records.at(row).value("cateid").toString().isEmpty())
        return offer;
    offer.view = true;
    offer.add = true;
    // Deleting is offered only where it deletes what the row shows: a spectrum of the local file.
    // Detection rows are not spectra, and a cloud entry would only leave the cached list.
    offer.remove = !cloud && m_view == StandardView;
    return offer;
}

// menuOffer() is the whole guard: remove is set only for a row inside records in the local
// standard view, so the list accesses below need no range check of their own.
bool LibraryBrowserModel::deleteRow(int row)
{
    DbManager *lib = library();
    if (!lib || !menuOffer(row).remove)
        return false;
    const int id = records.at(row).value("id").toInt();
    lib->deleteSpectrum(id);
    downloadedIds.removeAll(id);
    records.removeAt(row);
    // SQLite keeps the pages freed by a deletion in the file; vacuum rebuilds the file without
    // them, so it has to come after the deletion.
    lib->execSql(QStringLiteral("vacuum"));
    return true;
}

void LibraryBrowserModel::clearLists()
{
    records.clear();
    searchRecords.clear();
    downloadedIds.clear();
    downloadedRecordIds.clear();
}

void LibraryBrowserModel::reopenLocal()
{
    DbManager *lib = library();
    if (!lib)
        return;
    lib->open(1);
    lib->login(QString(), QString(), QString());
    lib->updateSpectraView();
}

namespace {

// A downloaded entry carries its arrays; a summary (a download that did not arrive) does not.
bool holdsSpectrum(const QVariantMap &entry)
{
    return entry.contains("prewavelength") && entry.contains("prelength");
}

} // namespace

// Fetches the entry and copies its points; x and y are written only when the result is true.
// Unlike download(), this does not replace the shown list, and it requests an entry again even if
// it was fetched before.
bool LibraryBrowserModel::cloudSpectrum(int row, QVector<double> *x, QVector<double> *y)
{
    DbManager *lib = library();
    DbNetworkHelper *client = lib && lib->mode() == 2 ? lib->networkClient() : nullptr;
    const bool detection = m_view == DetectionView;
    const QList<QVariantMap> &list = detection ? searchRecords : records;
    if (!client || row < 0 || row >= list.size())
        return false;
    const int id = list.at(row).value("id").toInt();
    if (detection) {
        client->syncSearchResult(id, nullptr);
    } else {
        if (!downloadedIds.contains(id))
            downloadedIds << id;
        client->syncSpectrum(id, nullptr);
    }
    // records and searchRecords are separate copies, so the arrays have to be looked for in the
    // client's own list. A summary with the right id does not count as arrived.
    const QList<QVariantMap> entries = detection ? client->searchRecordWorkingList() : client->spectraWorkingList();
    for (const QVariantMap &entry : entries) {
        if (entry.value("id").toInt() == id && holdsSpectrum(entry)) {
            LibraryExport::processedPoints(entry, x, y);
            return true;
        }
    }
    return false;
}

// Counts each cloud entry once, as written or as failed, and goes on after a failure. The local
// branch can refuse as a whole, before any file is written.
LibraryBrowserModel::ExportOutcome LibraryBrowserModel::exportAll(const QString &folder, const QString &categoryText,
                                                                  const std::function<void(int)> &progress)
{
    ExportOutcome outcome;
    DbManager *lib = library();
    if (!lib)
        return outcome;
    const QDir dir(folder);
    if (lib->mode() == 2) {
        DbNetworkHelper *client = lib->networkClient();
        if (!client)
            return outcome;
        const bool detection = m_view == DetectionView;
        // The detection records as received; the spectra as listed.
        const QList<QVariantMap> list = detection ? client->searchRecords() : records;
        for (int i = 0; i < list.size(); ++i) {
            const int id = list.at(i).value("id").toInt();
            if (detection)
                client->syncSearchResult(id, nullptr);
            else
                client->syncSpectrum(id, nullptr);
            bool found = false;
            const QList<QVariantMap> entries = detection ? client->searchRecordWorkingList() : client->spectraWorkingList();
            for (const QVariantMap &entry : entries) {
                if (entry.value("id").toInt() != id || !holdsSpectrum(entry))
                    continue;
                found = true;
                QVector<double> x, y;
                LibraryExport::processedPoints(entry, &x, &y);
                if (LibraryExport::writeFile(dir.filePath(QString::number(id) + ".csv"), LibraryExport::csvText(x, y, false)))
                    ++outcome.written;
                else
                    ++outcome.failed;
                break;
            }
            if (!found)
                ++outcome.failed;
            // Whole percent, rounded down: after the third of 8 entries 100 * 3 / 8 gives 37.
            if (progress)
                progress(100 * (i + 1) / list.size());
        }
        return outcome;
    }
    // The rule reads the stored name, so it holds in every interface language.
    if (!LibraryCategoryNames::isOperatorsOwn(categoryText)) {
        outcome.refused = true;
        return outcome;
    }
    LibraryExport::FileNames names(folder);
    for (int i = 0; i < records.size(); ++i) {
        QVector<double> x, y;
        // A record without either pair of arrays is passed over and counts neither as written nor
        // as failed.
        if (!LibraryExport::localPoints(records.at(i), &x, &y))
            continue;
        const QString path = names.pathFor(records.at(i).value("name").toString());
        if (LibraryExport::writeFile(path, LibraryExport::csvText(x, y, true)))
            ++outcome.written;
        else
            ++outcome.failed;
        if (progress)
            progress(100 * (i + 1) / records.size());
    }
    return outcome;
}
