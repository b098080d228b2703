/*
 * Turns running modes, light presets and raw device values into plain results that a caller can
 * apply to widgets. A mode goes through lightPresetForMode, and the preset it gives selects the
 * rows from panelPresetRows and windowPresetRows, while modePageRows works from the mode directly.
 * The row builders start from the defaults in the header's structs and write mainly what differs,
 * so changing a default there changes each case that does not set that field. No state is kept
 * between calls. The remaining functions handle trigger numbers, flash timing, the calibration
 * file and serial entries.
 */
#include "ui/devicepanel/DeviceControlTables.h"
#include "app/RegularFileReading.h"

#include "app/SafeNames.h"
#include "app/WorkbenchCodes.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTextStream>

// Values from 100 to 149 give 1 and 150 gives 2; anything below 100, negatives included, gives 0.
// There is no upper limit here.
int laserPowerGear(int value)
{
    const int gear = value / 50 - 1;
    return gear > 0 ? gear : 0;
}

namespace {
// Both ends belong to the range.
bool within(int mode, int first, int last)
{
    return mode >= first && mode <= last;
}
}

// The LED preset is never returned here, so a caller that wants it has to name it. An unlisted
// code, including an unknown one, falls through to the laser preset.
LightPreset lightPresetForMode(int mode)
{
    if (within(mode, 51, 54))
        return LightPresetConcentration;
    if (mode == -1 || mode == 0 || within(mode, 11, 14) || within(mode, 21, 24) || within(mode, 31, 34)
        || within(mode, 41, 44) || within(mode, 61, 64))
        return LightPresetManualLaser;
    return LightPresetLaser;
}

// windowPresetRows derives the search page, the "DB" tool bar and the library actions from this
// one answer, so a change to the range moves all three together.
bool searchesNearInfraredLibrary(int mode)
{
    return within(mode, 21, 24);
}

// A preset value outside the four cases returns the struct's defaults untouched.
PanelPresetRows panelPresetRows(LightPreset preset)
{
    PanelPresetRows r;
    switch (preset) {
    case LightPresetLaser:
        r.groupTitle = QObject::tr("激光器");
        r.shutterRow = Change::Hide;
        r.expectedIntensity = Change::Hide;
        break;
    case LightPresetManualLaser:
        r.autoRadioChecked = false;
        r.radiosEnabled = false;
        r.laserSwitchMode = 2;
        r.groupShown = false;
        r.laserRows = Change::Hide;
        r.interfaceIndex = LaserInterfaceManual;
        r.storedLaser = LaserInterfaceManual;
        r.storeInterfaceMember = true;
        r.laserDevices = PanelPresetRows::DevicesManualOnly;
        r.noNormalisation = true;
        r.shutterRow = Change::Show;
        break;
    case LightPresetConcentration:
        r.autoRadioChecked = false;
        r.radiosEnabled = false;
        r.laserSwitchMode = 2;
        r.radioTexts = PanelPresetRows::UnchangedTexts;
        r.groupShown = false;
        // Has to be written out, because the struct's default is Show and would bring the rows
        // back.
        r.laserRows = Change::Unchanged;
        r.interfaceIndex = LaserInterfaceTriggerFired;
        r.storedLaser = LaserInterfaceTriggerFired;
        r.storeInterfaceMember = true;
        r.laserDevices = PanelPresetRows::DevicesManualOnly;
        break;
    case LightPresetLed:
        r.radioTexts = PanelPresetRows::LedTexts;
        r.groupTitle = QStringLiteral("LED");
        r.laserRows = Change::Hide;
        r.interfaceIndex = LaserInterfaceOnBoard;
        // storeInterfaceMember stays false here, unlike in the two presets above that also store a
        // laser value.
        r.storedLaser = LaserInterfaceOnBoard;
        r.laserDevices = PanelPresetRows::DevicesHidden;
        r.setsLaserReady = true;
        r.noNormalisation = true;
        r.shutterRow = Change::Show;
        break;
    }
    return r;
}

// The mode matters only to the manual-laser preset; the other cases ignore it.
WindowPresetRows windowPresetRows(LightPreset preset, int mode)
{
    WindowPresetRows r;
    switch (preset) {
    case LightPresetLaser:
        r.radiaFileEnabled = true;
        r.collectSettingsAt4 = true;
        r.operatePanel = WindowPresetRows::OperateIrradianceAt5IfMissing;
        r.libraryPagesPlaced = true;
        // Back from a mode that hid or disabled them: the library actions are the Raman mode's own.
        r.libraryActions = WindowPresetRows::LibraryActionsShown;
        break;
    case LightPresetManualLaser:
        r.darkActionVisible = false;
        r.lightActionsVisible = true;
        r.recordChildren = WindowPresetRows::RecordsUncheckedDisabled;
        // These tests compare with single codes, not ranges, so a sub-code that differs from the
        // named constant gets the other branch.
        r.operatePanel = (mode == RUNNING_MODE_TRANSMISSION || mode == RUNNING_MODE_RADIOMETRY
                          || mode == RUNNING_MODE_ABSORBANCE)
                             ? WindowPresetRows::OperateAt4
                             : WindowPresetRows::OperateRemoved;
        r.colourPage = (mode == RUNNING_MODE_SPECTROMETER || mode == RUNNING_MODE_RADIOMETRY)
                           ? WindowPresetRows::ColourRemoved
                           : WindowPresetRows::ColourAt4;
        r.databaseMenuVisible = false;
        r.measurementMenusVisible = true;
        // The near-infrared searches are run from the search page by "识别检测", which only the
        // "DB" tool bar holds: the reflection modes keep both (the library menu stays hidden).
        r.searchPageAfterColour = searchesNearInfraredLibrary(mode);
        // Both outcomes are set because the default is Show; leaving it out would keep the bar
        // visible outside 21-24.
        r.dbToolBar = r.searchPageAfterColour ? Change::Show : Change::Hide;
        if (r.searchPageAfterColour)
            r.libraryActions = WindowPresetRows::LibraryActionsShown;
        r.rawDisplayAfterwards = true;
        break;
    case LightPresetConcentration:
        r.darkActionVisible = false;
        r.lightActionsVisible = true;
        r.recordChildren = WindowPresetRows::RecordsUnchanged;
        r.colourPage = WindowPresetRows::ColourUnchanged;
        r.concentrationPage = WindowPresetRows::ConcentrationAt8;
        r.libraryActions = WindowPresetRows::LibraryActionsHidden;
        r.databaseMenuVisible = false;
        r.measurementMenusVisible = true;
        // Its actions hidden, the bar would stand empty: hidden as when the program starts in the mode.
        r.dbToolBar = Change::Hide;
        r.movesMicroscopePages = false;
        r.rawDisplayAfterwards = true;
        break;
    case LightPresetLed:
        r.darkActionVisible = false;
        r.lightActionsVisible = true;
        r.recordChildren = WindowPresetRows::RecordsUncheckedDisabled;
        r.operatePanel = WindowPresetRows::OperateAt4;
        r.colourPage = WindowPresetRows::ColourUnchanged;
        r.libraryActions = WindowPresetRows::LibraryActionsDisabled;
        r.databaseMenuVisible = false;
        r.measurementMenusVisible = true;
        r.dbToolBar = Change::Unchanged;
        r.rawDisplayAfterwards = true;
        break;
    }
    return r;
}

// Fields a branch does not set stay Unchanged, so the widget keeps whatever an earlier mode gave
// it. For example, 11-14 leaves the radiation file action alone, and 41-44 touches only the
// display-mode box.
ModePageRows modePageRows(int mode)
{
    ModePageRows r;
    if (mode == -1 || mode == 0) {
        r.transFile = Change::Hide;
        r.displayModeBox = Change::Hide;
        r.searchType = 1;
    } else if (within(mode, 11, 14)) {
        r.transFile = Change::Hide;
        r.displayModeBox = Change::Show;
        r.radiationBoxes = Change::Hide;
    } else if (within(mode, 21, 24)) {
        r.transFile = r.reflexFile = r.radiaFile = Change::Hide;
        r.displayModeBox = r.radiationBoxes = Change::Hide;
        r.searchType = 1;
    } else if (within(mode, 31, 34)) {
        r.radiaFile = Change::Show;
        r.displayModeBox = Change::Hide;
        r.radiationBoxes = Change::Show;
    } else if (within(mode, 41, 44) || within(mode, 51, 54)) {
        r.displayModeBox = Change::Hide;
    } else if (within(mode, 61, 64)) {
        r.transFile = Change::Hide;
        r.displayModeBox = Change::Hide;
        r.searchType = 1;
        // The only branch that turns this group on; the default false applies in the others.
        r.dynamicPeakBox = true;
    } else {
        r.radiaFile = Change::Show;
        r.displayModeBox = Change::Hide;
        r.radiationBoxes = Change::Show;
        // Zero is a real search type here, distinct from -1, which means leave the type as it is.
        r.searchType = 0;
    }
    return r;
}

// With the xenon box, item data 0 becomes 1, while the high-speed row stays 4.
int triggerModeNumber(int itemData, bool xenon)
{
    return (xenon && itemData != TriggerHighSpeed) ? itemData + 1 : itemData;
}

XenonTiming xenonTiming(uint32_t integrationUs, int flashes, uint32_t delay, uint32_t hold)
{
    XenonTiming t { delay, hold };
    // Keeps out a division by zero, and a negative count that would turn into a huge unsigned
    // divisor.
    if (flashes > 0) {
        // Both divisions round down: 10000 us with 3 flashes gives a period of 3333 and a half of
        // 1666, so delay and hold together make 3332. More flashes than microseconds give 0.
        const uint32_t half = (integrationUs / uint32_t(flashes)) / 2u;
        t.delay = half;
        t.hold = half;
    }
    return t;
}

// The table pointer must be valid; ignoredLines may be null.
bool readIntensityCalibration(const QString &path, int pixelCount, QVector<QVector<double>> *table, int *ignoredLines)
{
    // Cleared before the file is opened, so a failed call leaves no values from an earlier one.
    table->clear();
    if (ignoredLines)
        *ignoredLines = 0;
    QFile file(path);
    if (!openRegularFile(file, QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // A negative pixel count becomes an empty table, and every line then counts as ignored.
    table->resize(qMax(0, pixelCount));
    QTextStream in(&file);
    int k = 0;
    int ignored = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Reading goes on past the last entry just to count: 5 lines for 3 pixels give 2 ignored.
        if (k >= table->size()) {
            ++ignored;
        } else {
            QVector<double> &entry = (*table)[k];
            const QStringList parts = line.split(',', Qt::SkipEmptyParts);
            for (const QString &part : parts)
                entry.append(part.trimmed().toDouble());
        }
        // Advances for blank lines too, since the line's position selects the pixel; a blank line
        // leaves its entry empty and does not shift the later ones.
        ++k;
    }
    if (ignoredLines)
        *ignoredLines = ignored;
    return true;
}

QString serialEntryPort(const QString &entry)
{
    const int colon = entry.indexOf(':');
    return colon < 0 ? entry : entry.left(colon);
}

bool isSerialSpectrometerEntry(const QString &entry, bool caseInsensitive)
{
    // Searches the whole entry, not just the port part, so "COM" after the colon matches too.
    if (entry.contains(QLatin1String("COM"), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive))
        return true;
    // The information text after the colon is cut off first, so that only the port is tested as a
    // name or resolved as a path.
    const QString port = serialEntryPort(entry);
    if (isSerialPortName(port))
        return true;
    // A link to a serial device (a udev alias, an extra port offered by path) counts as its target.
    return port.startsWith('/') && isSerialPortName(QFileInfo(port).canonicalFilePath());
}

// Builds the form that serialEntryPort takes apart again, provided the port itself holds no colon.
// Bytes 1, 'A', 'B', 0, 'C' on port "COM3" give "COM3:AB"; empty information gives "COM3:".
QString serialEntryText(const QString &port, const QByteArray &information)
{
    QByteArray text = information.mid(1);
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return port + ":" + QString::fromLocal8Bit(text);
}
