// The two-lamp calibration panel: its form and settings, the lamp files, the measurements on
// simulated spectrometers, the generation dialogs, the list, the deletion and the import.
#include "NewRadioCalibrationProbe.h"
#include "RadioCalibrationFixture.h"
#include "TestSpectrometers.h"

#include "app/CalibrationFolders.h"
#include "devices/spectrometer/DataSyncManager.h"
#include "app/WorkbenchCodes.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// Starts at methodOffset, which leaves out the slots inherited from the Qt base classes, and keeps
// the order of the meta-object.
QStringList ownSlots(const QMetaObject *meta)
{
    QStringList names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Slot)
            names << QString::fromLatin1(meta->method(i).name());
    }
    return names;
}

// findChildren searches recursively, so buttons inside the group boxes are found as well as direct
// children.
QStringList buttonTexts(QWidget *widget)
{
    QStringList texts;
    for (QPushButton *button : widget->findChildren<QPushButton *>())
        texts << button->text();
    return texts;
}
}

using RadioCalibrationPanelTest = RadioCalibrationFixture;

// The lists are compared with their order, so a slot declared elsewhere, or a group or button
// created in another position, fails this test even when nothing is missing.
TEST_F(RadioCalibrationPanelTest, BuildsTheFormWithItsSevenSlotsInOrder)
{
    NewRadioCalibration *p = makePanel();
    EXPECT_EQ(ownSlots(p->metaObject()), (QStringList{"changeData", "importCalFile", "downloadFileFormat",
                                                       "dataAcquisition", "Calibration", "dealFile", "importFiledata"}));
    QStringList groups;
    for (QGroupBox *box : p->findChildren<QGroupBox *>())
        groups << box->title();
    EXPECT_EQ(groups, (QStringList{"校准模块", "标准灯源一：采集模块", "标准灯源二：采集模块", "导入模块"}));
    EXPECT_EQ(buttonTexts(p), (QStringList{"下载定标文件格式", "导入定标文件", "灯源一明光谱", "灯源一暗光谱", "导入定标文件",
                                           "灯源二明光谱", "灯源二暗光谱", "生成校准文件", "删除校准文件", "导入校准文件"}));
    EXPECT_TRUE(NewRadioCalibrationProbe::lamp1Group(*p)->isCheckable());
    EXPECT_FALSE(NewRadioCalibrationProbe::lamp1Group(*p)->isChecked());
    EXPECT_FALSE(NewRadioCalibrationProbe::lamp1LightButton(*p)->isEnabled()); // an unchecked group disables its children
    EXPECT_EQ(NewRadioCalibrationProbe::importStateLabel(*p)->text(), QString("未导入"));
    EXPECT_FALSE(p->calibrationLoaded);
}

// The settings are written before the panel exists, because the check is on what the constructor
// picks up from them. Lamp 1 points at a readable file and lamp 2 at a missing one, so one run
// covers both outcomes.
TEST_F(RadioCalibrationPanelTest, RestoresTheLampsAndStoresBothStatesOnEachToggle)
{
    const QString deuterium = lampFile("D2 lamp.csv", 200, 400, 5, LampModel::deuterium);
    store->setDeuteriumTungstenEnable(true, false);
    store->setDeuteriumPath(deuterium);
    store->setTungstenPath(lampDir + "/gone.csv");
    NewRadioCalibration *p = makePanel();
    EXPECT_TRUE(NewRadioCalibrationProbe::lamp1Group(*p)->isChecked());
    EXPECT_FALSE(NewRadioCalibrationProbe::lamp2Group(*p)->isChecked());
    EXPECT_EQ(NewRadioCalibrationProbe::lamp1PathEdit(*p)->text(), deuterium);
    EXPECT_EQ(NewRadioCalibrationProbe::lamp2PathEdit(*p)->text(), lampDir + "/gone.csv");
    EXPECT_EQ(p->calibration.lampKey1, QString("D2 lamp.csv"));
    // Both ends of the table count: (400 - 200) / 5 + 1 = 41 points.
    EXPECT_EQ(p->calibration.lampWavelengths.value("D2 lamp.csv").size(), 41);
    // The unit label is kept with the line end of its header line, so code that compares or writes
    // it has to reckon with the trailing newline.
    EXPECT_EQ(p->calibration.lampUnitLabel.value("D2 lamp.csv"), QString("W/(sr*m^2)\n"));
    EXPECT_TRUE(prompter.prompts.isEmpty()); // an unreadable file at start-up is not told

    bool d = false, t = false;
    NewRadioCalibrationProbe::lamp2Group(*p)->setChecked(true);
    store->getDeuteriumTungstenEnable(&d, &t);
    // The store takes both states in one call, so toggling lamp 2 has to pass on the unchanged
    // true of lamp 1 as well.
    EXPECT_TRUE(d && t);
    NewRadioCalibrationProbe::lamp1Group(*p)->setChecked(false);
    // Read through the restarted settings, not the store in use, so the states must have been kept
    // beyond the running object. Both variables are true from the previous read, so a false in d
    // can only come from this one.
    settings->restart()->getDeuteriumTungstenEnable(&d, &t);
    EXPECT_FALSE(d);
    EXPECT_TRUE(t);
}

// Both groups have an import button with the same text; the test tells them apart by which path
// edit, which stored path and which lamp key change.
TEST_F(RadioCalibrationPanelTest, ImportsTheLampFileOfThePressedGroup)
{
    const QString tungsten = lampFile("W.txt", 250, 1100, 10, LampModel::tungsten);
    NewRadioCalibration *p = makePanel();
    NewRadioCalibrationProbe::lamp2Group(*p)->setChecked(true);
    // Answers are queued before the click, because the dialog is answered from the script while
    // the click is still being handled.
    prompter.pathAnswers << tungsten;
    NewRadioCalibrationProbe::lamp2ImportButton(*p)->click();
    EXPECT_EQ(NewRadioCalibrationProbe::lamp2PathEdit(*p)->text(), tungsten);
    EXPECT_EQ(store->getTungstenPath(), tungsten);
    EXPECT_EQ(p->calibration.lampKey2, QString("W.txt"));
    // From 250 to 1100 in steps of 10 gives 850 / 10 + 1 = 86 values.
    EXPECT_EQ(p->calibration.lampValues.value("W.txt").size(), 86);
    EXPECT_TRUE(NewRadioCalibrationProbe::lamp1PathEdit(*p)->text().isEmpty());

    // A file that cannot be read: the warning, and the path stays.
    NewRadioCalibrationProbe::lamp1Group(*p)->setChecked(true);
    // The dialog returns this path although no such file exists. The panel stores the path before
    // it knows whether the file can be read, so the warning does not bring the old path back.
    prompter.pathAnswers << lampDir + "/missing.csv";
    NewRadioCalibrationProbe::lamp1ImportButton(*p)->click();
    EXPECT_EQ(prompter.prompts.last().title, QString("警告"));
    EXPECT_EQ(prompter.prompts.last().text, QString("标定文件格式不对，请查看标定文件内部数据格式"));
    EXPECT_EQ(store->getDeuteriumPath(), lampDir + "/missing.csv");
    // Cancelled: nothing changes.
    const int asked = prompter.prompts.size();
    // No path answer is left in the script, which counts as a cancelled dialog. The dialog itself
    // is still recorded, hence exactly one more prompt and no warning after it.
    NewRadioCalibrationProbe::lamp1ImportButton(*p)->click();
    EXPECT_EQ(prompter.prompts.size(), asked + 1);
    EXPECT_EQ(NewRadioCalibrationProbe::lamp1PathEdit(*p)->text(), lampDir + "/missing.csv");
}

TEST_F(RadioCalibrationPanelTest, DownloadsTheTemplateIntoTheChosenFolder)
{
    NewRadioCalibration *p = makePanel();
    const QString folder = TestSupport::makeTempDir("template");
    prompter.pathAnswers << folder;
    NewRadioCalibrationProbe::downloadButton(*p)->click();
    // Name and content are both taken from TwoLampCalibration, so this checks that the template
    // arrives byte for byte, not how it is worded.
    EXPECT_EQ(LampModel::readFile(folder + "/" + TwoLampCalibration::templateFileName()),
              TwoLampCalibration::templateText());
    EXPECT_EQ(prompter.texts().last(), QString("文件格式下载成功"));

    // The folders below the first one do not exist and are not created for the download, so the
    // file cannot be opened and the failure text appears.
    prompter.pathAnswers << folder + "/no/such/folder";
    NewRadioCalibrationProbe::downloadButton(*p)->click();
    EXPECT_EQ(prompter.titles().last(), QString("提示"));
    EXPECT_EQ(prompter.texts().last(), QString("文件格式下载失败路径错误，请重试"));
    // The folder dialog starts in the documents folder, then where the template went last.
    EXPECT_EQ(prompter.startFolders, (QStringList{QDir::homePath() + "/Documents", folder}));
}

// Two devices are open but no synchronised group is built, so a measurement reads the selected
// device alone. The generation still covers both open devices, which is why it has to refuse at
// the end.
TEST_F(RadioCalibrationPanelTest, MeasuresTheSelectedDeviceWithoutASynchronisedGroup)
{
    store->setSpecParallelMode(SyncSequential); // in step: the open devices are calibrated together
    const QString a = openDevice(0, "SIB~A001", 200, 0.9);
    const QString b = openDevice(1, "SIB~B001", 600, 1.0);
    // The two times differ from each other, so a value recorded under the wrong device would show.
    ASSERT_EQ(manager->setIntegrationTime(a, 4000), 0);
    ASSERT_EQ(manager->setIntegrationTime(b, 7000), 0);
    NewRadioCalibration *p = makePanel();
    NewRadioCalibrationProbe::lamp1Group(*p)->setChecked(true);
    NewRadioCalibrationProbe::lamp1PathEdit(*p)->setText(lampFile("D2.csv", 200, 400, 5, LampModel::deuterium));
    // The path is put straight into the edit, without the file dialog, so the load has to be
    // called by hand. It takes the lamp number and the file name that serves as key.
    ASSERT_TRUE(p->loadLampFile(1, "D2.csv"));
    host.selected = a;
    const QVector<double> light = LampModel::lightFrame(axisOf(a), LampModel::deuterium, 4000);
    // Frames are queued by the index given to openDevice, not by the device key: 0 is a. They must
    // be in the queue before the click, which reads them at once.
    sdk->queueFrames(0, {light});
    NewRadioCalibrationProbe::lamp1LightButton(*p)->click();
    EXPECT_EQ(p->calibration.brightSpectra1.value(a), light);
    EXPECT_FALSE(p->calibration.brightSpectra1.contains(b));
    EXPECT_EQ(p->calibration.deviceWavelengths.value(a), axisOf(a));
    // The light measurement records the time of every open device.
    EXPECT_EQ(p->calibration.integrationTimes1.value(a), 4000.0);
    EXPECT_EQ(p->calibration.integrationTimes1.value(b), 7000.0);
    EXPECT_EQ(host.tips, QStringList{"测量完成"});

    // A dark does not touch the times.
    ASSERT_EQ(manager->setIntegrationTime(a, 5000), 0);
    sdk->queueFrames(0, {LampModel::darkFrame(512)});
    NewRadioCalibrationProbe::lamp1DarkButton(*p)->click();
    EXPECT_EQ(p->calibration.darkSpectra1.value(a), LampModel::darkFrame(512));
    // Still the 4000 in force at the light measurement, not the 5000 set since. Generation can
    // therefore rely on the time that belongs to the light spectrum.
    EXPECT_EQ(p->calibration.integrationTimes1.value(a), 4000.0);

    // The other device was never measured: the generation says so.
    prompter.textAnswers << "two devices";
    // Device a has a light and a dark spectrum by now, b has neither.
    NewRadioCalibrationProbe::generateButton(*p)->click();
    EXPECT_EQ(prompter.prompts.last().title, QString("问题"));
    EXPECT_EQ(prompter.prompts.last().text, QString("设备未采集明光谱，请重新采集"));
    // There is no file for a either, although its own spectra are complete: one unmeasured device
    // stops the generation before anything is written.
    EXPECT_FALSE(QFileInfo::exists(calibrationDir() + "two devices/" + a + ".csv"));
}

// The upper device is opened first, so the order of opening is the reverse of the order by
// wavelength and the two cannot be confused. Only one device is selected, yet a single click has
// to measure both.
TEST_F(RadioCalibrationPanelTest, MeasuresEveryDeviceOfTheSynchronisedGroup)
{
    store->setSpecParallelMode(SyncSequential); // in step: the open devices are calibrated together
    const QString upper = openDevice(0, "SIB~U001", 600, 1.0);
    const QString lower = openDevice(1, "SIB~L001", 200, 0.9);
    // The splice point lies where the axes overlap: the lower device ends at 200 + 0.9 · 511 =
    // 659.9 and the upper one starts at 600, so 650 is covered by both.
    manager->rebuildDataSyncManager({650});
    ASSERT_TRUE(manager->getDataSyncManager());
    NewRadioCalibration *p = makePanel();
    NewRadioCalibrationProbe::lamp2Group(*p)->setChecked(true);
    host.selected = upper;
    EXPECT_EQ(p->devicesInUse(), (QStringList{lower, upper})); // by first wavelength
    const QVector<double> lightLower = LampModel::lightFrame(axisOf(lower), LampModel::tungsten, 3000);
    const QVector<double> lightUpper = LampModel::lightFrame(axisOf(upper), LampModel::tungsten, 3000);
    // The lower device was opened with index 1, so its frame goes to queue 1 and the upper one's
    // to queue 0.
    sdk->queueFrames(1, {lightLower});
    sdk->queueFrames(0, {lightUpper});
    NewRadioCalibrationProbe::lamp2LightButton(*p)->click();
    EXPECT_EQ(p->calibration.brightSpectra2.value(lower), lightLower);
    EXPECT_EQ(p->calibration.brightSpectra2.value(upper), lightUpper);
}

// A good light measurement is followed by one that fails. The failure must leave the stored
// spectrum as it was, so a user can go on with the earlier result.
TEST_F(RadioCalibrationPanelTest, AFailedReadKeepsTheSpectraAlreadyMeasured)
{
    const QString a = openDevice(0, "SIB~A001", 200, 0.9);
    NewRadioCalibration *p = makePanel();
    NewRadioCalibrationProbe::lamp1Group(*p)->setChecked(true);
    host.selected = a;
    const QVector<double> first = LampModel::lightFrame(axisOf(a), LampModel::deuterium, 1000);
    sdk->queueFrames(0, {first});
    NewRadioCalibrationProbe::lamp1LightButton(*p)->click();
    // Scripts reads that deliver no spectrum, so the next click ends in the failure message
    // instead of a new frame.
    sdk->queueZeroReads(0, 3, 5);
    NewRadioCalibrationProbe::lamp1LightButton(*p)->click();
    EXPECT_EQ(prompter.prompts.last().title, QString("辐射测量"));
    EXPECT_EQ(prompter.prompts.last().text, QString("光谱采集失败：") + a);
    EXPECT_EQ(p->calibration.brightSpectra1.value(a), first);
    // The one tip is from the first measurement; a failed one does not announce that it is
    // complete.
    EXPECT_EQ(host.tips.size(), 1);
}

// ---- generation dialogs ----------------------------------------------------------------------------

namespace {
// Makes the panel's lamp 2 ready for a generation on one simulated device.
QString prepareLampTwo(RadioCalibrationFixture &f, NewRadioCalibration *p, ZelSDKWrapper *sdk, const QString &key,
                       const QVector<double> &axis, const QString &lampPath)
{
    // The group comes first: while it is unchecked its buttons are disabled, and click() on a
    // disabled button does nothing.
    NewRadioCalibrationProbe::lamp2Group(*p)->setChecked(true);
    NewRadioCalibrationProbe::lamp2PathEdit(*p)->setText(lampPath);
    // The lamp is kept under a key derived from the path, its file name, so the key is computed
    // here rather than written out a second time.
    p->loadLampFile(2, TwoLampCalibration::lampKeyOf(lampPath));
    // Each frame is queued just before the click that consumes it, so the light frame cannot end
    // up as the dark one.
    sdk->queueFrames(0, {LampModel::lightFrame(axis, LampModel::tungsten, 1000)});
    NewRadioCalibrationProbe::lamp2LightButton(*p)->click();
    sdk->queueFrames(0, {LampModel::darkFrame(axis.size())});
    NewRadioCalibrationProbe::lamp2DarkButton(*p)->click();
    (void)f;
    return key;
}
}

// The queued name is bait. With no lamp chosen the panel has to stop before the name dialog, so
// the single prompt is the refusal and the name is never used.
TEST_F(RadioCalibrationPanelTest, WithoutALampNothingIsAskedAndNoFolderMade)
{
    NewRadioCalibration *p = makePanel();
    prompter.textAnswers << "never";
    NewRadioCalibrationProbe::generateButton(*p)->click();
    ASSERT_EQ(prompter.prompts.size(), 1);
    EXPECT_EQ(prompter.prompts[0].title, QString("生成校准文件"));
    EXPECT_EQ(prompter.prompts[0].text, QString("请先选择标准灯源"));
    EXPECT_FALSE(QFileInfo::exists(calibrationDir() + "never"));
}

// Everything needed for a generation is in place but no text answer is queued, so the name dialog
// counts as cancelled. The calibration folder must stay empty: no folder may be made before a name
// is accepted.
TEST_F(RadioCalibrationPanelTest, CancellingTheNameGeneratesNothing)
{
    const QString a = openDevice(0, "SIB~A001", 400, 1.0);
    NewRadioCalibration *p = makePanel();
    host.selected = a;
    prepareLampTwo(*this, p, sdk, a, axisOf(a), lampFile("W.csv", 250, 1100, 10, LampModel::tungsten));
    NewRadioCalibrationProbe::generateButton(*p)->click();
    EXPECT_EQ(prompter.prompts.last().kind, QString("text"));
    EXPECT_EQ(prompter.prompts.last().title, QString("更改名称"));
    EXPECT_EQ(prompter.prompts.last().text, QString("输入新名称："));
    EXPECT_TRUE(QDir(calibrationDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(RadioCalibrationPanelTest, AsksAgainUntilTheNameIsAcceptable)
{
    const QString a = openDevice(0, "SIB~A001", 400, 1.0);
    NewRadioCalibration *p = makePanel();
    host.selected = a;
    prepareLampTwo(*this, p, sdk, a, axisOf(a), lampFile("W.csv", 250, 1100, 10, LampModel::tungsten));
    // Four names are refused for different reasons: a path separator, the parent folder, the
    // folder itself and a control character. Only the fifth ends the loop, so the script must hold
    // exactly one acceptable name, at the end.
    prompter.textAnswers << "a/b" << ".." << "." << QString("x") + QChar(0x01) << "good";
    NewRadioCalibrationProbe::generateButton(*p)->click();
    int refusals = 0;
    for (const ScriptedPrompter::Prompt &prompt : prompter.prompts)
        refusals += prompt.text == QString("名称不合法") ? 1 : 0;
    EXPECT_EQ(refusals, 4);
    EXPECT_EQ(prompter.prompts.last().title, QString("成功"));
    EXPECT_EQ(prompter.prompts.last().text, QString("校准完成"));
    EXPECT_TRUE(QFileInfo::exists(calibrationDir() + "good/" + a + ".csv"));
    // The file belongs in the folder of its calibration and not in the application folder itself.
    EXPECT_FALSE(QFileInfo::exists(app->path() + "/" + a + ".csv"));
    // findText gives the index, or -1 when the text is absent; 0 means the new name was added to a
    // list that was empty before.
    EXPECT_EQ(NewRadioCalibrationProbe::calibrationList(*p)->findText("good"), 0);
}

// One panel goes through all the answers to the overwrite question in turn, and each step builds
// on the files left by the one before. The order matters: the steps that must not write come
// first, while the device file is still absent from cal.
TEST_F(RadioCalibrationPanelTest, AnExistingNameAsksWhetherToOverwrite)
{
    const QString a = openDevice(0, "SIB~A001", 400, 1.0);
    NewRadioCalibration *p = makePanel();
    host.selected = a;
    prepareLampTwo(*this, p, sdk, a, axisOf(a), lampFile("W.csv", 250, 1100, 10, LampModel::tungsten));
    // The folder is made after the panel was built, so the list does not know it until
    // fillCalibrationList is called below.
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "cal"));
    ASSERT_TRUE(LampModel::writeFile(calibrationDir() + "cal/notes.txt", "kept"));
    p->fillCalibrationList();

    // "取消保存"
    prompter.textAnswers << "cal";
    // A choice answer is the index of a button in the order checked below: 0 overwrites, 1 asks
    // for another name, 2 gives up.
    prompter.choiceAnswers << 2;
    NewRadioCalibrationProbe::generateButton(*p)->click();
    EXPECT_EQ(prompter.prompts.last().kind, QString("choice"));
    EXPECT_EQ(prompter.prompts.last().title, QString("提示"));
    EXPECT_EQ(prompter.prompts.last().text, QString("当前校准文件已经存在，是否确定在当前文件保存，可能覆盖已经校准的文件"));
    EXPECT_EQ(prompter.choiceButtons, (QStringList{"确定覆盖", "修改保存文件", "取消保存"}));
    EXPECT_FALSE(QFileInfo::exists(calibrationDir() + "cal/" + a + ".csv"));

    // "修改保存文件", then cancel the new name
    prompter.textAnswers << "cal";
    // Answer 1 opens the name dialog again. The script has no second name, so that dialog is
    // cancelled and is the last prompt recorded.
    prompter.choiceAnswers << 1;
    NewRadioCalibrationProbe::generateButton(*p)->click();
    EXPECT_EQ(prompter.prompts.last().kind, QString("text"));
    EXPECT_FALSE(QFileInfo::exists(calibrationDir() + "cal/" + a + ".csv"));

    // "修改保存文件" with a new name: no second question
    prompter.textAnswers << "cal" << "cal2";
    // One choice answer is enough: cal2 does not exist yet, so the question comes up for cal only.
    prompter.choiceAnswers << 1;
    NewRadioCalibrationProbe::generateButton(*p)->click();
    EXPECT_EQ(prompter.texts().last(), QString("校准完成"));
    EXPECT_TRUE(QFileInfo::exists(calibrationDir() + "cal2/" + a + ".csv"));

    // "确定覆盖": the device file is written, other files stay; the list keeps one entry per name
    prompter.textAnswers << "cal";
    prompter.choiceAnswers << 0;
    NewRadioCalibrationProbe::generateButton(*p)->click();
    EXPECT_TRUE(QFileInfo::exists(calibrationDir() + "cal/" + a + ".csv"));
    EXPECT_EQ(LampModel::readFile(calibrationDir() + "cal/notes.txt"), QByteArray("kept"));
    // Overwriting a second time would expose an entry added on every success; the list must still
    // show cal once.
    prompter.textAnswers << "cal";
    prompter.choiceAnswers << 0;
    NewRadioCalibrationProbe::generateButton(*p)->click();
    QStringList listed;
    for (int i = 0; i < NewRadioCalibrationProbe::calibrationList(*p)->count(); ++i)
        listed << NewRadioCalibrationProbe::calibrationList(*p)->itemText(i);
    EXPECT_EQ(listed, (QStringList{"cal", "cal2"}));
}

// Lamp 1 is switched on but no lamp file is loaded, so the check on the lamp data fails. By then
// the name has been accepted and its folder made, and the failure does not remove it.
TEST_F(RadioCalibrationPanelTest, AFailedCheckLeavesTheNewFolderWhichIsListedNextTime)
{
    const QString a = openDevice(0, "SIB~A001", 400, 1.0);
    NewRadioCalibration *p = makePanel();
    host.selected = a;
    NewRadioCalibrationProbe::lamp1Group(*p)->setChecked(true);
    prompter.textAnswers << "empty";
    NewRadioCalibrationProbe::generateButton(*p)->click();
    EXPECT_EQ(prompter.prompts.last().title, QString("问题"));
    EXPECT_EQ(prompter.prompts.last().text, QString("导入标定数据错误，请重新导入"));
    EXPECT_TRUE(QFileInfo(calibrationDir() + "empty").isDir());
    // A separate object rather than makePanel, which would destroy the panel p points to. Being
    // new, it reads the folders afresh and so finds the one left behind.
    NewRadioCalibration next(testSpectrometers(), &host);
    EXPECT_EQ(NewRadioCalibrationProbe::calibrationList(next)->findText("empty"), 0);
}

TEST_F(RadioCalibrationPanelTest, AFileThatCannotBeWrittenIsReported)
{
    const QString a = openDevice(0, "SIB~A001", 400, 1.0);
    NewRadioCalibration *p = makePanel();
    host.selected = a;
    prepareLampTwo(*this, p, sdk, a, axisOf(a), lampFile("W.csv", 250, 1100, 10, LampModel::tungsten));
    // Makes a folder that carries the name of the device file. Opening that path for writing
    // fails, so the error does not depend on file permissions.
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "blocked/" + a + ".csv"));
    prompter.textAnswers << "blocked";
    // The folder blocked exists already because of the line above, so the overwrite question comes
    // up and has to be confirmed before the write is tried.
    prompter.choiceAnswers << 0;
    NewRadioCalibrationProbe::generateButton(*p)->click();
    EXPECT_EQ(prompter.prompts.last().title, QString("生成校准文件"));
    EXPECT_TRUE(prompter.prompts.last().text.startsWith(QString("校准文件写入失败：")));
    EXPECT_TRUE(prompter.prompts.last().text.contains(a + ".csv"));
    EXPECT_FALSE(prompter.texts().contains(QString("校准完成")));
}

// ---- list and deletion ------------------------------------------------------------------------------

TEST_F(RadioCalibrationPanelTest, ListsTheSubFoldersSortedAndNotTheFiles)
{
    // Created out of order on purpose of the check: the list must come sorted, not in order of
    // creation.
    for (const char *name : {"b", "a", "C"})
        ASSERT_TRUE(QDir().mkpath(calibrationDir() + name));
    ASSERT_TRUE(LampModel::writeFile(calibrationDir() + "single.txt", "#area 1\n"));
    NewRadioCalibration *p = makePanel();
    QStringList listed;
    for (int i = 0; i < NewRadioCalibrationProbe::calibrationList(*p)->count(); ++i)
        listed << NewRadioCalibrationProbe::calibrationList(*p)->itemText(i);
    // The comparison is case-sensitive, so the capital C comes before a and b.
    EXPECT_EQ(listed, (QStringList{"C", "a", "b"}));
}

// The same button is pressed twice, first answered with No and then with Yes. The nested folders
// show that the deletion is recursive, and the folder other shows that it stays within the
// selected calibration.
TEST_F(RadioCalibrationPanelTest, DeletesTheSelectedCalibrationWithEverythingInIt)
{
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "old/nested/deeper"));
    ASSERT_TRUE(LampModel::writeFile(calibrationDir() + "old/A.csv", "wave,x\n"));
    ASSERT_TRUE(LampModel::writeFile(calibrationDir() + "old/nested/deeper/B.csv", "wave,x\n"));
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "other"));
    NewRadioCalibration *p = makePanel();
    NewRadioCalibrationProbe::calibrationList(*p)->setCurrentText("old");

    prompter.buttonAnswers << QMessageBox::No;
    NewRadioCalibrationProbe::deleteButton(*p)->click();
    EXPECT_EQ(prompter.prompts.last().title, QString("提醒"));
    EXPECT_EQ(prompter.prompts.last().text, QString("是否删除当前文件下的所有校准文件（不可逆）"));
    EXPECT_TRUE(QFileInfo::exists(calibrationDir() + "old/A.csv"));

    prompter.buttonAnswers << QMessageBox::Yes;
    NewRadioCalibrationProbe::deleteButton(*p)->click();
    EXPECT_FALSE(QFileInfo::exists(calibrationDir() + "old"));
    EXPECT_TRUE(QFileInfo::exists(calibrationDir() + "other"));
    // The entry has to leave the list together with its folder, without the panel being rebuilt.
    EXPECT_EQ(NewRadioCalibrationProbe::calibrationList(*p)->count(), 1);
    EXPECT_EQ(NewRadioCalibrationProbe::calibrationList(*p)->itemText(0), QString("other"));
}

TEST_F(RadioCalibrationPanelTest, AFailedDeletionIsToldAndTheEntryKept)
{
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "held"));
    // A hidden entry is not removed, so the folder cannot go.
    ASSERT_TRUE(LampModel::writeFile(calibrationDir() + "held/.lock", "x"));
    NewRadioCalibration *p = makePanel();
    // held is the only entry, and a combo box makes its first entry the current one, so nothing
    // needs to be selected here.
    prompter.buttonAnswers << QMessageBox::Yes;
    NewRadioCalibrationProbe::deleteButton(*p)->click();
    EXPECT_EQ(prompter.prompts.last().title, QString("删除校准文件"));
    EXPECT_EQ(prompter.prompts.last().text, QString("删除校准文件失败"));
    // The folder is still on disk, so its entry must stay, or the list would no longer match the
    // folders.
    EXPECT_EQ(NewRadioCalibrationProbe::calibrationList(*p)->count(), 1);
}

TEST_F(RadioCalibrationPanelTest, DeletingFromAnEmptyListDeletesNothing)
{
    NewRadioCalibration *p = makePanel();
    // Made after the panel, so the list is still empty and the current text is empty too. An empty
    // name joined to calibrationDir() gives the calibration folder itself, which is why the test
    // also checks that this folder survives the Yes.
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "late"));
    prompter.buttonAnswers << QMessageBox::Yes;
    NewRadioCalibrationProbe::deleteButton(*p)->click();
    EXPECT_TRUE(QFileInfo::exists(calibrationDir() + "late"));
    EXPECT_TRUE(QFileInfo::exists(calibrationDir()));
}

// Needs neither a panel nor devices, so it works on a temporary folder without the fixture.
// Acceptance depends on the folder as well as the text, because an existing link of that name
// leads elsewhere.
TEST(RadiometricCalibrationStoreNames, AcceptOnlyNamesThatStayInTheirFolder)
{
    const QString dir = TestSupport::makeTempDir("names") + "/";
    const QString outside = TestSupport::makeTempDir("outside");
    // A link inside the folder that points out of it: as text the name is as plain as ok, so only
    // a look at the file system can refuse it.
    ASSERT_TRUE(QFile::link(outside, dir + "link"));
    struct Case
    {
        QString name;
        bool accepted;
    };
    // Covers spaces and Chinese characters as accepted, and as refused the empty name, dot names,
    // both separators, a colon, an asterisk, control characters, the link and the 《》 brackets.
    const Case cases[] = {{"ok", true},   {"with space", true}, {"中文", true},  {"", false},    {".", false},
                          {"..", false},  {"a/b", false},       {"a\\b", false}, {"a:b", false}, {"a*b", false},
                          {QString("a") + QChar(0x07), false},  {"a\nb", false}, {"link", false}, {"《x》", false}};
    for (const Case &c : cases)
        EXPECT_EQ(RadiometricCalibrationStore::isAcceptableName(c.name, dir), c.accepted) << c.name.toStdString();
    // Removal applies its own refusal and does not count on the caller having checked the name; ..
    // would otherwise mean the parent of dir.
    EXPECT_FALSE(RadiometricCalibrationStore::removeCalibration(dir, ".."));
    EXPECT_FALSE(RadiometricCalibrationStore::removeCalibration(dir, "link"));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

// ---- import, join and re-join ------------------------------------------------------------------------

namespace {
// Writes a coefficient file with a header, one line per point and two malformed lines at the end.
// The imports compare the installed points exactly, so each of them also checks that such lines
// are skipped. The assertion inside returns from this helper only; the calling test runs on.
void writeCoefficients(const QString &path, const QVector<double> &wl, const QVector<double> &co)
{
    QByteArray text = "wave,W/(sr*m^2)\r\n";
    // QByteArray::number writes six significant digits by default, so 2999.9 comes back unchanged
    // but a value with more digits would be rounded. co must be at least as long as wl.
    for (int i = 0; i < wl.size(); ++i)
        text += QByteArray::number(wl[i]) + ',' + QByteArray::number(co[i]) + "\r\n";
    text += "not,a,point\nbroken line\n";
    ASSERT_TRUE(LampModel::writeFile(path, text));
}
}

TEST_F(RadioCalibrationPanelTest, ImportsOneDeviceWhole)
{
    const QString a = openDevice(0, "SIB~A001", 200, 0.9);
    host.selected = a;
    // A splice point in the middle of the data, which must have no effect, since a single device
    // has nothing to be joined to.
    store->setSplicePoint(0, 500);
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "one"));
    writeCoefficients(calibrationDir() + "one/" + a + ".csv", {0, 300, 700, 3000, 3100}, {1, 2, 3, 4, 5});
    NewRadioCalibration *p = makePanel();
    NewRadioCalibrationProbe::importButton(*p)->click();
    EXPECT_EQ(host.installs, 1);
    // Even 0, 3000 and 3100 stay, points that a join of two devices cuts off at its outer bounds.
    EXPECT_EQ(host.installedX, (QVector<double>{0, 300, 700, 3000, 3100}));
    EXPECT_EQ(host.installedY, (QVector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(NewRadioCalibrationProbe::importStateLabel(*p)->text(), QString("导入成功one"));
    EXPECT_TRUE(p->calibrationLoaded);
}

// Each device contributes only the points strictly inside its own range, and the devices are taken
// by first wavelength, not by order of opening. The points are placed on and next to the bounds to
// show on which side each one falls.
TEST_F(RadioCalibrationPanelTest, JoinsASynchronisedGroupStrictlyAtTheSplicePoint)
{
    store->setSpecParallelMode(SyncSequential); // in step: the open devices are calibrated together
    const QString upper = openDevice(0, "SIB~U001", 600, 1.0);
    const QString lower = openDevice(1, "SIB~L001", 200, 0.9);
    store->setSplicePoint(1, 700);
    manager->rebuildDataSyncManager({700});
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "pair"));
    writeCoefficients(calibrationDir() + "pair/" + lower + ".csv", {0, 300, 699.9, 700, 700.1}, {1, 2, 3, 4, 5});
    writeCoefficients(calibrationDir() + "pair/" + upper + ".csv", {650, 700, 700.5, 2999.9, 3000}, {6, 7, 8, 9, 10});
    NewRadioCalibration *p = makePanel();
    NewRadioCalibrationProbe::importButton(*p)->click();
    // The lower device keeps what lies between 0 and 700, so 0, 700 and 700.1 drop out. The upper
    // one keeps what lies between 700 and 3000, so 650, 700 and 3000 drop out. The point at 700
    // itself is taken from neither.
    EXPECT_EQ(host.installedX, (QVector<double>{300, 699.9, 700.5, 2999.9}));
    EXPECT_EQ(host.installedY, (QVector<double>{2, 3, 8, 9}));
    QVector<double> x, y;
    p->joinLoadedCalibration({upper, lower}, x, y); // the list order decides which bounds a device gets
    // With the order reversed, the upper device gets the range below 700 and keeps 650, while the
    // lower one gets the range above and keeps 700.1.
    EXPECT_EQ(x, (QVector<double>{650, 700.1}));
    EXPECT_EQ(y, (QVector<double>{6, 5}));

    // A new splice point re-joins from memory: the files are gone by now.
    ASSERT_TRUE(QDir(calibrationDir() + "pair").removeRecursively());
    store->setSplicePoint(1, 660);
    // Storing the splice point installs nothing by itself; changeData reads it and joins again. At
    // 660 the lower device still gives 300 only, as 699.9 is now too high, and the upper one gains
    // its point at 700.
    p->changeData();
    EXPECT_EQ(host.installs, 2);
    EXPECT_EQ(host.installedX, (QVector<double>{300, 700, 700.5, 2999.9}));
    EXPECT_EQ(host.installedY, (QVector<double>{2, 7, 8, 9}));
}

// The synchronised group exists, but the mode says the devices work independently, and the mode
// wins: devicesInUse gives the selected device alone. The missing file of the other device is then
// no error.
TEST_F(RadioCalibrationPanelTest, WorkingIndependentlyTheSelectedDeviceIsImportedWhole)
{
    const QString upper = openDevice(0, "SIB~U001", 600, 1.0);
    const QString lower = openDevice(1, "SIB~L001", 200, 0.9);
    store->setSplicePoint(1, 700);
    manager->rebuildDataSyncManager({700});
    ASSERT_TRUE(manager->getDataSyncManager());
    // Set after the group was built and before the panel is used, so the test has a group in place
    // that must be ignored.
    store->setSpecParallelMode(SyncIndependent);
    host.selected = upper;
    // A calibration of the selected device alone: no file for the other one.
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "solo"));
    writeCoefficients(calibrationDir() + "solo/" + upper + ".csv", {650, 700, 700.5, 2999.9, 3000}, {6, 7, 8, 9, 10});
    NewRadioCalibration *p = makePanel();
    EXPECT_EQ(p->devicesInUse(), QStringList{upper});
    NewRadioCalibrationProbe::importButton(*p)->click();
    EXPECT_TRUE(prompter.prompts.isEmpty());
    EXPECT_EQ(host.installs, 1);
    EXPECT_EQ(host.installedX, (QVector<double>{650, 700, 700.5, 2999.9, 3000}));
    EXPECT_EQ(host.installedY, (QVector<double>{6, 7, 8, 9, 10}));
    EXPECT_TRUE(p->calibrationLoaded);
    // A splice change re-installs the device's points whole.
    store->setSplicePoint(1, 660);
    p->changeData();
    EXPECT_EQ(host.installs, 2);
    // A join at 660 would have dropped the points at 650 and 3000; both are still there.
    EXPECT_EQ(host.installedX, (QVector<double>{650, 700, 700.5, 2999.9, 3000}));
}

// A good import is followed by one from an empty folder. The host keeps the calibration it has and
// the label still names it, but the panel no longer counts it as loaded.
TEST_F(RadioCalibrationPanelTest, AMissingFileFailsTheImportAndKeepsTheInstalledCalibration)
{
    const QString a = openDevice(0, "SIB~A001", 200, 0.9);
    host.selected = a;
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "good"));
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "empty"));
    writeCoefficients(calibrationDir() + "good/" + a + ".csv", {300, 400}, {1, 2});
    NewRadioCalibration *p = makePanel();
    NewRadioCalibrationProbe::calibrationList(*p)->setCurrentText("good");
    NewRadioCalibrationProbe::importButton(*p)->click();
    ASSERT_TRUE(p->calibrationLoaded);
    ASSERT_EQ(host.installs, 1);

    NewRadioCalibrationProbe::calibrationList(*p)->setCurrentText("empty");
    NewRadioCalibrationProbe::importButton(*p)->click();
    EXPECT_EQ(prompter.prompts.last().title, QString("问题"));
    EXPECT_EQ(prompter.prompts.last().text, QString("文件导入失败"));
    EXPECT_EQ(host.installs, 1);
    EXPECT_EQ(NewRadioCalibrationProbe::importStateLabel(*p)->text(), QString("导入成功good"));
    // The flag and the label differ from here on: the label tells what the host has installed, the
    // flag whether the panel may join its points again.
    EXPECT_FALSE(p->calibrationLoaded);
    // Not loaded any more: a splice change installs nothing.
    p->changeData();
    EXPECT_EQ(host.installs, 1);
}

TEST_F(RadioCalibrationPanelTest, AFileThatExistsButCannotBeReadFailsTheImport)
{
    store->setSpecParallelMode(SyncSequential); // in step: the open devices are calibrated together
    const QString upper = openDevice(0, "SIB~U001", 600, 1.0);
    const QString lower = openDevice(1, "SIB~L001", 200, 0.9);
    manager->rebuildDataSyncManager({700});
    // The path exists, so a test for existence alone would let it pass; only reading it fails.
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "half/" + upper + ".csv")); // a folder, not a file
    writeCoefficients(calibrationDir() + "half/" + lower + ".csv", {300}, {1});
    NewRadioCalibration *p = makePanel();
    NewRadioCalibrationProbe::importButton(*p)->click();
    EXPECT_EQ(prompter.texts().last(), QString("文件导入失败"));
    // The file of the lower device is readable, but half a group must not be installed.
    EXPECT_EQ(host.installs, 0);
    EXPECT_FALSE(p->calibrationLoaded);
}

// Both cases have to stay silent: neither the splice change without a loaded calibration nor the
// import without a device may raise a message or reach the host.
TEST_F(RadioCalibrationPanelTest, ChangeDataBeforeAnImportDoesNothing)
{
    const QString a = openDevice(0, "SIB~A001", 200, 0.9);
    host.selected = a;
    NewRadioCalibration *p = makePanel();
    p->changeData();
    EXPECT_EQ(host.installs, 0);
    EXPECT_TRUE(prompter.prompts.isEmpty());
    // No device in use: the import does nothing either.
    host.selected.clear();
    NewRadioCalibrationProbe::importButton(*p)->click();
    EXPECT_TRUE(prompter.prompts.isEmpty());
}

// Renders the panel with lamp 2 on and one calibration listed, and prints where the picture is. It
// checks only that a picture could be taken and saved; how the panel looks is for a person to
// judge.
TEST_F(RadioCalibrationPanelTest, KeepsAPictureOfThePanel)
{
    const QString tungsten = lampFile("W.csv", 250, 1100, 10, LampModel::tungsten);
    // The settings and the folder must be there before makePanel, or the picture would show an
    // empty form.
    store->setDeuteriumTungstenEnable(false, true);
    store->setTungstenPath(tungsten);
    ASSERT_TRUE(QDir().mkpath(calibrationDir() + "lamp pair 2026"));
    NewRadioCalibration *p = makePanel();
    p->resize(360, 520);
    p->show();
    const QPixmap picture = p->grab();
    ASSERT_FALSE(picture.isNull());
    const QString path = TestSupport::makeTempDir("shot") + "/radio-calibration.png";
    ASSERT_TRUE(picture.save(path));
    std::cout << "panel picture: " << path.toStdString() << std::endl;
}
