// The feature-peak entry dialog and the duplicate-feature confirmation, offscreen: the features of
// a synthetic Raman spectrum, the table edits and deletions, and the store flow against a real
// feature database (made and read back with the sqlite3 tool). Every box goes through the
// scripted prompter; the confirmation's own loop is answered by clicks and closes as it appears.
#include "AddToPyMixtureDBDialogProbe.h"
#include "ui/identification/AddToPyMixtureDBDialog.h"
#include "FeatureDatabaseFixture.h"
#include "identification/service/FeaturePeakFinder.h"
#include "identification/service/FeaturePeaksCheckThread.h"
#include "ui/identification/RepeatFeatureConfirmDialog.h"
#include "ScriptedPrompter.h"
#include "SearchTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include "ui/plots/QcpInclude.h"

namespace {

// Index i stands for shift 500 + i, so the 1001 points run from 500 to 1500. The tests rely on
// this when they turn a shift into an index by hand: shift 900 is y[400].
QVector<double> entryAxis()
{
    return SearchTestSupport::axis(500.0, 1.0, 1001);
}

// Use whole numbers between 500 and 1500 as centres, so that each apex falls on an axis point and
// a test can read its height straight from the returned list.
QVector<double> entrySpectrum(const QVector<double> &centres)
{
    return SearchTestSupport::lorentzians(entryAxis(), centres, 6.0, 20000.0);
}

// Each test gets a scripted prompter, a reset database helper and a new application directory. A
// test that needs a database creates it in appDir before open(), because the check starts as soon
// as the dialog gets its spectrum.
class FeatureEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This comes before any dialog exists, so a box raised while the spectrum is being loaded
        // already lands in the script instead of blocking the run.
        Prompter::setInstance(&prompter);
        // The helper is shared by the whole process, so it is reset on both sides of a test;
        // otherwise a test could go on with the state its predecessor left for another directory.
        PyMixtureDBHelper::resetInstance();
        appDir = LibraryTestSupport::freshApplicationDir();
    }
    void TearDown() override
    {
        // The dialog goes first, while the scripted prompter is still installed and before the
        // helper its check may use is reset.
        dialog.reset();
        Prompter::setInstance(nullptr);
        PyMixtureDBHelper::resetInstance();
    }

    // A dialog over the spectrum, its check ended.
    void open(const QVector<double> &y, const QVector<double> &x = entryAxis())
    {
        // Calling open() again in one test replaces the former dialog, so pointers to its table or
        // buttons must not be kept across calls.
        dialog = std::make_unique<AddToPyMixtureDBDialog>();
        // The three numbers are the laser level, laser wave and integration time; later tests look
        // for 2, 785 and 1500 in the dialog and in the stored row.
        dialog->setSpectrumData(2, 785, 1500, x, y);
        // The store button becomes enabled when the check ends, so it serves as the end signal. A
        // failed ASSERT here leaves only open(), not the calling test, which then runs on.
        ASSERT_TRUE(TestSupport::waitFor([&] { return AddToPyMixtureDBDialogProbe::storeButton(*dialog)->isEnabled(); }));
    }

    // Reads the position in dialog->features that the cell carries. It equals the row only until a
    // row is deleted. The cell must exist, since item() is dereferenced unchecked.
    int featureIndexOfRow(int row, int column = 0) const
    {
        return AddToPyMixtureDBDialogProbe::featureTable(*dialog)->item(row, column)->data(AddToPyMixtureDBDialog::featureIndexRole).toInt();
    }

    // The result is the text the sqlite3 tool prints, so callers compare with "0" or "3" and not
    // with numbers. The table name goes into the statement as it is.
    QString count(const QString &table) const
    {
        return FeatureDatabase::sql(appDir, QString("SELECT count(*) FROM %1;").arg(table));
    }

    // Answers each question of the confirmation as it appears, by its title; the titles asked land
    // in asked. The answer is the dialog's button to click, or nullptr to close its window.
    void answerConfirmations(std::function<QPushButton *(RepeatFeatureConfirmDialog *, const QString &)> answer)
    {
        // Must be called before the click on the store button: that click returns only when the
        // store flow is over, and the timer fires inside the confirmation's own loop. A second
        // call destroys the former timer and with it the former answers, while asked keeps
        // growing.
        answering = std::make_unique<QTimer>();
        answering->setInterval(5);
        QObject::connect(answering.get(), &QTimer::timeout, [this, answer] {
            for (RepeatFeatureConfirmDialog *d : TestSupport::liveWidgets<RepeatFeatureConfirmDialog>()) {
                // The timer may tick again before an answered dialog is gone. Without the test on
                // choice, one question would be recorded and answered twice.
                if (!d->isVisible() || d->choice != RepeatFeatureConfirmDialog::NoChoice)
                    continue;
                const QString title = d->findChild<QLabel *>("titleLabel")->text();
                // Recorded before the answer is given, so a question that gets closed counts as
                // well.
                asked << title;
                if (QPushButton *button = answer(d, title))
                    QTest::mouseClick(button, Qt::LeftButton);
                else
                    d->close();
            }
        });
        answering->start();
    }

    // Declared before the dialog, so it outlives it even if the members are destroyed without
    // TearDown.
    ScriptedPrompter prompter;
    QString appDir;
    std::unique_ptr<AddToPyMixtureDBDialog> dialog;
    std::unique_ptr<QTimer> answering;
    QStringList asked;
};

// Joins title and text as "title/text", so one comparison covers both. An empty result means that
// nothing was prompted.
QString lastText(const ScriptedPrompter &p)
{
    return p.prompts.isEmpty() ? QString() : p.prompts.last().title + "/" + p.prompts.last().text;
}

} // namespace

TEST_F(FeatureEntryTest, AnEmptyAxisLeavesTheDialogEmpty)
{
    AddToPyMixtureDBDialog d;
    EXPECT_GE(d.minimumWidth(), 1000);
    EXPECT_GE(d.minimumHeight(), 600);
    // Three intensities over an empty axis have no point in common. The dialog then stays as
    // constructed: no graphs, no rows, no running check, and no message either, unlike a flat
    // spectrum, which does prompt.
    d.setSpectrumData(1, 785, 100, {}, {1, 2, 3});
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureTable(d)->rowCount(), 0);
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::plot(d)->graphCount(), 0);
    EXPECT_FALSE(AddToPyMixtureDBDialogProbe::storeButton(d)->isEnabled());
    EXPECT_FALSE(d.checkThread->isRunning());
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // The layout's texts.
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::fitButton(d)->text(), QString::fromUtf8("谱图自适应"));
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::storeButton(d)->text(), QString::fromUtf8("入库"));
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::deleteAction(d)->text(), QString::fromUtf8("删除特征峰"));
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::plot(d)->xAxis->label(), QString::fromUtf8("RamanShift(cm⁻¹)"));
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::plot(d)->yAxis->label(), "Intensity");
    // The order of the columns matters beyond the captions: the other tests address start, end and
    // note as columns 0, 1 and 2.
    QStringList headers;
    for (int c = 0; c < 3; ++c)
        headers << AddToPyMixtureDBDialogProbe::featureTable(d)->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QString::fromUtf8("起始位移|截至位移|特征信息").split('|'));
    EXPECT_GE(AddToPyMixtureDBDialogProbe::featureTable(d)->minimumWidth(), 300);
    // Qt emits customContextMenuRequested only under this policy. The deletion test calls the slot
    // directly and would not notice a change here.
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureTable(d)->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_LE(AddToPyMixtureDBDialogProbe::nameEdit(d)->maximumWidth(), 300);
}

TEST_F(FeatureEntryTest, FillsPlotAndTableWithTheFeatures)
{
    const QVector<double> y = entrySpectrum({600, 750, 900, 1100, 1300});
    // The expectation comes from the finder itself, so this test checks what the dialog does with
    // the features and not where the finder puts their limits.
    const QVector<FeaturePeak> expected = FeaturePeakFinder::findFeaturePeaks(entryAxis(), y);
    // Fatal, because the loop below indexes expected up to 4.
    ASSERT_EQ(expected.size(), 5);
    open(y);
    EXPECT_EQ(dialog->laserLevel, 2);
    EXPECT_EQ(dialog->laserWave, 785);
    EXPECT_EQ(dialog->intgrTime, 1500);
    // One graph for the spectrum and one for the highlighted stretch, which exists before anything
    // is clicked.
    ASSERT_EQ(AddToPyMixtureDBDialogProbe::plot(*dialog)->graphCount(), 2);
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::spectrumGraph(*dialog)->data()->size(), 1001);
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureGraph(*dialog)->pen().color(), QColor(Qt::red));
    ASSERT_EQ(AddToPyMixtureDBDialogProbe::featureTable(*dialog)->rowCount(), 5);
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        // Shifts are shown with six significant digits, so a cell can hold a rounded value while
        // the feature keeps the full one.
        EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureTable(*dialog)->item(r, 0)->text(), QString::number(expected[r].startShift, 'g', 6));
        EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureTable(*dialog)->item(r, 1)->text(), QString::number(expected[r].endShift, 'g', 6));
        EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureTable(*dialog)->item(r, 2)->text(), QString());
        EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureTable(*dialog)->item(r, 0)->textAlignment(), int(Qt::AlignCenter));
        EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureTable(*dialog)->item(r, 2)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
        // The index sits in all three cells of a row, so a click or an edit in whichever column
        // leads to the feature.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(featureIndexOfRow(r, c), r);
        // The slice is half open: the point at endIndex is not part of the data, and its length is
        // endIndex - startIndex.
        EXPECT_EQ(dialog->features[r].data, y.mid(expected[r].startIndex, expected[r].endIndex - expected[r].startIndex));
    }
    // The check had its own copy of the features.
    EXPECT_EQ(dialog->checkThread->features.size(), 5);
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // A click highlights: the stretch in red, a red line down from the apex and its label.
    dialog->onTableItemClicked(AddToPyMixtureDBDialogProbe::featureTable(*dialog)->item(2, 1));
    const FeaturePeak &f = dialog->features[2];
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureGraph(*dialog)->data()->size(), f.endIndex - f.startIndex);
    ASSERT_EQ(AddToPyMixtureDBDialogProbe::plot(*dialog)->itemCount(), 2);
    // The items are fetched by position, so this also fixes the order in which they are added:
    // first the line, then the label.
    auto *line = qobject_cast<QCPItemLine *>(AddToPyMixtureDBDialogProbe::plot(*dialog)->item(0));
    auto *label = qobject_cast<QCPItemText *>(AddToPyMixtureDBDialogProbe::plot(*dialog)->item(1));
    ASSERT_TRUE(line && label);
    EXPECT_EQ(line->pen().color(), QColor(255, 0, 0, 255));
    // The peak at 900 is point 900 - 500 = 400 of the axis, so the line starts at the height
    // y[400] and drops to zero.
    EXPECT_EQ(line->start->coords(), QPointF(900.0, y[400]));
    EXPECT_EQ(line->end->coords(), QPointF(900.0, 0.0));
    EXPECT_EQ(label->text(), QString("900,%1").arg(QString::number(y[400], 'g', 6)));
    EXPECT_EQ(int(label->positionAlignment()), int(Qt::AlignBottom));
    EXPECT_EQ(label->position->coords(), QPointF(900.0, y[400]));
    // Another highlight replaces the items.
    dialog->onTableItemClicked(AddToPyMixtureDBDialogProbe::featureTable(*dialog)->item(0, 0));
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::plot(*dialog)->itemCount(), 2);
}

TEST_F(FeatureEntryTest, ListsOfDifferentLengthsUseTheirCommonPart)
{
    QVector<double> y = entrySpectrum({700, 1200});
    const QVector<double> x = entryAxis();
    // Gives 1031 intensities for 1001 shifts. The 30 surplus values are far from the spectrum's
    // own, so keeping them would show in the sizes below.
    open(y + QVector<double>(30, 99999.0), x);
    EXPECT_EQ(dialog->shifts.size(), 1001);
    EXPECT_EQ(dialog->intensities.size(), 1001);
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureTable(*dialog)->rowCount(), 2);
}

TEST_F(FeatureEntryTest, AFlatSpectrumHasNoFeatureToStore)
{
    // The check ends and enables the store button even with no feature, or open() would not get
    // past its wait. The refusal therefore has to come from the click.
    open(QVector<double>(1001, 300.0));
    EXPECT_EQ(lastText(prompter), QString::fromUtf8("提示/没有检索到任何特征峰,请检查谱图。"));
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureTable(*dialog)->rowCount(), 0);
    // The name is filled in so that the click gets as far as the missing features; an empty name
    // has a warning of its own.
    AddToPyMixtureDBDialogProbe::nameEdit(*dialog)->setText("A");
    QTest::mouseClick(AddToPyMixtureDBDialogProbe::storeButton(*dialog), Qt::LeftButton);
    EXPECT_EQ(lastText(prompter), QString::fromUtf8("警告/不存在任何特征峰,入库失败!"));
}

TEST_F(FeatureEntryTest, TableEditsAreCheckedAndRestored)
{
    const QVector<double> y = entrySpectrum({600, 750, 900, 1100, 1300});
    open(y);
    QTableWidget *table = AddToPyMixtureDBDialogProbe::featureTable(*dialog);
    const FeaturePeak before = dialog->features[0];
    struct Case
    {
        int column;
        QString typed;
        QString message;
    };
    // Each case breaks one rule: an end before the start, text that is no number in either column,
    // and a start beyond the end. The limits are taken from the feature, so the cases hold
    // wherever the finder puts them.
    const Case refused[] = {
        {1, QString::number(before.startShift - 10), QString::fromUtf8("错误/不能比起始位置还要小。")},
        {0, "abc", QString::fromUtf8("错误/位移必须为数字。")},
        {1, "x1", QString::fromUtf8("错误/位移必须为数字。")},
        {0, QString::number(before.endShift + 30), QString::fromUtf8("错误/不能比结束位置还要大。")},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.typed.toStdString());
        // Read before the edit, since the refused edit has to bring back exactly this text.
        const QString old = table->item(0, c.column)->text();
        prompter.prompts.clear();
        table->item(0, c.column)->setText(c.typed);
        // Setting the text sends the same change signal as typing. Exactly one prompt also shows
        // that writing the old text back is not checked as a further edit.
        ASSERT_EQ(prompter.prompts.size(), 1);
        EXPECT_EQ(lastText(prompter), c.message);
        EXPECT_EQ(table->item(0, c.column)->text(), old);
        EXPECT_EQ(dialog->features[0].startIndex, before.startIndex);
        EXPECT_EQ(dialog->features[0].endIndex, before.endIndex);
    }
    // A start between two axis points: the index moves to the nearer point, the shift stays as typed.
    ASSERT_GT(dialog->features[3].endIndex, 501);
    prompter.prompts.clear();
    table->item(3, 0)->setText("1000.4");
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // 1000.4 lies 500.4 steps from the start of the axis, so the nearer point is index 500, shift
    // 1000.
    EXPECT_EQ(dialog->features[3].startIndex, 500);
    EXPECT_EQ(dialog->features[3].startShift, 1000.4);
    EXPECT_EQ(table->item(3, 0)->text(), "1000.4");
    // The highlight follows the edit.
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureGraph(*dialog)->data()->size(), dialog->features[3].endIndex - 500);
    // The note column is the feature's info.
    table->item(1, 2)->setText(QString::fromUtf8("苯环"));
    EXPECT_EQ(dialog->features[1].info, QString::fromUtf8("苯环"));
}

TEST_F(FeatureEntryTest, DeletingRowsKeepsTheOthersFeatureIndices)
{
    open(entrySpectrum({600, 750, 900, 1100, 1300}));
    // Shown so that the table is laid out: the menu positions below come from the cell rectangle
    // and the height of the viewport.
    dialog->show();
    QTableWidget *table = AddToPyMixtureDBDialogProbe::featureTable(*dialog);
    ASSERT_EQ(table->rowCount(), 5);
    // The menu is offered over an item only.
    dialog->onTableCustomContextMenuRequested(table->visualItemRect(table->item(1, 0)).center());
    ASSERT_FALSE(prompter.prompts.isEmpty());
    EXPECT_EQ(prompter.prompts.last().kind, "menu");
    EXPECT_EQ(prompter.prompts.last().text, QString::fromUtf8("删除特征峰"));
    prompter.prompts.clear();
    // Two pixels above the lower edge of the viewport, below the last of the five rows, so there
    // is no item under the point.
    dialog->onTableCustomContextMenuRequested(QPoint(2, table->viewport()->height() - 2));
    EXPECT_TRUE(prompter.prompts.isEmpty());

    // Row 3 is selected through two cells and must still be deleted once. Removing rows 1 and 3
    // from 0 to 4 leaves features 0, 2 and 4; a second removal for row 3, or row numbers that slip
    // after the first removal, would leave others.
    table->item(1, 0)->setSelected(true);
    table->item(3, 2)->setSelected(true);
    table->item(3, 1)->setSelected(true);
    AddToPyMixtureDBDialogProbe::deleteAction(*dialog)->trigger();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(featureIndexOfRow(0), 0);
    EXPECT_EQ(featureIndexOfRow(1, 2), 2);
    EXPECT_EQ(featureIndexOfRow(2, 1), 4);
    // Only table rows disappear. The feature list keeps its five entries, which is what keeps the
    // indices stored in the cells valid.
    EXPECT_EQ(dialog->features.size(), 5);
    // Clicking a row after the deletion highlights its own feature.
    dialog->onTableItemClicked(table->item(1, 0));
    // Row 1 now stands for feature 2; using the row number as index would draw the deleted feature
    // 1.
    EXPECT_EQ(AddToPyMixtureDBDialogProbe::featureGraph(*dialog)->data()->size(), dialog->features[2].endIndex - dialog->features[2].startIndex);
}

TEST_F(FeatureEntryTest, StoringAsksForAName)
{
    ASSERT_TRUE(FeatureDatabase::create(appDir));
    open(entrySpectrum({700, 1200}));
    QTest::mouseClick(AddToPyMixtureDBDialogProbe::storeButton(*dialog), Qt::LeftButton);
    EXPECT_EQ(lastText(prompter), QString::fromUtf8("警告/请输入物质名称！"));
    // The database exists and is empty, so a zero here means that the refusal came before any
    // write.
    EXPECT_EQ(count("substance"), "0");
}

TEST_F(FeatureEntryTest, StoresNewFeaturesAndLinksConfirmedOnes)
{
    const QVector<double> y = entrySpectrum({700, 1200});
    const QVector<FeaturePeak> found = FeaturePeakFinder::findFeaturePeaks(entryAxis(), y);
    ASSERT_EQ(found.size(), 2);
    // Stored feature 17 is the second feature at twice the height; 16 resembles neither.
    QVector<double> twice = found[1].data;
    for (double &v : twice)
        v *= 2.0;
    // The highest id in use is 17, so the one feature added below gets 18.
    ASSERT_TRUE(FeatureDatabase::create(
        appDir, FeatureDatabase::featureRow(16, 300, 340, FeatureDatabase::edges(40), "edges") +
                    FeatureDatabase::featureRow(17, found[1].startShift, found[1].endShift, twice, "known")));
    // Repeats row 17 in memory, so that the check's own functions can be asked about it.
    FeaturePeak stored17;
    stored17.startShift = found[1].startShift;
    stored17.endShift = found[1].endShift;
    stored17.data = twice;
    // Whether the first feature resembles row 17 too depends on the check's limits. Asking the
    // check keeps the expected titles right if those limits change.
    const bool firstAlsoSimilar = FeaturePeaksCheckThread::shiftRangesOverlap(found[0], stored17) &&
                                  FeaturePeaksCheckThread::isSimilar(found[0], stored17);

    open(y);
    AddToPyMixtureDBDialogProbe::nameEdit(*dialog)->setText(QString::fromUtf8("苯"));
    AddToPyMixtureDBDialogProbe::featureTable(*dialog)->item(0, 2)->setText(QString::fromUtf8("主峰"));
    // The first row is not the stored one, the second is.
    answerConfirmations([](RepeatFeatureConfirmDialog *d, const QString &title) {
        // Titles count features from one, so "1" is features[0]. It is declared different and gets
        // a row of its own; the second is declared the same and is only linked to row 17.
        return d->findChild<QPushButton *>(title.startsWith(QString::fromUtf8("相似特征峰1确认")) ? "differentButton"
                                                                                                 : "sameButton");
    });
    // The spy has to exist before the click, because the dialog is accepted while the click is
    // still being handled.
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    QTest::mouseClick(AddToPyMixtureDBDialogProbe::storeButton(*dialog), Qt::LeftButton);

    QStringList expectedTitles;
    if (firstAlsoSimilar)
        expectedTitles << QString::fromUtf8("相似特征峰1确认\n共找到[1]个相似的特征峰,这是第[1]个。");
    expectedTitles << QString::fromUtf8("相似特征峰2确认\n共找到[1]个相似的特征峰,这是第[1]个。");
    EXPECT_EQ(asked, expectedTitles);
    EXPECT_EQ(lastText(prompter), QString::fromUtf8("提示/[苯]入库成功!"));
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));

    EXPECT_EQ(FeatureDatabase::sql(appDir, "SELECT id || '|' || name FROM substance;"), QString::fromUtf8("1|苯"));
    // The two rows made at the start and the new one for the first feature; the confirmed feature
    // adds none.
    EXPECT_EQ(count("feature"), "3");
    // quote() prints a blob as upper-case hex, hence toUpper() on the expected literal. The note
    // typed into the table arrives as info.
    EXPECT_EQ(FeatureDatabase::sql(appDir, "SELECT laserLevel || '|' || laserWave || '|' || intgrTime || '|' || info ||"
                                           " '|' || quote(featureData) FROM feature WHERE id = 18;"),
              QString::fromUtf8("2|785|1500|主峰|") + FeatureDatabase::blobLiteral(found[0].data).toUpper());
    // Links follow the order of the features: first the new row 18, then the known row 17, both
    // for substance 1.
    EXPECT_EQ(FeatureDatabase::sql(appDir, "SELECT substanceId || ',' || featureId FROM featureCombination ORDER BY id;"),
              "1,18\n1,17");
}

TEST_F(FeatureEntryTest, ClosingTheConfirmationCancelsTheStore)
{
    const QVector<double> y = entrySpectrum({700, 1200});
    const QVector<FeaturePeak> found = FeaturePeakFinder::findFeaturePeaks(entryAxis(), y);
    ASSERT_EQ(found.size(), 2);
    // Row 5 is a copy of the first feature, so the store is bound to ask at least once.
    ASSERT_TRUE(FeatureDatabase::create(
        appDir, FeatureDatabase::featureRow(5, found[0].startShift, found[0].endShift, found[0].data)));
    open(y);
    AddToPyMixtureDBDialogProbe::nameEdit(*dialog)->setText("A");
    answerConfirmations([](RepeatFeatureConfirmDialog *, const QString &) { return nullptr; });
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    QTest::mouseClick(AddToPyMixtureDBDialogProbe::storeButton(*dialog), Qt::LeftButton);
    // The cancel ends the whole store, so no further question follows the closed one.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(lastText(prompter), QString::fromUtf8("提示/取消入库!"));
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_EQ(count("substance"), "0");
    // Only the row made at the start is left.
    EXPECT_EQ(count("feature"), "1");
    EXPECT_EQ(count("featureCombination"), "0");
}

TEST_F(FeatureEntryTest, TheSameNameTwiceIsTwoSubstances)
{
    ASSERT_TRUE(FeatureDatabase::create(appDir));
    for (int k = 0; k < 2; ++k) {
        // The second time the first one's features are stored: each is declared another feature.
        open(entrySpectrum({700, 1200}));
        // Set up in both rounds, though the first has nothing stored to ask about. In the second,
        // an unanswered confirmation would keep the click from returning.
        answerConfirmations([](RepeatFeatureConfirmDialog *d, const QString &) {
            return d->findChild<QPushButton *>("differentButton");
        });
        AddToPyMixtureDBDialogProbe::nameEdit(*dialog)->setText("A");
        QTest::mouseClick(AddToPyMixtureDBDialogProbe::storeButton(*dialog), Qt::LeftButton);
        EXPECT_EQ(lastText(prompter), QString::fromUtf8("提示/[A]入库成功!"));
    }
    EXPECT_EQ(FeatureDatabase::sql(appDir, "SELECT name FROM substance ORDER BY id;"), "A\nA");
    // Two features in each of two rounds, all declared different, make four rows and as many
    // links.
    EXPECT_EQ(count("feature"), "4");
    EXPECT_EQ(count("featureCombination"), "4");
}

TEST_F(FeatureEntryTest, AFailedInsertWritesNothingAndKeepsTheDialogOpen)
{
    // A link needs the ids of its substance and its feature, so without featureCombination the
    // failure comes late, after other inserts; without feature it comes earlier. Either way no row
    // may remain.
    for (const char *dropped : {"featureCombination", "feature"}) {
        SCOPED_TRACE(dropped);
        // SetUp ran once for both rounds, so the second round needs its own reset and directory.
        PyMixtureDBHelper::resetInstance();
        appDir = LibraryTestSupport::freshApplicationDir();
        ASSERT_TRUE(FeatureDatabase::create(appDir));
        open(entrySpectrum({700, 1200}));
        dialog->show();
        // Dropped only after open(), when the check has finished reading; the failure is then met
        // by the store and not by the check.
        FeatureDatabase::sql(appDir, QString("DROP TABLE %1;").arg(dropped));
        AddToPyMixtureDBDialogProbe::nameEdit(*dialog)->setText("A");
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        QTest::mouseClick(AddToPyMixtureDBDialogProbe::storeButton(*dialog), Qt::LeftButton);
        EXPECT_EQ(lastText(prompter), QString::fromUtf8("警告/[A]入库失败!"));
        EXPECT_EQ(accepted.count(), 0);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(count("substance"), "0");
        // Counts whichever of the two tables still exists, as the dropped one can't be queried.
        EXPECT_EQ(count(QString(dropped) == "feature" ? "featureCombination" : "feature"), "0");
    }
}

TEST_F(FeatureEntryTest, ARunningCheckEndsWithItsDialog)
{
    // Atomic because the reader counts on the check's side while the test reads here.
    std::atomic<int> pages{0};
    dialog = std::make_unique<AddToPyMixtureDBDialog>();
    // A database without end: only the dialog going away stops the check.
    dialog->checkThread->setPageReader([&pages](int, int) {
        ++pages;
        FeaturePeak f;
        f.startShift = 0;
        f.endShift = 3;
        f.data = {1, 2, 3};
        // The page is never empty, so the check finds no last page.
        return QList<FeaturePeak>{f};
    });
    dialog->setSpectrumData(1, 785, 100, entryAxis(), entrySpectrum({700}));
    // More than three pages show that the check is well under way and not just started.
    ASSERT_TRUE(TestSupport::waitFor([&] { return pages.load() > 3; }));
    EXPECT_FALSE(AddToPyMixtureDBDialogProbe::storeButton(*dialog)->isEnabled());
    // The destructor has to stop the thread and wait for it; if it only asked it to stop, the
    // count could still rise after the next line.
    dialog.reset();
    const int after = pages.load();
    QCoreApplication::processEvents();
    EXPECT_EQ(pages.load(), after);
}

// ---- the confirmation dialog ----------------------------------------------------------------

namespace {

// Fills only shifts, data and note. The indices keep their defaults, as these features belong to
// no spectrum.
FeaturePeak confirmFeature(double start, double end, const QVector<double> &data, const QString &info = "")
{
    FeaturePeak f;
    f.startShift = start;
    f.endShift = end;
    f.data = data;
    f.info = info;
    return f;
}

// The graph's container is sorted by key, so the keys come out ascending. The graph must not be
// null.
QVector<double> graphKeys(const QCPGraph *graph)
{
    QVector<double> keys;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        keys << it->key;
    return keys;
}

} // namespace

TEST(RepeatFeatureConfirmTest, ShowsBothFeatures)
{
    RepeatFeatureConfirmDialog d;
    EXPECT_GE(d.minimumWidth(), 1000);
    EXPECT_GE(d.minimumHeight(), 600);
    // Set to an answer first, so that the zero below can only come from setFeatures(). Without
    // that reset, a reused dialog would start the next question already answered.
    d.choice = 2;
    d.setFeatures("T", confirmFeature(1000, 1010, {1, 2, 3, 4, 5}, "a"),
                  confirmFeature(1234.56789, 1300, {5, 4, 3, 2}, QString::fromUtf8("库")));
    EXPECT_EQ(d.choice, 0);
    EXPECT_EQ(d.findChild<QLabel *>("titleLabel")->text(), "T");
    EXPECT_EQ(d.findChild<QLabel *>("titleLabel")->font().pixelSize(), 30);
    auto *current = d.findChild<QCustomPlot *>("currentPlot");
    auto *similar = d.findChild<QCustomPlot *>("similarPlot");
    ASSERT_EQ(current->graphCount(), 1);
    ASSERT_EQ(similar->graphCount(), 1);
    // The shifts are rebuilt from the range and the number of points: (1010 - 1000) / 5 = 2 per
    // step. The end is not reached, so the last key is 1008.
    EXPECT_EQ(graphKeys(current->graph(0)), (QVector<double>{1000, 1002, 1004, 1006, 1008}));
    EXPECT_EQ(current->graph(0)->name(), QString::fromUtf8("当前特征峰"));
    EXPECT_EQ(similar->graph(0)->name(), QString::fromUtf8("库中相似特征峰"));
    EXPECT_TRUE(current->legend->visible());
    EXPECT_EQ(d.findChild<QLineEdit *>("currentStartEdit")->text(), "1000");
    EXPECT_EQ(d.findChild<QLineEdit *>("currentEndEdit")->text(), "1010");
    EXPECT_EQ(d.findChild<QLineEdit *>("currentInfoEdit")->text(), "a");
    // Six significant digits: 1234.56789 is shown as 1234.57.
    EXPECT_EQ(d.findChild<QLineEdit *>("similarStartEdit")->text(), "1234.57");
    EXPECT_EQ(d.findChild<QLineEdit *>("similarInfoEdit")->text(), QString::fromUtf8("库"));
    EXPECT_TRUE(d.findChild<QLineEdit *>("similarEndEdit")->isReadOnly());
    // The next pair replaces the graphs.
    d.setFeatures("U", confirmFeature(0, 4, {1, 2}), confirmFeature(0, 1, {}, "empty"));
    // Two points from 0 to 4 give a step of 2, and the five keys of the first pair are gone.
    EXPECT_EQ(graphKeys(current->graph(0)), (QVector<double>{0, 2}));
    // An empty slice draws nothing; its fields are still filled.
    EXPECT_EQ(similar->graphCount(), 0);
    EXPECT_EQ(d.findChild<QLineEdit *>("similarInfoEdit")->text(), "empty");
    EXPECT_EQ(d.findChild<QLineEdit *>("similarEndEdit")->text(), "1");

    // The fit buttons rescale their own plot.
    current->xAxis->setRange(-100, 100);
    similar->xAxis->setRange(-100, 100);
    QTest::mouseClick(d.findChild<QPushButton *>("currentFitButton"), Qt::LeftButton);
    // The range fits the data exactly, without a margin, and ends at the last key 2 and not at the
    // feature's end 4.
    EXPECT_EQ(current->xAxis->range(), QCPRange(0, 2));
    EXPECT_EQ(similar->xAxis->range(), QCPRange(-100, 100));
}

TEST(RepeatFeatureConfirmTest, EveryAnswerAndCloseConfirms)
{
    RepeatFeatureConfirmDialog d;
    d.setFeatures("T", confirmFeature(0, 1, {1}), confirmFeature(0, 1, {1}));
    d.show();
    QSignalSpy confirmed(&d, &RepeatFeatureConfirmDialog::confirm);
    auto *same = d.findChild<QPushButton *>("sameButton");
    auto *different = d.findChild<QPushButton *>("differentButton");
    EXPECT_EQ(same->text(), QString::fromUtf8("是同一个特征"));
    EXPECT_EQ(different->text(), QString::fromUtf8("不是同一个特征"));
    QTest::mouseClick(same, Qt::LeftButton);
    EXPECT_EQ(d.choice, 1);
    // The same answer again leaves the choice but still sends confirm, so a listener must cope
    // with repeated signals.
    QTest::mouseClick(same, Qt::LeftButton);
    EXPECT_EQ(d.choice, 1);
    EXPECT_EQ(confirmed.count(), 2);
    // Answering doesn't hide the dialog; whoever asked the question has to close it or show the
    // next pair.
    EXPECT_TRUE(d.isVisible());
    QTest::mouseClick(different, Qt::LeftButton);
    EXPECT_EQ(d.choice, 2);
    EXPECT_EQ(confirmed.count(), 3);
    // Another sender leaves the choice.
    d.onConfirmBtnClicked();
    EXPECT_EQ(d.choice, 2);
    EXPECT_EQ(confirmed.count(), 4);

    confirmed.clear();
    d.close();
    // Closing overrides an earlier answer: the choice was 2 and becomes 3.
    EXPECT_EQ(d.choice, 3);
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_FALSE(d.isVisible());

    // Escape closes as the window's button does: one confirm, choice 3.
    d.setFeatures("T", confirmFeature(0, 1, {1}), confirmFeature(0, 1, {1}));
    d.show();
    confirmed.clear();
    // QDialog handles Escape through reject() and not as a click on the window's button, so this
    // path needs its own check.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.choice, 3);
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_FALSE(d.isVisible());
}
