// The add-to-library dialog over a real library file (rows read back with the sqlite3 tool and
// Python's struct) and over the fake library server (the upload form as Python's parse_qsl reads
// it); the peaks found by the real peak marking on synthetic spectra; boxes through the scripted
// prompter, toasts read back as live widgets, the plot offscreen, the detection delay shortened.
#include "AddCategoryDialogProbe.h"
#include "ui/library/AddCategoryDialog.h"
#include "AddToBaseDialogProbe.h"
#include "ui/library/AddToBaseDialog.h"
#include "ui/library/AddToLibraryHost.h"
#include "app/ConfigManager.h"
#include "records/DataSource.h"
#include "library/DbManager.h"
#include "library/DbSQLiteHelper.h"
#include "FakeLibraryServer.h"
#include "app/FixedWaits.h"
#include "LibraryTestSupport.h"
#include "LocalLibraryDialogTest.h"
#include "ui/plots/PeakMarkingControls.h"
#include "records/PeakRecord.h"
#include "ScriptedPrompter.h"
#include "ui/identification/SearchResultWidget.h"
#include "ui/plots/SpectrumPlotter.h"
#include "ui/plots/SpectrumPlotterHost.h"
#include "ui/widgets/Toast.h"
#include "app/WorkbenchState.h"
#include "ui/identification/SearchPanelHosts.h"

#include "ui/plots/QcpInclude.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The peak table page as the marking reads it: marking on, threshold by signal to noise.
class MarkingOn : public PeakMarkingControls
{
public:
    bool isPeakMarkingChecked() const override { return true; }
    bool isSnrSelected() const override { return true; }
    QString snrText() const override { return QStringLiteral("10"); }
    QString minPeakText() const override { return QStringLiteral("0"); }
    bool isDynamicPeakChecked() const override { return false; }
    // Appends one entry per update, so the list tells both how often the marking reported and how
    // many peaks it had: {3} is a single report of three peaks.
    void updatePeakTable(QVector<PeakRecord> peaks) override { pageTables << peaks.size(); }
    void showDynamicPeakInfo(double, double, double, double, double, double) override {}
    QList<int> pageTables;
};

// What the plotter sees around itself. It has no current plot, since the marks the tests look for
// are on the dialog's own plot, and it holds the controls by value so that a test can read their
// record after a detection.
class MarkingHost : public SpectrumPlotterHost
{
public:
    QCustomPlot *currentPlot() override { return nullptr; }
    void resetCurrentPlotItems() override {}
    int currentPlotScaleMode() const override { return 1; }
    QUuid liveRecordId() const override { return QUuid(); }
    bool wideRangeDevice() const override { return false; }
    void startFillPeakTimer() override {}
    PeakMarkingControls *peakControls() override { return &controls; }
    MarkingOn controls;
};

// The workbench around the dialog: the test's library, a device panel's laser and averaging,
// a spectrum plotter that marks peaks, a browser that counts its searches.
class TestAddHost : public AddToLibraryHost
{
public:
    // Binds to the owning pointer and not to the library behind it. The fixture constructs this
    // host in its member initialisers, before SetUp runs, and get() at each call sees what the
    // pointer holds by then.
    explicit TestAddHost(const std::unique_ptr<DbManager> &library) : library(library) {}
    DbManager *runningModeLibrary() const override { return library.get(); }
    double laserWavelength() const override { return laser; }
    double averagingCount() const override { return averaging; }
    SpectrumPlotter *peakMarking() const override { return plotter; }
    void refreshLibraryBrowser() override { ++browserSearches; }

    const std::unique_ptr<DbManager> &library;
    // The tests change this to see what follows the host. 0 stands for a device without a known
    // excitation wavelength.
    double laser = 785.0;
    double averaging = 4.0;
    SpectrumPlotter *plotter = nullptr;
    int browserSearches = 0;
};

// Records whether the dialog was on screen when each box was asked.
class WatchingPrompter : public ScriptedPrompter
{
public:
    QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons) override
    {
        // Sampled before the base class answers, so it is the state at the moment the box is
        // asked. A stored entry expects false here and a failed insert true. Without a watched
        // dialog nothing is recorded.
        if (dialog)
            dialogShown << dialog->isVisible();
        return ScriptedPrompter::information(parent, title, text, buttons);
    }
    int execDialog(QDialog *d) override
    {
        // The hook runs before the scripted execution, which gives a test the chance to fill in
        // the modal dialog and press its buttons as a user would. An empty function means no hook.
        if (onDialog)
            onDialog(d);
        return ScriptedPrompter::execDialog(d);
    }
    QWidget *dialog = nullptr;
    QList<bool> dialogShown;
    std::function<void(QDialog *)> onDialog;
};

// Gaussian peaks of height 1000 and width 5 samples on a flat 50, at the given samples.
QVector<double> gaussians(int n, const QVector<int> &centres)
{
    QVector<double> y;
    for (int i = 0; i < n; ++i) {
        // A centre sample gets 50 + 1000 = 1050, the intensity the tests expect as text. Five
        // samples away the factor is exp(-0.5), about 0.607, which gives about 656.5. Centres 80
        // samples apart are 16 widths apart, so a neighbour adds nothing that a double near 1050
        // could hold. With no centres the curve is a flat 50 and has no peak.
        double v = 50.0;
        for (int c : centres)
            v += 1000.0 * std::exp(-0.5 * std::pow((i - c) / 5.0, 2));
        y << v;
    }
    return y;
}

// Wavelength comes before shift, and 0 in either place means that the position is not given:
// peak(800.0, 0.0, ...) has a wavelength only, peak(0.0, 1000.0, ...) a shift only. Fields not set
// here keep their defaults.
PeakRecord peak(double wavelength, double shift, double intensity, int index)
{
    PeakRecord p;
    p.peakWavelength = wavelength;
    p.peakRamanShift = shift;
    p.peakIntensity = intensity;
    p.peakIndex = index;
    return p;
}

// Gives each test a new dialog in Raman mode on the Raman shift axis. The dialog is built last in
// SetUp because its constructor already fills the category box from the library, and it is
// destroyed first in TearDown, while the library, host and prompter it works with still exist.
class AddToBaseDialogTest : public LocalLibraryDialogTest
{
protected:
    void SetUp() override
    {
        LocalLibraryDialogTest::SetUp();
        Prompter::setInstance(&watch);
        // Cuts the fixed waits to a hundredth. Tests that talk to the fake server set the scale
        // back to 1.0 before they log in.
        FixedWaits::setScale(0.01);
        ConfigManager::getInstance()->setXAxisType(2);
        workbench.setRunningMode(RUNNING_MODE_RAMAN);
        // Assigned here because the plotter is declared after the host and does not exist yet when
        // the host is initialised. It must be in place before a detection asks the host for it.
        host.plotter = &plotter;
        dialog = std::make_unique<AddToBaseDialog>(host, workbench);
        watch.dialog = dialog.get();
        // Toasts are compared as a complete list later, so one left over from before would make
        // that comparison fail.
        dropToasts();
    }
    void TearDown() override
    {
        dialog.reset();
        FixedWaits::setScale(1.0);
        ConfigManager::getInstance()->setXAxisType(0);
        LocalLibraryDialogTest::TearDown();
    }

    // The processed spectrum: Raman shifts 200 + i, wavelengths of those shifts at 785 nm, the
    // raw spectrum on its own axes.
    void useSpectrum(const QVector<double> &processed, const QVariantMap &record = QVariantMap())
    {
        // The raw and the processed spectrum get different axes and different values, so a mix-up
        // of the two shows in the curves and in the stored arrays.
        QVector<double> shifts, nm, rawShifts, rawNm, raw, zeros;
        for (int i = 0; i < processed.size(); ++i) {
            shifts << 200.0 + i;
            // A shift is the difference of two wave numbers, and 1e7 converts between nm and cm-1.
            // For shift 200: 1e7 / 785 = 12738.85, less 200 is 12538.85, and 1e7 divided by that
            // is about 797.52 nm.
            nm << 1e7 / (1e7 / 785.0 - shifts.last());
            rawShifts << 150.0 + 2.0 * i;
            rawNm << 1e7 / (1e7 / 785.0 - rawShifts.last());
            raw << 3000.0 + i;
            zeros << 0.0;
        }
        // Two groups of five arrays, raw before processed, each in the order wavelengths, shifts,
        // zeros and then the intensities twice. The arrays share one type, so the compiler does
        // not notice a swapped pair.
        dialog->setSpectrum(rawNm, rawShifts, zeros, raw, raw, nm, shifts, zeros, processed, processed, record);
    }
    // Prepares and fills the dialog as the window's command does, and lets the detection run.
    void open(bool reflection, const QVector<double> &processed, const QString &name = QStringLiteral("sample"),
              const QVariantMap &record = QVariantMap{{"laserlevel", "350"}, {"intgrtime", "200"}})
    {
        // Must come before the spectrum: preparing removes the curves, the peak rows and the
        // indices, and it starts the detection timer. A spectrum set earlier would lose its
        // curves.
        dialog->prepareForMode(reflection);
        useSpectrum(processed, record);
        dialog->setSpectrumName(name);
        dialog->show();
        // The timer id returns to 0 when the detection is through, and reading the peak table
        // before that would find it empty. The assertion leaves only this helper on failure; the
        // calling test goes on.
        ASSERT_TRUE(TestSupport::waitFor([&] { return dialog->detectionTimerId() == 0; }));
    }
    void pressOk()
    {
        // The records are emptied first, so lastPrompt() and dialogShown speak of this press
        // alone. click() runs the connected slots before it returns, so the outcome can be checked
        // directly afterwards.
        watch.prompts.clear();
        watch.dialogShown.clear();
        AddToBaseDialogProbe::buttonBox(*dialog)->button(QDialogButtonBox::Ok)->click();
    }
    QStringList column(int c) const
    {
        QStringList texts;
        // A cell without an item gives an empty string, which differs from the "0.000" of a
        // position that is not known.
        for (int r = 0; r < AddToBaseDialogProbe::peakTable(*dialog)->rowCount(); ++r)
            texts << (AddToBaseDialogProbe::peakTable(*dialog)->item(r, c) ? AddToBaseDialogProbe::peakTable(*dialog)->item(r, c)->text() : QString());
        return texts;
    }
    // Counted from outside the program's own connection, so a row must have been committed to be
    // seen here.
    int rows() { return cli("select count(*) from spectra;").toInt(); }
    QString lastPrompt() const
    {
        // Title and text are joined by a slash so that one comparison covers both. With no prompt
        // recorded the result is empty.
        return watch.prompts.isEmpty() ? QString() : watch.prompts.last().title + "/" + watch.prompts.last().text;
    }
    // Five peak rows with indices 10, 20, 30, 40, 50 and shifts 100 … 500.
    void fiveRows()
    {
        QVector<PeakRecord> peaks;
        for (int i = 0; i < 5; ++i)
            peaks << peak(0.0, 100.0 * (i + 1), 10.0 * (i + 1), 10 * (i + 1));
        // Reflection mode leaves the positions as given, while Raman mode would work out a
        // wavelength for each shift. The rows thus hold wavelength 0 and the plain shifts, and the
        // mode is set back for the test that follows.
        workbench.setRunningMode(RUNNING_MODE_REFLECTION);
        dialog->fillPeakTable(peaks);
        workbench.setRunningMode(RUNNING_MODE_RAMAN);
        ASSERT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->rowCount(), 5);
    }

    // The order of these members matters. The plotter takes the addresses of the store and the
    // marking host, which are therefore declared before it, and the dialog comes last because it
    // refers to the host and the workbench.
    WatchingPrompter watch;
    WorkbenchState workbench;
    TestAddHost host{library};
    MarkingHost markingHost;
    DataSource store;
    SpectrumPlotter plotter{&store, &markingHost};
    std::unique_ptr<AddToBaseDialog> dialog;
};

} // namespace

// Looks at the dialog straight after construction, with no prepareForMode() before it, so
// everything checked here must come from the constructor.
TEST_F(AddToBaseDialogTest, BuiltAsTheForm)
{
    EXPECT_EQ(dialog->size(), QSize(1000, 700));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Titled by what it does, not the program's bare name a window manager would show.
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("加入数据库"));
    EXPECT_FALSE(dialog->reflectionMode());

    auto *grid = dialog->findChild<QGridLayout *>();
    ASSERT_NE(grid, nullptr);
    // An empty grid cell or a widget that is not a label gives an empty text, so a misplaced label
    // appears as a failed comparison and not as a crash.
    const auto textAt = [&](int r, int c) -> QString {
        QLayoutItem *item = grid->itemAtPosition(r, c);
        auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        return label ? label->text() : QString();
    };
    const auto widgetAt = [&](int r, int c) -> QWidget * {
        QLayoutItem *item = grid->itemAtPosition(r, c);
        return item ? item->widget() : nullptr;
    };
    const struct
    {
        int row;
        const char *left;
        QWidget *leftField;
        // Null when the row has no second label. A field given without a label is then expected in
        // column 2 instead of 3, as with the new-category button in row 1; row 0 has neither, and
        // nothing is checked to its right.
        const char *right;
        QWidget *rightField;
    } form[] = {
        {0, "名称", AddToBaseDialogProbe::nameEdit(*dialog), nullptr, nullptr},
        {1, "类别", AddToBaseDialogProbe::categoryCombo(*dialog), nullptr, AddToBaseDialogProbe::newCategoryButton(*dialog)},
        {2, "积分时间", AddToBaseDialogProbe::integrationTimeEdit(*dialog), "激光能量", AddToBaseDialogProbe::laserLevelEdit(*dialog)},
        {3, "化学名称", AddToBaseDialogProbe::chemicalNameEdit(*dialog), "CAS号", AddToBaseDialogProbe::casNumberEdit(*dialog)},
        {4, "化学式", AddToBaseDialogProbe::formulaEdit(*dialog), "分子量", AddToBaseDialogProbe::weightEdit(*dialog)},
        {5, "易燃烧", AddToBaseDialogProbe::flammableCombo(*dialog), "光漂白", AddToBaseDialogProbe::photobleachingCombo(*dialog)},
        {6, "检测条件", AddToBaseDialogProbe::testConditionEdit(*dialog), "其他拉曼特性", AddToBaseDialogProbe::ramanPropertyEdit(*dialog)},
    };
    for (const auto &f : form) {
        EXPECT_EQ(textAt(f.row, 0), u(f.left)) << f.row;
        EXPECT_EQ(widgetAt(f.row, 1), f.leftField) << f.row;
        if (f.right) {
            EXPECT_EQ(textAt(f.row, 2), u(f.right)) << f.row;
            EXPECT_EQ(widgetAt(f.row, 3), f.rightField) << f.row;
        } else if (f.rightField) {
            EXPECT_EQ(widgetAt(f.row, 2), f.rightField) << f.row;
        }
    }
    EXPECT_EQ(AddToBaseDialogProbe::newCategoryButton(*dialog)->text(), u("新建类别"));
    for (QComboBox *box : {AddToBaseDialogProbe::flammableCombo(*dialog), AddToBaseDialogProbe::photobleachingCombo(*dialog)}) {
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), u("否"));
        EXPECT_EQ(box->itemText(1), u("是"));
    }
    QStringList categories;
    for (int i = 0; i < AddToBaseDialogProbe::categoryCombo(*dialog)->count(); ++i)
        categories << AddToBaseDialogProbe::categoryCombo(*dialog)->itemText(i);
    EXPECT_EQ(categories, library->getCategoryNames());

    // The left column (form over plot) and the right one (keep, delete, table) share a row 5 : 4,
    // the buttons below.
    auto *columns = qobject_cast<QHBoxLayout *>(dialog->layout()->itemAt(0)->layout());
    // The casts and lookups from here on depend on the exact nesting of the layouts. Another
    // layout or wrapper widget in between changes the indices below even if the dialog looks the
    // same.
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->stretch(0), 5);
    EXPECT_EQ(columns->stretch(1), 4);
    EXPECT_EQ(dialog->layout()->itemAt(1)->widget(), AddToBaseDialogProbe::buttonBox(*dialog));
    auto *left = columns->itemAt(0)->layout();
    EXPECT_EQ(left->itemAt(0)->layout(), grid);
    EXPECT_EQ(left->itemAt(1)->widget(), AddToBaseDialogProbe::plot(*dialog));
    auto *right = columns->itemAt(1)->layout();
    EXPECT_EQ(right->itemAt(0)->layout()->itemAt(0)->widget(), AddToBaseDialogProbe::keepPeaksButton(*dialog));
    EXPECT_EQ(right->itemAt(0)->layout()->itemAt(1)->widget(), AddToBaseDialogProbe::deletePeaksButton(*dialog));
    EXPECT_EQ(right->itemAt(1)->widget(), AddToBaseDialogProbe::peakTable(*dialog));
    EXPECT_EQ(AddToBaseDialogProbe::keepPeaksButton(*dialog)->text(), u("保留所选谱峰"));
    EXPECT_EQ(AddToBaseDialogProbe::deletePeaksButton(*dialog)->text(), u("删除所选谱峰"));
    EXPECT_EQ(AddToBaseDialogProbe::buttonBox(*dialog)->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    // The plot and the peak table.
    EXPECT_EQ(AddToBaseDialogProbe::plot(*dialog)->selectionRectMode(), QCP::srmNone);
    EXPECT_TRUE(AddToBaseDialogProbe::plot(*dialog)->interactions().testFlag(QCP::iRangeDrag));
    EXPECT_TRUE(AddToBaseDialogProbe::plot(*dialog)->legend->visible());
    QStringList headers;
    for (int c = 0; c < AddToBaseDialogProbe::peakTable(*dialog)->columnCount(); ++c)
        headers << AddToBaseDialogProbe::peakTable(*dialog)->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{u("拉曼（cm-1)"), u("波长（nm)"), u("峰强")}));
    EXPECT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->selectionMode(), QAbstractItemView::MultiSelection);
    EXPECT_TRUE(AddToBaseDialogProbe::peakTable(*dialog)->horizontalHeader()->cascadingSectionResizes());
    EXPECT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);

    // The four slots in their order, no signal of its own.
    const QMetaObject *meta = dialog->metaObject();
    QStringList slotNames;
    // Starting at methodOffset() leaves out the methods inherited from QDialog and its bases. The
    // meta object lists the slots in the order of their declaration, so adding, renaming or moving
    // one changes the expected list.
    for (int m = meta->methodOffset(); m < meta->methodCount(); ++m) {
        EXPECT_NE(meta->method(m).methodType(), QMetaMethod::Signal);
        if (meta->method(m).methodType() == QMetaMethod::Slot)
            slotNames << meta->method(m).methodSignature();
    }
    EXPECT_EQ(slotNames, (QStringList{"add()", "selectPeak()", "deletePeak()", "openCateDialog()"}));
}

TEST_F(AddToBaseDialogTest, CancelHidesAndTheTypingStays)
{
    open(false, gaussians(300, {}));
    // Neither the preparation nor the new spectrum touches this field, so the text has to survive
    // hiding and reopening. The name is different: open() sets it each time, and "second" replaces
    // the earlier one.
    AddToBaseDialogProbe::chemicalNameEdit(*dialog)->setText("kept");
    AddToBaseDialogProbe::buttonBox(*dialog)->button(QDialogButtonBox::Cancel)->click();
    EXPECT_FALSE(dialog->isVisible());
    open(false, gaussians(300, {}), "second");
    EXPECT_EQ(AddToBaseDialogProbe::chemicalNameEdit(*dialog)->text(), "kept");
    EXPECT_EQ(AddToBaseDialogProbe::nameEdit(*dialog)->text(), "second");
    EXPECT_EQ(rows(), 0);
}

TEST_F(AddToBaseDialogTest, PreparingFollowsTheModeAndReadsTheCategoriesAgain)
{
    const QList<QWidget *> ramanOnly{AddToBaseDialogProbe::laserLevelLabel(*dialog), AddToBaseDialogProbe::laserLevelEdit(*dialog), AddToBaseDialogProbe::ramanPropertyLabel(*dialog),
                                     AddToBaseDialogProbe::ramanPropertyEdit(*dialog)};
    // Inserted after the dialog was built, so its category box cannot know the entry until
    // prepareForMode() reads the library again.
    ASSERT_TRUE(library->insertCategory(QVariantMap{{"name", "added later"}}));
    // Rows and curves are put in first, because the checks for an empty table and plot would
    // otherwise pass without any clearing.
    fiveRows();
    useSpectrum(gaussians(100, {50}));
    ASSERT_EQ(AddToBaseDialogProbe::plot(*dialog)->graphCount(), 2);

    dialog->prepareForMode(true);
    EXPECT_TRUE(dialog->reflectionMode());
    EXPECT_EQ(AddToBaseDialogProbe::plot(*dialog)->graphCount(), 0);
    EXPECT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->rowCount(), 0);
    EXPECT_TRUE(dialog->peakIndices().isEmpty());
    // The timer is already running here although the dialog has not been shown: it is the
    // preparation that starts it, not the showing.
    EXPECT_NE(dialog->detectionTimerId(), 0);
    EXPECT_EQ(AddToBaseDialogProbe::categoryCombo(*dialog)->itemText(AddToBaseDialogProbe::categoryCombo(*dialog)->count() - 1), "added later");
    EXPECT_EQ(AddToBaseDialogProbe::categoryCombo(*dialog)->count(), library->getCategoryNames().size());
    // Labels and fields are switched together. The second half of the test checks that going back
    // to Raman mode enables the same four again.
    for (QWidget *cell : ramanOnly)
        EXPECT_FALSE(cell->isEnabled());
    // The other cells of those rows stay.
    EXPECT_TRUE(AddToBaseDialogProbe::integrationTimeEdit(*dialog)->isEnabled());
    EXPECT_TRUE(AddToBaseDialogProbe::testConditionEdit(*dialog)->isEnabled());

    dialog->prepareForMode(false);
    EXPECT_FALSE(dialog->reflectionMode());
    for (QWidget *cell : ramanOnly)
        EXPECT_TRUE(cell->isEnabled());
}

TEST_F(AddToBaseDialogTest, TheSpectrumFillsTwoFieldsAndTwoCurves)
{
    dialog->prepareForMode(false);
    // A typed value is put in to show that the record of the spectrum replaces it.
    AddToBaseDialogProbe::laserLevelEdit(*dialog)->setText("typed");
    useSpectrum(gaussians(100, {40}), QVariantMap{{"laserlevel", "450"}, {"intgrtime", "1500"}});
    EXPECT_EQ(AddToBaseDialogProbe::laserLevelEdit(*dialog)->text(), "450");
    EXPECT_EQ(AddToBaseDialogProbe::integrationTimeEdit(*dialog)->text(), "1500");
    ASSERT_EQ(AddToBaseDialogProbe::plot(*dialog)->graphCount(), 2);
    QCPGraph *raw = AddToBaseDialogProbe::plot(*dialog)->graph(0);
    QCPGraph *processed = AddToBaseDialogProbe::plot(*dialog)->graph(1);
    EXPECT_EQ(raw->name(), u("原始光谱"));
    EXPECT_EQ(processed->name(), u("数据处理光谱"));
    EXPECT_EQ(processed->pen().color(), QColor(Qt::red));
    EXPECT_NE(raw->pen().color(), QColor(Qt::red));
    EXPECT_EQ(raw->dataCount(), 100);
    EXPECT_EQ(processed->dataCount(), 100);
    // Raw x 150 … 348, processed x 200 … 299: the axes reach both.
    EXPECT_DOUBLE_EQ(AddToBaseDialogProbe::plot(*dialog)->xAxis->range().lower, 150.0);
    // The last raw sample lies at 150 + 2 * 99 = 348, beyond the processed end at 299, so the
    // upper limit comes from the raw curve.
    EXPECT_DOUBLE_EQ(AddToBaseDialogProbe::plot(*dialog)->xAxis->range().upper, 348.0);
    EXPECT_EQ(dialog->spectrum().processedRamanShifts.first(), 200.0);

    // A record without the keys empties the fields.
    dialog->prepareForMode(false);
    useSpectrum(gaussians(100, {40}));
    EXPECT_TRUE(AddToBaseDialogProbe::laserLevelEdit(*dialog)->text().isEmpty());
    EXPECT_TRUE(AddToBaseDialogProbe::integrationTimeEdit(*dialog)->text().isEmpty());
    // Still two curves and not four, because the preparation removed the earlier pair.
    EXPECT_EQ(AddToBaseDialogProbe::plot(*dialog)->graphCount(), 2);
}

TEST_F(AddToBaseDialogTest, DetectionMarksThePeaksOfTheProcessedSpectrumOnce)
{
    // Raman shifts 200 + i: peaks at 280, 530 and 610 cm-1.
    open(false, gaussians(600, {80, 330, 410}));
    // The indices are sample positions in the processed arrays. Sample 80 is at shift 200 + 80 =
    // 280, which is the first row of the table.
    ASSERT_EQ(dialog->peakIndices(), (QVector<int>{80, 330, 410}));
    EXPECT_EQ(column(0), (QStringList{"280.000", "530.000", "610.000"}));
    // The wavelength of each shift at 785 nm: 785·1e7 / (1e7 − 785·shift).
    QStringList nm;
    // The same relation as in useSpectrum(), solved for the wavelength: shift 280 gives 785e7 /
    // (1e7 - 219800), about 802.642 nm.
    for (double s : {280.0, 530.0, 610.0})
        nm << QString::asprintf("%.3f", 785.0 * 1e7 / (1e7 - 785.0 * s));
    EXPECT_EQ(column(1), nm);
    EXPECT_EQ(column(2), (QStringList{"1050", "1050", "1050"}));
    // The marks on the dialog's plot, and the peak page told once.
    EXPECT_GT(AddToBaseDialogProbe::plot(*dialog)->itemCount(), 0);
    EXPECT_EQ(markingHost.controls.pageTables, QList<int>{3});
    // Once per opening: nothing runs again by itself.
    QTest::qWait(50);
    EXPECT_EQ(markingHost.controls.pageTables, QList<int>{3});

    // On wavelength plots the processed wavelengths are searched; reflection mode completes nothing.
    ConfigManager::getInstance()->setXAxisType(1);
    // In this mode the table shows positions as the search found them. The search ran on
    // wavelengths, so the shift column stays at 0.000, while the indices are unchanged because
    // both axes belong to the same samples.
    workbench.setRunningMode(RUNNING_MODE_REFLECTION);
    open(true, gaussians(600, {80, 330, 410}));
    ASSERT_EQ(dialog->peakIndices(), (QVector<int>{80, 330, 410}));
    EXPECT_EQ(column(0), (QStringList{"0.000", "0.000", "0.000"}));
    EXPECT_EQ(column(1), (QStringList{QString::asprintf("%.3f", 1e7 / (1e7 / 785.0 - 280.0)),
                                      QString::asprintf("%.3f", 1e7 / (1e7 / 785.0 - 530.0)),
                                      QString::asprintf("%.3f", 1e7 / (1e7 / 785.0 - 610.0))}));
}

TEST_F(AddToBaseDialogTest, TheTableShowsCompletedPositions)
{
    const struct
    {
        const char *what;
        int mode;
        double laser;
        PeakRecord given;
        // Positions are expected with three decimals. The intensity has up to six significant
        // digits and no trailing zeros: 1234.5678 becomes 1234.57, and 99.0 becomes 99.
        const char *shift, *nm, *intensity;
    } cases[] = {
        // 1e7/785 − 1e7/800 = 238.8535…
        {"wavelength only", RUNNING_MODE_RAMAN, 785.0, peak(800.0, 0.0, 1234.5678, 7), "238.854", "800.000", "1234.57"},
        // 785·1e7 / (1e7 − 785·1000) = 851.8719…
        {"shift only", RUNNING_MODE_RAMAN, 785.0, peak(0.0, 1000.0, 99.0, 8), "1000.000", "851.872", "99"},
        {"shift replaces the wavelength", RUNNING_MODE_RAMAN, 785.0, peak(790.0, 1000.0, 1.0, 8), "1000.000",
         "851.872", "1"},
        {"neither", RUNNING_MODE_RAMAN, 785.0, peak(0.0, 0.0, 0.5, 9), "0.000", "0.000", "0.5"},
        {"reflection", RUNNING_MODE_REFLECTION, 785.0, peak(800.0, 0.0, 2.0, 3), "0.000", "800.000", "2"},
        // No excitation wavelength: the shared conversion's 785 nm.
        {"no laser", RUNNING_MODE_RAMAN, 0.0, peak(800.0, 0.0, 3.0, 4), "238.854", "800.000", "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        workbench.setRunningMode(c.mode);
        // Set before the fill, because the missing position is worked out when the table is filled
        // and not when it is read.
        host.laser = c.laser;
        dialog->fillPeakTable({c.given});
        // One row after every case, so a fill replaces the earlier rows and does not add to them.
        ASSERT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->rowCount(), 1);
        EXPECT_EQ(column(0), QStringList{c.shift});
        EXPECT_EQ(column(1), QStringList{c.nm});
        EXPECT_EQ(column(2), QStringList{c.intensity});
        EXPECT_EQ(dialog->peakIndices(), QVector<int>{c.given.peakIndex});
        for (int col = 0; col < 3; ++col) {
            const QTableWidgetItem *cell = AddToBaseDialogProbe::peakTable(*dialog)->item(0, col);
            EXPECT_EQ(cell->textAlignment(), int(Qt::AlignCenter));
            EXPECT_EQ(cell->font().family(), "Tahoma");
            EXPECT_EQ(cell->font().pointSize(), 7);
        }
    }
}

TEST_F(AddToBaseDialogTest, KeepingAndDeletingKeepRowsAndIndicesTogether)
{
    const struct
    {
        const char *what;
        bool keep;
        // Rows in the order they are selected. {1, 3} and {3, 1} must leave the same result: once
        // row 1 is removed, the former row 3 is row 2, so removal must not depend on the order of
        // the selection.
        QList<int> selected;
        QMessageBox::StandardButton answer;
        QStringList shiftsLeft;
        // Must match the rows left in the table, since the index list is stored next to the shifts
        // and intensities. Deleting rows 1 and 3 takes out 20 and 40 and leaves 10, 30, 50.
        QVector<int> indicesLeft;
    } cases[] = {
        {"keep 1 and 3", true, {1, 3}, QMessageBox::Yes, {"200.000", "400.000"}, {20, 40}},
        {"delete 1 and 3", false, {1, 3}, QMessageBox::Yes, {"100.000", "300.000", "500.000"}, {10, 30, 50}},
        {"delete 3 then 1", false, {3, 1}, QMessageBox::Yes, {"100.000", "300.000", "500.000"}, {10, 30, 50}},
        {"keep nothing", true, {}, QMessageBox::Yes, {}, {}},
        {"keep refused", true, {1}, QMessageBox::No, {"100.000", "200.000", "300.000", "400.000", "500.000"},
         {10, 20, 30, 40, 50}},
        {"delete refused", false, {1}, QMessageBox::No, {"100.000", "200.000", "300.000", "400.000", "500.000"},
         {10, 20, 30, 40, 50}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fiveRows();
        // The table is in multi-selection mode, where selectRow() adds to what is selected.
        // Without the clearing, rows of the preceding case could count as well.
        AddToBaseDialogProbe::peakTable(*dialog)->clearSelection();
        for (int r : c.selected)
            AddToBaseDialogProbe::peakTable(*dialog)->selectRow(r);
        watch.prompts.clear();
        watch.buttonAnswers = {c.answer};
        (c.keep ? AddToBaseDialogProbe::keepPeaksButton(*dialog) : AddToBaseDialogProbe::deletePeaksButton(*dialog))->click();
        ASSERT_EQ(watch.prompts.size(), 1);
        // Both boxes ask for a Yes or No under the same title, but keeping uses a question box and
        // deleting an information box. The information box therefore needs a scripted answer too.
        EXPECT_EQ(watch.prompts[0].kind, c.keep ? "question" : "information");
        EXPECT_EQ(watch.prompts[0].title, u("保留数据"));
        EXPECT_EQ(watch.prompts[0].text,
                  c.keep ? u("是否保留当前已选择的数据，同时删除其他未选择的数据？") : u("是否删除当前数据？"));
        EXPECT_EQ(column(0), c.shiftsLeft);
        EXPECT_EQ(dialog->peakIndices(), c.indicesLeft);
        EXPECT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->rowCount(), dialog->peakIndices().size());
    }

    // Deleting with no row selected only says so.
    fiveRows();
    AddToBaseDialogProbe::peakTable(*dialog)->clearSelection();
    watch.prompts.clear();
    AddToBaseDialogProbe::deletePeaksButton(*dialog)->click();
    // With nothing selected the deletion stops before asking. Keeping behaves differently: with
    // nothing selected it asks, and Yes empties the table, as the "keep nothing" case shows.
    EXPECT_TRUE(watch.prompts.isEmpty());
    EXPECT_EQ(toasts(), QStringList{u("未选择谱峰数据")});
    EXPECT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->rowCount(), 5);
}

TEST_F(AddToBaseDialogTest, TheFormIsCheckedBeforeAnythingIsStored)
{
    const struct
    {
        const char *name, *integration, *laser;
        bool reflection;
        const char *refusal; // nullptr: stored
    } cases[] = {
        {"   ", "100", "300", false, "请输入正确的名称"},
        {"", "100", "300", false, "请输入正确的名称"},
        {"a b", "100", "300", false, nullptr},
        {"n", "-5", "300", false, "请输入正确的积分时间"},
        {"n", "1e3", "300", false, "请输入正确的积分时间"},
        {"n", "10 ", "300", false, "请输入正确的积分时间"},
        {"n", "", "300", false, "请输入正确的积分时间"},
        {"n", "1.2.3", "300", false, nullptr},
        {"n", "100", "", false, "请输入正确的激光能量"},
        {"n", "100", "abc", false, "请输入正确的激光能量"},
        {"n", "100", "", true, nullptr},
        {"n", "100", "abc", true, nullptr},
        // The name is checked first.
        {" ", "x", "y", false, "请输入正确的名称"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.integration + "|" + c.laser);
        open(c.reflection, gaussians(200, {}));
        // The fields are written after open(), because handing over the spectrum fills in the
        // integration time and laser level from the record, and open() sets the name.
        AddToBaseDialogProbe::nameEdit(*dialog)->setText(u(c.name));
        AddToBaseDialogProbe::integrationTimeEdit(*dialog)->setText(c.integration);
        AddToBaseDialogProbe::laserLevelEdit(*dialog)->setText(c.laser);
        // Taken anew for each case, since all cases share one library and the stored entries add
        // up.
        const int before = rows();
        pressOk();
        if (c.refusal) {
            EXPECT_EQ(lastPrompt(), u("问题/") + u(c.refusal));
            EXPECT_EQ(rows(), before);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(AddToBaseDialogProbe::nameEdit(*dialog)->text(), u(c.name));
        } else {
            EXPECT_EQ(lastPrompt(), u("添加数据/成功加入数据库当中"));
            ASSERT_EQ(rows(), before + 1);
            // quote() keeps numbers and texts apart: a number comes back bare as 300.0, a text in
            // quotes as 'abc'. Reflection mode does not check the laser level, so an empty or
            // non-numeric one reaches the record as text. The highest id picks the entry just
            // added.
            EXPECT_EQ(cli("select name || '|' || quote(intgrtime) || '|' || quote(laserlevel) from spectra "
                          "order by id desc limit 1;"),
                      QString("%1|%2|%3")
                          .arg(u(c.name))
                          .arg(QString(c.integration) == "1.2.3" ? "0.0" : "100.0")
                          .arg(QString(c.laser).isEmpty() ? "''"
                               : QString(c.laser) == "abc" ? "'abc'"
                                                           : "300.0"));
        }
    }
}

TEST_F(AddToBaseDialogTest, TheLocalRecordHoldsTheSpectrumAndThePeaksAsShown)
{
    // Different from 785 so that the record shows what follows the host. The laserlength column is
    // expected as 785.0 all the same.
    host.laser = 784.2;
    host.averaging = 16;
    open(false, gaussians(600, {80, 330, 410}), "entry");
    ASSERT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->rowCount(), 3);
    // Keep the first and last peak.
    AddToBaseDialogProbe::peakTable(*dialog)->selectRow(0);
    // Adds to the selection of row 0 and does not replace it, as the table selects in
    // multi-selection mode.
    AddToBaseDialogProbe::peakTable(*dialog)->selectRow(2);
    watch.buttonAnswers = {QMessageBox::Yes};
    AddToBaseDialogProbe::keepPeaksButton(*dialog)->click();
    ASSERT_EQ(dialog->peakIndices(), (QVector<int>{80, 410}));
    // Ids -1, 0, 1, …: the second entry is category 0.
    ASSERT_EQ(library->getCategoryIds().mid(0, 2), (QList<int>{-1, 0}));
    AddToBaseDialogProbe::categoryCombo(*dialog)->setCurrentIndex(1);
    AddToBaseDialogProbe::chemicalNameEdit(*dialog)->setText(u("乙醇"));
    AddToBaseDialogProbe::casNumberEdit(*dialog)->setText("64-17-5");
    AddToBaseDialogProbe::formulaEdit(*dialog)->setText("C2H6O");
    AddToBaseDialogProbe::weightEdit(*dialog)->setText("46.07");
    // One second of room on both sides, so a store that falls close to a change of second still
    // lies within the window.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    pressOk();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    ASSERT_EQ(lastPrompt(), u("添加数据/成功加入数据库当中"));
    // Hidden before the box was shown.
    EXPECT_EQ(watch.dialogShown, QList<bool>{false});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(host.browserSearches, 1);
    ASSERT_EQ(rows(), 1);
    // Joined into one line so that a single comparison covers the record. 350.0 and 200.0 come
    // from the default record in open(), and both lengths are the 600 samples. quote() on the last
    // two columns tells an empty text from NULL.
    EXPECT_EQ(cli("select name || '|' || iupacname || '|' || casno || '|' || formula || '|' || weight || '|' || "
                  "cateid || '|' || catename || '|' || laserlength || '|' || laserlevel || '|' || intgrtime || '|' || "
                  "orglength || '|' || prelength || '|' || quote(inchikey) || '|' || quote(comment) from spectra;"),
              u("entry|乙醇|64-17-5|C2H6O|46.07|0|") + library->getCategoryNames().value(1)
                  + "|785.0|350.0|200.0|600|600|''|''");
    for (const char *key : {"modifydate", "createdate"}) {
        const QString stamp = cli(QString("select %1 from spectra;").arg(key));
        const QDateTime time = QDateTime::fromString(stamp, "yyyy-MM-dd hh:mm:ss");
        EXPECT_TRUE(time.isValid()) << stamp.toStdString();
        // The stored time has no fraction of a second, so the lower limit must lose its own. If
        // before is 12:00:05.700, a stamp of 12:00:05 would otherwise count as too early.
        EXPECT_TRUE(time >= before.addMSecs(-before.time().msec()) && time <= after) << stamp.toStdString();
    }

    // The blobs as Python's struct reads them (big-endian), against the arrays given.
    const LibraryEntrySpectrum &s = dialog->spectrum();
    const QString dir = TestSupport::makeTempDir("blobs");
    // Writes one array to a text file for the script, which reads one number per line. The script
    // compares for equality without tolerance, so the text has to reproduce every double exactly.
    const auto numbers = [&](const char *name, const QVector<double> &v) {
        return TestSupport::writeNumbers(dir + "/" + name, std::vector<double>(v.begin(), v.end()));
    };
    bool ok = false;
    // The length of a blob gives the number of values: doubles take 8 bytes and indices 4, so the
    // two kept peaks are 16 bytes of shifts and 8 bytes of indices. The files must be passed in
    // the order of the first four selected columns. Note that orgwavelength is compared with raw
    // wavelengths, but prewavelength with the processed Raman shifts.
    const QString answer = TestSupport::runPython(R"(
import sqlite3, struct, sys
db = sqlite3.connect(sys.argv[1])
row = db.execute('select orgwavelength, orgintensity, prewavelength, preintensity, peakshift, peakintensity, '
                 'peakrshitidx from spectra').fetchone()
def d(b): return list(struct.unpack('>%dd' % (len(b) // 8), b))
def read(p): return [float(l) for l in open(p) if l.strip()]
want = [read(p) for p in sys.argv[2:6]]
got = [d(row[i]) for i in range(4)]
print('arrays', all(g == w for g, w in zip(got, want)))
print('shifts', ' '.join('%.3f' % v for v in d(row[4])))
print('intensities', ' '.join('%g' % v for v in d(row[5])))
print('indices', ' '.join(str(v) for v in struct.unpack('>%di' % (len(row[6]) // 4), row[6])))
)",
                                                  {library->localStore()->filePath(), numbers("org-x", s.wavelengths),
                                                   numbers("org-y", s.rawSpectrum),
                                                   numbers("pre-x", s.processedRamanShifts),
                                                   numbers("pre-y", s.processedSpectrum)},
                                                  &ok);
    ASSERT_TRUE(ok) << answer.toStdString();
    // Sample 330, at shift 530, was taken out in the table and must be missing from all three peak
    // blobs, or shifts, intensities and indices would no longer belong together.
    EXPECT_EQ(answer.trimmed().split('\n'),
              (QStringList{"arrays True", "shifts 280.000 610.000", "intensities 1050 1050", "indices 80 410"}));

    // The same spectrum again: a second entry.
    open(false, gaussians(600, {80, 330, 410}), "entry");
    // Nothing refuses a name that is already in the library; the second press adds a row of its
    // own.
    pressOk();
    EXPECT_EQ(cli("select count(*) from spectra where name = 'entry';"), "2");
}

TEST_F(AddToBaseDialogTest, WithoutCategoryOrPeaksTheEntryStoresNone)
{
    // A library without categories: id -1, no name.
    ASSERT_TRUE(library->execSql("delete from category"));
    // A flat spectrum has no peak.
    open(false, gaussians(300, {}), "plain");
    // open() prepares the dialog, which reads the categories again, so the entries filled in at
    // construction are gone as well.
    EXPECT_EQ(AddToBaseDialogProbe::categoryCombo(*dialog)->count(), 0);
    EXPECT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->rowCount(), 0);
    pressOk();
    ASSERT_EQ(lastPrompt(), u("添加数据/成功加入数据库当中"));
    // An empty blob (which the driver may store as NULL) holds no peak.
    EXPECT_EQ(cli("select cateid || '|' || quote(catename) || '|' || ifnull(length(peakshift), 0) || '|' || "
                  "ifnull(length(peakintensity), 0) || '|' || ifnull(length(peakrshitidx), 0) from spectra;"),
              "-1|''|0|0|0");
}

TEST_F(AddToBaseDialogTest, ReopeningWithoutPeaksShowsAndStoresNone)
{
    open(false, gaussians(600, {100, 300}), "first");
    ASSERT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->rowCount(), 2);
    // Marks must exist at this point, or the later check for none would prove nothing.
    const int itemsBefore = AddToBaseDialogProbe::plot(*dialog)->itemCount();
    ASSERT_GT(itemsBefore, 0);
    AddToBaseDialogProbe::buttonBox(*dialog)->button(QDialogButtonBox::Cancel)->click();

    // The same dialog object is opened again, since Cancel only hid it. Rows, indices and marks of
    // the first spectrum would stay in it if the preparation did not remove them.
    open(false, gaussians(600, {}), "second");
    EXPECT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->rowCount(), 0);
    EXPECT_TRUE(dialog->peakIndices().isEmpty());
    // The marks of the first spectrum are gone with it.
    EXPECT_EQ(AddToBaseDialogProbe::plot(*dialog)->itemCount(), 0);
    pressOk();
    EXPECT_EQ(cli("select ifnull(length(peakshift), 0) || '|' || ifnull(length(peakrshitidx), 0) from spectra "
                  "where name = 'second';"),
              "0|0");
}

TEST_F(AddToBaseDialogTest, AFailedInsertKeepsTheDialogAndItsEntries)
{
    open(false, gaussians(300, {40, 120}), "kept");
    AddToBaseDialogProbe::casNumberEdit(*dialog)->setText("1-2-3");
    // Closed after the dialog has been opened and filled, so that the insert is what fails and not
    // the reading of the categories.
    library->closeDatabase();
    pressOk();
    EXPECT_EQ(lastPrompt(), u("添加数据/数据库添加失败"));
    // The failure box appears over the open dialog. After a successful insert the dialog is hidden
    // before the box.
    EXPECT_EQ(watch.dialogShown, QList<bool>{true});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(AddToBaseDialogProbe::nameEdit(*dialog)->text(), "kept");
    EXPECT_EQ(AddToBaseDialogProbe::casNumberEdit(*dialog)->text(), "1-2-3");
    EXPECT_EQ(AddToBaseDialogProbe::peakTable(*dialog)->rowCount(), 2);
    EXPECT_TRUE(AddToBaseDialogProbe::buttonBox(*dialog)->button(QDialogButtonBox::Ok)->isEnabled());
    // The browser is asked all the same.
    EXPECT_EQ(host.browserSearches, 1);
}

TEST_F(AddToBaseDialogTest, TheNetworkLibraryGetsTheUploadForm)
{
    // A server that answers keeps the full time-outs: shortened, a busy machine missed them.
    FixedWaits::setScale(1.0);
    FakeLibraryServer server;
    ASSERT_TRUE(server.isRunning());
    // The categories come from the server here, and the ids have gaps. The entry at position 1 has
    // id 5, so the upload below shows that the id is sent and not the position in the box.
    ASSERT_TRUE(logInToServer(server, QJsonArray{QJsonObject{{"id", -1}, {"name", u("未知")}},
                                                 QJsonObject{{"id", 5}, {"name", u("有机物")}}}));
    host.averaging = 8;
    open(false, gaussians(300, {40, 120}), "cloud entry");
    ASSERT_EQ(AddToBaseDialogProbe::categoryCombo(*dialog)->count(), 2);
    AddToBaseDialogProbe::categoryCombo(*dialog)->setCurrentIndex(1);
    // Result code 1 is the one taken as success; the end of this test expects a failure for 0 and
    // 2.
    server.answer("/api/uploadspectradatainfo", QJsonObject{{"resultCode", 1}});
    // Drops the requests of the login and the opening, so those listed afterwards belong to the
    // press of OK.
    server.clearRequests();
    pressOk();
    ASSERT_EQ(lastPrompt(), u("添加数据/成功加入数据库当中"));
    QList<FakeLibraryServer::Request> uploads = server.requestsTo("/api/uploadspectradatainfo");
    ASSERT_EQ(uploads.size(), 1);
    const FakeLibraryServer::Request &form = uploads[0];
    EXPECT_TRUE(form.formError.isEmpty()) << form.formError.toStdString();
    // The complete number of fields, so a field added to or removed from the upload fails here
    // even if no other line mentions it.
    EXPECT_EQ(form.formKeys().size(), 50);
    EXPECT_EQ(form.formValue("reserve1"), u("可燃烧:否,光漂白:否,测试条件:,拉曼特性:"));
    EXPECT_EQ(form.formValue("average"), "8");
    EXPECT_EQ(form.formValue("name"), "cloud entry");
    EXPECT_EQ(form.formValue("cateid"), "5");
    EXPECT_EQ(form.formValue("catename"), u("有机物"));
    EXPECT_EQ(form.formValue("peakindex"), "[40,120]");
    EXPECT_EQ(form.formValue("peaklength"), "2");
    // Peaks at samples 40 and 120 lie at shifts 200 + 40 = 240 and 200 + 120 = 320. The lists have
    // the same order and length as peakindex, and peaklength carries the number of peaks.
    EXPECT_EQ(form.formValue("peakshift"), "[240,320]");
    EXPECT_EQ(form.formValue("peakintensity"), "[1050,1050]");
    EXPECT_EQ(form.formValue("incident_wavelength"), "785");
    EXPECT_EQ(form.formValue("ramanlength"), "300");
    EXPECT_TRUE(form.formValue("ramanshift").startsWith("[200,201,202,"));
    EXPECT_TRUE(form.formValue("wavelength").startsWith("["));
    // A list of n numbers has n - 1 commas, so 299 commas stand for 300 samples.
    EXPECT_EQ(form.formValue("wavelength").count(',') + 1, 300);

    // "是" and the texts.
    open(false, gaussians(300, {}), "cloud entry 2");
    AddToBaseDialogProbe::flammableCombo(*dialog)->setCurrentIndex(1);
    AddToBaseDialogProbe::photobleachingCombo(*dialog)->setCurrentIndex(1);
    AddToBaseDialogProbe::testConditionEdit(*dialog)->setText(u("常温"));
    AddToBaseDialogProbe::ramanPropertyEdit(*dialog)->setText(u("弱荧光"));
    server.clearRequests();
    pressOk();
    uploads = server.requestsTo("/api/uploadspectradatainfo");
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].formValue("reserve1"), u("可燃烧:是,光漂白:是,测试条件:常温,拉曼特性:弱荧光"));
    // Without peaks the field is empty, not an empty list in brackets.
    EXPECT_TRUE(uploads[0].formValue("peakindex").isEmpty());

    // A refused upload: the failure, the dialog still there.
    for (int code : {0, 2}) {
        SCOPED_TRACE(code);
        open(false, gaussians(300, {}), "refused");
        server.answer("/api/uploadspectradatainfo", QJsonObject{{"resultCode", code}});
        pressOk();
        EXPECT_EQ(lastPrompt(), u("添加数据/数据库添加失败"));
        EXPECT_TRUE(dialog->isVisible());
    }
}

TEST_F(AddToBaseDialogTest, OkWaitsDisabledWhileTheUploadIsUnderWay)
{
    // The login is answered and keeps its full time-out; only the silent upload's is shortened.
    FixedWaits::setScale(1.0);
    FakeLibraryServer server;
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(logInToServer(server, QJsonArray()));
    open(false, gaussians(300, {}), "slow");
    // The server never answers: the wait ends by its time-out, shortened here.
    server.answerSequence("/api/uploadspectradatainfo", QJsonArray{QJsonObject{{"silent", true}}});
    // Shortened after the login and the detection are done, so the short time-out applies to the
    // upload alone.
    FixedWaits::setScale(0.001);
    int clicksTaken = -1;
    bool enabledDuring = true;
    // Fires when events are next processed, which happens inside the wait of the upload that
    // pressOk() starts. If it did not run in that time, enabledDuring would keep its initial true
    // and the test would fail.
    QTimer::singleShot(0, [&] {
        QPushButton *ok = AddToBaseDialogProbe::buttonBox(*dialog)->button(QDialogButtonBox::Ok);
        enabledDuring = ok->isEnabled();
        // A second click during the wait reaches nothing.
        ok->click();
        clicksTaken = server.requestsTo("/api/uploadspectradatainfo").size();
    });
    pressOk();
    EXPECT_FALSE(enabledDuring);
    // At most one, since the server may not have read the first request yet when the lambda looks.
    // The exact count is checked after the wait is over.
    EXPECT_LE(clicksTaken, 1);
    EXPECT_EQ(lastPrompt(), u("添加数据/数据库添加失败"));
    // Exactly one request altogether, so the click on the disabled button started no second
    // upload.
    EXPECT_EQ(server.requestsTo("/api/uploadspectradatainfo").size(), 1);
    // The button must come back after a failure too, or the user could not try again with the
    // entries still in the dialog.
    EXPECT_TRUE(AddToBaseDialogProbe::buttonBox(*dialog)->button(QDialogButtonBox::Ok)->isEnabled());
}

TEST_F(AddToBaseDialogTest, TheCategoryEditorRunsModallyAndItsCategoriesAppear)
{
    bool modal = false;
    // Called by the watching prompter while the click on the new-category button is still being
    // handled. The captured variables are locals of this test and outlive that click.
    watch.onDialog = [&](QDialog *d) {
        auto *editor = qobject_cast<AddCategoryDialog *>(d);
        ASSERT_NE(editor, nullptr);
        modal = editor->isModal();
        AddCategoryDialogProbe::nameEdit(*editor)->setText("from the editor");
        AddCategoryDialogProbe::addButton(*editor)->click();
    };
    const int before = AddToBaseDialogProbe::categoryCombo(*dialog)->count();
    AddToBaseDialogProbe::newCategoryButton(*dialog)->click();
    // The editor itself is the one recorded prompt, so adding the category raised no further box.
    ASSERT_EQ(watch.prompts.size(), 1);
    EXPECT_EQ(watch.prompts[0].kind, "dialog");
    EXPECT_TRUE(modal);
    // Read without reopening the dialog: the box must be filled again as soon as the editor has
    // finished.
    EXPECT_EQ(AddToBaseDialogProbe::categoryCombo(*dialog)->count(), before + 1);
    EXPECT_TRUE(AddToBaseDialogProbe::categoryCombo(*dialog)->findText("from the editor") >= 0);
    // The editor, never shown, goes.
    EXPECT_TRUE(TestSupport::waitFor([] { return TestSupport::liveWidgets<AddCategoryDialog>().isEmpty(); }));
}

// The spectrum added in local mode is in the library, the browser is asked to show it, and the
// next HQI search of the search panel names it first for the same spectrum.
TEST_F(AddToBaseDialogTest, AnAddedSpectrumIsFoundByTheNextSearch)
{
    // Other entries for the search to rank. With the new spectrum alone in the library, first
    // place would mean nothing.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(library->insertSpectrum(LibraryTestSupport::storedSpectrum(QString("other-%1").arg(k), 1, 40)));
    // The same array is added to the library and later given to the search as its sample, which is
    // why a full score can be expected.
    const QVector<double> y = gaussians(600, {80, 330, 410});
    open(false, y, "new substance");
    pressOk();
    ASSERT_EQ(lastPrompt(), u("添加数据/成功加入数据库当中"));
    EXPECT_EQ(host.browserSearches, 1);
    QStringList names;
    for (const QVariantMap &r : library->getAllSpectra())
        names << r.value("name").toString();
    EXPECT_TRUE(names.contains("new substance")) << names.join(",").toStdString();

    // The search reaches the library, the plot and the sample; its other neighbours are absent.
    struct SearchLibrary : LibraryRecordSource
    {
        DbManager *library = nullptr;
        QList<QVariantMap> libraryRecords() const override { return library->getAllSpectra(); }
    } searchLibrary;
    struct SearchWindow : SearchWindowHost
    {
        SpectrumPlotter *curves = nullptr;
        SpectrumPlotter *plotter() const override { return curves; }
    } searchWindow;
    struct SearchRecords : SearchRecordsHost
    {
        QVector<double> x, y;
        // Returning true tells the panel that there is a sample; the x and y values handed out are
        // set further down.
        bool sample(QVector<double> *sx, QVector<double> *sy) const override
        {
            *sx = x;
            *sy = y;
            return true;
        }
    } searchRecords;
    SearchProcessingHost searchProcessing;
    SearchDeviceHost searchDevice;
    SearchRemoteHost searchRemote;
    QCustomPlot searchPlot;
    // Has neither a data store nor a host and gets its plot by setPlot(). It is declared after
    // that plot, so it is destroyed before it.
    SpectrumPlotter curves(nullptr, nullptr);
    curves.setPlot(&searchPlot);
    searchWindow.curves = &curves;
    searchLibrary.library = library.get();
    // The dialog is hidden by now but still holds its spectrum. Taking the shifts from there gives
    // the sample the same x axis as the stored entry.
    searchRecords.x = dialog->spectrum().processedRamanShifts;
    searchRecords.y = y;
    ConfigManager::getInstance()->setIdentifyAlgorithm(0);
    // Filled by position, so the hosts must stay in the order in which the struct declares them.
    const SearchPanelHosts searchHosts{searchLibrary, searchRecords, searchProcessing,
                                       searchDevice, searchWindow, searchRemote};
    SearchResultWidget panel(searchHosts, 0);
    // With a threshold of 0 a low score does not remove an entry, so a failure points to the
    // ranking and not to the limit.
    panel.findChild<QLineEdit *>("thresholdEdit")->setText("0");
    ASSERT_TRUE(panel.search(1));
    ASSERT_FALSE(panel.results.isEmpty());
    EXPECT_EQ(panel.results[0]["name"].toString(), "new substance");
    // Sample and entry are the same curve on the same axis, which makes the score 100. The
    // tolerance covers rounding in the calculation.
    EXPECT_NEAR(panel.results[0]["fcorr"].toDouble(), 100.0, 1e-6);
}
