/*
 * Keeps the dark, white and white-dark reference spectra of each measuring mode together with the
 * integration time and averages they were taken with. A numeric command code is looked up in a
 * table that gives the mode and slot; saving then fills that slot and sometimes its neighbours,
 * and may write a white-board file and refresh the shared list of reference times. Readers ask for
 * timings by the same codes and fall back to the shared reference times when a slot has no known
 * timing. White-board files can also be read back into the slots, and the last functions word the
 * notices shown to the operator.
 */
#include "measurement/ReferenceSlots.h"

#include "fileformats/ReferenceSpectrumFile.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {
// One reference command: the slot its sub-code stores into, the white-board file written beside
// it and its integration-time key, and whether it refreshes the reference times of the devices.
struct ReferenceCommand
{
    int code;
    ReferenceAddress address;
    // Null for a command that writes no file; its key is then never looked at.
    const char *file;
    // Null when no integration time is written beside the file.
    const char *key;
    bool fillsTimes;
};

// A code that is not listed here is not stored by saveReference. Each code appears once, so the
// order of the rows does not matter.
const ReferenceCommand referenceCommands[] = {
    {12, {RUNNING_MODE_TRANSMISSION, REFERENCE_DARK}, "transDark-whiteboard.vt", "trans_refence_inttime", true},
    {13, {RUNNING_MODE_TRANSMISSION, REFERENCE_WHITE}, "trans-whiteboard.vt", nullptr, false},
    {14, {RUNNING_MODE_TRANSMISSION, REFERENCE_WHITE_DARK}, nullptr, nullptr, false},
    {22, {RUNNING_MODE_REFLECTION, REFERENCE_DARK}, "reflexDark-whiteboard.vt", "reflex_refence_inttime", true},
    {23, {RUNNING_MODE_REFLECTION, REFERENCE_WHITE}, "reflex-whiteboard.vt", nullptr, false},
    {24, {RUNNING_MODE_REFLECTION, REFERENCE_WHITE_DARK}, nullptr, nullptr, false},
    {32, {RUNNING_MODE_RADIOMETRY, REFERENCE_DARK}, "radiaDark-whiteboard.vt", nullptr, false},
    {33, {RUNNING_MODE_RADIOMETRY, REFERENCE_WHITE}, "radia-whiteboard.vt", "radia_refence_inttime", false},
    {34, {RUNNING_MODE_RADIOMETRY, REFERENCE_WHITE_DARK}, nullptr, nullptr, false},
    {42, {RUNNING_MODE_ABSORBANCE, REFERENCE_DARK}, nullptr, nullptr, false},
    {43, {RUNNING_MODE_ABSORBANCE, REFERENCE_WHITE}, nullptr, nullptr, false},
    {44, {RUNNING_MODE_ABSORBANCE, REFERENCE_WHITE_DARK}, nullptr, nullptr, false},
    {52, {RUNNING_MODE_CONCENTRATION, REFERENCE_DARK}, nullptr, nullptr, false},
    {53, {RUNNING_MODE_CONCENTRATION, REFERENCE_WHITE}, nullptr, nullptr, false},
    {54, {RUNNING_MODE_CONCENTRATION, REFERENCE_WHITE_DARK}, nullptr, nullptr, false},
    {62, {RUNNING_MODE_LASER_GAUGE, REFERENCE_DARK}, nullptr, nullptr, false},
};

// The pointer leads into the static table, so it stays valid and must not be freed; null means an
// unknown code.
const ReferenceCommand *commandOf(int code)
{
    for (const ReferenceCommand &c : referenceCommands)
        if (c.code == code)
            return &c;
    return nullptr;
}

// The slots of its mode a code stores into besides its own: a sample dark is also the white's
// dark, and the concentration codes fill their empty neighbours.
QList<ReferenceSlot> alsoStored(const ReferenceCommand &command, const ModeReferences &m)
{
    const ReferenceSlot slot = command.address.slot;
    // Outside the concentration mode a dark replaces the white dark even when one is already
    // stored. A separate white dark therefore has to be saved after the dark: 12 then 14 keeps
    // both, 14 then 12 leaves the spectrum of 12 in both slots.
    if (command.address.mode != RUNNING_MODE_CONCENTRATION)
        return slot == REFERENCE_DARK ? QList<ReferenceSlot>{REFERENCE_WHITE_DARK} : QList<ReferenceSlot>{};
    // With all slots empty, 53 fills all three; a later 52 replaces the dark and the white dark
    // but leaves the white alone, as it is no longer empty. 54 fills an empty white but not an
    // empty dark.
    switch (slot) {
    case REFERENCE_DARK:
        return m.white.isEmpty() ? QList<ReferenceSlot>{REFERENCE_WHITE_DARK, REFERENCE_WHITE}
                                 : QList<ReferenceSlot>{REFERENCE_WHITE_DARK};
    case REFERENCE_WHITE: {
        QList<ReferenceSlot> out;
        if (m.dark.isEmpty())
            out << REFERENCE_DARK;
        if (m.whiteDark.isEmpty())
            out << REFERENCE_WHITE_DARK;
        return out;
    }
    case REFERENCE_WHITE_DARK:
        return m.white.isEmpty() ? QList<ReferenceSlot>{REFERENCE_WHITE} : QList<ReferenceSlot>{};
    }
    return {};
}

// The integration time of every gathered spectrometer as a reference taken now has it: the
// stored times of the devices read in step, else the spectrum's own time.
QVector<double> deviceTimesAt(quint64 ownUs, const ReferenceSaveContext &context, ReferenceSaveHost &host)
{
    QVector<double> times;
    // Parallel mode 3 counts as a single device here whatever the device count, so the list gets
    // one entry, the spectrum's own time. In the other case the shorter of the count and the key
    // list decides: three devices with two keys give two times.
    if (context.deviceCount > 1 && context.specParallelMode != 3) {
        for (int i = 0; i < context.deviceCount && i < context.deviceKeys.size(); ++i)
            times.append(double(host.storedIntegrationUs(context.deviceKeys.at(i))));
    } else {
        times.append(double(ownUs));
    }
    return times;
}
}

QVector<double> &ModeReferences::spectrum(ReferenceSlot slot)
{
    // Any slot that is neither the dark nor the white resolves to the white dark; the other
    // accessors follow the same rule, so a spectrum and its timing stay paired.
    return slot == REFERENCE_DARK ? dark : slot == REFERENCE_WHITE ? white : whiteDark;
}

const QVector<double> &ModeReferences::spectrum(ReferenceSlot slot) const
{
    return slot == REFERENCE_DARK ? dark : slot == REFERENCE_WHITE ? white : whiteDark;
}

ReferenceTiming &ModeReferences::timing(ReferenceSlot slot)
{
    return slot == REFERENCE_DARK ? darkTiming : slot == REFERENCE_WHITE ? whiteTiming : whiteDarkTiming;
}

const ReferenceTiming &ModeReferences::timing(ReferenceSlot slot) const
{
    return slot == REFERENCE_DARK ? darkTiming : slot == REFERENCE_WHITE ? whiteTiming : whiteDarkTiming;
}

ReferenceSlots::ReferenceSlots()
{
    // Indexing creates the empty entry of each mode up front, so the const lookup finds them
    // without inserting.
    for (RUNNING_MODE mode : referenceModes())
        modes[mode];
}

const QVector<RUNNING_MODE> &ReferenceSlots::referenceModes()
{
    static const QVector<RUNNING_MODE> modes{RUNNING_MODE_TRANSMISSION, RUNNING_MODE_REFLECTION,
                                             RUNNING_MODE_RADIOMETRY,    RUNNING_MODE_ABSORBANCE,
                                             RUNNING_MODE_CONCENTRATION, RUNNING_MODE_LASER_GAUGE};
    return modes;
}

ModeReferences &ReferenceSlots::references(RUNNING_MODE mode)
{
    return modes[mode];
}

const ModeReferences &ReferenceSlots::references(RUNNING_MODE mode) const
{
    // The const lookup cannot insert, so a mode without an entry yields this shared empty object,
    // which lives as long as the program and makes returning a reference valid.
    static const ModeReferences none;
    const auto found = modes.find(mode);
    return found == modes.end() ? none : found->second;
}

bool ReferenceSlots::addressOf(int code, ReferenceAddress *address)
{
    const ReferenceCommand *command = commandOf(code);
    // The address is written just for a known code, and a null pointer is accepted by callers that
    // want the yes or no alone.
    if (command && address)
        *address = command->address;
    return command != nullptr;
}

ReferenceTiming ReferenceSlots::timingOf(int code) const
{
    ReferenceAddress a;
    // The slot's timing is returned as it stands, so the caller still has to ask whether it is
    // known.
    if (addressOf(code, &a))
        return references(a.mode).timing(a.slot);
    // The laser gauge's white dark has no command of its own: its dark stores it.
    if (code == RUNNING_MODE_LASER_GAUGE + REFERENCE_WHITE_DARK)
        return references(RUNNING_MODE_LASER_GAUGE).whiteDarkTiming;
    return ReferenceTiming();
}

quint64 ReferenceSlots::whiteIntegrationUs(int whiteCode) const
{
    const ReferenceTiming t = timingOf(whiteCode);
    // A white without a known time of its own is normalised by the shared reference time.
    return t.known() ? t.integrationUs : referenceIntegrationUs;
}

QVector<double> ReferenceSlots::whiteDeviceTimes(int whiteCode) const
{
    const ReferenceTiming t = timingOf(whiteCode);
    // The stored list is used when the timing is known and the list has entries; otherwise the
    // shared list, refreshed by codes 12 and 22, takes its place.
    return t.known() && !t.deviceTimes.isEmpty() ? t.deviceTimes : referenceIntegrationTimes;
}

ReferenceSaveResult ReferenceSlots::saveReference(int code, const QVector<double> &spectrum,
                                                 const ReferenceSaveContext &context, ReferenceSaveHost &host)
{
    ReferenceSaveResult result;
    // The spectrum's own time travels with it: a ratio is normalised by the time of the white
    // it divides by, not by the panel's time when something else was saved.
    ReferenceTiming timing = currentFrame;
    // Time and averages are filled in separately: a frame with a known time but no averages keeps
    // its time and takes the averages from the context.
    if (!timing.known())
        timing.integrationUs = context.integrationTimeUs;
    if (timing.averages <= 0)
        timing.averages = context.averages;
    // Must follow the lines above, because a single device takes its entry from the integration
    // time just settled.
    timing.deviceTimes = deviceTimesAt(timing.integrationUs, context, host);
    result.timing = timing;
    // The dark of any mode is also the background the frames are judged against.
    if (code % 10 == REFERENCE_DARK + 1 || code < 10)
        backgroundTiming = timing;
    const ReferenceCommand *command = commandOf(code);
    if (!command)
        return result;
    result.stored = true;
    ModeReferences &m = references(command->address.mode);
    // The concentration codes fill the empty slots of their neighbours: which, before they do.
    const QList<ReferenceSlot> also = alsoStored(*command, m);
    QList<ReferenceSlot> stored{command->address.slot};
    stored << also;
    const int mode = int(command->address.mode);
    for (ReferenceSlot slot : stored) {
        m.spectrum(slot) = spectrum;
        m.timing(slot) = timing;
        // A code that stores its spectrum in several slots stands for all of them.
        standInWhites.remove(mode + int(slot));
    }
    result.baseMode = mode;

    // The slots are already filled at this point, so a failed write does not undo the save: stored
    // stays true and the path is reported in failedFile. The integration-time key is written after
    // the file has succeeded, so a failed write leaves the key untouched. An empty folder counts
    // as a failure, and no write is tried.
    if (whiteboardSaveEnabled && command->file) {
        const QString folder = host.whiteboardFolder();
        const QString path = QDir(folder).filePath(command->file);
        if (!folder.isEmpty() && writeDoubleVectorFile(path, spectrum)) {
            result.writtenFile = path;
            if (command->key) {
                host.writeDeviceKey(command->key, context.integrationTimeUs);
                result.writtenKey = command->key;
            }
        } else {
            result.failedFile = path;
        }
    }

    if (command->fillsTimes) {
        // Cleared first so that times of an earlier set of devices cannot remain. With no devices
        // outside mode 3 neither branch below applies, and the list stays empty.
        referenceIntegrationTimes.clear();
        const bool independent = context.specParallelMode == 3;
        if (context.deviceCount > 1 && !independent) {
            // The refresh is asked for before the stored times are read, and this order must be
            // kept.
            host.refreshDeviceRanges();
            for (int i = 0; i < context.deviceCount && i < context.deviceKeys.size(); ++i)
                referenceIntegrationTimes.append(double(host.storedIntegrationUs(context.deviceKeys.at(i))));
        } else if (context.deviceCount == 1 || independent) {
            // One device, or mode 3 with any number of them, gives a single entry: the stored time
            // of the current device.
            referenceIntegrationTimes.append(double(host.storedIntegrationUs(context.currentDeviceKey)));
        }
    }
    return result;
}

int ReferenceSlots::loadWhiteboardFiles(const QString &deviceDir, int specParallelMode)
{
    // Outside parallel mode 3 nothing is read and the slots keep what they hold.
    if (specParallelMode != 3)
        return 0;
    const QDir folder(QDir(deviceDir).filePath("adjustfiles"));
    int read = 0;
    // A slot is replaced when its file has been read; a failed read leaves the old spectrum in
    // place and is not counted. The values go through a local vector so that a partial read cannot
    // reach the slot.
    auto load = [&](const char *file, QVector<double> &slot, int whiteCode = 0) {
        QVector<double> values;
        if (readDoubleVectorFile(folder.filePath(file), values)) {
            slot = values;
            ++read;
            standInWhites.remove(whiteCode);
        }
    };
    ModeReferences &reflex = references(RUNNING_MODE_REFLECTION);
    ModeReferences &trans = references(RUNNING_MODE_TRANSMISSION);
    ModeReferences &radia = references(RUNNING_MODE_RADIOMETRY);
    load("reflexDark-whiteboard.vt", reflex.dark);
    load("reflex-whiteboard.vt", reflex.white, 23);
    // There is no file for the white dark, so it takes the dark, which must be loaded before this
    // line.
    reflex.whiteDark = reflex.dark;
    load("transDark-whiteboard.vt", trans.dark);
    load("trans-whiteboard.vt", trans.white, 13);
    trans.whiteDark = trans.dark;
    load("radiaDark-whiteboard.vt", radia.dark);
    load("radia-whiteboard.vt", radia.white);
    radia.whiteDark = radia.dark;
    // The number of files read, from 0 to 6; the copies into the white darks are not counted.
    return read;
}

void ReferenceSlots::setWhiteboardSave(bool on, int specParallelMode)
{
    // Saving can be switched on in parallel mode 3 alone; a call with any other mode turns it off,
    // even when on is true.
    whiteboardSaveEnabled = specParallelMode == 3 ? on : false;
}

namespace {
// The time as the panel's notices give it: whole milliseconds where it has them, else µs.
QString timeText(quint64 us)
{
    // 12000 gives 12 ms, while 12500 gives 12500 µs, so no fraction is lost.
    return us % 1000 == 0 ? QStringLiteral("%1 ms").arg(us / 1000) : QStringLiteral("%1 µs").arg(us);
}
}

QString storedReferenceText(int code, const ReferenceTiming &timing)
{
    const int slot = code % 10;
    // The last digit of the code picks the word: 13 names the white, 14 the white dark, and any
    // other ending reads as a dark. The macro merely marks the texts for translation; the lookup
    // happens when the message is built.
    const char *what = slot == REFERENCE_WHITE + 1   ? QT_TRANSLATE_NOOP("DevicePanel", "参比光谱")
                       : slot == REFERENCE_WHITE_DARK + 1 ? QT_TRANSLATE_NOOP("DevicePanel", "参比暗光谱")
                                                         : QT_TRANSLATE_NOOP("DevicePanel", "暗光谱");
    // The first call fills %1 and %2 together, leaving %3 for the averages.
    return QCoreApplication::translate("DevicePanel", "已保存%1：最后一帧光谱，积分时间 %2，平均 %3 次")
        .arg(QCoreApplication::translate("DevicePanel", what), timeText(timing.integrationUs))
        .arg(timing.averages);
}

QString referenceMismatchText(const ReferenceTiming &reference, quint64 frameUs, int frameAverages)
{
    // Without a known reference time or a frame time there is nothing to compare, and the empty
    // string means no warning.
    if (!reference.known() || frameUs == 0)
        return QString();
    const bool timeDiffers = reference.integrationUs != frameUs;
    // Averages count as different when both are known: 10 against 5 differs, 10 against 0 does
    // not. The times must match exactly, to the microsecond.
    const bool averagesDiffer = reference.averages > 0 && frameAverages > 0 && reference.averages != frameAverages;
    if (!timeDiffers && !averagesDiffer)
        return QString();
    return QCoreApplication::translate("DevicePanel",
                                       "暗光谱（积分时间 %1，平均 %2 次）与当前光谱（积分时间 %3，平均 %4 次）不一致，请重新保存暗光谱")
        .arg(timeText(reference.integrationUs))
        .arg(reference.averages)
        .arg(timeText(frameUs))
        .arg(frameAverages);
}
