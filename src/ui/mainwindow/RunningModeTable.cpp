/*
 * Maps a running mode to the window settings it calls for, and a shown quantity to axis titles and
 * table columns. The mode-based functions first ask ShownQuantity::ofView which quantity is on
 * display and pass it to the quantity-based ones, so a plot and its table are worded from the same
 * answer. No widget is touched and no state is kept: callers get values back and apply them.
 */
#include "ui/mainwindow/RunningModeTable.h"

#include "app/WorkbenchCodes.h"
#include "records/RecordQuantity.h"
#include "records/ShownQuantity.h"

#include <QCoreApplication>
#include <QObject>

RunningModeSettings runningModeSettings(int mode)
{
    // Starts from the struct's defaults, so a field that a case does not set keeps its "leave as
    // it was" value. Absorbance, for instance, sets displayModeBox to 0 but leaves both radiation
    // groups at -1, so their visibility carries over from before the switch.
    RunningModeSettings s;
    s.known = true;
    switch (mode) {
    case RUNNING_MODE_SPECTROMETER:
        // QT_TRANSLATE_NOOP marks the text for extraction but returns it untranslated; whoever
        // displays it still has to translate it in the "MainWindow" context.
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
        // RUNNING_MODE_CURRENT (-1) lands here too, since it is not resolved to a real mode.
        // processedText stays null, so the action keeps its text, while the reference buttons are
        // switched as for Raman and laser gauge.
        s.known = false;
        s.referenceSwap = 1;
        break;
    }
    return s;
}

namespace {
// The radiometry mode's quantity, which files name by its word.
bool isIrradiance(const ListQuantity &quantity)
{
    // Irradiance arrives under the Arbitrary unit, so the word is what tells it apart from other
    // quantities of that unit.
    return quantity.word.compare(RecordQuantity::measuredText(RUNNING_MODE_RADIOMETRY, false), Qt::CaseInsensitive) == 0;
}
} // namespace

QString quantityAxisTitle(const ListQuantity &quantity, const QString &radiaUnit)
{
    using YUnit = SpectrumFileHeader::YUnit;
    switch (quantity.unit) {
    case YUnit::Transmittance:
        return QStringLiteral("Trans %");
    case YUnit::Absorbance:
        return QStringLiteral("Absorb (log)");
    case YUnit::Reflectance:
        return QStringLiteral("Reflex %");
    case YUnit::Arbitrary:
        // Irradiance has to be tested before the general word check: its word is what identifies
        // it, and the next test would return that word instead of the radiometric unit.
        if (isIrradiance(quantity))
            return radiaUnit;
        if (!quantity.word.isEmpty())
            return quantity.word;
        break;
    default:
        break;
    }
    // Reached by units without a case above and by Arbitrary with an empty word.
    return QCoreApplication::translate("VisualizePanel", "Intensity");
}

QString processedYAxisTitle(int mode, const QString &radiaUnit, bool absorbance)
{
    return quantityAxisTitle(ShownQuantity::ofView(DISPLAY_PROCESSED, mode, absorbance), radiaUnit);
}

QStringList quantityTableColumns(const ListQuantity &quantity, const QString &xUnitColumn)
{
    using YUnit = SpectrumFileHeader::YUnit;
    // The captions are translated on each call, so a later call follows a changed translator.
    const QString name = QObject::tr("名称");
    const QString wavelength = QObject::tr("波长(nm)");
    switch (quantity.unit) {
    case YUnit::Transmittance:
        return {name, wavelength, QObject::tr("透射率")};
    case YUnit::Absorbance:
        return {name, wavelength, QObject::tr("吸光度")};
    case YUnit::Reflectance:
        return {name, wavelength, QObject::tr("反射率")};
    case YUnit::Arbitrary:
        // Unlike the axis title, a word other than irradiance gets no column of its own here; it
        // falls through to the peak intensity columns with the current x unit.
        if (isIrradiance(quantity))
            return {name, wavelength, QObject::tr("辐照度")};
        break;
    default:
        break;
    }
    return {name, xUnitColumn, QObject::tr("峰强")};
}

QStringList pointTableColumns(int displayMode, int runningMode, const QString &xUnitColumn, bool absorbance)
{
    return quantityTableColumns(ShownQuantity::ofView(displayMode, runningMode, absorbance), xUnitColumn);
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
    // The order is fixed as raw, dark-subtracted, processed, and callers match icons by position.
    // A mode outside the three yields three plain icons.
    return {displayMode == DISPLAY_RAW ? "original_sel.png" : "original.png",
            displayMode == DISPLAY_DARK_SUBTRACTED ? "original_reduce_sel.png" : "original_reduce.png",
            displayMode == DISPLAY_PROCESSED ? "proceed_sel.png" : "proceed.png"};
}

QStringList scaleModeIcons(int scaleMode)
{
    // Same scheme, in the order maximum, fit, custom.
    return {scaleMode == SCALE_MAXIMUM ? "max_display_sel.png" : "max_display.png",
            scaleMode == SCALE_FIT ? "fit_display_sel.png" : "fit_display.png",
            scaleMode == SCALE_CUSTOM ? "xy_display_sel.png" : "xy_display.png"};
}
