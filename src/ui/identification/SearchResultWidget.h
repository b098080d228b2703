#pragma once

#include "library/CloudSearchView.h"
#include "identification/search/HqiLibrarySearch.h"
#include "identification/search/SearchRanking.h"
#include "ui/identification/SearchPanelHosts.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QTabWidget>
#include <QVariantMap>
#include <QVector>

#include <functional>

class GradeProgressBar;
class LibraryNetworkViews;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class TrainTestThread;

// The item data of the algorithm list. The Raman list holds 0, 1, 2, 4 and
// (with the feature database) 3; the near-infrared list reuses 0 (cosine) and 1 (SVM).
enum SearchAlgorithmId {
    SearchHqi = 0,
    SearchReversePeakMatch = 1,
    SearchMixture = 2,
    SearchServiceMixture = 3,
    SearchCnn = 4,
    SearchNirCosine = 0,
    SearchNirSvm = 1,
};

// Which list the algorithm combo holds.
enum SearchType { SearchTypeRaman = 0, SearchTypeNir = 1 };

// One search hit: a copy of a library record with "fcorr" (score, percent)
// and "purity" (content, percent; the int 100 for a single substance).
using SearchResultRecord = QVariantMap;

// The identification panel: the algorithm choice and its parameters, the
// search entry (forwarded to a remote workbench or dispatched to the chosen
// search), and the display of a result list as a text line, a table and
// overlays on the main plot. The scoring lives in plain classes (HqiScorer,
// ReversePeakMatcher); the panel reads its fields, runs them and shows the answer.
class SearchResultWidget : public QTabWidget, public CloudSearchView
{
    Q_OBJECT
public:
    // searchType 0 Raman, 1 near infrared. The hosts outlive the panel.
    SearchResultWidget(const SearchPanelHosts &hosts, int searchType, QWidget *parent = nullptr);
    ~SearchResultWidget() override;

    // True when a local search ran; false when it went to a remote server or the mode has none.
    bool search(int runningMode);
    void showSearchResults(const QList<QVariantMap> &records) override;
    // The quality bar shows this grade (0 to 10, 0 saturated); NaN leaves it as it is.
    void showQualityGrade(double grade);
    void clearResults();
    void setSearchType(int type);
    void setSampleData(const QVector<double> &x, const QVector<double> &y);
    void plotLibraryRecord(const SearchResultRecord &record);
    void plotResultComponents();
    void fillResultTable(const QList<SearchResultRecord> &records);

    // The searches; each clears results first and ends in showSearchResults.
    void searchHqi();
    void searchReversePeakMatch();
    void searchMixture();
    // The analysis service's mixture quantification of the selected spectrum.
    void searchPythonMixture();
    // Adds the service mixture search once the service's feature database is there.
    void offerServiceMixture();
    // Tells the analysis service's failure of the last request, if any; true when it failed.
    bool tellServiceFailure(const QVector<double> &x, const QVector<double> &y);
    // The trained network's identification of the selected record, shares fitted for a combination.
    void searchCnn();
    void searchNirCosine();
    void searchNirSvm();

    // Replaces what search() runs for one of the dispatched (running mode, algorithm id) pairs.
    void setSearchHandler(int runningMode, int algorithmId, std::function<void()> handler);

    // The progress timer of the service searches: 200 ms ticks, +4 % each, at most 99.
    void startProgressTimer();
    void stopProgressTimer();

    // Makes this panel the one the network library's cloud search drives; it leaves its place
    // when it goes. The views outlive the panel.
    void registerForCloudSearch(LibraryNetworkViews &views);

    // CloudSearchView
    void setAutoDetect(bool on) override;
    void selectFirstAlgorithm() override;

    // The page's controls as a remote controller sets them: the algorithm row, and the threshold,
    // result-count and tolerance fields and the mixture count (as decimal text).
    void setSearchParameters(int algorithmRow, uint threshold, uint maxResults, uint tolerance, uint mixtureCount);
    // The item data of the current algorithm (SearchAlgorithmId); 0 when none.
    int currentAlgorithmId() const;
    // The result line as shown (empty before any result).
    QString resultText() const;
    // Whether every finished acquisition is identified at once ("自动检测").
    bool isAutoDetectChecked() const;
    // The table of the results (one row per result record); its context menu is its owner's.
    QTableWidget *resultTableWidget() const { return resultTable; }
    // The text of "匹配阈值(%):", as a cloud search sends it.
    QString matchThresholdText() const;

    // ---- fields ---------------------------------------------------------------
    QList<QVariantMap> libraryRecords;
    QVector<double> sampleX;
    QVector<double> sampleY;
    QList<QVariantMap> viewRecords;
    QList<SearchResultRecord> results;
    int trainedRecordCount = 0;
    // Classifies for searchCnn on the GUI thread; never started as a thread.
    TrainTestThread *trainTestThread = nullptr;
    int searchType = 2;
    int progressTimerId = 0;
    int progressElapsedMs = 0;

public Q_SLOTS:
    void itemChanged(int row, int column);
    void updatePlot(int row);
    void algoComboChanged(int index);
    void localSearch();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    QLineEdit *thresholdEdit = nullptr;
    QLineEdit *maxResultsEdit = nullptr;
    QTableWidget *resultTable = nullptr;
    QCheckBox *autoDetectCheck = nullptr;
    QLabel *resultLabel = nullptr;
    QGroupBox *algorithmGroup = nullptr;
    QComboBox *algorithmCombo = nullptr;
    QGroupBox *resultGroup = nullptr;
    QLabel *thresholdLabel = nullptr;
    QLabel *maxResultsLabel = nullptr;
    QLabel *toleranceLabel = nullptr;
    QLabel *mixtureCountLabel = nullptr;
    GradeProgressBar *gradeBar = nullptr;
    QLineEdit *toleranceEdit = nullptr;
    QComboBox *mixtureCountCombo = nullptr;

    void buildUi();
    void fillAlgorithmList(int type);
    // Clears results and reads the running mode's library; false (after the
    // message, unless serving a remote client) when it is empty.
    bool readLibrary();
    bool servingRemoteClient() const;
    void takeSample(QVector<double> *x, QVector<double> *y) const;
    void reportProgress(int value) const;
    // Shows the sample and the results, stops the progress timer, brings the library page up
    // and reports 100.
    void finishSearch(const QVector<double> &x, const QVector<double> &y);
    SearchPanelHosts m_hosts;
    QMap<QPair<int, int>, std::function<void()>> m_handlers;
    LibraryNetworkViews *m_cloudViews = nullptr;
    // How many mixture components the last plotResultComponents drew.
    int shownComponents = 0;
    // The HQI search, its library matrix kept between searches.
    HqiLibrarySearch m_hqiSearch;
};
