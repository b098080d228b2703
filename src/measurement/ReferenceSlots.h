#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>

#include "app/WorkbenchCodes.h"

// What storing a reference needs of the panel and the settings around it, as values read once.
struct ReferenceSaveContext
{
    // The current integration time in microseconds.
    quint64 integrationTimeUs = 0;
    // The frames averaged into the spectrum (0: not known).
    int averages = 0;
    // The spectrometers gathered for one measurement, the setting "specparallelmode", the
    // spectrometer list in order and the selected key.
    int deviceCount = 0;
    int specParallelMode = 3;
    QStringList deviceKeys;
    QString currentDeviceKey;
};

// Where storing a reference reaches the settings and the gathered devices. The defaults: no
// white-board folder (a file to write is reported as not written), no stored times (0), nothing
// written and nothing refreshed.
class ReferenceSaveHost
{
public:
    virtual ~ReferenceSaveHost() = default;
    // The white-board folder of the current device ("adjustfiles", made when missing).
    virtual QString whiteboardFolder() const { return QString(); }
    // The stored integration time of a device ("us_integration").
    virtual quint64 storedIntegrationUs(const QString &key) const
    {
        Q_UNUSED(key);
        return 0;
    }
    // Writes a key of the current device's device.ini.
    virtual void writeDeviceKey(const QString &key, quint64 value)
    {
        Q_UNUSED(key);
        Q_UNUSED(value);
    }
    // Refreshes the wavelength ranges of the gathered devices.
    virtual void refreshDeviceRanges() {}
};

// How a reference spectrum was taken: its integration time (microseconds) and frames averaged,
// 0 when not known; with several spectrometers read in step, each one's time.
struct ReferenceTiming
{
    quint64 integrationUs = 0;
    int averages = 0;
    QVector<double> deviceTimes;
    bool known() const { return integrationUs != 0; }
};

struct ReferenceSaveResult
{
    bool stored = false;   // the code named a reference slot
    int baseMode = -1;     // the running mode the code belongs to; -1 for other codes
    QString writtenFile;   // the white-board file written, empty when none
    QString failedFile;    // a white-board file that could not be written
    QString writtenKey;    // the integration-time key written, empty when none
    ReferenceTiming timing; // how the stored spectrum was taken
};

// The reference spectra of one running mode (the sample dark, the white reference and the
// dark of the white) and how each was taken; unknown timing when it was not stored this session.
struct ModeReferences
{
    QVector<double> dark, white, whiteDark;
    ReferenceTiming darkTiming, whiteTiming, whiteDarkTiming;

    QVector<double> &spectrum(ReferenceSlot slot);
    const QVector<double> &spectrum(ReferenceSlot slot) const;
    ReferenceTiming &timing(ReferenceSlot slot);
    const ReferenceTiming &timing(ReferenceSlot slot) const;
};

// Where a reference command's sub-code stores its spectrum.
struct ReferenceAddress
{
    RUNNING_MODE mode = RUNNING_MODE_CURRENT;
    ReferenceSlot slot = REFERENCE_DARK;
};

// The reference spectra of every measurement mode (a sample dark, a white reference and the dark
// of the white), the standards and the radiometric calibration, with how a reference command's
// sub-code stores a spectrum and the white-board files. The measurement pipeline computes the
// mode quantities from these slots.
class ReferenceSlots
{
public:
    ReferenceSlots();
    virtual ~ReferenceSlots() = default;

    // The references of a running mode with reference slots (transmission, reflection,
    // radiometry, absorbance, concentration, laser gauge); other modes hold none and read empty.
    ModeReferences &references(RUNNING_MODE mode);
    const ModeReferences &references(RUNNING_MODE mode) const;
    // The slot a reference command's sub-code stores into (12 ... 62); false for codes that store
    // nothing (the laser gauge has only its dark, 62).
    static bool addressOf(int code, ReferenceAddress *address);
    // The running modes that hold references, in command order.
    static const QVector<RUNNING_MODE> &referenceModes();

    QVector<double> transStandardX, transStandardY;
    QVector<double> reflexStandardX, reflexStandardY;
    QVector<double> radiaCalibrationX, radiaCalibrationY;
    double radiaCalibrationArea = 0.0;
    QVector<double> concStandardX, concStandardY;
    // The standard read for the radiometry bright-reference code.
    QVector<double> radiaStandardX, radiaStandardY;

    // Reference spectra are also written to the white-board files.
    bool whiteboardSaveEnabled = false;
    // The radiometric calibration came from the blackbody calibration file.
    bool blackbodyCalibration = false;
    // Integration time of the references (microseconds).
    quint64 referenceIntegrationUs = 0;
    // Integration time of every device at the last transmission or reflection sample dark.
    QVector<double> referenceIntegrationTimes;

    // How the frame now being measured was taken: a reference stored from it takes this timing
    // (unknown: the context's integration time).
    ReferenceTiming currentFrame;
    // The whites that hold a spectrum of the acquisition because none was stored or read (13,
    // 23, 43, 53): a ratio against them means nothing.
    QSet<int> standInWhites;
    // How the last dark of any mode was taken: the background frames are judged against.
    ReferenceTiming backgroundTiming;
    // The timing of the spectrum a sub-code stored; unknown when it stored none this session.
    ReferenceTiming timingOf(int code) const;
    // The white reference's integration time for a ratio of the sub-code's white (13, 23, 43, 53):
    // the white taken this session, else the stored reference time (0: none, no normalisation).
    quint64 whiteIntegrationUs(int whiteCode) const;
    // The same per gathered spectrometer for the ratio of several devices; the stored times
    // when no white was taken this session.
    QVector<double> whiteDeviceTimes(int whiteCode) const;

    // Stores the spectrum in the slots of a reference sub-code (12 ... 62); other codes store
    // nothing. With white-board saving on, the sample dark and white of transmission, reflection
    // and radiometry also go to their files; a file that cannot be written is reported in the
    // result and its key is then not written.
    ReferenceSaveResult saveReference(int code, const QVector<double> &spectrum, const ReferenceSaveContext &context,
                                      ReferenceSaveHost &host);

    // Reads the white-board files of a device folder into the transmission, reflection and
    // radiometry slots, only with specparallelmode 3; a missing or unreadable file keeps its slot
    // and every white-dark slot becomes a copy of its dark slot. Returns the files read.
    int loadWhiteboardFiles(const QString &deviceDir, int specParallelMode);

    // White-board saving is possible only with specparallelmode 3.
    void setWhiteboardSave(bool on, int specParallelMode);

private:
    // The slots of every mode with references; made whole at construction so a reference into a
    // mode's set stays valid for the life of the table.
    std::map<RUNNING_MODE, ModeReferences> modes;
};

// What storing a reference tells: the last frame was stored, at its integration time and averages.
QString storedReferenceText(int code, const ReferenceTiming &timing);
// The notice for a dark taken at another integration time or averages than the frame it is
// applied to; empty when they agree or the dark's are not known.
QString referenceMismatchText(const ReferenceTiming &reference, quint64 frameUs, int frameAverages);
