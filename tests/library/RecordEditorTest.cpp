// The library record editor over a real library file (read back with the sqlite3 tool and Python's
// struct) and over the fake library server; boxes through the scripted prompter, toasts read back
// as live widgets, the plot offscreen.
#include "library/DbManager.h"
#include "ModifyBaseDialogProbe.h"
#include "library/DbSQLiteHelper.h"
#include "FakeLibraryServer.h"
#include "LibraryTestSupport.h"
#include "LocalLibraryDialogTest.h"
#include "ui/library/ModifyBaseDialog.h"
#include "ui/widgets/Prompter.h"
#include "library/RunningModeLibrary.h"
#include "library/SnrPeakDetection.h"
#include "ui/widgets/Toast.h"

#include "ui/plots/QcpInclude.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Decodes the literal as UTF-8, so the Chinese captions compare as text with what the widgets
// show.
QString editorText(const char *text)
{
    return QString::fromUtf8(text);
}

// Three parallel arrays: entry i of each describes the same peak, so they must keep one length and
// one order. A default-constructed value stands for a spectrum without peaks.
struct StoredPeaks
{
    QVector<double> shifts;
    QVector<double> intensities;
    QVector<qint32> indices;
};

// Six peaks with distinct values.
StoredPeaks sixPeaks()
{
    // Each index is the whole part of the shift less 200, the position on an axis that starts at
    // 200: 822.125 gives 622. The fractions are exact in binary, so cell texts and stored bytes
    // can be compared exactly.
    return {{300.5, 450.25, 601.0, 822.125, 1001.0, 1500.75},
            {11.5, 22.25, 33.0, 44.125, 55.0, 66.75},
            {100, 250, 401, 622, 801, 1300}};
}

// Owns the one dialog under test and drives it through the real library of the base fixture. The
// usual path is store, browserRow, open, an edit through the probe, pressModify, then a look at
// the file with cli.
class RecordEditorTest : public LocalLibraryDialogTest
{
protected:
    void TearDown() override
    {
        // The dialog was built on the base fixture's libraries, so it has to go before the base
        // tears down.
        dialog.reset();
        LocalLibraryDialogTest::TearDown();
    }

    // Stores a spectrum (arrays in the file's order) with the extra fields; answers its id.
    int store(const QVariantMap &extra, const StoredPeaks &peaks = StoredPeaks())
    {
        QVariantMap r = LibraryTestSupport::storedSpectrum("stored", 3, 8);
        r["laserlength"] = 785.0;
        // The file keeps its numbers big-endian, so the arrays are swapped here before they are
        // inserted. The same arrays handed straight to the dialog stay in memory order.
        r["peakshift"] = DbSQLiteHelper::swapDoubleBytes(LibraryTestSupport::doubles(peaks.shifts));
        r["peakintensity"] = DbSQLiteHelper::swapDoubleBytes(LibraryTestSupport::doubles(peaks.intensities));
        r["peakrshitidx"] = DbSQLiteHelper::swapInt32Bytes(LibraryTestSupport::int32s(peaks.indices));
        // Runs last, so a field in extra replaces the default of the same name, even one of the
        // peak arrays.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            r[it.key()] = it.value();
        EXPECT_TRUE(library->insertSpectrum(r));
        // The newest row has the highest id, so this must follow the insertion directly.
        return cli("select max(id) from spectra;").toInt();
    }
    // The row the library browser holds for the spectrum (without the descriptive columns).
    QVariantMap browserRow(int id)
    {
        // Searches the same list the browser shows. An unknown id records a failure and yields an
        // empty map, so the test fails without stopping here.
        for (const QVariantMap &row : library->getAllSpectra())
            if (row.value("id").toInt() == id)
                return row;
        ADD_FAILURE() << "no spectrum " << id;
        return {};
    }
    ModifyBaseDialog *open(const QVariantMap &record)
    {
        // An earlier dialog is destroyed by the assignment, so pointers from a previous open are
        // dead afterwards. The returned pointer stays owned by the fixture.
        dialog = std::make_unique<ModifyBaseDialog>(libraries);
        dialog->setRecord(record);
        dialog->show();
        return dialog.get();
    }
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < ModifyBaseDialogProbe::peakTable(*dialog)->rowCount(); ++r) {
            // A cell that was never filled has no item. It reads as an empty string, which keeps
            // the list as long as the table.
            const QTableWidgetItem *item = ModifyBaseDialogProbe::peakTable(*dialog)->item(r, c);
            texts << (item ? item->text() : QString());
        }
        return texts;
    }
    void pressModify()
    {
        // Clears earlier toasts first, so that toasts() afterwards tells only of this press.
        dropToasts();
        ModifyBaseDialogProbe::buttonBox(*dialog)->button(QDialogButtonBox::Ok)->click();
    }

    std::unique_ptr<ModifyBaseDialog> dialog;
};

} // namespace

TEST_F(RecordEditorTest, BuiltAsTheEditingForm)
{
    // No extra fields and no peaks: the layout checks need only some valid record.
    open(browserRow(store({})));
    // Drawn for 1300 x 800; a smaller screen keeps it inside its work area, with 12 px for the
    // desktop's borders and 48 px for its title bar.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // On a 1280 x 720 work area this expects 1268 x 672; on 1920 x 1032 the full 1300 x 800 fits.
    EXPECT_EQ(dialog->size(), QSize(std::min(1300, area.width() - 12), std::min(800, area.height() - 48)));
    EXPECT_EQ(ModifyBaseDialogProbe::plot(*dialog)->minimumHeight(), 120);
    EXPECT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->objectName(), "mPeakTableWidget");
    QStringList headers;
    for (int c = 0; c < ModifyBaseDialogProbe::peakTable(*dialog)->columnCount(); ++c)
        headers << ModifyBaseDialogProbe::peakTable(*dialog)->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{editorText("峰位置"), editorText("峰强"), editorText("权重")}));
    // Cells cannot be typed into and a click takes the whole row, so a peak is only ever removed
    // as a unit.
    EXPECT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(ModifyBaseDialogProbe::snrEdit(*dialog)->text(), "1000");
    EXPECT_EQ(ModifyBaseDialogProbe::detectButton(*dialog)->text(), editorText("谱峰检测"));
    EXPECT_EQ(ModifyBaseDialogProbe::deleteButton(*dialog)->text(), editorText("删除谱峰"));
    EXPECT_EQ(ModifyBaseDialogProbe::buttonBox(*dialog)->button(QDialogButtonBox::Ok)->text(), editorText("修改"));
    EXPECT_EQ(ModifyBaseDialogProbe::buttonBox(*dialog)->button(QDialogButtonBox::Cancel)->text(), editorText("取消"));
    // The captions are collected by text from all labels of the dialog, so the check does not
    // depend on where each one sits.
    QStringList labels;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        labels << label->text();
    for (const char *text : {"商品名称", "类别", "化学名称", "积分时间", "CAS号", "激光能量", "InChI Key", "分子结构",
                             "提供商", "分子量", "备注", "信噪比："})
        EXPECT_TRUE(labels.contains(editorText(text))) << text;
    // The remark spans the three columns right of its label.
    auto *grid = dialog->findChild<QGridLayout *>();
    ASSERT_NE(grid, nullptr);
    // The start values fail the checks below: if the edit were not in this grid, indexOf would
    // answer -1 and they would stay as they are.
    int row = -1, col = -1, rowSpan = 0, colSpan = 0;
    grid->getItemPosition(grid->indexOf(ModifyBaseDialogProbe::remarkEdit(*dialog)), &row, &col, &rowSpan, &colSpan);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(colSpan, 3);
    QStringList categories;
    for (int i = 0; i < ModifyBaseDialogProbe::categoryCombo(*dialog)->count(); ++i)
        categories << ModifyBaseDialogProbe::categoryCombo(*dialog)->itemText(i);
    // The combo has to list the names in the library's own order, because the entry's index is
    // what leads to the category id.
    EXPECT_EQ(categories, library->getCategoryNames());
}

TEST_F(RecordEditorTest, LoadsFieldsCategoryCurvesAndPeaks)
{
    // Two categories of one name: the later entry is chosen.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(library->insertCategory(QVariantMap{{"name", "twice"}}));
    // One entry is cut from each of the three arrays; cutting only some would break the pairing by
    // index.
    StoredPeaks five = sixPeaks();
    five.shifts.removeLast();
    five.intensities.removeLast();
    five.indices.removeLast();
    // Every field gets its own value, so two edits filled from each other's column would show.
    // Category 8 is the second of the two called "twice", as the id check further down confirms.
    const int id = store({{"name", "Aspirin"}, {"iupacname", "acetylsalicylic acid"}, {"casno", "50-78-2"},
                          {"inchikey", "BSYNRYMUTXBXSQ-UHFFFAOYSA-N"}, {"comment", "tablet"}, {"provider", "lab"},
                          {"weight", 180.16}, {"intgrtime", 200}, {"laserlevel", 350}, {"formula", "C9H8O4"},
                          {"cateid", 8}},
                         five);
    QVariantMap row = browserRow(id);
    // Makes sure the name really fits two combo entries; otherwise the check on the last index
    // would say nothing about the choice between them.
    ASSERT_EQ(row.value("catename").toString(), "twice");
    open(row);
    EXPECT_EQ(ModifyBaseDialogProbe::nameEdit(*dialog)->text(), "Aspirin");
    EXPECT_EQ(ModifyBaseDialogProbe::chemicalNameEdit(*dialog)->text(), "acetylsalicylic acid");
    EXPECT_EQ(ModifyBaseDialogProbe::casNumberEdit(*dialog)->text(), "50-78-2");
    EXPECT_EQ(ModifyBaseDialogProbe::inchiKeyEdit(*dialog)->text(), "BSYNRYMUTXBXSQ-UHFFFAOYSA-N");
    EXPECT_EQ(ModifyBaseDialogProbe::remarkEdit(*dialog)->text(), "tablet");
    EXPECT_EQ(ModifyBaseDialogProbe::providerEdit(*dialog)->text(), "lab");
    EXPECT_EQ(ModifyBaseDialogProbe::weightEdit(*dialog)->text(), "180.16");
    EXPECT_EQ(ModifyBaseDialogProbe::integrationTimeEdit(*dialog)->text(), "200");
    EXPECT_EQ(ModifyBaseDialogProbe::laserLevelEdit(*dialog)->text(), "350");
    EXPECT_EQ(ModifyBaseDialogProbe::formulaEdit(*dialog)->text(), "C9H8O4");
    EXPECT_EQ(ModifyBaseDialogProbe::categoryCombo(*dialog)->currentIndex(), ModifyBaseDialogProbe::categoryCombo(*dialog)->count() - 1);
    // Turns the chosen index back into an id, which tells the two equal names apart.
    EXPECT_EQ(library->getCategoryIds().value(ModifyBaseDialogProbe::categoryCombo(*dialog)->currentIndex()), 8);

    ASSERT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->rowCount(), 5);
    // Numbers are shown with up to six significant digits and no trailing zeros: 822.125 just
    // fits, 601.0 becomes 601.
    EXPECT_EQ(column(0), (QStringList{"300.5", "450.25", "601", "822.125", "1001"}));
    EXPECT_EQ(column(1), (QStringList{"11.5", "22.25", "33", "44.125", "55"}));
    // Stored peaks carry no ridge strength, so the third column stays empty until a detection
    // fills it.
    EXPECT_EQ(column(2), QStringList(QVector<QString>(5).toList()));
    const QTableWidgetItem *cell = ModifyBaseDialogProbe::peakTable(*dialog)->item(3, 0);
    EXPECT_EQ(cell->font().family(), "Tahoma");
    EXPECT_EQ(cell->font().pointSize(), 9);
    EXPECT_EQ(cell->textAlignment(), int(Qt::AlignCenter));
    // The indices come back in memory order, which shows that the swap on storing was undone on
    // reading.
    EXPECT_EQ(dialog->peakIndices(), (QVector<int>{100, 250, 401, 622, 801}));

    // The processed curve in blue, the raw one (x 100 … 107 nm at 785 nm: far below 200 cm⁻¹,
    // so no grid) absent.
    ASSERT_EQ(ModifyBaseDialogProbe::plot(*dialog)->graphCount(), 1);
    // Graph 0 is the processed curve. For the raw one even the longest wavelength, 107 nm, gives
    // 1e7/785 - 1e7/107, about -80719 cm⁻¹, so nothing of it reaches the grid.
    EXPECT_EQ(ModifyBaseDialogProbe::plot(*dialog)->graph(0)->name(), "Aspirin");
    EXPECT_EQ(ModifyBaseDialogProbe::plot(*dialog)->graph(0)->pen().color(), QColor(Qt::blue));
    EXPECT_EQ(ModifyBaseDialogProbe::plot(*dialog)->graph(0)->dataCount(), 8);
}

TEST_F(RecordEditorTest, TheRawCurveIsDrawnOnWholeShiftsInRed)
{
    // Raw points from 200 to 1400 cm⁻¹ at 785 nm; the processed spectrum on the grid 200 … 1400.
    QVector<double> nm, raw, shifts, processed;
    // The points start at 190 so that the grid's first shift, 200, has data on both sides. They
    // end at 1410, past the processed axis, which lets the test see where the red curve is cut.
    for (double s = 190.0; s <= 1410.0; s += 5.0) {
        // The inverse of shift = 1e7/785 - 1e7/nm. A shift of 200 cm⁻¹ becomes about 797.5 nm.
        nm << 1e7 / (1e7 / 785.0 - s);
        raw << 1000.0 + s;
    }
    for (int s = 200; s <= 1400; ++s) {
        shifts << s;
        processed << 0.5 * s;
    }
    // This record never passes through the file, so its arrays stay in memory order, without the
    // swap that store applies.
    QVariantMap r;
    r["name"] = "curve";
    // The laser line is needed to turn the raw wavelengths into shifts.
    r["laserlength"] = 785.0;
    r["orglength"] = nm.size();
    r["orgwavelength"] = LibraryTestSupport::doubles(nm);
    r["orgintensity"] = LibraryTestSupport::doubles(raw);
    r["prelength"] = shifts.size();
    r["prewavelength"] = LibraryTestSupport::doubles(shifts);
    r["preintensity"] = LibraryTestSupport::doubles(processed);
    open(r);
    ASSERT_EQ(ModifyBaseDialogProbe::plot(*dialog)->graphCount(), 2);
    QCPGraph *red = ModifyBaseDialogProbe::plot(*dialog)->graph(1);
    EXPECT_EQ(red->name(), editorText("原始数据") + "curve");
    EXPECT_EQ(red->pen().color(), QColor(Qt::red));
    // The raw grid runs 200 … 1410; the red curve as far as the processed axis reaches.
    ASSERT_EQ(dialog->edit().resampledRaw.size(), 1211);
    // 1400 - 200 + 1 = 1201 points, ten fewer than the 1211 of the raw grid: shifts 1401 to 1410
    // have no place on the processed axis.
    EXPECT_EQ(red->dataCount(), 1201);
    // Linear in the shift: the resampled value is 1000 + shift.
    EXPECT_NEAR(dialog->edit().resampledRaw[500], 1700.0, 1e-6);
}

TEST_F(RecordEditorTest, CountsAreTrustedOnlyUpToTheBytes)
{
    QVariantMap r;
    r["name"] = "short";
    // Claims 2048 doubles where 100 bytes hold twelve whole ones and four bytes over. The tail is
    // dropped, not padded.
    r["prelength"] = 2048;
    r["preintensity"] = QByteArray(100, '\x01');
    r["prewavelength"] = QByteArray(100, '\x02');
    // This many doubles would take 2^33 bytes, more than a 32-bit int can count. The 17 bytes
    // present must decide: two doubles, one byte left over.
    r["orglength"] = 1 << 30;
    r["orgwavelength"] = QByteArray(17, '\x03');
    r["orgintensity"] = QByteArray();
    // The three peak arrays differ in length on purpose: 3 intensities, 2 shifts, 1 index.
    r["peakintensity"] = LibraryTestSupport::doubles({1, 2, 3});
    r["peakshift"] = LibraryTestSupport::doubles({10, 20});
    r["peakrshitidx"] = LibraryTestSupport::int32s({4});
    open(r);
    EXPECT_EQ(dialog->edit().preIntensity.size(), 12);
    EXPECT_EQ(dialog->edit().preWavelength.size(), 12);
    EXPECT_EQ(dialog->edit().orgWavelength.size(), 2);
    EXPECT_TRUE(dialog->edit().orgIntensity.isEmpty());
    // Rows exist only where both shift and intensity do, so the shorter array sets the count. The
    // index list is kept at its own length and may be shorter than the table.
    EXPECT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->rowCount(), 2);
    EXPECT_EQ(dialog->peakIndices(), QVector<int>{4});
    // A negative count reads nothing.
    EXPECT_TRUE(LibraryRecordEdit::readDoubles(LibraryTestSupport::doubles({1, 2}), -5).isEmpty());
}

TEST_F(RecordEditorTest, EditedFieldsLandInTheirColumns)
{
    const int id = store({{"name", "before"}});
    open(browserRow(id));
    // Five different texts, so that a value written to a neighbouring column cannot pass
    // unnoticed.
    ModifyBaseDialogProbe::nameEdit(*dialog)->setText("after");
    ModifyBaseDialogProbe::chemicalNameEdit(*dialog)->setText(editorText("乙酰水杨酸"));
    ModifyBaseDialogProbe::casNumberEdit(*dialog)->setText("50-78-2");
    ModifyBaseDialogProbe::inchiKeyEdit(*dialog)->setText("KEY-1");
    ModifyBaseDialogProbe::remarkEdit(*dialog)->setText("edited remark");
    pressModify();
    EXPECT_EQ(toasts(), QStringList{editorText("修改成功")});
    // In SQL, joining with || gives NULL as soon as one part is NULL, so the full text also proves
    // that none of the five columns was lost.
    EXPECT_EQ(cli(QString("select name || '|' || iupacname || '|' || casno || '|' || inchikey || '|' || comment "
                          "from spectra where id = %1;").arg(id)),
              editorText("after|乙酰水杨酸|50-78-2|KEY-1|edited remark"));
    // The dialog stays open.
    EXPECT_TRUE(dialog->isVisible());
    const QString modified = cli(QString("select modifydate from spectra where id = %1;").arg(id));
    // The pattern fixes the zero-padded form, and the parse after it rejects digits that fit the
    // pattern but name no real moment, such as month 13.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(modified).hasMatch()) << modified.toStdString();
    EXPECT_TRUE(QDateTime::fromString(modified, "yyyy-MM-dd hh:mm:ss").isValid());
}

TEST_F(RecordEditorTest, ANameEditKeepsWhatTheBrowserRowLacked)
{
    // These values exist only in the file; the browser row does not carry the descriptive ones
    // among them.
    const int id = store({{"iupacname", "stored iupac"}, {"inchikey", "STORED-KEY"}, {"provider", "stored provider"},
                          {"weight", 42.5}, {"comment", "stored comment"}, {"casno", "1-2-3"}});
    QVariantMap row = browserRow(id);
    // Guards the point of the test: if the row held these keys, the dialog would have nothing to
    // fetch and the checks below would prove little.
    for (const char *key : {"iupacname", "inchikey", "provider", "weight", "comment"})
        ASSERT_FALSE(row.contains(key)) << key;
    open(row);
    // The text can only come from the library, as the row has no provider.
    EXPECT_EQ(ModifyBaseDialogProbe::providerEdit(*dialog)->text(), "stored provider");
    ModifyBaseDialogProbe::nameEdit(*dialog)->setText("renamed");
    pressModify();
    // Only the name was edited. Had the save written the row's gaps back, the other columns would
    // come out empty or zero.
    EXPECT_EQ(cli(QString("select name || '|' || iupacname || '|' || inchikey || '|' || provider || '|' || weight || "
                          "'|' || comment || '|' || casno from spectra where id = %1;").arg(id)),
              "renamed|stored iupac|STORED-KEY|stored provider|42.5|stored comment|1-2-3");
}

TEST_F(RecordEditorTest, EmptyNumbersStoreAndShowZero)
{
    // Starts from values other than zero, so that the zeros found later must come from the save.
    const int id = store({{"weight", 12.0}, {"intgrtime", 100}, {"laserlevel", 300}});
    open(browserRow(id));
    ModifyBaseDialogProbe::weightEdit(*dialog)->clear();
    ModifyBaseDialogProbe::integrationTimeEdit(*dialog)->clear();
    ModifyBaseDialogProbe::laserLevelEdit(*dialog)->clear();
    pressModify();
    // The fields were left empty, so the 0 shown here was put there by saving, in step with what
    // is stored.
    EXPECT_EQ(ModifyBaseDialogProbe::weightEdit(*dialog)->text(), "0");
    EXPECT_EQ(ModifyBaseDialogProbe::integrationTimeEdit(*dialog)->text(), "0");
    EXPECT_EQ(ModifyBaseDialogProbe::laserLevelEdit(*dialog)->text(), "0");
    // Yields 1 only if all three columns are numerically zero; a NULL among them would not give 1.
    EXPECT_EQ(cli(QString("select weight = 0 and intgrtime = 0 and laserlevel = 0 from spectra where id = %1;").arg(id)), "1");
}

TEST_F(RecordEditorTest, TheCategoryIdFollowsTheComboIndex)
{
    const int id = store({});
    open(browserRow(id));
    // Ids in ascending order: -1, 0, 1, …; the second entry is category 0.
    ASSERT_EQ(library->getCategoryIds().mid(0, 2), (QList<int>{-1, 0}));
    // Index 1 stands for id 0, since the list begins with -1. Storing the index itself would leave
    // 1 in the column.
    ModifyBaseDialogProbe::categoryCombo(*dialog)->setCurrentIndex(1);
    pressModify();
    EXPECT_EQ(cli(QString("select cateid from spectra where id = %1;").arg(id)), "0");
}

TEST_F(RecordEditorTest, DeletedPeakRowsLeaveTheRestInOrder)
{
    const int id = store({}, sixPeaks());
    open(browserRow(id));
    ASSERT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->rowCount(), 6);
    // Rows 2 and 4 (counting from 1).
    ModifyBaseDialogProbe::peakTable(*dialog)->setSelectionMode(QAbstractItemView::MultiSelection);
    // In this mode each selectRow adds to the selection; in single selection the second call would
    // replace the first.
    ModifyBaseDialogProbe::peakTable(*dialog)->selectRow(1);
    ModifyBaseDialogProbe::peakTable(*dialog)->selectRow(3);
    // The box is answered while click() is still running, so the answer has to be queued
    // beforehand.
    prompter.buttonAnswers = {QMessageBox::Yes};
    ModifyBaseDialogProbe::deleteButton(*dialog)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, editorText("确认"));
    EXPECT_EQ(prompter.prompts[0].text, editorText("是否确认删除当前数据，重新检测即可恢复"));
    EXPECT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->rowCount(), 4);
    // Indices 250 and 622 are gone. Removing row 1 moves the later rows up, so a plain removal of
    // row 3 after it would take 801 instead of 622.
    EXPECT_EQ(dialog->peakIndices(), (QVector<int>{100, 401, 801, 1300}));
    pressModify();
    // Reads the raw bytes as hex, so that byte order and length are checked too, not just the
    // values.
    const QString blobs = cli(QString("select hex(peakshift) || '|' || hex(peakintensity) || '|' || hex(peakrshitidx) "
                                      "from spectra where id = %1;").arg(id));
    bool ok = false;
    // Python packs the four remaining peaks independently of the application: '>' is big-endian,
    // 4d four doubles, 4i four 32-bit integers. Upper case matches what SQLite's hex() prints.
    const QString expected = TestSupport::runPython(
        "import struct\n"
        "s = [300.5, 601.0, 1001.0, 1500.75]; i = [11.5, 33.0, 55.0, 66.75]; k = [100, 401, 801, 1300]\n"
        "print('|'.join(b.hex().upper() for b in (struct.pack('>4d', *s), struct.pack('>4d', *i), struct.pack('>4i', *k))))\n",
        {}, &ok);
    // Stops here if Python could not run, since its output would then be no measure.
    ASSERT_TRUE(ok);
    EXPECT_EQ(blobs, expected.trimmed());
}

TEST_F(RecordEditorTest, ARefusedDeletionChangesNothing)
{
    open(browserRow(store({}, sixPeaks())));
    ModifyBaseDialogProbe::peakTable(*dialog)->selectRow(2);
    prompter.buttonAnswers = {QMessageBox::No};
    ModifyBaseDialogProbe::deleteButton(*dialog)->click();
    EXPECT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->rowCount(), 6);
    // The index list is held apart from the table, so a refusal has to leave both alone.
    EXPECT_EQ(dialog->peakIndices().size(), 6);
}

TEST_F(RecordEditorTest, KeysOtherThanDeleteAreDropped)
{
    open(browserRow(store({}, sixPeaks())));
    // With no row selected, Delete has nothing to remove and must answer with a toast instead of a
    // question.
    ModifyBaseDialogProbe::peakTable(*dialog)->clearSelection();
    dropToasts();
    QTest::keyClick(dialog.get(), Qt::Key_Delete);
    EXPECT_EQ(toasts(), QStringList{editorText("未选择谱峰数据")});
    EXPECT_TRUE(prompter.prompts.isEmpty());
    dropToasts();
    // A dump of the whole database as text, so that a change to any row would show in the
    // comparison below.
    const QString before = cli(".dump");
    // In a plain QDialog, Return and Enter press the default button and Escape closes the window.
    // Here the first two would save and the last would lose the edits.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    QTest::keyClick(dialog.get(), Qt::Key_Enter);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(toasts().isEmpty());
    EXPECT_EQ(cli(".dump"), before);
    // Delete with a selected row asks.
    ModifyBaseDialogProbe::peakTable(*dialog)->selectRow(0);
    prompter.buttonAnswers = {QMessageBox::Yes};
    QTest::keyClick(dialog.get(), Qt::Key_Delete);
    EXPECT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->rowCount(), 5);
}

TEST_F(RecordEditorTest, DetectionFillsTheTableWithRidgeStrengths)
{
    // Gaussian peaks on the processed axis 200 … 1199.
    QVector<double> x, y;
    // Peaks at samples 150, 420 and 700, that is at shifts 350, 620 and 900, over a baseline with
    // a small ripple.
    for (int i = 0; i < 1000; ++i) {
        x << 200.0 + i;
        double v = 40.0 + 3.0 * std::sin(i * 0.37);
        for (double c : {150.0, 420.0, 700.0})
            v += 900.0 * std::exp(-0.5 * std::pow((i - c) / 5.0, 2));
        y << v;
    }
    QVariantMap r;
    r["name"] = "peaks";
    r["prelength"] = x.size();
    r["prewavelength"] = LibraryTestSupport::doubles(x);
    r["preintensity"] = LibraryTestSupport::doubles(y);
    // Two raw points are enough: their intensities, -100 and 5000, reach well beyond the processed
    // curve, which stays below 1000, and so set the y range by themselves.
    r["orglength"] = 2;
    r["orgwavelength"] = LibraryTestSupport::doubles({1.0, 2.0});
    r["orgintensity"] = LibraryTestSupport::doubles({-100.0, 5000.0});
    open(r);
    ModifyBaseDialogProbe::snrEdit(*dialog)->setText("1");
    ModifyBaseDialogProbe::detectButton(*dialog)->click();
    // Widths 1 to 29, the set the dialog has to use for its rows to match.
    QVector<int> widths;
    for (int w = 1; w < 30; ++w)
        widths << w;
    const SnrPeaks expected = detectPeaksWithSnr(y, widths, 1.0);
    // Without a peak the loop below would compare nothing and the test would pass idly.
    ASSERT_FALSE(expected.indices.isEmpty());
    ASSERT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->rowCount(), expected.indices.size());
    for (int row = 0; row < expected.indices.size(); ++row) {
        // Rows keep the detector's order. The index picks position and height from the curve,
        // while the strength comes from the parallel ratios array.
        const int index = expected.indices[row];
        EXPECT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->item(row, 0)->text(), QString::number(x[index], 'g', 6));
        EXPECT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->item(row, 1)->text(), QString::number(y[index], 'g', 6));
        EXPECT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->item(row, 2)->text(), QString::number(expected.ratios[row], 'g', 6));
    }
    EXPECT_EQ(dialog->peakIndices(), expected.indices);
    // A label and an arrow per peak; the y range over both spectra, -8 % and +15 % of the span.
    EXPECT_EQ(ModifyBaseDialogProbe::plot(*dialog)->itemCount(), 2 * expected.indices.size());
    // With a span of 5100 the range runs from -100 - 408 = -508 to 5000 + 765 = 5765.
    const double lo = -100.0, hi = 5000.0;
    EXPECT_DOUBLE_EQ(ModifyBaseDialogProbe::plot(*dialog)->yAxis->range().lower, lo - 0.08 * (hi - lo));
    EXPECT_DOUBLE_EQ(ModifyBaseDialogProbe::plot(*dialog)->yAxis->range().upper, hi + 0.15 * (hi - lo));

    // A threshold above every strength: no row; the earlier labels stay.
    const double strongest = *std::max_element(expected.ratios.begin(), expected.ratios.end());
    // Doubling leaves ample room, so rounding to three decimals cannot bring the threshold back
    // down to the strongest peak.
    ModifyBaseDialogProbe::snrEdit(*dialog)->setText(QString::number(strongest * 2.0, 'f', 3));
    ModifyBaseDialogProbe::detectButton(*dialog)->click();
    EXPECT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->rowCount(), 0);
    EXPECT_EQ(ModifyBaseDialogProbe::plot(*dialog)->itemCount(), 2 * expected.indices.size());
    // Text that is no number reads as 0: every peak.
    ModifyBaseDialogProbe::snrEdit(*dialog)->setText("many");
    ModifyBaseDialogProbe::detectButton(*dialog)->click();
    // The expected count comes from a threshold of 0, which is how the dialog must read the word.
    EXPECT_EQ(ModifyBaseDialogProbe::peakTable(*dialog)->rowCount(), detectPeaksWithSnr(y, widths, 0.0).indices.size());
}

TEST_F(RecordEditorTest, TheNetworkLibraryGetsTheServersKeys)
{
    FakeLibraryServer server;
    ASSERT_TRUE(server.isRunning());
    // The login supplies the category list: id -1 at index 0 and id 5 at index 1. It comes before
    // open, so the dialog is built on a library that already knows its categories.
    ASSERT_TRUE(logInToServer(server, QJsonArray{QJsonObject{{"id", -1}, {"name", editorText("未知")}},
                                                 QJsonObject{{"id", 5}, {"name", editorText("有机物")}}}));

    // The server's names for the fields differ from the file's: casnumber for casno, inckikey for
    // inchikey, remark for comment. The odd spelling is the key itself and must stay.
    QVariantMap r;
    r["id"] = 77;
    r["name"] = "cloud record";
    r["materialname"] = "from material";
    r["casnumber"] = "9-9-9";
    r["inckikey"] = "NET-KEY";
    r["remark"] = "net remark";
    r["catename"] = editorText("有机物");
    r["prelength"] = 3;
    r["prewavelength"] = LibraryTestSupport::doubles({200, 201, 202});
    r["preintensity"] = LibraryTestSupport::doubles({1, 2, 3});
    open(r);
    // With no iupacname in the record, the chemical name is taken from materialname.
    EXPECT_EQ(ModifyBaseDialogProbe::chemicalNameEdit(*dialog)->text(), "from material");
    EXPECT_EQ(ModifyBaseDialogProbe::casNumberEdit(*dialog)->text(), "9-9-9");
    EXPECT_EQ(ModifyBaseDialogProbe::inchiKeyEdit(*dialog)->text(), "NET-KEY");
    EXPECT_EQ(ModifyBaseDialogProbe::remarkEdit(*dialog)->text(), "net remark");
    // Found through catename, as the record holds no category id.
    EXPECT_EQ(ModifyBaseDialogProbe::categoryCombo(*dialog)->currentIndex(), 1);

    ModifyBaseDialogProbe::chemicalNameEdit(*dialog)->setText("edited chemical");
    ModifyBaseDialogProbe::casNumberEdit(*dialog)->setText("1-1-1");
    ModifyBaseDialogProbe::inchiKeyEdit(*dialog)->setText("EDITED-KEY");
    ModifyBaseDialogProbe::remarkEdit(*dialog)->setText(editorText("改过的备注"));
    // The reply has to be in place before the press, because the save asks the server at once.
    server.answer("/api/updatestddata", QJsonObject{{"resultCode", 1}});
    server.clearRequests();
    pressModify();
    EXPECT_EQ(toasts(), QStringList{editorText("修改成功")});
    const QList<FakeLibraryServer::Request> updates = server.requestsTo("/api/updatestddata");
    // Exactly one update per press; the assertion also guards the access to the first element
    // below.
    ASSERT_EQ(updates.size(), 1);
    // Read from materialname, yet sent back as iupacname.
    EXPECT_EQ(updates[0].formValue("iupacname"), "edited chemical");
    EXPECT_EQ(updates[0].formValue("casnumber"), "1-1-1");
    EXPECT_EQ(updates[0].formValue("inckikey"), "EDITED-KEY");
    EXPECT_EQ(updates[0].formValue("remark"), editorText("改过的备注"));
    // The id behind index 1 is sent, not the index.
    EXPECT_EQ(updates[0].formValue("cateid"), "5");
    // The processed intensities travel as the text of a JSON array, not as the bytes held in the
    // record.
    EXPECT_EQ(updates[0].formValue("ramanspec"), "[1,2,3]");

    // The server still replies, but a resultCode of 0 means refusal and must reach the user as the
    // failure toast.
    server.answer("/api/updatestddata", QJsonObject{{"resultCode", 0}});
    pressModify();
    EXPECT_EQ(toasts(), QStringList{editorText("修改失败")});
}
