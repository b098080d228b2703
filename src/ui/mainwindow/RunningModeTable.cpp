#include "ui/mainwindow/RunningModeTable.h"

#include "app/WorkbenchCodes.h"

#include <QCoreApplication>
#include <QObject>

RunningModeSettings runningModeSettings(int mode)
{
    RunningModeSettings s;
    s.known = true;
    switch (mode) {
    case RUNNING_MODE_SPECTROMETER:
        s.processedText = QT_TRANSLATE_NOOP("MainWindow", "处理后谱图");
        s.displayModeBox = s.radiationBox = s.radiationCalcBox = 0;
        break;
    case RUNNING_MODE_RAMAN:
        s.processedText = QT_TRANSLATE_NOOP("MainWindow", "处理后谱图");
        s.displayModeBox = 0;
        s.radiationBox = 1;
        s.radiationCalcBox = 0;
        s.referenceSwap = 1;
        break;
    case RUNNING_MODE_TRANSMISSION:
        s.processedText = QT_TRANSLATE_NOOP("MainWindow", "透射率");
        s.displayModeBox = 1;
        s.radiationBox = s.radiationCalcBox = 0;
        s.whiteboardSaveShown = true;
        break;
    case RUNNING_MODE_REFLECTION:
        s.processedText = QT_TRANSLATE_NOOP("MainWindow", "反射率");
        s.displayModeBox = s.radiationBox = s.radiationCalcBox = 0;
        s.whiteboardSaveShown = true;
        break;
    case RUNNING_MODE_RADIOMETRY:
        s.processedText = QT_TRANSLATE_NOOP("MainWindow", "辐照度");
        s.displayModeBox = 0;
        s.radiationBox = s.radiationCalcBox = 1;
        s.whiteboardSaveShown = true;
        break;
    case RUNNING_MODE_ABSORBANCE:
        s.processedText = QT_TRANSLATE_NOOP("MainWindow", "吸光度");
        s.displayModeBox = 0;
        break;
    case RUNNING_MODE_CONCENTRATION:
        s.processedText = QT_TRANSLATE_NOOP("MainWindow", "浓度值");
        s.displayModeBox = 1;
        break;
    case RUNNING_MODE_LASER_GAUGE:
        s.processedText = QT_TRANSLATE_NOOP("MainWindow", "处理后图谱");
        s.displayModeBox = 0;
        s.referenceSwap = 1;
        break;
    default:
        s.known = false;
        s.referenceSwap = 1;
        break;
    }
    return s;
}

QString processedYAxisTitle(int mode, const QString &radiaUnit, bool absorbance)
{
    switch (mode) {
    case RUNNING_MODE_TRANSMISSION:
        return absorbance ? "Absorb (log)" : "Trans %";
    case RUNNING_MODE_REFLECTION:
        return "Reflex %";
    case RUNNING_MODE_RADIOMETRY:
        return radiaUnit;
    case RUNNING_MODE_CONCENTRATION:
        return "Concentration";
    case RUNNING_MODE_LASER_GAUGE:
        return "Au";
    default:
        return QCoreApplication::translate("VisualizePanel", "Intensity");
    }
}

QStringList pointTableColumns(int displayMode, int runningMode, const QString &xUnitColumn, bool absorbance)
{
    const QString name = QObject::tr("名称");
    const QString wavelength = QObject::tr("波长(nm)");
    if (displayMode != DISPLAY_PROCESSED)
        return {name, xUnitColumn, QObject::tr("峰强")};
    switch (runningMode) {
    case RUNNING_MODE_RAMAN:
        return {name, xUnitColumn, QObject::tr("峰强")};
    case RUNNING_MODE_TRANSMISSION:
        return {name, wavelength, absorbance ? QObject::tr("吸光度") : QObject::tr("透射率")};
    case RUNNING_MODE_REFLECTION:
        return {name, wavelength, QObject::tr("反射率")};
    case RUNNING_MODE_RADIOMETRY:
        return {name, wavelength, QObject::tr("辐照度")};
    case RUNNING_MODE_CONCENTRATION:
        return {name, wavelength, QObject::tr("浓度")};
    default:
        return {};
    }
}

QString xUnitColumnTitle(int unit)
{
    if (unit == XAXIS_RAMAN_SHIFT)
        return QObject::tr("拉曼位移(cm-1)");
    if (unit == XAXIS_WAVENUMBER)
        return QObject::tr("波数(cm-1)");
    return QObject::tr("波长(nm)");
}

QStringList displayModeIcons(int displayMode)
{
    return {displayMode == DISPLAY_RAW ? "original_sel.png" : "original.png",
            displayMode == DISPLAY_DARK_SUBTRACTED ? "original_reduce_sel.png" : "original_reduce.png",
            displayMode == DISPLAY_PROCESSED ? "proceed_sel.png" : "proceed.png"};
}

QStringList scaleModeIcons(int scaleMode)
{
    return {scaleMode == SCALE_MAXIMUM ? "max_display_sel.png" : "max_display.png",
            scaleMode == SCALE_FIT ? "fit_display_sel.png" : "fit_display.png",
            scaleMode == SCALE_CUSTOM ? "xy_display_sel.png" : "xy_display.png"};
}
