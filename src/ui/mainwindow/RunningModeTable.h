#pragma once

#include <QStringList>

// What a running mode changes in the window, as data the mode switch applies. -1 leaves a thing
// as it was, 0 hides it, 1 shows it.
struct RunningModeSettings
{
    bool known = false;                // one of the eight modes (an action gets checked)
    const char *processedText = nullptr; // text of the processed-display action; nullptr: left
    int displayModeBox = -1;           // "显示模式"
    int radiationBox = -1;             // "辐射测量"
    int radiationCalcBox = -1;         // "计算辐射测量"
    // 1: "保存背景" hidden, "保存明光谱" and "保存暗光谱" shown; -1: left.
    int referenceSwap = -1;
    bool whiteboardSaveShown = false;  // "明、暗光谱自动保存到文件"
};

RunningModeSettings runningModeSettings(int mode);

struct ListQuantity;

// The y-axis title of a plot whose curves hold this quantity: "Intensity" for counts and values
// of no named unit, "Trans %", "Absorb (log)", "Reflex %", the stored radiometric unit radiaUnit
// for irradiance, else the quantity's own word.
QString quantityAxisTitle(const ListQuantity &quantity, const QString &radiaUnit);

// The y-axis title of the processed display in a running mode: the title of the quantity the
// mode computes. absorbance: the operations panel's display radio is "吸光度".
QString processedYAxisTitle(int mode, const QString &radiaUnit, bool absorbance);

// The point table's columns for a plot of this quantity; xUnitColumn is the column of the
// current x unit, which the computed quantities (measured against wavelengths) do not use.
QStringList quantityTableColumns(const ListQuantity &quantity, const QString &xUnitColumn);

// The point table's columns of a display of a running mode (the quantity the display shows).
QStringList pointTableColumns(int displayMode, int runningMode, const QString &xUnitColumn, bool absorbance);

// The column title of an x unit: "拉曼位移(cm-1)", "波数(cm-1)" or "波长(nm)".
QString xUnitColumnTitle(int unit);

// The icon files of "原始谱图", "扣除背景" and "处理后谱图" for a display mode: the selected
// icon marks the current one.
QStringList displayModeIcons(int displayMode);
// The icon files of "最大化", "自适应显示" and "自定义" for a scale mode.
QStringList scaleModeIcons(int scaleMode);
