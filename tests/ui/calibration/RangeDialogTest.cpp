// The radiometric data range dialog: its form, the stored range it opens with and the pair it returns.
#include "RadiationDataRangeDialogProbe.h"
#include "app/ConfigManager.h"
#include "ui/calibration/RadiationDataRangeDialog.h"
#include "RadiometryTestSupport.h"
#include "SettingsSandbox.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Checks the dialog on private settings and without showing it: what it builds, what it loads and
// what it hands back. Each test creates its SettingsSandbox before the dialog, because the stored
// range is loaded while the dialog is constructed. The boxes and the button box are reached
// through the probe, while the outcome is read through getRange() and result().
TEST(RadiationDataRangeDialog, BuildsTheForm)
{
    SettingsSandbox settings("range");
    RadiationDataRangeDialog dialog;
    EXPECT_EQ(dialog.objectName(), QString("RadiationDataRangeDialogClass"));
    EXPECT_EQ(dialog.size(), QSize(226, 117));
    EXPECT_EQ(dialog.windowTitle(), QString("辐射测量数据范围"));
    auto *layout = qobject_cast<QVBoxLayout *>(dialog.layout());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->objectName(), QString("verticalLayout"));
    EXPECT_EQ(layout->spacing(), 6);
    EXPECT_EQ(layout->contentsMargins(), QMargins(11, 11, 11, 11));
    // The count is asserted, not merely expected, because itemAt() returns null past the end and
    // the lines below dereference its result.
    ASSERT_EQ(layout->count(), 4);
    EXPECT_EQ(layout->itemAt(0)->layout()->objectName(), QString("horizontalLayout"));
    EXPECT_EQ(layout->itemAt(1)->layout()->objectName(), QString("horizontalLayout_2"));
    EXPECT_EQ(layout->itemAt(2)->widget(), RadiationDataRangeDialogProbe::buttonBox(dialog));
    EXPECT_TRUE(layout->itemAt(3)->spacerItem());
    EXPECT_EQ(dialog.findChild<QLabel *>("label")->text(), QString("开始点:"));
    EXPECT_EQ(dialog.findChild<QLabel *>("label_2")->text(), QString("截至点:"));
    EXPECT_EQ(dialog.findChild<QLabel *>("label")->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    EXPECT_EQ(RadiationDataRangeDialogProbe::xClipStart(dialog)->objectName(), QString("xClipStart"));
    // The boxes differ in their upper limit, 10000 for the start and 99999 for the end, and the
    // clipping test below relies on both.
    EXPECT_EQ(RadiationDataRangeDialogProbe::xClipStart(dialog)->maximum(), 10000.0);
    EXPECT_EQ(RadiationDataRangeDialogProbe::xClipEnd(dialog)->maximum(), 99999.0);
    for (QDoubleSpinBox *box : {RadiationDataRangeDialogProbe::xClipStart(dialog), RadiationDataRangeDialogProbe::xClipEnd(dialog)}) {
        EXPECT_EQ(box->minimum(), 0.0);
        EXPECT_EQ(box->decimals(), 2);
        EXPECT_EQ(box->singleStep(), 1.0);
    }
    EXPECT_EQ(RadiationDataRangeDialogProbe::buttonBox(dialog)->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

TEST(RadiationDataRangeDialog, OpensWithZerosWhenNothingIsStored)
{
    SettingsSandbox settings("range");
    RadiationDataRangeDialog dialog;
    EXPECT_EQ(RadiationDataRangeDialogProbe::xClipStart(dialog)->text(), QString("0.00"));
    EXPECT_EQ(RadiationDataRangeDialogProbe::xClipEnd(dialog)->text(), QString("0.00"));
    // -1 lies below the boxes' minimum of 0, so the zeros checked below must have been written by
    // getRange().
    double start = -1, end = -1;
    dialog.getRange(start, end);
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 0.0);
}

TEST(RadiationDataRangeDialog, ReturnsThePairAsTypedAndClipsStoredValuesToTheBoxes)
{
    SettingsSandbox settings("range");
    // The range has to be stored before the dialog exists. 20000 and 123456 both exceed their
    // box's maximum, so the boxes open with 10000 and 99999.
    settings.store()->setXRadiationDataRange(20000, 123456);
    RadiationDataRangeDialog dialog;
    EXPECT_EQ(RadiationDataRangeDialogProbe::xClipStart(dialog)->value(), 10000.0);
    EXPECT_EQ(RadiationDataRangeDialogProbe::xClipEnd(dialog)->value(), 99999.0);
    for (QDoubleSpinBox *box : {RadiationDataRangeDialogProbe::xClipStart(dialog), RadiationDataRangeDialogProbe::xClipEnd(dialog)}) {
        // The box still holds a clipped value; without selecting and deleting it, the typed digits
        // would be mixed into that text.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
    }
    QTest::keyClicks(RadiationDataRangeDialogProbe::xClipStart(dialog), "400");
    QTest::keyClicks(RadiationDataRangeDialogProbe::xClipEnd(dialog), "300");
    double start = 0, end = 0;
    dialog.getRange(start, end);
    EXPECT_EQ(start, 400.0); // an end below the start is accepted as typed
    EXPECT_EQ(end, 300.0);
    // Typed after 400, four more zeros would spell 4000000. Just the upper bound is checked, so
    // the test does not depend on which digits the box takes.
    QTest::keyClicks(RadiationDataRangeDialogProbe::xClipStart(dialog), "0000");
    dialog.getRange(start, end);
    EXPECT_LE(start, 10000.0);
}

TEST(RadiationDataRangeDialog, OkAcceptsAndCancelRejects)
{
    SettingsSandbox settings("range");
    RadiationDataRangeDialog accepted;
    // click() runs the connected handlers at once, so the result can be read without exec() or an
    // event loop.
    RadiationDataRangeDialogProbe::buttonBox(accepted)->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(accepted.result(), QDialog::Accepted);
    RadiationDataRangeDialog rejected;
    RadiationDataRangeDialogProbe::buttonBox(rejected)->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(rejected.result(), QDialog::Rejected);
}
