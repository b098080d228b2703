// The Raman X-axis calibration in the real window: the medium dialog's checks and the single
// acquisition it starts on the simulated spectrometer, the run over a polystyrene measurement
// that writes "newWave.txt" in the program folder and is used by the next spectrum, and the
// failures that keep the old table.
#include "ChildWidget.h"
#include "measurement/MeasurementStack.h"
#include "DevicePanelProbe.h"
#include "MainWindowFixture.h"

#include "ui/mainwindow/CalibrateDialog.h"
#include "ui/processing/CollectSettingWidget.h"
#include "acquisition/CollectThread.h"
#include "records/DataSource.h"
#include "ui/devicepanel/DevicePanel.h"
#include "ui/widgets/NoWheelComboBox.h"
#include "SyntheticPeaks.h"
#include "app/WorkbenchState.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include "MainWindowProbe.h"

namespace {

// The scripted answers, and a medium dialog that is operated while it is shown.
class DialogDrivingPrompter : public ScriptedPrompter
{
public:
    // The base call comes first, so the dialog is recorded ahead of any message box that the click
    // raises; its scripted answer is ignored. The OK handler runs inside click(), which means the
    // dialog's result is already final when it is read. For a dialog of another type the return
    // value is whatever the last medium dialog left in accepted.
    int execDialog(QDialog *dialog) override
    {
        ScriptedPrompter::execDialog(dialog);
        if (auto *calibrate = qobject_cast<CalibrateDialog *>(dialog)) {
            calibrate->findChild<QComboBox *>("mediumCombo")->setCurrentIndex(mediumIndex);
            calibrate->findChild<QPushButton *>("okButton")->click();
            accepted = calibrate->result() == QDialog::Accepted;
        }
        return accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
    }
    int mediumIndex = 0;
    bool accepted = false;
};

// A file that is missing or cannot be opened reads as empty, so comparing with the old table's
// bytes also proves that the file still exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RamanCalibrationWindowTest : public MainWindowTest
{
protected:
    // The program folder is redirected before a test opens its window, so the table is read and
    // written in a temporary folder. The driver is installed after the base setup so that it is
    // the prompter in force during the test.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        previousAppDir = qgetenv("TARVEX_APP_DIR");
        appDir = TestSupport::makeTempDir("calapp");
        qputenv("TARVEX_APP_DIR", appDir.toLocal8Bit());
        Prompter::setInstance(&driver);
    }
    void TearDown() override
    {
        // The base teardown runs while the variable still names the temporary folder; the previous
        // value comes back only afterwards.
        MainWindowTest::TearDown();
        qputenv("TARVEX_APP_DIR", previousAppDir);
    }
    // Returns a window that has at least one listed device and no acquisition running, with the
    // excitation at 785 and an empty prompt list, so tests can count prompts from zero. The wait
    // uses EXPECT because ASSERT cannot be used in a function that returns a value.
    MainWindow *openListed()
    {
        MainWindow *w = open();
        DevicePanel *panel = panelsOf(w).devicePanel;
        EXPECT_TRUE(waitFor([&] { return childNamed<NoWheelComboBox>(*panel, "deviceCombo")->count() > 0 && !panel->session().status().acquisitionRunning(); }));
        childNamed<QLineEdit>(*panel, "laserWavelengthEdit")->setText("785");
        driver.prompts.clear();
        return w;
    }
    QString table() const { return QDir(appDir).filePath("newWave.txt"); }
    void writeOldTable()
    {
        QFile f(table());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    // A polystyrene measurement of 2048 pixels handed to the device panel as a finished frame.
    void measurePolystyrene(MainWindow *w)
    {
        const TestSupport::PolystyreneSpectrum ps(2048);
        QVector<double> nm;
        // Turns each Raman shift into the wavelength seen with 785 nm excitation, which must match
        // the laser field set in openListed(). A shift of 1000 gives 1e7 / (12738.9 - 1000), about
        // 851.9 nm.
        for (double shift : ps.x)
            nm << 1e7 / (1e7 / 785.0 - shift);
        // The frame is processed before this call returns: callers check the pending standard, the
        // prompts and the table straight afterwards without waiting.
        panelsOf(w).devicePanel->measurementStack().takeFrame(nm, QVector<double>(nm.size(), 0.0), ps.y, CollectThread::TaskSingle);
    }

    DialogDrivingPrompter driver;
    QByteArray previousAppDir;
    QString appDir;
};

TEST(CalibrateDialogLayout, MediumGridAndButtonRow)
{
    CalibrateDialogHost host;
    CalibrateDialog dialog(host);
    EXPECT_EQ(dialog.windowTitle(), QString("拉曼X轴校正"));
    auto *layout = qobject_cast<QVBoxLayout *>(dialog.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->contentsMargins(), QMargins(40, 40, 40, 40));
    ASSERT_EQ(layout->count(), 2);
    auto *grid = qobject_cast<QGridLayout *>(layout->itemAt(0)->layout());
    ASSERT_NE(grid, nullptr);
    auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString("校准介质:"));
    auto *combo = dialog.findChild<QComboBox *>("mediumCombo");
    ASSERT_NE(combo, nullptr);
    int row, column, rows, columns;
    grid->getItemPosition(grid->indexOf(combo), &row, &column, &rows, &columns);
    EXPECT_EQ(QList<int>({row, column, rows, columns}), QList<int>({0, 1, 1, 3}));
    // The order of the entries matters beyond the display, since standardForMedium() and the
    // tests' mediumIndex address a medium by its position here.
    QStringList media;
    for (int i = 0; i < combo->count(); ++i)
        media << combo->itemText(i);
    EXPECT_EQ(media, QStringList({"聚苯乙烯", "硅片", "乙腈", "乙醇"}));
    EXPECT_EQ(combo->currentIndex(), 0);
    auto *buttons = qobject_cast<QHBoxLayout *>(layout->itemAt(1)->layout());
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->spacing(), 60);
    EXPECT_EQ(buttons->contentsMargins(), QMargins(0, 20, 0, 0));
    ASSERT_EQ(buttons->count(), 2);
    EXPECT_EQ(qobject_cast<QPushButton *>(buttons->itemAt(0)->widget())->text(), QString("确定"));
    EXPECT_EQ(qobject_cast<QPushButton *>(buttons->itemAt(1)->widget())->text(), QString("取消"));
}

TEST_F(RamanCalibrationWindowTest, WithoutASpectrometerNothingOpens)
{
    MainWindow *w = openListed();
    {
        // Blocking the signals empties the list without the panel reacting to the change. The
        // block ends with this scope, before the command is triggered.
        const QSignalBlocker blocker(childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo"));
        childNamed<NoWheelComboBox>(*panelsOf(w).devicePanel, "deviceCombo")->clear();
    }
    w->action("collectCalbrateAct")->trigger();
    // A single prompt means the medium dialog was never run, as it would have been recorded too.
    ASSERT_EQ(driver.prompts.size(), 1);
    EXPECT_EQ(driver.prompts[0].title, QString("未发现设备"));
    EXPECT_EQ(driver.prompts[0].text, QString("没有找到合适的光谱仪器设备"));
}

TEST_F(RamanCalibrationWindowTest, TheDialogRefusesUnlessTheAxisIsTheRamanShift)
{
    MainWindow *w = openListed();
    // Both groups start checked so that finding them unchecked shows the command switched them
    // off. This happens even though the dialog then refuses.
    panelsOf(w).collectSettingWidget->findChild<QGroupBox *>("autoProcessBox")->setChecked(true);
    panelsOf(w).collectSettingWidget->findChild<QGroupBox *>("interpBox")->setChecked(true);
    store->setXAxisType(1);
    // A leftover standard of 3 shows that the refusal path clears the pending value, and does not
    // merely avoid setting one.
    MainWindowProbe(w).workbenchState().setRamanCalibrationStandard(3);
    w->action("collectCalbrateAct")->trigger();
    EXPECT_FALSE(panelsOf(w).collectSettingWidget->findChild<QGroupBox *>("autoProcessBox")->isChecked());
    EXPECT_FALSE(panelsOf(w).collectSettingWidget->findChild<QGroupBox *>("interpBox")->isChecked());
    ASSERT_EQ(driver.prompts.size(), 2);
    EXPECT_EQ(driver.prompts[0].kind, QString("dialog"));
    EXPECT_EQ(driver.prompts[0].title, QString("拉曼X轴校正"));
    EXPECT_EQ(driver.prompts[1].title, QString("提示"));
    EXPECT_EQ(driver.prompts[1].text, QString("校准只能在X轴为拉曼坐标下进行"));
    EXPECT_FALSE(driver.accepted);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().ramanCalibrationStandard(), 0);
    EXPECT_FALSE(panelsOf(w).devicePanel->session().status().acquisitionRunning());
}

TEST_F(RamanCalibrationWindowTest, MediaMapToTheirSubstances)
{
    // Codes are indexed by combo position and do not follow it: polystyrene at 0 is code 2 and
    // silicon at 1 is code 1, while 2 and 3 map to 3 and 4. Position 4 is past the last medium and
    // gives 0, the value for no pending calibration.
    const int codes[] = {2, 1, 3, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CalibrateDialog::standardForMedium(i), codes[i]);
    EXPECT_EQ(CalibrateDialog::standardForMedium(4), 0);
}

namespace {
// The window as the medium dialog reaches it, recording each call.
struct RecordingCalibrateHost : CalibrateDialogHost
{
    int xAxisType() const override { return axis; }
    void setCalibrationStandard(int code) override { calls << QString("standard %1").arg(code); }
    void forgetAxisOffsets() override { calls << "forget"; }
    bool startAcquisition() override
    {
        // The call is recorded whatever the outcome, so a failed start still appears in the
        // sequence.
        calls << "start";
        return starts;
    }
    // Axis type 2 is the Raman shift, the only one of the tested types the dialog accepts.
    int axis = 2;
    bool starts = true;
    QStringList calls;
};
} // namespace

TEST_F(RamanCalibrationWindowTest, TheMediumDialogAsksItsHostInOrder)
{
    // The expected order is part of the contract. The standard is cleared first, then set from the
    // medium (position 1 gives code 1), and the offsets are dropped before the acquisition starts
    // so that its spectrum arrives without them. A failed start must end with a second clearing,
    // or the next unrelated spectrum would be taken for a calibration.
    const struct { int axis; bool starts; QStringList calls; bool accepted; int prompts; } cases[] = {
        // Not in Raman shift: refused with a box before anything else is touched.
        {1, true, {"standard 0"}, false, 1},
        {2, true, {"standard 0", "standard 1", "forget", "start"}, true, 0},
        // No acquisition: nothing stays pending.
        {2, false, {"standard 0", "standard 1", "forget", "start", "standard 0"}, false, 0}};
    for (const auto &c : cases) {
        RecordingCalibrateHost host;
        host.axis = c.axis;
        host.starts = c.starts;
        driver.prompts.clear();
        CalibrateDialog dialog(host);
        dialog.findChild<QComboBox *>("mediumCombo")->setCurrentIndex(1); // "硅片"
        // OK is clicked directly and the dialog never passes through execDialog(), so the prompt
        // count covers only the refusal box.
        dialog.findChild<QPushButton *>("okButton")->click();
        EXPECT_EQ(host.calls, c.calls) << c.axis << c.starts;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.axis << c.starts;
        EXPECT_EQ(driver.prompts.size(), c.prompts) << c.axis << c.starts;
    }
    // With the defaults the dialog refuses: no plot in Raman shift.
    CalibrateDialogHost none;
    driver.prompts.clear();
    CalibrateDialog dialog(none);
    dialog.findChild<QPushButton *>("okButton")->click();
    EXPECT_NE(dialog.result(), int(QDialog::Accepted));
    ASSERT_EQ(driver.prompts.size(), 1);
    EXPECT_EQ(driver.prompts[0].text, QString("校准只能在X轴为拉曼坐标下进行"));
}

TEST_F(RamanCalibrationWindowTest, TheDialogsAcquisitionRunsTheCalibrationOnceAndKeepsTheTableOnFailure)
{
    MainWindow *w = openListed();
    writeOldTable();
    store->setXAxisType(2);
    // Offsets are present beforehand, so an empty table when the spectrum arrives proves that the
    // dialog discarded them.
    DevicePanelProbe::setWavelengthOffsets(*panelsOf(w).devicePanel, {0.5, 0.5});
    driver.mediumIndex = 3; // "乙醇"
    // Both start at -1, a value neither reading can produce, so a signal that never fires is not
    // mistaken for a cleared standard or an empty table.
    int seen = -1;
    int offsets = -1;
    // The pending substance and the offsets as the spectrum reaches the Raman processing.
    QObject::connect(panelsOf(w).devicePanel, &DevicePanel::spectrumArrived, w, [&] {
        seen = MainWindowProbe(w).workbenchState().ramanCalibrationStandard();
        offsets = DevicePanelProbe::wavelengthOffsetTable(*panelsOf(w).devicePanel).size();
    });
    w->action("collectCalbrateAct")->trigger();
    // Accepted means only that the acquisition started. The calibration itself runs later, when
    // the spectrum arrives, and here it fails.
    EXPECT_TRUE(driver.accepted);
    // The simulated spectrometer's frame holds no ethanol bands.
    ASSERT_TRUE(waitFor([&] { return driver.titles().contains("校准失败"); }));
    // Medium position 3 maps to code 4, which must still be pending when the spectrum arrives. It
    // is back to 0 after the attempt, so a failed calibration is not repeated on the following
    // spectrum.
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(offsets, 0);
    EXPECT_EQ(MainWindowProbe(w).workbenchState().ramanCalibrationStandard(), 0);
    EXPECT_EQ(driver.texts().last(), QString("似乎校准物质峰型不正确。\n\n如果确认校准物质正确，请调整位置后重新测量"));
    EXPECT_EQ(readAll(table()), QByteArray("old\r\n"));
    // The connected lambda writes to this function's locals by reference, so the acquisition has
    // to be over before they go out of scope.
    ASSERT_TRUE(panelsOf(w).devicePanel->session().waitForAcquisitionEnd(20000));
}

TEST_F(RamanCalibrationWindowTest, APolystyreneMeasurementWritesTheTableTheNextSpectrumUses)
{
    MainWindow *w = openListed();
    writeOldTable();
    // Setting the standard directly skips the dialog: code 2 marks the next spectrum as
    // polystyrene.
    MainWindowProbe(w).workbenchState().setRamanCalibrationStandard(2);
    measurePolystyrene(w);
    // The run consumes the pending standard, which is why the second measurement below is handled
    // as an ordinary spectrum.
    EXPECT_EQ(MainWindowProbe(w).workbenchState().ramanCalibrationStandard(), 0);
    ASSERT_FALSE(driver.prompts.isEmpty());
    EXPECT_EQ(driver.prompts.last().title, QString("校准完成"));
    EXPECT_TRUE(driver.prompts.last().text.startsWith("聚苯乙烯标准谱峰：620.9, 795.8, 1001.4, 1155.3, 1450.5, 1602.3\n"
                                                      "参与矫正的标准峰: 620.9, 795.8, 1001.4, 1155.3, 1450.5, 1602.3\n"
                                                      "参与矫正的测试峰: "));
    EXPECT_TRUE(driver.prompts.last().text.endsWith("\n重启软件后，校准才生效。"));
    const QList<QByteArray> lines = readAll(table()).split('\n');
    // There is one line per pixel, each ended by a newline, so splitting 2048 lines yields one
    // extra empty piece.
    ASSERT_EQ(lines.size(), 2049);
    // The samples are both ends of the axis and two pixels between them, so a fit that drifts
    // outside the calibrated peaks is noticed as well. trimmed() drops any carriage return before
    // the conversion.
    for (int p : {0, 476, 1029, 2047})
        EXPECT_NEAR(lines[p].trimmed().toDouble(), TestSupport::polystyreneShift(p), 0.5) << p;

    // The next spectrum takes its shift axis from the new table.
    driver.prompts.clear();
    measurePolystyrene(w);
    const QVector<double> shifts = panelsOf(w).dataSource->lastAcquisitionArrays().ramanShifts;
    ASSERT_EQ(shifts.size(), 2048);
    // The comparison is with the numbers in the file, not the synthetic shifts: the 0.5 tolerance
    // above would also accept an axis computed from the wavelengths.
    for (int p : {0, 476, 1029, 2047})
        EXPECT_DOUBLE_EQ(shifts[p], lines[p].trimmed().toDouble()) << p;
    // No prompt shows that the second measurement did not start another calibration.
    EXPECT_TRUE(driver.prompts.isEmpty());
}

TEST_F(RamanCalibrationWindowTest, TheExcitationFieldMustHoldANumber)
{
    MainWindow *w = openListed();
    // A spectrum is measured first, with no standard pending, so that the excitation field is the
    // only thing wrong when calibration() is called.
    measurePolystyrene(w);
    // Text that is not a number and a literal zero must end in the same error. The field is
    // changed after the measurement, so calibration() has to read it at the time of the call.
    for (const QString &text : {QString("abc"), QString("0")}) {
        childNamed<QLineEdit>(*panelsOf(w).devicePanel, "laserWavelengthEdit")->setText(text);
        driver.prompts.clear();
        MainWindowProbe(w).workbenchState().setRamanCalibrationStandard(2);
        w->calibration();
        ASSERT_EQ(driver.prompts.size(), 1);
        EXPECT_EQ(driver.prompts[0].title, QString("错误"));
        EXPECT_EQ(driver.prompts[0].text, QString("中心激光为0"));
    }
}

TEST_F(RamanCalibrationWindowTest, AnUnwritableProgramFolderIsAnErrorAndKeepsTheTable)
{
    if (TestSupport::overridesFilePermissions()) {
        // The super-user writes anywhere: the case runs without that power.
        EXPECT_TRUE(TestSupport::rerunCurrentTestWithoutPrivileges());
        return;
    }
    MainWindow *w = openListed();
    writeOldTable();
    // The intensity-calibration folder exists before the folder is closed.
    QDir(appDir).mkpath("RamanCalibration");
    // Without write permission on the folder, POSIX refuses to create, rename or delete entries in
    // it, but still lets an existing writable file be overwritten in place. The expected failure
    // therefore depends on the table being replaced through a new file; writing straight into the
    // old one would succeed and destroy it.
    ASSERT_TRUE(QFile::setPermissions(appDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    MainWindowProbe(w).workbenchState().setRamanCalibrationStandard(2);
    measurePolystyrene(w);
    // Permissions are restored before any check, because a failing ASSERT returns at once and
    // would leave the temporary folder closed.
    QFile::setPermissions(appDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(driver.titles().contains("校准完成"));
    ASSERT_FALSE(driver.prompts.isEmpty());
    EXPECT_EQ(driver.prompts.last().kind, QString("critical"));
    EXPECT_EQ(driver.prompts.last().title, QString("校准失败"));
    // The message has to name the full path of the table, so the user can tell which file could
    // not be written.
    EXPECT_TRUE(driver.prompts.last().text.contains(table()));
    EXPECT_EQ(readAll(table()), QByteArray("old\r\n"));
}

} // namespace
