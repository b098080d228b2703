#include "ReferenceSlots.h"

#include "ReferenceSpectrumFile.h"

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
}

ReferenceSaveResult ReferenceSlots::saveReference(int code, const QVector<double> &spectrum,
                                                 const ReferenceSaveContext &context, ReferenceSaveHost &host)
{
    ReferenceSaveResult result;
    result.stored = true;
    WhiteboardWrite write;
    bool fillTimes = false;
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
    auto load = [&](const char *file, QVector<double> &slot) {
        QVector<double> values;
        if (readDoubleVectorFile(folder.filePath(file), values)) {
            slot = values;
            ++read;
        }
    };
    load("reflexDark-whiteboard.vt", reflexDark);
    load("reflex-whiteboard.vt", reflexWhite);
    reflexWhiteDark = reflexDark;
    load("transDark-whiteboard.vt", transDark);
    load("trans-whiteboard.vt", transWhite);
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
