/*
 * Drives the view range dialog and the curve colour dialog, mostly through mouse clicks, and
 * checks what reaches the settings file. The fixture gives each test a new settings sandbox and a
 * scripted prompter, which records the warnings and colour choosers and supplies the colours to
 * answer with. Probe classes reach the dialogs' inner widgets. Stored values are read back mainly
 * by a separate Python process instead of ConfigManager, so an error shared by its writing and
 * reading would still show. Settings a dialog is to load must be stored before the dialog is
 * constructed.
 */
#include "PlotSettingWidgetProbe.h"
#include "GraphicItemColorDialogProbe.h"
#include "app/ConfigManager.h"
#include "ui/plots/GraphicItemColorDialog.h"
#include "ui/plots/PlotSettingWidget.h"
#include "ScriptedPrompter.h"
#include "SettingsSandbox.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {
// GoogleTest makes a new fixture object for each test, so recorded prompts and queued colours do
// not carry over from one test to the next. Within a single test they do add up.
class PlotDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sandbox = std::make_unique<SettingsSandbox>("plotdialogs");
        // The prompter is registered by address and belongs to the fixture, so the registration
        // must not outlast the test.
        Prompter::setInstance(&prompter);
    }
    void TearDown() override
    {
        // Unregistered here, while the prompter still exists; it is destroyed with the fixture
        // right after, and the pointer would dangle.
        Prompter::setInstance(nullptr);
        sandbox.reset();
    }

    // Usable only between SetUp and TearDown, as the sandbox pointer is null outside them.
    QString softIni() const { return sandbox->dataDir() + "/soft.ini"; }

    // One key of soft.ini as Python's configparser reads it ("-" when absent).
    QString iniValue(const QString &section, const QString &key) const
    {
        // Interpolation is off so that a percent sign is read literally, and optionxform=str keeps
        // the case of the keys. Surrounding double quotes are stripped, so a quoted value compares
        // equal to a bare one. configparser skips a file it cannot find, and the fallback covers a
        // missing section too, so "-" also stands for a file not yet written.
        return TestSupport::runPython("import configparser,sys\nc=configparser.ConfigParser(interpolation=None)\n"
                                      "c.optionxform=str\nc.read(sys.argv[1])\n"
                                      "print(c.get(sys.argv[2],sys.argv[3],fallback='-').strip('\"'))\n",
                                      {softIni(), section, key})
            .trimmed();
    }

    // Clicks a radio button on its indicator (its centre may lie beyond the label).
    static void clickRadio(QRadioButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
    }

    // Clicks the real button instead of calling accept(), so the dialog's own check of the ranges
    // runs before it closes.
    void clickOk(PlotSettingWidget &dialog)
    {
        QTest::mouseClick(PlotSettingWidgetProbe::buttonBox(dialog)->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    // Held by pointer so that its life is bounded by SetUp and TearDown, not by the fixture
    // object.
    std::unique_ptr<SettingsSandbox> sandbox;
    // Records each prompt in prompts and takes the chooser's results from colorAnswers in the
    // order they were queued.
    ScriptedPrompter prompter;
};

// ---- view range -----------------------------------------------------------------------

TEST_F(PlotDialogsTest, ViewRangeLoadsTheStoredRangesAndItsModes)
{
    ConfigManager *config = ConfigManager::getInstance();
    config->setXAxisAutoRange(false);
    // Both bounds fit in two decimals, the precision of the spin boxes, so they come back without
    // rounding.
    config->setXAxisMin(350.5);
    config->setXAxisMax(1050.25);
    PlotSettingWidget dialog;
    EXPECT_EQ(dialog.windowTitle(), QString("视图范围"));
    EXPECT_TRUE(PlotSettingWidgetProbe::xFixedButton(dialog)->isChecked());
    EXPECT_FALSE(PlotSettingWidgetProbe::xAutoButton(dialog)->isChecked());
    EXPECT_TRUE(PlotSettingWidgetProbe::xMinSpin(dialog)->isEnabled());
    EXPECT_DOUBLE_EQ(PlotSettingWidgetProbe::xMinSpin(dialog)->value(), 350.5);
    EXPECT_DOUBLE_EQ(PlotSettingWidgetProbe::xMaxSpin(dialog)->value(), 1050.25);
    // The y axis keeps its defaults: automatic, -10000 .. 70000, boxes greyed.
    EXPECT_TRUE(PlotSettingWidgetProbe::yAutoButton(dialog)->isChecked());
    EXPECT_FALSE(PlotSettingWidgetProbe::yMinSpin(dialog)->isEnabled());
    EXPECT_DOUBLE_EQ(PlotSettingWidgetProbe::yMinSpin(dialog)->value(), -10000);
    EXPECT_DOUBLE_EQ(PlotSettingWidgetProbe::yMaxSpin(dialog)->value(), 70000);
    // The boxes span the signed 32-bit integer range, from -2^31 to 2^31 - 1.
    EXPECT_DOUBLE_EQ(PlotSettingWidgetProbe::xMinSpin(dialog)->minimum(), -2147483648.0);
    EXPECT_DOUBLE_EQ(PlotSettingWidgetProbe::xMinSpin(dialog)->maximum(), 2147483647.0);
    EXPECT_EQ(PlotSettingWidgetProbe::xMinSpin(dialog)->decimals(), 2);
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

TEST_F(PlotDialogsTest, ViewRangeTogglingFixedGreysAndEnablesTheBoxes)
{
    PlotSettingWidget dialog;
    dialog.show();
    // With nothing stored the x axis starts automatic, so the first click below is a real change
    // of mode.
    ASSERT_FALSE(PlotSettingWidgetProbe::xMinSpin(dialog)->isEnabled());
    clickRadio(PlotSettingWidgetProbe::xFixedButton(dialog));
    EXPECT_TRUE(PlotSettingWidgetProbe::xMinSpin(dialog)->isEnabled());
    EXPECT_TRUE(PlotSettingWidgetProbe::xMaxSpin(dialog)->isEnabled());
    clickRadio(PlotSettingWidgetProbe::xAutoButton(dialog));
    EXPECT_FALSE(PlotSettingWidgetProbe::xMinSpin(dialog)->isEnabled());
    EXPECT_FALSE(PlotSettingWidgetProbe::xMaxSpin(dialog)->isEnabled());
    // The x axis is automatic again at this point, so the y boxes can only have been enabled by
    // the y axis's own button.
    clickRadio(PlotSettingWidgetProbe::yFixedButton(dialog));
    EXPECT_TRUE(PlotSettingWidgetProbe::yMinSpin(dialog)->isEnabled());
    EXPECT_TRUE(PlotSettingWidgetProbe::yMaxSpin(dialog)->isEnabled());
}

TEST_F(PlotDialogsTest, ViewRangeRefusesAnEmptyOrInvertedFixedRange)
{
    struct Case
    {
        bool xFixed, yFixed;
        double xMin, xMax, yMin, yMax;
        QString warning;
    };
    // Rows one and four have equal bounds, rows two and three inverted ones. In row two both axes
    // are wrong (200 to 100 and 5000 to 1000), yet one warning is expected, for x: that axis is
    // checked first and ends the check. In the last two rows x is automatic, so only y can be
    // refused.
    const Case cases[] = {
        {true, false, 100, 100, 0, 10, "X轴数值异常!"},
        {true, true, 200, 100, 5000, 1000, "X轴数值异常!"},
        {false, true, 0, 10, 5000, 1000, "Y轴数值异常!"},
        {false, true, 0, 10, 7, 7, "Y轴数值异常!"},
    };
    for (const Case &c : cases) {
        // The cases share the fixture's prompter; without clearing it the second case would count
        // two prompts instead of one.
        prompter.prompts.clear();
        PlotSettingWidget dialog;
        dialog.show();
        (c.xFixed ? PlotSettingWidgetProbe::xFixedButton(dialog) : PlotSettingWidgetProbe::xAutoButton(dialog))->setChecked(true);
        (c.yFixed ? PlotSettingWidgetProbe::yFixedButton(dialog) : PlotSettingWidgetProbe::yAutoButton(dialog))->setChecked(true);
        // Minimum and maximum are set independently: the boxes accept an inverted pair as typed,
        // and the check comes only with OK.
        PlotSettingWidgetProbe::xMinSpin(dialog)->setValue(c.xMin);
        PlotSettingWidgetProbe::xMaxSpin(dialog)->setValue(c.xMax);
        PlotSettingWidgetProbe::yMinSpin(dialog)->setValue(c.yMin);
        PlotSettingWidgetProbe::yMaxSpin(dialog)->setValue(c.yMax);
        clickOk(dialog);
        ASSERT_EQ(prompter.prompts.size(), 1) << c.warning.toStdString();
        EXPECT_EQ(prompter.prompts[0].kind, QString("warning"));
        EXPECT_EQ(prompter.prompts[0].title, QString("警告"));
        EXPECT_EQ(prompter.prompts[0].text, c.warning);
        // Still open with the values as typed, and nothing stored.
        EXPECT_TRUE(dialog.isVisible());
        // Rejected is also the result a QDialog starts with, so it only rules out acceptance; the
        // visibility check above is what shows that the dialog did not close.
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
        EXPECT_DOUBLE_EQ(PlotSettingWidgetProbe::xMinSpin(dialog)->value(), c.xMin);
        // The sandbox lasts for the whole loop, so an absent key also proves that none of the
        // earlier cases stored it.
        EXPECT_EQ(iniValue("Plot", "xaxis_autorange"), QString("-"));
        EXPECT_EQ(iniValue("Plot", "xaxis_min"), QString("-"));
        EXPECT_EQ(iniValue("Plot", "yaxis_max"), QString("-"));
    }
}

TEST_F(PlotDialogsTest, ViewRangeOkStoresAllSixValuesAndAccepts)
{
    PlotSettingWidget dialog;
    dialog.show();
    // The x boxes are disabled in automatic mode, but setValue() still works from code. 123.45
    // lies above the maximum of 67.5 set next, and both are stored as they are.
    PlotSettingWidgetProbe::xMinSpin(dialog)->setValue(123.45);
    PlotSettingWidgetProbe::xMaxSpin(dialog)->setValue(67.5); // ignored by the check: the x axis is automatic
    PlotSettingWidgetProbe::yFixedButton(dialog)->setChecked(true);
    PlotSettingWidgetProbe::yMinSpin(dialog)->setValue(-250);
    PlotSettingWidgetProbe::yMaxSpin(dialog)->setValue(4000.75);
    clickOk(dialog);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(iniValue("Plot", "xaxis_autorange"), QString("true"));
    EXPECT_EQ(iniValue("Plot", "yaxis_autorange"), QString("false"));
    // Compared as numbers, so the test does not depend on how the file spells a double.
    EXPECT_DOUBLE_EQ(iniValue("Plot", "xaxis_min").toDouble(), 123.45);
    EXPECT_DOUBLE_EQ(iniValue("Plot", "xaxis_max").toDouble(), 67.5);
    EXPECT_DOUBLE_EQ(iniValue("Plot", "yaxis_min").toDouble(), -250);
    EXPECT_DOUBLE_EQ(iniValue("Plot", "yaxis_max").toDouble(), 4000.75);
}

TEST_F(PlotDialogsTest, ViewRangeBothAutomaticStoresTheUnchangedSpinValues)
{
    PlotSettingWidget dialog;
    dialog.show();
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(iniValue("Plot", "xaxis_autorange"), QString("true"));
    EXPECT_EQ(iniValue("Plot", "yaxis_autorange"), QString("true"));
    // The ranges are written even when both axes are automatic. Nothing was stored beforehand, so
    // these are the defaults: 0 to 3200 for x and -10000 to 70000 for y.
    EXPECT_DOUBLE_EQ(iniValue("Plot", "xaxis_min").toDouble(), 0);
    EXPECT_DOUBLE_EQ(iniValue("Plot", "xaxis_max").toDouble(), 3200);
    EXPECT_DOUBLE_EQ(iniValue("Plot", "yaxis_min").toDouble(), -10000);
    EXPECT_DOUBLE_EQ(iniValue("Plot", "yaxis_max").toDouble(), 70000);
}

TEST_F(PlotDialogsTest, ViewRangeCancelStoresNothing)
{
    PlotSettingWidget dialog;
    dialog.show();
    // A fixed range of 1 to 2 would pass the check on OK, so only Cancel can be what keeps it out
    // of the file.
    PlotSettingWidgetProbe::xFixedButton(dialog)->setChecked(true);
    PlotSettingWidgetProbe::xMinSpin(dialog)->setValue(1);
    PlotSettingWidgetProbe::xMaxSpin(dialog)->setValue(2);
    QTest::mouseClick(PlotSettingWidgetProbe::buttonBox(dialog)->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(iniValue("Plot", "xaxis_autorange"), QString("-"));
    EXPECT_EQ(iniValue("Plot", "xaxis_min"), QString("-"));
}

// The dialog makes its controls when first shown, with the ranges stored when it was built: a
// range stored in between does not show in it, as a dialog made whole would not show it either.
TEST_F(PlotDialogsTest, ViewRangeMakesItsControlsOnItsFirstShowingWithTheRangesOfItsBuilding)
{
    ConfigManager *config = ConfigManager::getInstance();
    // Stored before the dialog is constructed; these are the values it has to show later.
    config->setYAxisAutoRange(false);
    config->setYAxisMin(-5.25);
    config->setYAxisMax(123.5);
    PlotSettingWidget dialog;
    // Construction sets the title but makes no controls yet.
    EXPECT_TRUE(dialog.findChildren<QDoubleSpinBox *>().isEmpty());
    EXPECT_TRUE(dialog.findChildren<QDialogButtonBox *>().isEmpty());
    EXPECT_EQ(dialog.windowTitle(), QString("视图范围"));
    // Changed after construction and before the first showing. A dialog that read the settings
    // only when shown would come up automatic with a minimum of 1, and the checks below would
    // fail.
    config->setYAxisMin(1);
    config->setYAxisAutoRange(true);
    dialog.show();
    // Two boxes for each axis, its minimum and its maximum.
    ASSERT_EQ(dialog.findChildren<QDoubleSpinBox *>().size(), 4);
    EXPECT_TRUE(PlotSettingWidgetProbe::yFixedButton(dialog)->isChecked());
    EXPECT_TRUE(PlotSettingWidgetProbe::yMinSpin(dialog)->isEnabled());
    EXPECT_DOUBLE_EQ(PlotSettingWidgetProbe::yMinSpin(dialog)->value(), -5.25);
    EXPECT_DOUBLE_EQ(PlotSettingWidgetProbe::yMaxSpin(dialog)->value(), 123.5);
    EXPECT_TRUE(PlotSettingWidgetProbe::xAutoButton(dialog)->isChecked());
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.size(), dialog.minimumSize());
    // Connected: the fixed button greys and enables its boxes, OK stores.
    clickRadio(PlotSettingWidgetProbe::yAutoButton(dialog));
    EXPECT_FALSE(PlotSettingWidgetProbe::yMinSpin(dialog)->isEnabled());
    clickOk(dialog);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // The -5.25 comes from the dialog's box and replaces the 1 stored meanwhile. It is written
    // although the axis was just switched to automatic.
    EXPECT_EQ(iniValue("Plot", "yaxis_min"), QString("-5.25"));
}

// The Tab key goes through the controls in the order they are made: x modes and range, y modes
// and range, then OK and Cancel.
TEST_F(PlotDialogsTest, ViewRangeTabOrderIsTheOrderTheControlsAreMade)
{
    PlotSettingWidget dialog;
    dialog.show();
    // The spin boxes' own line edits stop where their boxes do.
    QList<QWidget *> stops;
    // The focus chain is a ring through the dialog and its descendants, so the walk starts behind
    // the dialog and ends on meeting it again.
    QWidget *w = dialog.nextInFocusChain();
    // The guard stops the walk after 100 steps should the chain never lead back to the dialog.
    // Widgets that do not take focus by Tab are passed over.
    for (int guard = 0; w != &dialog && guard < 100; ++guard, w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            stops.append(w);
    const QList<QWidget *> expected = {PlotSettingWidgetProbe::xFixedButton(dialog), PlotSettingWidgetProbe::xAutoButton(dialog),
                                       PlotSettingWidgetProbe::xMinSpin(dialog),     PlotSettingWidgetProbe::xMaxSpin(dialog),
                                       PlotSettingWidgetProbe::yFixedButton(dialog), PlotSettingWidgetProbe::yAutoButton(dialog),
                                       PlotSettingWidgetProbe::yMinSpin(dialog),     PlotSettingWidgetProbe::yMaxSpin(dialog),
                                       PlotSettingWidgetProbe::buttonBox(dialog)->button(QDialogButtonBox::Ok),
                                       PlotSettingWidgetProbe::buttonBox(dialog)->button(QDialogButtonBox::Cancel)};
    EXPECT_EQ(stops, expected);
}

// ---- curve colours ---------------------------------------------------------------------

// The palette text as written for these colours, computed by Python: format(argb, 'x') + ','.
QString pythonPaletteText(const QList<QColor> &colors)
{
    // Each colour becomes three decimal arguments, red, green and blue, which the script takes up
    // again in steps of three.
    QStringList args;
    for (const QColor &c : colors)
        args << QString::number(c.red()) << QString::number(c.green()) << QString::number(c.blue());
    // The alpha byte is fixed at ff, so only opaque colours can be compared this way. QColor(1, 2,
    // 3) gives 0xff000000 | 0x10000 | 0x200 | 3, written "ff010203,". The last entry keeps its
    // comma too; trimmed() removes only the newline that print adds.
    return TestSupport::runPython("import sys\nv=list(map(int,sys.argv[1:]))\n"
                                  "print(''.join(format(0xff000000|(v[i]<<16)|(v[i+1]<<8)|v[i+2],'x')+','"
                                  " for i in range(0,len(v),3)))\n",
                                  args)
        .trimmed();
}

// Opaque colours that all differ, because red rises by 10 with each index: 0 gives (0, 255, 0), 1
// gives (10, 248, 37), and at 7 the blue wraps from 259 to 3. The count must not exceed 26, since
// index 26 would ask for a red of 260, beyond QColor's range.
QList<QColor> numberedColors(int count)
{
    QList<QColor> colors;
    for (int i = 0; i < count; ++i)
        colors << QColor(10 * i, 255 - 7 * i, (37 * i) % 256);
    return colors;
}

TEST_F(PlotDialogsTest, ColourTableShowsThePaletteInTwentyRows)
{
    GraphicItemColorDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QString("设置图例颜色"));
    ASSERT_EQ(GraphicItemColorDialogProbe::table(dialog)->rowCount(), 20);
    ASSERT_EQ(GraphicItemColorDialogProbe::table(dialog)->columnCount(), 2);
    EXPECT_EQ(GraphicItemColorDialogProbe::table(dialog)->horizontalHeaderItem(0)->text(), QString("当前颜色"));
    EXPECT_EQ(GraphicItemColorDialogProbe::table(dialog)->horizontalHeaderItem(1)->text(), QString("选择颜色"));
    EXPECT_EQ(GraphicItemColorDialogProbe::table(dialog)->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(GraphicItemColorDialogProbe::table(dialog)->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(GraphicItemColorDialogProbe::table(dialog)->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    // Nothing was stored in this sandbox, so this is the default palette, which fills the twenty
    // rows exactly.
    const QList<QColor> palette = ConfigManager::getInstance()->getRainbowColors();
    ASSERT_EQ(palette.size(), 20);
    for (int row = 0; row < 20; ++row) {
        EXPECT_EQ(dialog.rowColor(row), palette.at(row)) << row;
        auto *button = qobject_cast<QPushButton *>(GraphicItemColorDialogProbe::table(dialog)->cellWidget(row, 1));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString("选择"));
        // Every button carries the number of its row as a property, which must agree with the row
        // it sits in.
        EXPECT_EQ(button->property("row").toInt(), row);
    }
    EXPECT_EQ(dialog.height(), 600);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

TEST_F(PlotDialogsTest, ColourSavingUnchangedWritesTheSamePalette)
{
    const QList<QColor> palette = numberedColors(20);
    ConfigManager::getInstance()->setRainbowColors(palette);
    const QString before = iniValue("General", "rainbow");
    // Checks the stored form against Python's first, so that the comparison after saving starts
    // from a known text and not from "-" on both sides.
    ASSERT_EQ(before, pythonPaletteText(palette));
    GraphicItemColorDialog dialog;
    QTest::mouseClick(GraphicItemColorDialogProbe::saveButton(dialog), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(iniValue("General", "rainbow"), before);
}

TEST_F(PlotDialogsTest, ColourChooserChangesOnlyItsRowAndOnlyOnANewColour)
{
    const QList<QColor> palette = numberedColors(20);
    // Stored before the dialog is constructed, so the rows start from these known colours.
    ConfigManager::getInstance()->setRainbowColors(palette);
    GraphicItemColorDialog dialog;
    dialog.show();
    auto button = [&](int row) { return qobject_cast<QPushButton *>(GraphicItemColorDialogProbe::table(dialog)->cellWidget(row, 1)); };

    // Cancelled chooser, then the colour already there: nothing changes.
    prompter.colorAnswers << QColor() << palette.at(3);
    // The first click receives the invalid QColor() of a cancelled chooser, the second the colour
    // the row already has.
    QTest::mouseClick(button(3), Qt::LeftButton);
    QTest::mouseClick(button(3), Qt::LeftButton);
    EXPECT_EQ(dialog.rowColor(3), palette.at(3));
    // Two prompts show that the chooser was asked both times, so the row stayed the same because
    // of the answers and not because a click was lost.
    ASSERT_EQ(prompter.prompts.size(), 2);
    EXPECT_EQ(prompter.prompts[0].title, QString("选择颜色"));

    // A new colour replaces the row only, and reaches the store only with "保存".
    prompter.colorAnswers << QColor(1, 2, 3);
    QTest::mouseClick(button(5), Qt::LeftButton);
    EXPECT_EQ(dialog.rowColor(5), QColor(1, 2, 3));
    EXPECT_EQ(dialog.rowColor(4), palette.at(4));
    // The table already shows the new colour in row 5, while the file still holds the old palette.
    EXPECT_EQ(iniValue("General", "rainbow"), pythonPaletteText(palette));
    QTest::mouseClick(GraphicItemColorDialogProbe::saveButton(dialog), Qt::LeftButton);
    QList<QColor> expected = palette;
    expected[5] = QColor(1, 2, 3);
    EXPECT_EQ(iniValue("General", "rainbow"), pythonPaletteText(expected));
    // ConfigManager must also return the palette as saved, so the written text survives the way
    // back into colours.
    EXPECT_EQ(ConfigManager::getInstance()->getRainbowColors(), expected);
}

TEST_F(PlotDialogsTest, ColourCancelStoresNothing)
{
    const QList<QColor> palette = numberedColors(20);
    ConfigManager::getInstance()->setRainbowColors(palette);
    GraphicItemColorDialog dialog;
    dialog.show();
    // Differs from row 0's (0, 255, 0), so the choice is a real change that Cancel has to drop.
    prompter.colorAnswers << QColor(9, 9, 9);
    QTest::mouseClick(qobject_cast<QPushButton *>(GraphicItemColorDialogProbe::table(dialog)->cellWidget(0, 1)), Qt::LeftButton);
    QTest::mouseClick(GraphicItemColorDialogProbe::cancelButton(dialog), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(iniValue("General", "rainbow"), pythonPaletteText(palette));
}

TEST_F(PlotDialogsTest, ColourShortPaletteLeavesRowsEmptyUntilColoured)
{
    const QList<QColor> palette = numberedColors(3);
    ConfigManager::getInstance()->setRainbowColors(palette);
    GraphicItemColorDialog dialog;
    dialog.show();
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(dialog.rowColor(row), palette.at(row));
    // Rows past the end of the palette report an invalid QColor, not black or some other default
    // colour.
    for (int row = 3; row < 20; ++row)
        EXPECT_FALSE(dialog.rowColor(row).isValid()) << row;
    // Row 7 gets a colour; rows 3..6 and 8..19 stay empty and are skipped.
    prompter.colorAnswers << QColor(200, 100, 50);
    QTest::mouseClick(qobject_cast<QPushButton *>(GraphicItemColorDialogProbe::table(dialog)->cellWidget(7, 1)), Qt::LeftButton);
    QTest::mouseClick(GraphicItemColorDialogProbe::saveButton(dialog), Qt::LeftButton);
    // Saving closes the gaps: the colour picked in row 7 becomes the fourth entry, directly after
    // the three original ones. A dialog built afterwards would therefore show it in row 3.
    EXPECT_EQ(iniValue("General", "rainbow"), pythonPaletteText(palette + QList<QColor>{QColor(200, 100, 50)}));
}

TEST_F(PlotDialogsTest, ColourLongPaletteKeepsTheEntriesBeyondTheTable)
{
    // Five entries more than the table has rows; indices 20 to 24 cannot be seen or edited in the
    // dialog.
    const QList<QColor> palette = numberedColors(25);
    ConfigManager::getInstance()->setRainbowColors(palette);
    GraphicItemColorDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.rowColor(19), palette.at(19));
    prompter.colorAnswers << QColor(0, 0, 1);
    QTest::mouseClick(qobject_cast<QPushButton *>(GraphicItemColorDialogProbe::table(dialog)->cellWidget(0, 1)), Qt::LeftButton);
    QTest::mouseClick(GraphicItemColorDialogProbe::saveButton(dialog), Qt::LeftButton);
    QList<QColor> expected = palette;
    // Only index 0 changes. All 25 entries must be written back, so saving cannot build the
    // palette from the twenty rows alone.
    expected[0] = QColor(0, 0, 1);
    EXPECT_EQ(iniValue("General", "rainbow"), pythonPaletteText(expected));
}
} // namespace
