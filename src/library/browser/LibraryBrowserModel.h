#pragma once

#include <QList>
#include <QVector>

#include <functional>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DbManager;
class RunningModeLibrary;

// One column of the browser's table: the record key it shows and its header, which the page
// translates unless it is a plain name ("ID", "cateid", "uuid").
struct BrowserColumn
{
    const char *header;
    const char *key;
    bool translated;
};

// What the library browser lists and does, apart from its widgets: it searches the library of the
// running mode (the local file or the network library, as that library's mode says), keeps the
// lists the table shows, downloads cloud entries one by one and deletes local spectra. GUI thread
// only: the network requests it makes block in the client's own event loop.
class LibraryBrowserModel
{
public:
    enum View { StandardView = 0, DetectionView = 1 };
    enum Field { NameField = 0, CasField = 1 };

    // The form above the table as the operator left it.
    struct Query
    {
        QString text;          // the search text
        int categoryIndex = 0; // 0 "所有类别", k the k-th category of the library
        QString categoryText;  // the chosen category's name
        int field = NameField;
    };

    enum class Download { NotCloud, NoRecord, Duplicate, Downloaded };

    // Which actions the table's context menu offers for a row; none: no menu.
    struct MenuOffer
    {
        bool view = false;
        bool add = false;
        bool remove = false;
        bool any() const { return view || add || remove; }
    };

    // libraries must outlive the model.
    explicit LibraryBrowserModel(const RunningModeLibrary &libraries);

    // The library of the running mode; null while there is none.
    DbManager *library() const;
    // The running mode's library is the network library (mode 2).
    bool isCloud() const;
    int view() const { return m_view; }
    void setView(int view) { m_view = view == DetectionView ? DetectionView : StandardView; }

    // Reloads the shown list from the library by the form. A network list that does not come
    // leaves the shown list as it was and is reported once by takeListFailure.
    void search(const Query &query);
    // The last search's network list failed; cleared by the call.
    bool takeListFailure();
    // "所有类别" is not among them: the library's category names in its order.
    QStringList categoryNames() const;
    // The network client's working list of spectra, as it hands it over.
    void setSpectraList(const QList<QVariantMap> &list) { records = list; }
    // The list the table shows: the detection records in the cloud detection view, else records.
    const QList<QVariantMap> &shownList() const;
    // The columns of the current view; in reflection mode the local library has no laser power.
    QList<BrowserColumn> columns(int runningMode) const;
    // The value of the shown list's row under the key, as the table shows it.
    QString cellText(int row, const char *key) const;

    // Downloads the row's full record from the network library (once per list).
    Download download(int row);
    MenuOffer menuOffer(int row) const;
    // Deletes the row's spectrum from the local file and compacts it; false when the view offers
    // no deletion or the row is outside the list.
    bool deleteRow(int row);
    // ---- the ways out: files ----
    struct ExportOutcome
    {
        bool refused = false; // the local library's category is not the operator's own
        int written = 0;
        int failed = 0;       // files not written, or spectra that did not download
    };
    // Every listed spectrum to its own file in the folder (cloud: "<id>.csv", downloaded first;
    // local: the record's name made safe, only from the operator's own categories, told by the
    // stored name categoryText, never the shown one: see LibraryCategoryNames::isOperatorsOwn);
    // progress after each record, in percent.
    ExportOutcome exportAll(const QString &folder, const QString &categoryText,
                            const std::function<void(int)> &progress);
    // The cloud spectrum of the row, downloaded first: its processed points; false when it did
    // not arrive or the library is local.
    bool cloudSpectrum(int row, QVector<double> *x, QVector<double> *y);

    // Empties the four lists, as a change of library type does.
    void clearLists();
    // The running mode's library back in local mode with its file opened, and what it shows.
    void reopenLocal();

    QList<QVariantMap> records;
    QList<QVariantMap> searchRecords;
    QList<int> downloadedIds;
    QList<int> downloadedRecordIds;

private:
    bool m_listFailed = false;
    QList<QVariantMap> searchLocal(DbManager *library, const Query &query) const;
    QList<QVariantMap> searchCloudSpectra(DbManager *library, const Query &query);
    void searchCloudRecords(DbManager *library, const QString &text);

    const RunningModeLibrary &m_libraries;
    int m_view = StandardView;
};
