#pragma once

#include <QString>
#include <QVector>

#include <cstdint>

// The rules behind the device panel's light-source, integration and trigger-mode controls, as
// plain functions and tables: what a power value stores, which preset a running mode takes and
// what each preset does to panel and window, the trigger-mode number of a mode row, the xenon
// flash timing, the linearity file and the serial spectrometer's entry. No widgets.

// "laser_power_gear" for a power value: value / 50 - 1 (integer division), 0 when not positive.
int laserPowerGear(int value);

// ---- light presets ------------------------------------------------------------------------------

enum LightPreset {
    LightPresetLaser = 0,         // Raman and every mode not listed below
    LightPresetManualLaser = 1,   // modes 0, -1, 11-14, 21-24, 31-34, 41-44, 61-64
    LightPresetConcentration = 2, // modes 51-54
    LightPresetLed = 3,           // the action "打开透射LED灯"
};

// The preset a running mode (or sub-code) applies.
LightPreset lightPresetForMode(int mode);

// The reflection modes and their sub-codes (21-24): they search the near-infrared library, so the
// window keeps the search page and its "识别检测" button within reach in them.
bool searchesNearInfraredLibrary(int mode);

// A row that may leave the widget as it is.
enum class Change { Unchanged, Show, Hide };

// What a preset does to the panel's laser group.
struct PanelPresetRows
{
    bool autoRadioChecked = true;    // else "激光关闭"
    bool radiosEnabled = true;
    int laserSwitchMode = 1;
    enum Texts { LaserTexts, UnchangedTexts, LedTexts } radioTexts = LaserTexts;
    bool groupShown = true;
    QString groupTitle;              // empty: unchanged
    Change laserRows = Change::Show; // labels, laser-device combo, interface combo, wavelength, status
    int interfaceIndex = 0;          // the interface combo's row (6: no row, nothing selected)
    // The setting "laser" and the panel's interface stored directly (-1: through the combo's slot),
    // and for the LED preset only the setting.
    int storedLaser = -1;
    bool storeInterfaceMember = false;
    enum Devices { DevicesUnchanged, DevicesManualOnly, DevicesHidden } laserDevices = DevicesUnchanged;
    bool setsLaserReady = false;
    bool noNormalisation = false;    // normalisation type 5 (none), logged
    Change shutterRow = Change::Unchanged;
    Change expectedIntensity = Change::Unchanged;
};
PanelPresetRows panelPresetRows(LightPreset preset);

// What a preset does to the main window (only once the window exists).
struct WindowPresetRows
{
    bool darkActionVisible = true;       // "保存背景"
    bool lightActionsVisible = false;    // "保存明光谱" and "保存暗光谱"
    bool radiaFileEnabled = false;       // "导入指定游标辐射标准文件" ("导入透射标准文件" and
                                         // "导入反射标准文件" are disabled by every preset)
    enum Records { RecordsEnabled, RecordsUncheckedDisabled, RecordsUnchanged } recordChildren = RecordsEnabled;
    // Left tabs.
    bool collectSettingsAt4 = false;     // "数据处理" inserted at 4
    enum Operate { OperateIrradianceAt5IfMissing, OperateAt4, OperateRemoved } operatePanel = OperateRemoved;
    // Right tabs: the database, detection and PCA pages at 2, 3 and 4, else removed.
    bool libraryPagesPlaced = false;
    bool searchPageAfterColour = false;  // "检测" alone, after "颜色测量" (or at the end of fewer pages)
    enum Colour { ColourRemoved, ColourAt4, ColourUnchanged } colourPage = ColourRemoved;
    enum Concentration { ConcentrationRemoved, ConcentrationAt8 } concentrationPage = ConcentrationRemoved;
    enum LibraryActions { LibraryActionsUnchanged, LibraryActionsShown, LibraryActionsHidden, LibraryActionsDisabled } libraryActions =
        LibraryActionsUnchanged;                 // "加入数据库", "识别检测"
    bool databaseMenuVisible = true;             // "数据库"
    bool measurementMenusVisible = false;        // "时序测量" and "多台光谱仪"
    Change dbToolBar = Change::Show;             // "DB"
    bool movesMicroscopePages = true;            // with "开启三轴显微移动平台" checked
    bool rawDisplayAfterwards = false;           // MainWindow::originalMode
};
// runningMode decides the operations page and the colour page of the manual-laser preset.
WindowPresetRows windowPresetRows(LightPreset preset, int runningMode);

// ---- the pages a running mode adapts -------------------------------------------------------

struct ModePageRows
{
    Change transFile = Change::Unchanged;     // "导入透射标准文件": Show = enabled, Hide = disabled
    Change reflexFile = Change::Unchanged;    // "导入反射标准文件"
    Change radiaFile = Change::Unchanged;     // "导入指定游标辐射标准文件"
    Change displayModeBox = Change::Unchanged; // "显示模式"
    Change radiationBoxes = Change::Unchanged; // "辐射测量" and "计算辐射测量"
    int searchType = -1;                      // identification search type; -1 unchanged
    bool dynamicPeakBox = false;              // the peak table's "动态标峰" group shown
};
ModePageRows modePageRows(int mode);

// ---- trigger modes ------------------------------------------------------------------------------

// The trigger-mode number of an acquisition-mode row's item data: + 1 with the xenon box, except
// for the high-speed row (4).
int triggerModeNumber(int itemData, bool xenon);

// The xenon flash timing: each flash period of integration / flashes microseconds split evenly
// into delay and hold (unsigned arithmetic); with no flashes the fields keep their values.
struct XenonTiming
{
    uint32_t delay = 0;
    uint32_t hold = 0;
};
XenonTiming xenonTiming(uint32_t integrationUs, int flashes, uint32_t delay, uint32_t hold);

// ---- files and names --------------------------------------------------------------------------

// The per-pixel intensity-calibration table of "IntensityCalibration.txt": line k (from 0) holds
// comma-separated numbers appended to entry k; the table has pixelCount entries, each empty until a
// line fills it. Lines beyond the table are not stored (counted in *ignoredLines). False when the
// file cannot be opened (table left empty).
bool readIntensityCalibration(const QString &path, int pixelCount, QVector<QVector<double>> *table,
                              int *ignoredLines = nullptr);

// Whether a spectrometer entry names a serial spectrometer: "COM" in it (case-sensitive, or in any
// case when caseInsensitive), or before its first ":" a serial port name or a link to one.
bool isSerialSpectrometerEntry(const QString &entry, bool caseInsensitive = false);
// The port part of an entry: the text before the first ":" (the whole text without one).
QString serialEntryPort(const QString &entry);
// The entry of an open serial spectrometer: the port, ":" and the information text from its second
// byte on (local 8-bit), up to its first zero byte.
QString serialEntryText(const QString &port, const QByteArray &information);
