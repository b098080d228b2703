#include "measurement/ReferenceSlots.h"

#include "fileformats/ReferenceSpectrumFile.h"
#include "app/WorkbenchCodes.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {
// One white-board file and the integration-time key written beside it.
struct WhiteboardWrite
{
    const char *file = nullptr;
    const char *key = nullptr;
};

// The slots a code stores into besides its own, as sub-codes: a sample dark is also the white's
// dark, and the concentration codes fill their empty neighbours.
QList<int> alsoStored(int code, const ReferenceSlots &s)
{
    switch (code) {
    case 12:
    case 22:
    case 32:
    case 42:
    case 62:
        return {code + 2};
    case 52:
        return s.concWhite.isEmpty() ? QList<int>{54, 53} : QList<int>{54};
    case 53: {
        QList<int> out;
        if (s.concDark.isEmpty())
            out << 52;
        if (s.concWhiteDark.isEmpty())
            out << 54;
        return out;
    }
    case 54:
        return s.concWhite.isEmpty() ? QList<int>{53} : QList<int>{};
    default:
        return {};
    }
}

// The integration time of every gathered spectrometer as a reference taken now has it: the
// stored times of the devices read in step, else the spectrum's own time.
QVector<double> deviceTimesAt(quint64 ownUs, const ReferenceSaveContext &context, ReferenceSaveHost &host)
{
    QVector<double> times;
    if (context.deviceCount > 1 && context.specParallelMode != 3) {
        for (int i = 0; i < context.deviceCount && i < context.deviceKeys.size(); ++i)
            times.append(double(host.storedIntegrationUs(context.deviceKeys.at(i))));
    } else {
        times.append(double(ownUs));
    }
    return times;
}
}

quint64 ReferenceSlots::whiteIntegrationUs(int whiteCode) const
{
    const ReferenceTiming t = timingOf(whiteCode);
    return t.known() ? t.integrationUs : referenceIntegrationUs;
}

QVector<double> ReferenceSlots::whiteDeviceTimes(int whiteCode) const
{
    const ReferenceTiming t = timingOf(whiteCode);
    return t.known() && !t.deviceTimes.isEmpty() ? t.deviceTimes : referenceIntegrationTimes;
}

ReferenceSaveResult ReferenceSlots::saveReference(int code, const QVector<double> &spectrum,
                                                 const ReferenceSaveContext &context, ReferenceSaveHost &host)
{
    ReferenceSaveResult result;
    result.stored = true;
    WhiteboardWrite write;
    bool fillTimes = false;
    // The concentration codes fill the empty slots of their neighbours: which, before they do.
    const QList<int> also = alsoStored(code, *this);
    // The spectrum's own time travels with it: a ratio is normalised by the time of the white
    // it divides by, not by the panel's time when something else was saved.
    ReferenceTiming timing = currentFrame;
    if (!timing.known())
        timing.integrationUs = context.integrationTimeUs;
    if (timing.averages <= 0)
        timing.averages = context.averages;
    timing.deviceTimes = deviceTimesAt(timing.integrationUs, context, host);
    result.timing = timing;
    takenTimings.insert(code, timing);
    // The dark of any mode is also the background the frames are judged against.
    if (code % 10 == REFERENCE_DARK + 1 || code < 10)
        backgroundTiming = timing;
    switch (code) {
    case 12:
        transDark = spectrum;
        transWhiteDark = spectrum;
        write = {"transDark-whiteboard.vt", "trans_refence_inttime"};
        fillTimes = true;
        break;
    case 13:
        transWhite = spectrum;
        write = {"trans-whiteboard.vt", nullptr};
        break;
    case 14:
        transWhiteDark = spectrum;
        break;
    case 22:
        reflexDark = spectrum;
        reflexWhiteDark = spectrum;
        write = {"reflexDark-whiteboard.vt", "reflex_refence_inttime"};
        fillTimes = true;
        break;
    case 23:
        reflexWhite = spectrum;
        write = {"reflex-whiteboard.vt", nullptr};
        break;
    case 24:
        reflexWhiteDark = spectrum;
        break;
    case 32:
        radiaDark = spectrum;
        radiaWhiteDark = spectrum;
        write = {"radiaDark-whiteboard.vt", nullptr};
        break;
    case 33:
        radiaWhite = spectrum;
        write = {"radia-whiteboard.vt", "radia_refence_inttime"};
        break;
    case 34:
        radiaWhiteDark = spectrum;
        break;
    case 42:
        absorbDark = spectrum;
        absorbWhiteDark = spectrum;
        break;
    case 43:
        absorbWhite = spectrum;
        break;
    case 44:
        absorbWhiteDark = spectrum;
        break;
    case 52:
        concDark = spectrum;
        concWhiteDark = spectrum;
        if (concWhite.isEmpty())
            concWhite = spectrum;
        break;
    case 53:
        concWhite = spectrum;
        if (concDark.isEmpty())
            concDark = spectrum;
        if (concWhiteDark.isEmpty())
            concWhiteDark = spectrum;
        break;
    case 54:
        concWhiteDark = spectrum;
        if (concWhite.isEmpty())
            concWhite = spectrum;
        break;
    case 62:
        gaugeDark = spectrum;
        gaugeWhiteDark = spectrum;
        break;
    default:
        result.stored = false;
        return result;
    }
    result.baseMode = code / 10 * 10 + 1;

    // A code that stores its spectrum in several slots stands for all of them.
    standInWhites.remove(code);
    for (int other : also) {
        takenTimings.insert(other, timing);
        standInWhites.remove(other);
    }

    if (whiteboardSaveEnabled && write.file) {
        const QString folder = host.whiteboardFolder();
        const QString path = QDir(folder).filePath(write.file);
        if (!folder.isEmpty() && writeDoubleVectorFile(path, spectrum)) {
            result.writtenFile = path;
            if (write.key) {
                host.writeDeviceKey(write.key, context.integrationTimeUs);
                result.writtenKey = write.key;
            }
        } else {
            result.failedFile = path;
        }
    }

    if (fillTimes) {
        referenceIntegrationTimes.clear();
        const bool independent = context.specParallelMode == 3;
        if (context.deviceCount > 1 && !independent) {
            host.refreshDeviceRanges();
            for (int i = 0; i < context.deviceCount && i < context.deviceKeys.size(); ++i)
                referenceIntegrationTimes.append(double(host.storedIntegrationUs(context.deviceKeys.at(i))));
        } else if (context.deviceCount == 1 || independent) {
            referenceIntegrationTimes.append(double(host.storedIntegrationUs(context.currentDeviceKey)));
        }
    }
    return result;
}

int ReferenceSlots::loadWhiteboardFiles(const QString &deviceDir, int specParallelMode)
{
    if (specParallelMode != 3)
        return 0;
    const QDir folder(QDir(deviceDir).filePath("adjustfiles"));
    int read = 0;
    auto load = [&](const char *file, QVector<double> &slot, int whiteCode = 0) {
        QVector<double> values;
        if (readDoubleVectorFile(folder.filePath(file), values)) {
            slot = values;
            ++read;
            standInWhites.remove(whiteCode);
        }
    };
    load("reflexDark-whiteboard.vt", reflexDark);
    load("reflex-whiteboard.vt", reflexWhite, 23);
    reflexWhiteDark = reflexDark;
    load("transDark-whiteboard.vt", transDark);
    load("trans-whiteboard.vt", transWhite, 13);
    transWhiteDark = transDark;
    load("radiaDark-whiteboard.vt", radiaDark);
    load("radia-whiteboard.vt", radiaWhite);
    radiaWhiteDark = radiaDark;
    return read;
}

void ReferenceSlots::setWhiteboardSave(bool on, int specParallelMode)
{
    whiteboardSaveEnabled = specParallelMode == 3 ? on : false;
}

namespace {
// The time as the panel's notices give it: whole milliseconds where it has them, else µs.
QString timeText(quint64 us)
{
    return us % 1000 == 0 ? QStringLiteral("%1 ms").arg(us / 1000) : QStringLiteral("%1 µs").arg(us);
}
}

QString storedReferenceText(int code, const ReferenceTiming &timing)
{
    const int slot = code % 10;
    const char *what = slot == REFERENCE_WHITE + 1   ? QT_TRANSLATE_NOOP("DevicePanel", "参比光谱")
                       : slot == REFERENCE_WHITE_DARK + 1 ? QT_TRANSLATE_NOOP("DevicePanel", "参比暗光谱")
                                                         : QT_TRANSLATE_NOOP("DevicePanel", "暗光谱");
    return QCoreApplication::translate("DevicePanel", "已保存%1：最后一帧光谱，积分时间 %2，平均 %3 次")
        .arg(QCoreApplication::translate("DevicePanel", what), timeText(timing.integrationUs))
        .arg(timing.averages);
}

QString referenceMismatchText(const ReferenceTiming &reference, quint64 frameUs, int frameAverages)
{
    if (!reference.known() || frameUs == 0)
        return QString();
    const bool timeDiffers = reference.integrationUs != frameUs;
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
