/*
 * Runs a spectrum search from the panel's settings and shows the outcome as a label, a table and
 * curves on the plot. search() either forwards the request to a connected remote server or looks
 * up a handler by running mode and algorithm id. The handler fetches what it needs through the
 * hosts, fills results and ends in showSearchResults(), directly or through finishSearch().
 * results is the shared state: row clicks and the component plot read it by index, so it has to
 * stay in step with the table. The searches that call the Python service also run a timer that
 * estimates their progress.
 */
#include "ui/identification/SearchResultWidget.h"

#include "processing/Baselines.h"
#include "identification/search/CnnSearch.h"
#include "app/ConfigManager.h"
#include "app/FixedWaits.h"
#include "ui/widgets/GradeProgressBar.h"
#include "identification/search/HqiScorer.h"
#include "identification/search/LibraryArrays.h"
#include "library/LibraryNetworkViews.h"
#include "identification/search/MixtureAnalysis.h"
#include "identification/search/NirSearch.h"
#include "ui/widgets/Prompter.h"
#include "identification/service/PyMixtureDBHelper.h"
#include "identification/PythonProcess.h"
#include "identification/search/ReversePeakMatcher.h"
#include "identification/search/SamplePeaks.h"
#include "identification/search/SearchRanking.h"
#include "ui/plots/SpectrumPlotter.h"
#include "processing/SpectrumNormalization.h"
#include "identification/train/TrainTestThread.h"
#include "app/WorkbenchCodes.h"
#include "ui/widgets/WrappingComboBox.h"

#include "ui/widgets/TableCellFont.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Serves both as the nominal timer interval and as the time timerEvent() adds per tick, so the two
// stay in step when it changes.
const int progressTickMs = 200;
// The overlays of the search: the library record shown beside the sample (one at a time), and the
// components of a mixture.
const char LibraryHitOverlay[] = "search/libraryHit";
// One name per position, so a later search can replace or clear the curve at position i without
// having kept a handle to it.
QString componentOverlay(int i)
{
    return QStringLiteral("search/component%1").arg(i);
}
// The running modes that have a search (Raman and reflection, as in the settings' running_mode).
const int ramanMode = RUNNING_MODE_RAMAN;
const int reflectionMode = RUNNING_MODE_REFLECTION;

// The layout has no parent when it is returned; the caller must pass it to addLayout(), which
// takes ownership.
QHBoxLayout *row(QWidget *label, QWidget *field)
{
    auto *layout = new QHBoxLayout;
    layout->addWidget(label);
    layout->addWidget(field);
    return layout;
}

// x and y of a library record's processed spectrum; false when the arrays are short.
bool processedSpectrum(const QVariantMap &record, QVector<double> *x, QVector<double> *y)
{
    // A record without "prelength" reads as length 0. Both arrays are asked for with this one
    // length, so x and y belong together point by point.
    const int n = record.value("prelength").toInt();
    // y is not read when x fails, so after a false the two vectors may be out of step and must not
    // be drawn.
    return LibraryArrays::readDoubles(record.value("prewavelength"), n, x)
           && LibraryArrays::readDoubles(record.value("preintensity"), n, y);
}

QString libraryGraphName(const QVariantMap &record)
{
    // A free function has no tr() of its own, so these strings are looked up in the QObject
    // translation context, not in the widget's.
    return QObject::tr("数据库") + record.value("name").toString() + QObject::tr("图谱");
}

} // namespace

SearchResultWidget::SearchResultWidget(const SearchPanelHosts &hosts, int type, QWidget *parent)
    : QTabWidget(parent), m_hosts(hosts)
{
    // The key pairs the mode with the algorithm, so an algorithm runs only in the mode it is
    // entered for. setSearchHandler() can replace these entries but not add one: a new algorithm
    // needs a line here as well as one in fillAlgorithmList().
    m_handlers[{ramanMode, SearchHqi}] = [this] { searchHqi(); };
    m_handlers[{ramanMode, SearchReversePeakMatch}] = [this] { searchReversePeakMatch(); };
    m_handlers[{ramanMode, SearchMixture}] = [this] { searchMixture(); };
    m_handlers[{ramanMode, SearchServiceMixture}] = [this] { searchPythonMixture(); };
    m_handlers[{ramanMode, SearchCnn}] = [this] { searchCnn(); };
    m_handlers[{reflectionMode, SearchNirCosine}] = [this] { searchNirCosine(); };
    m_handlers[{reflectionMode, SearchNirSvm}] = [this] { searchNirSvm(); };

    // The widget is the parent and deletes it. searchCnn() uses it for the model path, the
    // training rows and the classification.
    trainTestThread = new TrainTestThread(this);
    buildUi();
    // setSearchType() returns at once when the type is unchanged; starting from 2 makes it do its
    // work for a type other than 2.
    searchType = 2;
    setSearchType(type);
    // Connected only after the list is filled: clear() and the first addItem() change the current
    // row, and algoComboChanged() would write those passing rows over the stored choice.
    connect(algorithmCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SearchResultWidget::algoComboChanged);
    // The service creates its feature database at its first start, which may come after this
    // list was made: the search is offered as soon as the service listens.
    connect(PythonProcess::getInstance(), &PythonProcess::serviceListening, this,
            &SearchResultWidget::offerServiceMixture);
}

// May run each time the service starts to listen, so findData() keeps the entry from being added
// twice. The entry goes to the end of the list, which leaves the numbers of the other rows, and a
// stored row that refers to them, as they were.
void SearchResultWidget::offerServiceMixture()
{
    if (searchType != SearchTypeRaman || algorithmCombo->findData(int(SearchServiceMixture)) >= 0
        || !PyMixtureDBHelper::instance()->available())
        return;
    // With the signals blocked, adding the entry cannot reach algoComboChanged(), so the stored
    // choice and the visible fields stay untouched.
    const QSignalBlocker quiet(algorithmCombo);
    algorithmCombo->addItem(tr("混合物定量(Python)"), int(SearchServiceMixture));
}

// To be asked right after a service call and before its reply is used; an empty lastFailure()
// means the call went through. On true the failure has already been shown and the caller just
// returns.
bool SearchResultWidget::tellServiceFailure(const QVector<double> &x, const QVector<double> &y)
{
    const QString cause = PythonProcess::getInstance()->lastFailure();
    if (cause.isEmpty())
        return false;
    // No result to show: the failure and its cause, not an unknown substance and a finished operation.
    setSampleData(x, y);
    // The callers emptied results before the service call, so this clears the table. It also
    // writes the label, which is why the failure text is set after it.
    showSearchResults(results);
    // Stopped before the reset to 0, as a later tick would raise the progress again.
    stopProgressTimer();
    reportProgress(0);
    const QString text = tr("分析服务失败：%1").arg(cause);
    resultLabel->setText(text);
    if (!servingRemoteClient())
        Prompter::instance()->warning(this, tr("错误"), text, QMessageBox::Ok);
    return true;
}

// registerForCloudSearch() gave the views a pointer to this widget; it is withdrawn here so that
// they do not keep it after the widget is gone.
SearchResultWidget::~SearchResultWidget()
{
    if (m_cloudViews)
        m_cloudViews->setCloudSearchView(nullptr);
}

// Has to run before setSearchType(), which fills the combo box and shows or hides the labels and
// fields created here.
void SearchResultWidget::buildUi()
{
    resultTable = new QTableWidget(this);
    resultTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    resultTable->setSelectionMode(QAbstractItemView::SingleSelection);
    resultTable->setContextMenuPolicy(Qt::CustomContextMenu);
    resultTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    resultTable->horizontalHeader()->setCascadingSectionResizes(true);
    resultTable->setColumnCount(2);
    resultTable->setHorizontalHeaderLabels({tr("物质名称"), tr("物质含量")});
    resultTable->resizeColumnsToContents();
    connect(resultTable, &QTableWidget::cellClicked, this, &SearchResultWidget::itemChanged);

    resultLabel = new QLabel(this);
    QFont labelFont = resultLabel->font();
    labelFont.setPointSize(16);
    resultLabel->setFont(labelFont);
    resultLabel->setWordWrap(true);
    resultLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    gradeBar = new GradeProgressBar(this);
    resultGroup = new QGroupBox(this);
    auto *resultLayout = new QVBoxLayout(resultGroup);
    resultLayout->addWidget(resultLabel, 1);
    resultLayout->addWidget(gradeBar, 1);

    algorithmGroup = new QGroupBox(tr("算法模块"), this);
    autoDetectCheck = new QCheckBox(tr("自动检测"), this);
    autoDetectCheck->setChecked(false);
    algorithmCombo = new WrappingComboBox(this);
    thresholdLabel = new QLabel(tr("匹配阈值(%):"), this);
    thresholdEdit = new QLineEdit("80", this);
    toleranceLabel = new QLabel(tr("容差范围(波数):"), this);
    toleranceEdit = new QLineEdit("5", this);
    mixtureCountLabel = new QLabel(tr("混合物个数:"), this);
    mixtureCountCombo = new WrappingComboBox(this);
    // The entries must stay plain numbers: the searches convert the current text to a count, and
    // setSearchParameters() finds a row by the same text.
    mixtureCountCombo->addItems({"2", "3", "4", "5"});
    maxResultsLabel = new QLabel(tr("最大匹配结果数量:"), this);
    maxResultsEdit = new QLineEdit("1", this);
    auto *algorithmLayout = new QVBoxLayout(algorithmGroup);
    algorithmLayout->addWidget(autoDetectCheck);
    algorithmLayout->addLayout(row(new QLabel(tr("当前的算法:"), this), algorithmCombo));
    algorithmLayout->addLayout(row(thresholdLabel, thresholdEdit));
    algorithmLayout->addLayout(row(toleranceLabel, toleranceEdit));
    algorithmLayout->addLayout(row(mixtureCountLabel, mixtureCountCombo));
    algorithmLayout->addLayout(row(maxResultsLabel, maxResultsEdit));
    // Hidden at first; algoComboChanged() shows them for the reverse peak match, the one algorithm
    // that reads the tolerance here.
    toleranceLabel->hide();
    toleranceEdit->hide();

    fillAlgorithmList(0);

    thresholdEdit->setObjectName(QStringLiteral("thresholdEdit"));
    maxResultsEdit->setObjectName(QStringLiteral("maxResultsEdit"));
    resultTable->setObjectName(QStringLiteral("resultTable"));
    autoDetectCheck->setObjectName(QStringLiteral("autoDetectCheck"));
    resultLabel->setObjectName(QStringLiteral("resultLabel"));
    algorithmGroup->setObjectName(QStringLiteral("algorithmGroup"));
    algorithmCombo->setObjectName(QStringLiteral("algorithmCombo"));
    resultGroup->setObjectName(QStringLiteral("resultGroup"));
    thresholdLabel->setObjectName(QStringLiteral("thresholdLabel"));
    maxResultsLabel->setObjectName(QStringLiteral("maxResultsLabel"));
    toleranceLabel->setObjectName(QStringLiteral("toleranceLabel"));
    mixtureCountLabel->setObjectName(QStringLiteral("mixtureCountLabel"));
    gradeBar->setObjectName(QStringLiteral("gradeBar"));
    toleranceEdit->setObjectName(QStringLiteral("toleranceEdit"));
    mixtureCountCombo->setObjectName(QStringLiteral("mixtureCountCombo"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(algorithmGroup);
    layout->addWidget(new QLabel(tr("匹配物质列表"), this));
    layout->addWidget(resultTable);
    layout->addWidget(new QLabel(tr("匹配结果"), this));
    layout->addWidget(resultGroup);

    algorithmCombo->setCurrentIndex(ConfigManager::getInstance()->getIdentifyAlgorithm());
}

// Appends without clearing, so the combo box must be empty beforehand. The order matters: row
// numbers are what the configuration stores and the remote link carries, while the item data holds
// the id that the dispatch uses. A type that is neither of the two adds nothing.
void SearchResultWidget::fillAlgorithmList(int type)
{
    if (type == SearchTypeRaman) {
        algorithmCombo->addItem(tr("HQI相似度"), int(SearchHqi));
        algorithmCombo->addItem(tr("逆检索峰位匹配"), int(SearchReversePeakMatch));
        algorithmCombo->addItem(tr("混合物谱析"), int(SearchMixture));
        algorithmCombo->addItem(tr("CNN识别"), int(SearchCnn));
        // The optional entry stands last, so the other rows have the same numbers with or without
        // it.
        if (PyMixtureDBHelper::instance()->available())
            algorithmCombo->addItem(tr("混合物定量(Python)"), int(SearchServiceMixture));
    } else if (type == SearchTypeNir) {
        algorithmCombo->addItem(tr("余弦相似度"), int(SearchNirCosine));
        algorithmCombo->addItem(tr("SVM"), int(SearchNirSvm));
    }
}

// Swaps the algorithm list for that of another search type and selects a row that exists in it.
// Calling it with the present type changes nothing.
void SearchResultWidget::setSearchType(int type)
{
    if (type == searchType)
        return;
    searchType = type;
    algorithmCombo->clear();
    fillAlgorithmList(type);
    int index = ConfigManager::getInstance()->getIdentifyAlgorithm();
    // A stored row can lie beyond the list. Row 4 is the service search while that is offered;
    // when the Raman list has just its four fixed entries, 4 >= 4 holds and row 0 is taken.
    if (index >= algorithmCombo->count() || index < 0)
        index = 0;
    algorithmCombo->setCurrentIndex(index);
    // Called directly because setCurrentIndex() emits nothing when the row stays the same, and
    // during construction the signal is not connected yet. Without it the visible fields might not
    // fit the algorithm.
    algoComboChanged(index);
}

// The id comes from the item data and is not the row number. With no row selected it is 0.
int SearchResultWidget::currentAlgorithmId() const
{
    return algorithmCombo->currentData(Qt::UserRole).toInt();
}

// Stores the chosen row and shows the fields that algorithm reads. Hidden fields keep their text,
// and search() still sends it along to a remote server.
void SearchResultWidget::algoComboChanged(int index)
{
    ConfigManager::getInstance()->setIdentifyAlgorithm(index);
    const unsigned id = algorithmCombo->itemData(index, Qt::UserRole).toUInt();
    const bool raman = searchType != SearchTypeNir;
    bool tolerance, threshold, mixture, maximum;
    if (id == SearchHqi) { // and the cosine search
        tolerance = false, threshold = true, mixture = false, maximum = true;
    } else if (raman && id == SearchReversePeakMatch) {
        tolerance = true, threshold = false, mixture = false, maximum = true;
    } else if (raman && id == SearchMixture) {
        tolerance = false, threshold = false, mixture = true, maximum = false;
    } else if (raman && id == SearchCnn) {
        tolerance = false, threshold = true, mixture = false, maximum = false;
    } else if ((raman && id == SearchServiceMixture) || (!raman && id == SearchNirSvm)) {
        tolerance = false, threshold = false, mixture = false, maximum = false;
    } else {
        // An id without a case leaves the fields as they were; the row has been stored by then.
        return;
    }
    toleranceLabel->setVisible(tolerance);
    toleranceEdit->setVisible(tolerance);
    thresholdLabel->setVisible(threshold);
    thresholdEdit->setVisible(threshold);
    mixtureCountLabel->setVisible(mixture);
    mixtureCountCombo->setVisible(mixture);
    maxResultsLabel->setVisible(maximum);
    maxResultsEdit->setVisible(maximum);
}

void SearchResultWidget::setSearchHandler(int runningMode, int algorithmId, std::function<void()> handler)
{
    // Only the pairs the dispatch knows can be replaced; every other id runs nothing.
    const auto key = qMakePair(runningMode, algorithmId);
    // An empty function is accepted too; search() then finds nothing to call and still returns
    // true.
    if (m_handlers.contains(key))
        m_handlers[key] = std::move(handler);
}

QString SearchResultWidget::resultText() const
{
    return resultLabel ? resultLabel->text() : QString();
}

// True means that the search was dealt with here, not that it found something: a handler that gave
// up early and an id without a handler give true as well. False means that the request went the
// remote way or that the mode has no search.
bool SearchResultWidget::search(int runningMode)
{
    SearchRemoteHost &h = m_hosts.remote;
    if (h.remoteIsClient() && h.remoteIsConnected()) {
        // The row goes out, not the id, which is also what setSearchParameters() takes. Text that
        // is no unsigned whole number is sent as 0, so a tolerance of "2.5" goes out as 0.
        h.detectionSpectrum(unsigned(algorithmCombo->currentIndex()), thresholdEdit->text().toUInt(nullptr, 10),
                            maxResultsEdit->text().toUInt(nullptr, 10), toleranceEdit->text().toUInt(nullptr, 10),
                            mixtureCountCombo->currentText().toUInt(nullptr, 10));
        return false;
    }
    if (runningMode != ramanMode && runningMode != reflectionMode)
        return false;
    const int id = algorithmCombo->currentData(Qt::UserRole).toInt();
    // value() gives an empty function for an unknown pair, so nothing runs then. It is also a
    // copy, which stays whole if the entry is replaced while the handler runs.
    const auto handler = m_handlers.value({runningMode, id});
    if (handler)
        handler();
    return true;
}

// Both conditions count: the server role alone, without a link, does not silence anything. Where a
// message box is guarded by this, the search ends without one while a remote client is served.
bool SearchResultWidget::servingRemoteClient() const
{
    return m_hosts.remote.remoteIsConnected() && m_hosts.remote.remoteIsServer();
}

// First step of the searches that cannot do without a library. results is emptied before anything
// can fail, so no hit of an earlier search stays in it. On false the caller must return; the user
// has been told already unless a remote client is served.
bool SearchResultWidget::readLibrary()
{
    results.clear();
    libraryRecords = m_hosts.library.libraryRecords();
    if (!libraryRecords.isEmpty())
        return true;
    if (!servingRemoteClient())
        Prompter::instance()->information(this, tr("失败"), tr("没有找到任何标准库图谱"), QMessageBox::Ok);
    return false;
}

void SearchResultWidget::takeSample(QVector<double> *x, QVector<double> *y) const
{
    x->clear();
    y->clear();
    // The host may have written to a vector before answering false, so both are emptied again.
    // Callers see a missing sample as two empty vectors, not as an error.
    if (!m_hosts.records.sample(x, y)) {
        x->clear();
        y->clear();
    }
}

void SearchResultWidget::reportProgress(int value) const
{
    m_hosts.window.updateProgress(value);
}

// The ending of the searches that show their sample beside the results on the library page.
void SearchResultWidget::finishSearch(const QVector<double> &x, const QVector<double> &y)
{
    setSampleData(x, y);
    showSearchResults(results);
    // Does nothing when no timer runs, as after the HQI and cosine searches. It must come before
    // the final 100, since a late tick would set the progress back to 99 or less.
    stopProgressTimer();
    m_hosts.window.showLibraryResultsPage();
    reportProgress(100);
}

void SearchResultWidget::searchHqi()
{
    if (!readLibrary())
        return;
    QVector<double> x, y;
    takeSample(&x, &y);
    // Text that is no whole number reads as 0, so the search then runs with a threshold or a limit
    // of 0.
    results = m_hqiSearch.search(libraryRecords, x, y, thresholdEdit->text().toInt(nullptr, 10),
                                 maxResultsEdit->text().toInt(nullptr, 10), [this](int p) { reportProgress(p); });
    finishSearch(x, y);
}

// Compares peak positions instead of whole curves: the peaks found in the sample are matched
// against each library record within the tolerance, and the ranking is then turned into result
// records. It shows them without storing the sample or raising the library page.
void SearchResultWidget::searchReversePeakMatch()
{
    if (!readLibrary())
        return;
    QVector<double> x, y;
    takeSample(&x, &y);
    bool ok = false;
    // Read as a decimal number, so "2.5" is valid. Empty or other text ends the search before any
    // matching, because a silent 0 would be taken for a real tolerance.
    const double tolerance = toleranceEdit->text().toDouble(&ok);
    if (!ok) {
        if (!servingRemoteClient())
            Prompter::instance()->information(this, tr("错误"), tr("容差范围输入错误"), QMessageBox::Ok);
        return;
    }
    const ReversePeakMatcher matcher(x, samplePeakIndices(y), tolerance);
    ReversePeakMatcher::Ranking ranking = matcher.scoreLibrary(libraryRecords, [this](int p) { reportProgress(p); });
    // Sorts the ranking in place, so it has to come before selectResults(), which picks from it up
    // to the given limit.
    ReversePeakMatcher::rankDescending(&ranking);
    results = ReversePeakMatcher::selectResults(libraryRecords, ranking, maxResultsEdit->text().toInt(nullptr, 10));
    showSearchResults(results);
    reportProgress(100);
}

void SearchResultWidget::searchMixture()
{
    if (!readLibrary())
        return;
    QVector<double> x, y;
    takeSample(&x, &y);
    const int components = mixtureCountCombo->currentText().toInt(nullptr, 10);
    const MixtureAnalysis::Outcome outcome =
        MixtureAnalysis::analyse(libraryRecords, x, y, components, [this](int p) { reportProgress(p); });
    // Without a fit there are no components to take over, so the search ends before
    // outcome.results is used.
    if (!outcome.fitted) {
        if (!servingRemoteClient())
            Prompter::instance()->information(this, tr("错误"), tr("无匹配物质"), QMessageBox::Ok);
        return;
    }
    results = outcome.results;
    showSearchResults(QList<QVariantMap>(results));
    reportProgress(100);
}

// Works without the local library: it sends the curve with the laser level and the integration
// time, and builds results from the names and shares in the reply. Such a result has no spectrum,
// so itemChanged() plots nothing for it.
void SearchResultWidget::searchPythonMixture()
{
    results.clear();
    startProgressTimer();
    QVector<double> x, y;
    takeSample(&x, &y);
    // Displayed spectra already lost their baseline when automatic processing removes it.
    if (!m_hosts.processing.displayedBaselineFree() && !y.isEmpty()) {
        // The map only looks into the buffer of y. Assigning it to a VectorXd copies the values,
        // so y can be replaced below without touching the input.
        const Eigen::VectorXd in = Eigen::Map<const Eigen::VectorXd>(y.constData(), y.size());
        const Eigen::VectorXd corrected = computeAirPlsBaseline(in, 100000.0, 2, 0.1, 0.05);
        y = QVector<double>(corrected.data(), corrected.data() + corrected.size());
    }
    const int level = int(m_hosts.device.laserPowerLevel());
    // Whole milliseconds: 1500 µs is sent as 1, and less than 1000 µs as 0.
    const int ms = int(m_hosts.device.integrationTimeUs() / 1000);
    const QVector<MixtureMatchEntry> reply = PythonProcess::getInstance()->mixtureMatch(level, ms, x, y);
    if (tellServiceFailure(x, y))
        return;
    for (const MixtureMatchEntry &entry : reply) {
        // What the service answers is checked: a share that is no number is no result.
        if (entry.first.isEmpty() || !std::isfinite(entry.second))
            continue;
        // The share comes as a fraction: 0.25 is stored as 25 and shown as "25.0%" in the table.
        results << QVariantMap{{"name", entry.first}, {"purity", entry.second * 100.0}};
    }
    finishSearch(x, y);
}

// Classifies the raw curve of the selected record with the trained model, which answers with
// positions in its training rows. A position names a substance only while the library still fits
// the model, so the same rows are rebuilt first, and the search is refused when that fails.
void SearchResultWidget::searchCnn()
{
    results.clear();
    libraryRecords = m_hosts.library.libraryRecords();
    const int index = m_hosts.records.currentRecordIndex();
    // A passing note only; the search goes on with the selected row.
    if (index != 0)
        m_hosts.window.showToast(tr("注意，记录列表选中项非原始数据时会影响匹配度"), 1000);
    QVector<double> x, y;
    if (!m_hosts.records.rawSample(index, &x, &y)) {
        x.clear();
        y.clear();
    }
    const int width = TrainTestThread::width;
    const QVector<double> grid = CnnSearch::grid(x);
    // The curve handed to the model must have exactly width points; a sample that does not give
    // such a grid ends the search before any processing.
    if (grid.size() != width)
        return;
    const double lambda = m_hosts.processing.smoothLambdaText().toDouble();
    // Converted by way of double so that "2.0" gives 2; toInt() would reject that text and give 0.
    const int order = int(m_hosts.processing.smoothOrderText().toDouble());
    const QVector<double> v = CnnSearch::prepare(x, y, grid, lambda, order);
    if (CnnSearch::truncatedTotal(v) == 0) {
        if (!servingRemoteClient())
            Prompter::instance()->warning(this, tr("警告"), tr("数据去基线处理请选择airpls,以保证和数据库数据一致"),
                                          QMessageBox::Ok);
        return;
    }
    if (v.size() != width)
        return;
    auto refuse = [this](const QString &reason) {
        if (!reason.isEmpty())
            Prompter::instance()->warning(this, tr("警告"), reason, QMessageBox::Ok);
    };
    const QString mismatch = tr("模型与谱库不一致,请重新训练模型");

    // The positions of the model are its training rows: its records list names
    // them; without one they are the rows the loader gives now, which only fit
    // while their number is the stored one.
    trainedRecordCount = ConfigManager::getInstance()->getSqliteEndPoint();
    std::vector<TrainedRecord> trained;
    QList<QVariantMap> trainedRecords;
    QVector<QVector<double>> rows;
    if (TrainTestThread::readTrainedRecords(trainTestThread->modelPath, &trained)) {
        for (const TrainedRecord &t : trained) {
            const auto found = std::find_if(libraryRecords.cbegin(), libraryRecords.cend(), [&t](const QVariantMap &r) {
                return r.value("id").toInt() == t.id;
            });
            QVector<double> row;
            // The first test must stay first, since the others dereference found. One missing or
            // too short record refuses the whole search: skipping it would shift all later
            // positions. With row 2 left out, the model's answer 3 would name the record of row 4.
            if (found == libraryRecords.cend()
                || !LibraryArrays::readDoubles(found->value("preintensity"), width, &row)
                || found->value("prelength").toInt() < width) {
                refuse(mismatch);
                return;
            }
            // Both lists grow together, so trainedRecords[p] and rows[p] describe the model's
            // position p.
            trainedRecords << *found;
            rows << row;
        }
    } else {
        trainTestThread->setLibraryRecords(libraryRecords);
        const std::vector<std::vector<double>> loaded = trainTestThread->trainingSpectra(-1);
        if (int(loaded.size()) != trainedRecordCount) {
            refuse(mismatch);
            return;
        }
        for (size_t p = 0; p < loaded.size(); ++p) {
            // keptRecords runs parallel to the loaded spectra; its id at p leads back to the
            // library record that row p came from.
            const int id = trainTestThread->keptRecords[p].id;
            const auto found = std::find_if(libraryRecords.cbegin(), libraryRecords.cend(),
                                            [id](const QVariantMap &r) { return r.value("id").toInt() == id; });
            trainedRecords << *found;
            rows << QVector<double>(loaded[p].cbegin(), loaded[p].cend());
        }
    }
    const ClassifyResult result = trainTestThread->classify(std::vector<double>(v.cbegin(), v.cend()),
                                                            int(trainedRecords.size()));
    if (!result.ok) {
        refuse(result.error);
        return;
    }
    // Every position is checked before the first one is used, so an answer outside the list leaves
    // results empty instead of half filled.
    for (int32_t p : result.recordIndices) {
        if (p < 0 || p >= trainedRecords.size()) {
            refuse(mismatch);
            return;
        }
    }
    if (result.recordIndices.size() == 1) {
        // A single answer gets the full 100, as there is nothing to share it with.
        QVariantMap hit = trainedRecords[result.recordIndices.front()];
        hit.insert("purity", 100);
        results << hit;
    } else {
        // The shares follow the order of the answers, not the row numbers: for the indices {7, 2},
        // percent[1] belongs to row 2.
        const QVector<double> percent = CnnSearch::shares(rows, v, result.recordIndices);
        for (size_t k = 0; k < result.recordIndices.size(); ++k) {
            QVariantMap hit = trainedRecords[result.recordIndices[k]];
            hit.insert("purity", percent[int(k)]);
            results << hit;
        }
    }
    showSearchResults(results);
}

void SearchResultWidget::searchNirCosine()
{
    if (!readLibrary())
        return;
    QVector<double> x, y;
    takeSample(&x, &y);
    const QVector<double> scores = NirSearch::scoreLibrary(libraryRecords, y, [this](int p) { reportProgress(p); });
    // The ranking is a separate list of indices. scores and libraryRecords keep their library
    // order, so the same index means the same record in both.
    const QVector<int> order = argsortIndices(scores, true);
    results = selectRankedResults(libraryRecords, scores, order, thresholdEdit->text().toInt(nullptr, 10),
                                  maxResultsEdit->text().toInt(nullptr, 10));
    finishSearch(x, y);
}

// Only the y values go to the service. An empty library is no error here, because it just serves
// to find the record of the class that the reply names.
void SearchResultWidget::searchNirSvm()
{
    results.clear();
    libraryRecords = m_hosts.library.libraryRecords();
    QVector<double> x, y;
    takeSample(&x, &y);
    startProgressTimer();
    const QString reply = PythonProcess::getInstance()->plasticNIR(y);
    if (tellServiceFailure(x, y))
        return;
    // An empty reply adds no hit, and finishSearch() then shows 未知 above an empty table.
    if (!reply.isEmpty()) {
        // The classifier answers a class name only: the result carries no
        // score ("fcorr"), so the label shows the name without a percentage.
        QVariantMap hit;
        // This reply stands for no known class and is shown as 未知 instead of being looked up as a
        // name.
        if (reply == "500") {
            hit.insert("name", tr("未知"));
        } else {
            const auto found = std::find_if(libraryRecords.cbegin(), libraryRecords.cend(),
                                            [&reply](const QVariantMap &r) { return r.value("name").toString() == reply; });
            if (found != libraryRecords.cend()) {
                // The whole record is taken over, so a click on its row can plot the spectrum. The
                // hits of the other branches carry a name and no curve.
                hit = *found;
                hit.remove("fcorr");
            } else {
                hit.insert("name", reply + tr("[未入库]"));
            }
        }
        hit.insert("purity", 100);
        results << hit;
    }
    finishSearch(x, y);
}

void SearchResultWidget::showQualityGrade(double grade)
{
    // Without a graded spectrum the bar keeps what it shows.
    if (!std::isnan(grade))
        gradeBar->setGrade(grade);
}

void SearchResultWidget::showSearchResults(const QList<QVariantMap> &records)
{
    // Every caller stores the list first; holding it here too keeps the
    // component plot in step when a caller (the cloud search) does not.
    if (&records != &results)
        results = records;
    // Set before the test for an empty list, so a search without hits still clears the old rows,
    // passes the grade on and leaves 未知 in the label.
    resultLabel->setText(tr("未知"));
    showQualityGrade(m_hosts.device.qualityGrade());
    resultTable->clearContents();
    resultTable->setRowCount(0);
    if (records.isEmpty())
        return;

    // The form of the text follows the algorithm selected at this moment; the records themselves
    // do not say which search made them.
    const int id = currentAlgorithmId();
    QString text;
    if (id == SearchMixture || id == SearchCnn) {
        auto line = [](const QVariantMap &r) {
            return r.value("name").toString() + " " + r.value("purity").toString() + "%";
        };
        // A lone substance is drawn as the library hit, several as numbered components. The
        // component plot reads results and not records, which is why the list had to be stored
        // above.
        if (records.size() == 1) {
            text = line(records.first());
            plotLibraryRecord(records.first());
        } else {
            for (const QVariantMap &r : records)
                text += line(r) + "\n";
            plotResultComponents();
        }
    } else if (id == SearchServiceMixture) {
        for (const QVariantMap &r : records)
            text += r.value("name").toString() + QString::fromUtf8("、");
        // Takes off the separator after the last name, which is one character: "A、B、" becomes
        // "A、B" and then "A、B混合物".
        text.chop(1);
        text += tr("混合物");
    } else {
        const QVariantMap &best = records.first();
        // A hit without a score (a classifier's answer) shows its name alone.
        if (best.contains("fcorr")) {
            // Rounds to two decimals: 97.456 becomes 9745.6, then 9746, then 97.46. The 'g' format
            // drops trailing zeros, so 97.5 shows as "97.5%" and 100 as "100%".
            const double score = std::round(best.value("fcorr").toDouble() * 100.0) / 100.0;
            text = best.value("name").toString() + " " + QString::number(score, 'g', 6) + "%";
        } else {
            text = best.value("name").toString();
        }
    }
    resultLabel->setText(text);
    fillResultTable(records);
}

// Empties what the table and the label show; results and the curves on the plot stay.
void SearchResultWidget::clearResults()
{
    resultTable->setRowCount(0);
    resultLabel->setText(QString());
}

// Adds below the rows already there, so the table must be emptied first. Row r then stands for
// results[r], on which itemChanged() relies. A record without "purity" shows "0.0%".
void SearchResultWidget::fillResultTable(const QList<SearchResultRecord> &records)
{
    const QFont font = tableCellFont(8);
    for (const QVariantMap &record : records) {
        const int r = resultTable->rowCount();
        resultTable->insertRow(r);
        auto *name = new QTableWidgetItem(record.value("name").toString());
        auto *content = new QTableWidgetItem(QString::number(record.value("purity").toDouble(), 'f', 1) + "%");
        for (QTableWidgetItem *item : {name, content}) {
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            item->setFont(font);
        }
        // From here the table owns the items and deletes them with their row.
        resultTable->setItem(r, 0, name);
        resultTable->setItem(r, 1, content);
    }
}

void SearchResultWidget::setSampleData(const QVector<double> &x, const QVector<double> &y)
{
    sampleX = x;
    sampleY = y;
}

void SearchResultWidget::plotLibraryRecord(const SearchResultRecord &record)
{
    SpectrumPlotter *plotter = m_hosts.window.plotter();
    QVector<double> x, y;
    if (!plotter || !plotter->hasPlot() || !processedSpectrum(record, &x, &y))
        return;
    // Works on the local copies, so the record in results keeps its stored values and can be drawn
    // again.
    applyDisplayNormalization(x, y);
    // The hit takes the place of the one shown before; the records' curves stay as they are.
    plotter->setOverlay(LibraryHitOverlay, x, y, QPen(QColor(Qt::darkRed)), libraryGraphName(record));
    plotter->rescaleAxes(true);
    plotter->replot();
}

void SearchResultWidget::plotResultComponents()
{
    SpectrumPlotter *plotter = m_hosts.window.plotter();
    if (!plotter || !plotter->hasPlot())
        return;
    static const Qt::GlobalColor colours[] = {Qt::darkRed, Qt::darkGreen, Qt::darkCyan, Qt::darkYellow, Qt::darkBlue};
    // The components of this search replace those of the last one, however many there were.
    const int drawn = std::max(int(results.size()), shownComponents);
    // Runs over the longer of the two lists. After a search with four components and now two,
    // positions 0 and 1 are drawn anew and 2 and 3 are cleared. A record without a full spectrum
    // also loses its old curve.
    for (int i = 0; i < drawn; ++i) {
        QVector<double> x, y;
        if (i >= results.size() || !processedSpectrum(results[i], &x, &y)) {
            plotter->clearOverlay(componentOverlay(i));
            continue;
        }
        // A sixth or later component starts the colour list again.
        plotter->setOverlay(componentOverlay(i), x, y, QPen(QColor(colours[i % 5])), libraryGraphName(results[i]));
    }
    // Not reached when there is no plot, so the count keeps standing for the positions last
    // handled on a plot.
    shownComponents = int(results.size());
    plotter->replot();
}

// The service's mixture rows hold a name and a share but no curve, so a click on them plots
// nothing. The range test covers a table that does not match results.
void SearchResultWidget::itemChanged(int row, int)
{
    if (currentAlgorithmId() != SearchServiceMixture && row >= 0 && row < results.size())
        plotLibraryRecord(results.at(row));
}

void SearchResultWidget::updatePlot(int row)
{
    // Reads the entry; nothing is drawn from it.
    if (row >= 0 && row < viewRecords.size()) {
        const QVariantMap record = viewRecords.at(row);
        Q_UNUSED(record);
    }
}

// Goes through the window's detection command and does not call search() itself.
void SearchResultWidget::localSearch()
{
    m_hosts.window.detection();
}

void SearchResultWidget::startProgressTimer()
{
    // A timer that still runs is killed first; otherwise its id would be overwritten and it could
    // no longer be stopped.
    stopProgressTimer();
    progressElapsedMs = 0;
    progressTimerId = startTimer(FixedWaits::ms(progressTickMs), Qt::CoarseTimer);
}

void SearchResultWidget::stopProgressTimer()
{
    if (progressTimerId != 0)
        killTimer(progressTimerId);
    // 0 marks that no timer runs, which makes a second call harmless and lets timerEvent() pass
    // foreign events on.
    progressTimerId = 0;
}

void SearchResultWidget::timerEvent(QTimerEvent *event)
{
    // Events of other timers belong to the base class and must reach it, or its own timers would
    // go unanswered.
    if (progressTimerId == 0 || event->timerId() != progressTimerId) {
        QTabWidget::timerEvent(event);
        return;
    }
    progressElapsedMs += progressTickMs;
    // An estimate from time alone, with 5000 ms as the full length: 2000 ms gives 40. From the
    // 25th tick on it would reach 100 and is held at 99, so that 100 is left to a finished search.
    float p = float(progressElapsedMs) / 5000.0f * 100.0f;
    if (p >= 100.0f)
        p = 99.0f;
    reportProgress(int(p));
}

// The views get a raw pointer to this widget; keeping their address lets the destructor take it
// back.
void SearchResultWidget::registerForCloudSearch(LibraryNetworkViews &views)
{
    views.setCloudSearchView(this);
    m_cloudViews = &views;
}

QString SearchResultWidget::matchThresholdText() const
{
    return thresholdEdit->text();
}

bool SearchResultWidget::isAutoDetectChecked() const
{
    return autoDetectCheck->isChecked();
}

void SearchResultWidget::setAutoDetect(bool on)
{
    autoDetectCheck->setChecked(on);
}

void SearchResultWidget::selectFirstAlgorithm()
{
    // When this changes the row, algoComboChanged() stores it as the chosen algorithm as well.
    algorithmCombo->setCurrentIndex(0);
}

// Takes the settings in the form search() sends them, with the algorithm as a row. A row outside
// the list leaves the present algorithm selected, while the other values are still taken over.
void SearchResultWidget::setSearchParameters(int algorithmRow, uint threshold, uint maxResults, uint tolerance,
                                             uint mixtureCount)
{
    if (algorithmRow >= 0 && algorithmRow < algorithmCombo->count())
        algorithmCombo->setCurrentIndex(algorithmRow);
    thresholdEdit->setText(QString::number(threshold));
    maxResultsEdit->setText(QString::number(maxResults));
    toleranceEdit->setText(QString::number(tolerance));
    const int mixtureRow = mixtureCountCombo->findText(QString::number(mixtureCount));
    // The list offers 2 to 5; for a count such as 7 findText() gives -1 and the present choice
    // stays.
    if (mixtureRow >= 0)
        mixtureCountCombo->setCurrentIndex(mixtureRow);
}
