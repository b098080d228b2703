/*
 * Describes the main window's actions, menus and tool bars as constant tables and finds their rows
 * by name. An action row starts from common defaults, and small wrappers then change one property
 * each. Menu and tool-bar rows refer to actions by name, so a name has to be spelled alike in all
 * of them. Each table is built at its first request and then shared unchanged, so pointers and
 * references into it stay good. The position of an action row matters as well, because the window
 * keeps its actions in an array addressed by WindowAction.
 */
#include "ui/mainwindow/WindowCommandTable.h"

#include <QtGlobal>

#include <cstring>

// The "style:" prefix sets this apart from the image file names in the other rows: the icon is
// asked of the widget style. The quit action uses it.
const char *const StyleCloseIcon = "style:dock-widget-close";
// The leading ":/" makes this a path into Qt's compiled-in resources. It ends with a slash so that
// a row's bare file name, such as "open.png", can follow directly. An empty icon text names no
// image, so it must not be joined to this path.
const char *const WindowImageDir = ":/kelvora/image/";

namespace {

// The id is not kept: naming it makes a row the window's list lacks fail to compile.
WindowActionSpec make(WindowAction, const char *name, const char *text, const char *icon,
                      ActionSignal signal, const char *slot)
{
    // The defaults of a row: translated, not checkable, no tool tip, placed in a menu or tool bar,
    // and received by the window itself. The values are given by position, so a field added to or
    // moved within WindowActionSpec needs the same change here; two neighbours of one type could
    // otherwise swap without a compiler error.
    return WindowActionSpec{name, text, true, icon, false, signal, slot, nullptr, ActionPlace::MenuOrToolBar, false,
                            WindowCommandGroup::Window};
}

// Names the object whose slot the row's text means. The slots of WindowCalibrationFiles, for
// example, carry the CalibrationFiles group; without it a row stays with the window, where a slot
// of that name need not exist. Like the wrappers below, this takes a copy and returns it changed,
// so wrappers nest in any order: checkable(of(...)) equals of(checkable(...)).
WindowActionSpec of(WindowCommandGroup receiver, WindowActionSpec spec)
{
    spec.receiver = receiver;
    return spec;
}

// For actions that carry a mark. Qt flips the mark before it emits triggered, so a slot can read
// the new state, as IntensityCalibrationFunc() does. A command that decides its state in another
// way has to set the mark itself, as usingNonLinear() does.
WindowActionSpec checkable(WindowActionSpec spec)
{
    spec.checkable = true;
    return spec;
}

// The text is then shown as written, whatever language is set, so that an operator can find his
// own language in any of them.
WindowActionSpec untranslated(WindowActionSpec spec)
{
    spec.translated = false;
    return spec;
}

// The row stays in the table although no menu or tool bar lists it. Taking it out instead would
// move the rows after it to other positions and break their match with WindowAction.
WindowActionSpec unplaced(WindowActionSpec spec)
{
    spec.place = ActionPlace::Unplaced;
    return spec;
}

// The text should be a literal marked for translation, as in the one row that uses this. The other
// rows keep the null default.
WindowActionSpec withToolTip(WindowActionSpec spec, const char *toolTip)
{
    spec.toolTip = toolTip;
    return spec;
}

// Marks an action that its menu brings into being, so whoever builds the actions from the table
// has to leave this row to the menu. Only the test-function switch is such a row.
WindowActionSpec createdByMenu(WindowActionSpec spec)
{
    spec.createdByMenu = true;
    return spec;
}

// The texts are marked for the "MainWindow" translation context, in which the window translates them.
#define TEXT(source) QT_TRANSLATE_NOOP("MainWindow", source)
// The one word given as member yields both the enumerator and the name, so the two cannot differ:
// ACTION(quitAct, "退出", StyleCloseIcon, Triggered, "close()") becomes make(WindowAction::quitAct,
// "quitAct", ...) with ActionSignal::Triggered. The compiler thus checks the member and the
// signal. It does not check the slot, which is plain text, nor whether the row stands at its
// enumerator's position, since make() drops the id.
#define ACTION(member, text, icon, signal, slot) \
    make(WindowAction::member, #member, TEXT(text), icon, ActionSignal::signal, slot)

// The rows must stand in the order of WindowAction: the window's array is addressed by the
// enumerator while windowActionIndex() returns the row's position, and the two have to mean the
// same action. A new action therefore goes to the same place in both lists. The order shown to the
// operator is a separate matter, settled by the menu and tool-bar tables.
QVector<WindowActionSpec> buildActions()
{
    // Slot texts are signatures resolved at run time, so odd spellings such as
    // "collectIntensityCalbrate()" must match the declaration letter for letter. Qt lets a slot
    // take fewer arguments than its signal, so a TriggeredBool row may name a slot with or without
    // bool. Rows with the signal None have a null slot and must not be connected from this table.
    // Slots may be shared, as "detection()" and "onTcpRemoteSetting()" are, but names may not: a
    // lookup stops at the first match.
    return {
        // "文件"
        ACTION(openRawFileAct, "导入光谱数据", "open.png", Triggered, "openRawFile()"),
        ACTION(saveCurrentSpecAct, "导出光谱数据", "save_last.png", Triggered, "saveCurrentSpec()"),
        ACTION(copyDataClipboardAct, "拷贝光谱数据", "copy.png", Triggered, "copyDataClipboard()"),
        ACTION(saveImageAct, "光谱存为图片", "save_img.png", Triggered, "saveImage()"),
        ACTION(savePDFAct, "光谱存为PDF", "save_img.png", Triggered, "savePDF()"),
        ACTION(quitAct, "退出", StyleCloseIcon, Triggered, "close()"),
        // "模式": plain actions until the mode switch makes them checkable.
        ACTION(ramanRunningModeAct, "拉曼", "", Triggered, "ramanRunningModeFunc()"),
        ACTION(transRunningModeAct, "透射", "", Triggered, "transRunningModeFunc()"),
        ACTION(reflexRunningModeAct, "反射", "", Triggered, "reflexRunningModeFunc()"),
        ACTION(radiaRunningModeAct, "辐射", "", Triggered, "radiaRunningModeFunc()"),
        ACTION(lasergaugeRunningModeAct, "激光测量", "", Triggered, "lasergaugeRunningModeFunce()"),
        ACTION(binningmodeAct, "面阵模式(Binning)", "", Triggered, "onBinningmodeTriggered()"),
        ACTION(normalRunningModeAct, "仅光谱仪", "", Triggered, "normalRunningModeFunc()"),
        // "光谱仪设置"
        ACTION(scanDeviceAct, "USB驱动光谱仪扫描", "", Triggered, "scanDevice()"),
        ACTION(serialConnectAct, "串口光谱仪扫描", "", Triggered, "serialConnectMenuFunc()"),
        ACTION(addNetworkDeviceAct, "网口光谱仪扫描", "", Triggered, "onAddNetworkDeviceTriggered()"),
        ACTION(autoIntegrationAct, "自动积分时间", "", TriggeredBool, "onAutoIntegrationTriggered()"),
        checkable(ACTION(whiteboardSaveLocalAct, "明、暗光谱自动保存到文件", "", TriggeredBool,
                         "onWhiteboardSaveLocalTriggered(bool)")),
        of(WindowCommandGroup::InstrumentCommands, ACTION(laserDelayOpenAct, "拉曼模式下激光器延时打开", "", Triggered, "laserDelayOpenFunc()")),
        ACTION(externalTriggerAdvSettingsAct, "外部触发高级设置", "", Triggered, "externalTriggerAdvSettingsFunc()"),
        ACTION(tecSettingsAct, "TEC制冷器设置", "", Triggered, "tecSettingsFunc()"),
        ACTION(multiChannelTECSettingAct, "多通道TEC制冷器设置", "", Triggered, "multiChannelTECSettingFunc()"),
        ACTION(temDriftSettingAct, "设置温度偏移补偿", "", Triggered, "TemDriftSetting()"),
        of(WindowCommandGroup::InstrumentCommands, ACTION(spectrumFirmwareUpgradesAct, "光谱仪固件升级", "", TriggeredBool, "onSpectrumFirmwareUpgradesTriggered(bool)")),
        ACTION(spectrumAdvancedSettingAct, "高级设置", "", Triggered, "spectrumAdvancedSettingFunc()"),
        // "光谱仪校准"
        ACTION(collectCalbrateAct, "拉曼X轴校正", "", Triggered, "collectCalbrate()"),
        of(WindowCommandGroup::CalibrationFiles, ACTION(removeStdAct, "移除X轴校准文件", "", Triggered, "removeStd()")),
        of(WindowCommandGroup::CalibrationFiles, ACTION(collectIntensityCalbrateAct, "拉曼Y轴校正", "", Triggered, "collectIntensityCalbrate()")),
        of(WindowCommandGroup::CalibrationFiles, ACTION(removeYStdAct, "移除Y轴校准文件", "", Triggered, "removeYStd()")),
        of(WindowCommandGroup::CalibrationFiles, ACTION(collectDarkCalibrateAct, "暗光谱校正", "", Triggered, "collectDarkCalibrate()")),
        of(WindowCommandGroup::CalibrationFiles, ACTION(removeDarkStdAct, "移除暗光谱校准文件", "", Triggered, "removeDarkStd()")),
        of(WindowCommandGroup::CalibrationFiles, ACTION(collectLightCalibrateAct, "设备间像元相应校准", "", TriggeredBool, "collectLightCalibrate()")),
        checkable(of(WindowCommandGroup::CalibrationFiles, ACTION(wavelengthCalibrationAct, "波长校准", "", Triggered, "wavelengthCalibrationFunc()"))),
        checkable(of(WindowCommandGroup::CalibrationFiles, ACTION(intensityCalibrationAct, "非线性校正", "", Triggered, "IntensityCalibrationFunc()"))),
        // Its meaning is left open: it keeps its own mark and drives nothing.
        checkable(ACTION(intensityCalibrationSwitchAct, "强度校准开关", "", None, nullptr)),
        of(WindowCommandGroup::PlotOptions, ACTION(filterDialogAct, "滤波器设置", "", Triggered, "openFilterDialog()")),
        // "数据库"
        ACTION(loginNetworkDBAct, "登录云端数据库", "", Triggered, "loginNetworkDB()"),
        ACTION(viewDatabaseAct, "查看数据库", "", Triggered, "viewDatabase()"),
        ACTION(addCategoryAct, "增加类别信息", "", Triggered, "addCategory()"),
        // "显示设置"; the marks of the plot switches are set from the settings with the start layout.
        checkable(of(WindowCommandGroup::PlotOptions, ACTION(showGraphicItemAct, "显示图例", "", Triggered, "openShowGraphicItem()"))),
        checkable(of(WindowCommandGroup::PlotOptions, ACTION(showPeakXAct, "显示峰位X值", "", Triggered, "openShowPeakX()"))),
        checkable(of(WindowCommandGroup::PlotOptions, ACTION(showPeakYAct, "显示峰位Y值", "", Triggered, "openShowPeakY()"))),
        checkable(of(WindowCommandGroup::PlotOptions, ACTION(showPeakLineAct, "显示峰位直线", "", Triggered, "openShowPeakLine()"))),
        checkable(of(WindowCommandGroup::PlotOptions, ACTION(xAxisReversedAct, "X轴坐标翻转显示", "", Triggered, "XAisReversed()"))),
        checkable(of(WindowCommandGroup::PlotOptions, ACTION(showFillPeakAct, "填充谱峰", "", Triggered, "openShowFillPeak()"))),
        of(WindowCommandGroup::PlotOptions, ACTION(graphicItemColorAct, "设置图例中曲线颜色", "", Triggered, "setGraphicItemColorFunc()")),
        checkable(of(WindowCommandGroup::PlotOptions, ACTION(displayNormalizationAct, "所有图谱归一化显示[最大10000]", "", Triggered,
                         "openDisplayNormalization()"))),
        ACTION(radiaUnitAct, "修改辐射坐标单位", "", TriggeredBool, "editRadiaUnit()"),
        // "系统语言": the language names are never translated.
        untranslated(ACTION(simplifiedChineseAct, "简体中文", "", Triggered, "viewSimplifiedChinese()")),
        untranslated(ACTION(englishAct, "English", "", Triggered, "viewEnglish()")),
        untranslated(ACTION(traditionalChineseAct, "繁體中文", "", Triggered, "viewTraditionalChinese()")),
        // "帮助"
        of(WindowCommandGroup::InstrumentCommands, ACTION(helpAct, "设备版本号", "", Triggered, "help()")),
        of(WindowCommandGroup::InstrumentCommands, ACTION(temperatureAct, "当前环境温度", "", Triggered, "getTemperture()")),
        ACTION(showNoticeAct, "启动时显示提示框", "", Triggered, "showNoticeRunningModeFunc()"),
        // The switch passes the tools menu along, through a functor of its own.
        createdByMenu(checkable(ACTION(testFunctionsAct, "测试功能", "", None, nullptr))),
        ACTION(aboutAct, "关于我们", "", Triggered, "about()"),
        // "设置" (shown with the test functions).
        ACTION(splicePointsSettingAct, "修改光谱拼接点", "", Triggered, "onSplicePointsSettingTriggered()"),
        ACTION(exportDataFotmatAct, "导出数据格式", "", TriggeredBool, "onExportDataFotmatActTriggered()"),
        ACTION(radiationDataRangeAct, "辐射测量数据范围", "", TriggeredBool, "onRadiationDataRangeActTriggered()"),
        // "远程控制"
        ACTION(tcpClientRemoteAct, "TCP 我控制其他设备", "", Triggered, "onTcpRemoteSetting()"),
        ACTION(tcpServerRemoteAct, "TCP 其他设备控制我", "", Triggered, "onTcpRemoteSetting()"),
        ACTION(limsUploadAct, "LIMS上传", "", Triggered, "httpControlFunc()"),
        checkable(ACTION(colorDataAct, "颜色测量参数", "", TriggeredBool, "onColorDataTriggered()")),
        // The three stored switches are connected with their marks read (the window's own handlers).
        checkable(ACTION(integralTimeUnitSelfAdaptionAct, "积分时间单位自动调节", "", None, nullptr)),
        checkable(ACTION(laser532PowerAdjustAct, "532激光器功率调节", "", None, nullptr)),
        checkable(ACTION(strayLightCorrectionAct, "杂散光矫正", "", None, nullptr)),
        // "工具" (shown with the test functions).
        checkable(of(WindowCommandGroup::InstrumentCommands, ACTION(powerControlAct, "IT6322电源控制", "", TriggeredBool, "onContorlPower()"))),
        of(WindowCommandGroup::InstrumentCommands, ACTION(constantTempStationAct, "恒温台控制", "", TriggeredBool, "onConstantTempStationClick()")),
        of(WindowCommandGroup::InstrumentCommands, ACTION(pulseBoardAct, "触发板", "", Triggered, "onPulseBoardFunc()")),
        // "时序测量", and the two empty entries of the menu that never reaches the bar.
        of(WindowCommandGroup::CalibrationFiles, ACTION(sequenceIntensityAct, "幅值(Y轴) 时序采集", "", Triggered, "sequenceIntensityOpen()")),
        of(WindowCommandGroup::CalibrationFiles, ACTION(sequenceXOffsetAct, "最大能量对应峰位(X轴) 时序采集", "", Triggered, "sequenceXOffsetOpen()")),
        of(WindowCommandGroup::InstrumentCommands, ACTION(relativeIrradianceAct, "相对照度图", "", Triggered, "relativeIrradianceFunc()")),
        of(WindowCommandGroup::InstrumentCommands, ACTION(uniformityAct, "照度均匀图", "", Triggered, "uniformityFunc()")),
        // Tool-bar entries that are in no menu.
        ACTION(singleCollectAct, "单次", "single_collect.png", Triggered, "singleCollect()"),
        ACTION(continueCollectAct, "连续", "multi_collect.png", TriggeredBool, "continueCollect()"),
        withToolTip(checkable(ACTION(jointControlAct, "联控", "joint_control_disable.png", Toggled,
                                     "onJointControlToggled(bool)")),
                    TEXT("开启状态下,联动的引脚自动控制,打开引脚时测量的光谱作为明光谱")),
        ACTION(externalTriggerResetAct, "复位", "device_reset.png", TriggeredBool, "onExternalTriggerReset()"),
        ACTION(darkCollectAct, "保存背景", "save_dark.png", Triggered, "darkCollect()"),
        ACTION(lightCollectAct, "保存明光谱", "stdlight.png", Triggered, "lightCollect()"),
        ACTION(signalDarkCollectAct, "保存暗光谱", "sigdark.png", Triggered, "signalDarkCollect()"),
        ACTION(maxDisplayAct, "最大化", "max_display.png", Triggered, "maxDisplayMode()"),
        ACTION(fitDisplayAct, "自适应显示", "fit_display.png", Triggered, "fitDisplayMode()"),
        ACTION(xyDisplayAct, "自定义", "xy_display.png", Triggered, "xyDisplayMode()"),
        ACTION(fastSaveSpecAct, "快速保存", "save.png", Triggered, "fastSaveSpec()"),
        ACTION(addToDatabaseAct, "加入数据库", "database.png", Triggered, "addToDatabase()"),
        ACTION(detectionAct, "识别检测", "inspect.png", Triggered, "detection()"),
        // Actions once without a place, each now in the menu of what it works on. The running
        // modes absorption and micro-UV join the mode menu; the display modes the display menu.
        ACTION(absorbRunningModeAct, "吸收", "", Triggered, "absorbRunningModeFunc()"),
        ACTION(concentrationRunningModeAct, "微量紫外", "", Triggered, "concentrationRunningModeFunc()"),
        ACTION(originalModeAct, "原始谱图", "original.png", Triggered, "originalMode()"),
        ACTION(originalReduceDarkModeAct, "扣除背景", "original_reduce.png", Triggered, "originalReduceDarkMode()"),
        ACTION(currentReduceDarkModeAct, "处理后谱图", "proceed.png", Triggered, "currentReduceDarkMode()"),
        ACTION(microscopeRunningModeAct, "开启三轴显微移动平台", "", Triggered, "microscopeRunningModeFunc()"),
        of(WindowCommandGroup::InstrumentCommands, ACTION(singleMotorAct, "开启一轴单电机平台", "", Triggered, "openSingleMotor()")),
        of(WindowCommandGroup::InstrumentCommands, ACTION(twoMotorAct, "开启二轴电机平台", "", Triggered, "openTwoMotor()")),
        ACTION(motorComAct, "电机通信端口设置", "", Triggered, "openMotorComWidget()"),
        of(WindowCommandGroup::InstrumentCommands, ACTION(maxZPositionAct, "Z轴最大位置设置", "", Triggered, "maxZPositionFunc()")),
        of(WindowCommandGroup::InstrumentCommands, ACTION(openCameraAct, "打开摄像头", "", Triggered, "openCameraFunc()")),
        of(WindowCommandGroup::InstrumentCommands, ACTION(cameraSettingsAct, "摄像头设置", "", Triggered, "openCameraSettings()")),
        of(WindowCommandGroup::InstrumentCommands, ACTION(savePanoramaImgAct, "保存摄像头全景拼接的图像", "save.png", Triggered, "savePanoramaImg()")),
        of(WindowCommandGroup::InstrumentCommands, ACTION(openLEDAct, "打开透射LED灯", "", Triggered, "openLEDFunc()")),
        checkable(ACTION(batchCollect200Act, "连续高速200帧", "", Triggered, "BatchCollect200Func()")),
        checkable(of(WindowCommandGroup::InstrumentCommands, ACTION(multiSpectrumAct, "一机多光谱模式", "", Triggered, "multiSpectrumFunc()"))),
        ACTION(printFileAct, "打印", "", Triggered, "printFile()"),
        of(WindowCommandGroup::CalibrationFiles, ACTION(saveDarkToDiskAct, "保存暗光谱至磁盘文件", "", Triggered, "saveDarkToDisk()")),
        // Its mark is read from the settings as the last step of building the actions.
        checkable(of(WindowCommandGroup::CalibrationFiles, ACTION(usingNonLinearAct, "使用Y轴非线性校准参数", "", Triggered, "usingNonLinear()"))),
        of(WindowCommandGroup::CalibrationFiles, ACTION(standardOffsetAct, "设置基准值", "", Triggered, "standardOffsetFunc()")),
        of(WindowCommandGroup::PlotOptions, ACTION(visualize3DAct, "三维谱图", "", Triggered, "on3DVisualizeTriggered()")),
        ACTION(podPredAct, "POD 半定量分析", "", Triggered, "podPredFunc()"),
        ACTION(openBigCameraAct, "打开摄像头大窗", "", Triggered, "openBigCameraFunc()"),
        // Starts checked: the previews show their crosshair once the camera starts.
        checkable(ACTION(cameraCrosshairAct, "打开十字准星", "", Triggered, "openCameraCrosshairFunc()")),
        ACTION(cameraStandardizationAct, "标尺设置", "", Triggered, "openCameraStandardization()"),
        ACTION(saveCameraImgAct, "保存摄像头图像", "save.png", Triggered, "saveCameraImg()"),
        // An empty slot: nothing to offer the operator, so no place.
        unplaced(ACTION(importStandardAct, "导入基准光谱", "", Triggered, "importStandardFunc()")),
        ACTION(searchDatabaseAct, "检索数据库", "", Triggered, "detection()"),
        ACTION(exportDBAct, "导出数据库", "", Triggered, "exportDB()"),
        // An empty slot, like the reference-spectrum import.
        unplaced(ACTION(importDBAct, "导入数据库", "", Triggered, "importDB()")),
        ACTION(plsLearnAct, "PLS 建立定量模型", "", Triggered, "plsLearnFunc()"),
        ACTION(plsPredAct, "PLS 定量分析", "", Triggered, "plsPredFunc()"),
        ACTION(peakQuantAct, "峰位定量分析", "", Triggered, "openPeakQuantification()"),
        ACTION(areaQuantAct, "面积定量分析", "", Triggered, "openAreaQuantification()"),
        ACTION(plotSettingAct, "视图范围", "", Triggered, "config()"),
        of(WindowCommandGroup::InstrumentCommands, ACTION(laserUsedTimeAct, "激光器使用时间", "", Triggered, "getLaserUsedTime()")),
        // Connected to nothing: they only name their menus.
        unplaced(ACTION(languageSettingAct, "语言设置", "", None, nullptr)),
        unplaced(ACTION(displaySettingAct, "显示设置", "", None, nullptr)),
        ACTION(button1SavefocusAct, "[一轴平台] 保存平台当前位置", "", Triggered, "openButton1Savefocus()"),
        ACTION(button1ComeBackSaveAct, "[一轴平台] 回到平台保存位置", "", Triggered, "openButton1ComeBackSave()"),
        ACTION(button2SavefocusAct, "[二轴平台] 保存平台当前位置", "", Triggered, "openButton2Savefocus()"),
        ACTION(button2ComeBackSaveAct, "[二轴平台] 回到平台保存位置", "", Triggered, "openButton2ComeBackSave()"),
        ACTION(button3SavefocusAct, "[三轴平台] 保存平台当前位置", "", Triggered, "openButton3Savefocus()"),
        ACTION(button3ComeBackSaveAct, "[三轴平台] 回到平台保存位置", "", Triggered, "openButton3ComeBackSave()"),
        ACTION(buttonAutofocusAct, "[三轴平台] Z轴自动聚焦", "", Triggered, "openButtonAutofocus()"),
        ACTION(buttonResetAct, "[三轴平台] 复位至平台中心点", "", Triggered, "openButtonReset()"),
    };
}

#undef ACTION
#undef TEXT

// Actions are listed by name, so a row of the action table can move without a change here. The
// price is that a misspelled name compiles; it shows only when the lookup gives -1. A renamed
// action member therefore has to be followed through these lists and the tool bars by hand. The
// shorthand macros end above, which is why the titles spell out their translation marker.
QVector<WindowMenuSpec> buildMenus()
{
    // Each row gives the name used for lookups, the title shown, whether the menu stands on the
    // bar from the start, and its entries from top to bottom. The entry "-" is a separator and not
    // an action, so it must be sorted out before a name is looked up. The name stays fixed while
    // the title is translated, so code should go by "fileMenu" and not by the shown text. An empty
    // list is allowed, as in "multiSpectrometerMenu".
    return {
        {"fileMenu", QT_TRANSLATE_NOOP("MainWindow", "文件"), true,
         {"openRawFileAct", "saveCurrentSpecAct", "-", "copyDataClipboardAct", "-", "saveImageAct", "savePDFAct", "printFileAct", "-",
          "quitAct"}},
        {"modeMenu", QT_TRANSLATE_NOOP("MainWindow", "模式"), true,
         {"ramanRunningModeAct", "-", "transRunningModeAct", "reflexRunningModeAct", "radiaRunningModeAct",
          "absorbRunningModeAct", "concentrationRunningModeAct", "-", "lasergaugeRunningModeAct", "-", "binningmodeAct", "-",
          "normalRunningModeAct"}},
        {"spectrometerSettingMenu", QT_TRANSLATE_NOOP("MainWindow", "光谱仪设置"), true,
         {"scanDeviceAct", "serialConnectAct", "addNetworkDeviceAct", "-", "autoIntegrationAct", "-",
          "whiteboardSaveLocalAct", "-", "laserDelayOpenAct", "-", "externalTriggerAdvSettingsAct", "-", "tecSettingsAct",
          "multiChannelTECSettingAct", "temDriftSettingAct", "-", "spectrumFirmwareUpgradesAct",
          "spectrumAdvancedSettingAct", "-", "batchCollect200Act", "multiSpectrumAct"}},
        {"spectrometerCalibrationMenu",
         QT_TRANSLATE_NOOP("MainWindow", "光谱仪校准"), true,
         {"collectCalbrateAct", "removeStdAct", "-", "collectIntensityCalbrateAct", "removeYStdAct", "-",
          "collectDarkCalibrateAct", "removeDarkStdAct", "-", "collectLightCalibrateAct", "wavelengthCalibrationAct", "-",
          "intensityCalibrationAct", "intensityCalibrationSwitchAct", "usingNonLinearAct", "-", "saveDarkToDiskAct",
          "standardOffsetAct", "-", "filterDialogAct"}},
        {"databaseMenu", QT_TRANSLATE_NOOP("MainWindow", "数据库"), true,
         {"loginNetworkDBAct", "viewDatabaseAct", "addCategoryAct", "-", "searchDatabaseAct", "exportDBAct", "-",
          "plsLearnAct", "plsPredAct", "podPredAct", "peakQuantAct", "areaQuantAct"}},
        // Stage kind first (unchecking the checked kind leaves no stage), then the stage, the
        // camera and the transmission LED.
        {"microscopeMenu", QT_TRANSLATE_NOOP("MainWindow", "显微镜"), true,
         {"singleMotorAct", "twoMotorAct", "microscopeRunningModeAct", "-", "motorComAct", "maxZPositionAct", "-",
          "button1SavefocusAct", "button1ComeBackSaveAct", "button2SavefocusAct", "button2ComeBackSaveAct",
          "button3SavefocusAct", "button3ComeBackSaveAct", "buttonAutofocusAct", "buttonResetAct", "-", "openCameraAct",
          "openBigCameraAct", "cameraCrosshairAct", "cameraSettingsAct", "cameraStandardizationAct", "saveCameraImgAct",
          "savePanoramaImgAct", "-", "openLEDAct"}},
        {"displaySettingMenu", QT_TRANSLATE_NOOP("MainWindow", "显示设置"), true,
         {"showGraphicItemAct", "-", "showPeakXAct", "showPeakYAct", "showPeakLineAct", "-", "xAxisReversedAct", "-",
          "showFillPeakAct", "-", "graphicItemColorAct", "-", "displayNormalizationAct", "-", "radiaUnitAct", "-", "originalModeAct", "originalReduceDarkModeAct",
          "currentReduceDarkModeAct", "-", "visualize3DAct", "plotSettingAct"}},
        // The time-series dialogs, beside the display of the time-series plot.
        {"sequenceMenu", QT_TRANSLATE_NOOP("MainWindow", "时序测量"), true,
         {"sequenceIntensityAct", "sequenceXOffsetAct"}},
        {"languageMenu", QT_TRANSLATE_NOOP("MainWindow", "系统语言"), true,
         {"simplifiedChineseAct", "traditionalChineseAct", "englishAct"}},
        // The test-function menus come onto the bar only with their switch; the irradiance menu never does.
        {"remoteControlMenu", QT_TRANSLATE_NOOP("MainWindow", "远程控制"), false,
         {"tcpClientRemoteAct", "tcpServerRemoteAct", "limsUploadAct"}},
        {"multiSpectrometerMenu", QT_TRANSLATE_NOOP("MainWindow", "多台光谱仪"), false, {}},
        {"settingsMenu", QT_TRANSLATE_NOOP("MainWindow", "设置"), false,
         {"splicePointsSettingAct", "colorDataAct", "exportDataFotmatAct", "radiationDataRangeAct", "-",
          "integralTimeUnitSelfAdaptionAct", "laser532PowerAdjustAct", "strayLightCorrectionAct"}},
        {"toolsMenu", QT_TRANSLATE_NOOP("MainWindow", "工具"), false,
         {"powerControlAct", "constantTempStationAct", "pulseBoardAct"}},
        {"relativeIrradianceMenu", QT_TRANSLATE_NOOP("MainWindow", "相对照度计算"),
         false, {"relativeIrradianceAct", "uniformityAct"}},
        {"helpMenu", QT_TRANSLATE_NOOP("MainWindow", "帮助"), true,
         {"helpAct", "-", "temperatureAct", "laserUsedTimeAct", "showNoticeAct", "-", "testFunctionsAct", "-", "aboutAct", "-"}},
    };
}

// A tool bar has no separate name: its title is also the key for windowToolBarIndex(). Changing a
// title therefore breaks the lookups that use the old one. The titles are not marked for
// translation, in contrast to those of the menus.
QVector<WindowToolBarSpec> buildToolBars()
{
    // An action may stand both here and in a menu, as "openRawFileAct" does; both places name one
    // row, so its mark and enabled state can be shared. QSize() is Qt's invalid size, -1 by -1, so
    // the last row must not have its size applied as it stands.
    return {
        {"Collect", QSize(40, 40), true, true,
         {"singleCollectAct", "continueCollectAct", "jointControlAct", "externalTriggerResetAct"}},
        {"Dark", QSize(48, 40), true, true, {"darkCollectAct", "lightCollectAct", "signalDarkCollectAct"}},
        {"Display", QSize(48, 40), true, true, {"maxDisplayAct", "fitDisplayAct", "xyDisplayAct"}},
        {"File", QSize(48, 40), true, true, {"fastSaveSpecAct", "saveCurrentSpecAct", "openRawFileAct"}},
        {"DB", QSize(48, 40), true, true, {"addToDatabaseAct", "detectionAct"}},
        // Holds the progress widgets rather than actions.
        {"About", QSize(), false, false, {}},
    };
}
} // namespace

const QVector<WindowActionSpec> &windowActionTable()
{
    // A static local is built by the first call, and the language makes that safe even when two
    // threads call at once. Building on demand also spares other files' static objects from
    // reading a table that is not filled yet. The table is const, so rows never move and their
    // addresses can be kept.
    static const QVector<WindowActionSpec> table = buildActions();
    return table;
}

const QVector<WindowMenuSpec> &windowMenuTable()
{
    // Built once like the action table and independent of it: no action name is checked while the
    // menus are built.
    static const QVector<WindowMenuSpec> table = buildMenus();
    return table;
}

const QVector<WindowToolBarSpec> &windowToolBarTable()
{
    // Also built on first use and kept until the program ends, so callers may hold the reference
    // but must not try to change a row.
    static const QVector<WindowToolBarSpec> table = buildToolBars();
    return table;
}

// The pointer leads into the shared table: the caller does not own it and must not delete it. It
// is null for a null or unknown name, so a result for a name from outside the tables has to be
// tested.
const WindowActionSpec *findWindowAction(const char *name)
{
    // The index is tested before at(), which must not be given -1. For example "quitAct" is the
    // sixth row, so the index is 5 and the address of that row is returned.
    const int index = windowActionIndex(name);
    return index < 0 ? nullptr : &windowActionTable().at(index);
}

namespace {
// One search serves all three tables. The key is a pointer to the member that holds the text to
// compare, so table.at(i).*key reads the name of an action or menu row and the title of a tool
// bar. Another row type needs only a member that strcmp() can read.
template<typename Row, typename Key>
int indexOf(const QVector<Row> &table, const char *name, Key key)
{
    // strcmp() must not be given a null pointer, so a null name is answered as not found. The
    // rows' own keys are literals and need no such test.
    if (!name)
        return -1;
    // A plain walk from the front is enough for tables this short. If a key stood twice, the
    // earlier row would win and the later one could not be reached by name.
    for (int i = 0; i < table.size(); ++i) {
        // The characters are compared, not the addresses, because equal literals in different
        // files need not share one address. The match is exact and respects case: "filemenu" does
        // not find "fileMenu".
        if (std::strcmp(table.at(i).*key, name) == 0)
            return i;
    }
    // No row can have the index -1, so callers can tell a miss from the first row, whose index is
    // 0. Test with "< 0", not for zero.
    return -1;
}
} // namespace

// The result can also address the window's action array, as long as the rows keep the order of
// WindowAction.
int windowActionIndex(const char *name)
{
    return indexOf(windowActionTable(), name, &WindowActionSpec::name);
}

// Takes the fixed name, not the title: "modeMenu" gives 1, while its shown text "模式" gives -1.
int windowMenuIndex(const char *name)
{
    return indexOf(windowMenuTable(), name, &WindowMenuSpec::name);
}

// Here the title itself is the key: "Collect" gives 0 and "File" gives 3. The position follows the
// table's order, so it changes when a tool bar is inserted before it.
int windowToolBarIndex(const char *title)
{
    return indexOf(windowToolBarTable(), title, &WindowToolBarSpec::title);
}
