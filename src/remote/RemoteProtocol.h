#pragma once

#include <QMetaType>
#include <QtGlobal>

// The words both ends of the remote-control link share: the frame header, the
// role of an endpoint and the command ids.

// Frame header, 32 bytes on the wire, little-endian:
//   0..10  magic "VELTRAHEAD" + NUL   11..15 reserved (zero)
//   16..23 length, int64: payload bytes that follow
//   24..27 commandId, int32            28..31 reserved (zero)
// In memory only the three fields; the reserved bytes are alignment and are
// written as zero whatever the record holds.
struct VELTRA_HEAD
{
    char magic[11];
    qint64 length;
    qint32 commandId;

    // The magic, length 0, id 0.
    VELTRA_HEAD();
    VELTRA_HEAD(qint64 payloadLength, qint32 id);

    bool hasMagic() const;
    // The 32 wire bytes, reserved bytes zero.
    void writeTo(char *out) const;
    // Reads the three fields of 32 wire bytes; the reserved bytes are dropped.
    static VELTRA_HEAD readFrom(const char *in);
};
static_assert(sizeof(VELTRA_HEAD) == 32, "the header record is the 32 wire bytes");

namespace RemoteFrameFormat {
constexpr int HeaderSize = 32;
constexpr int MagicSize = 11;
// "VELTRAHEAD" and its terminating NUL.
extern const char Magic[MagicSize];
// The largest payload a receiver accepts unless the endpoint is given another cap.
constexpr qint64 DefaultMaxPayload = qint64(256) * 1024 * 1024;
}

// Role of a remote-control endpoint; the remote manager starts without one.
enum ERemoteType {
    RemoteRoleNone = 0,
    RemoteRoleServer = 1, // this instance is controlled by another
    RemoteRoleClient = 2, // this instance controls another
};

// Command ids: a request and every reply to it carry the same id.
enum class RemoteCommandId : qint32 {
    UndefinedCommand = 0, // never a request; the 404 reply to an unknown id
    SetIntegralTime = 1,
    SetLaserPower = 2,
    SetLaserMode = 3,
    SetHardAverageCount = 4,
    SetSoftAverageCount = 5,
    CollectSpectrum = 6,
    SetBoxcar = 7,
    SetRunMode = 8,
    SaveDarkSpectrum = 9,
    SaveLightSpectrum = 10,
    DatabaseAddLastCollectedSpectrum = 11,
    DatabaseDeleteSpectrum = 12,
    DatabaseModifySpectrumInfo = 13,
    DatabaseSearchSpectrum = 14,
    GetLaserChannel = 15,
    SwitchedLaserChannel = 16,
    GetSpectrumPixel = 17,
    GetSpectrumStatus = 18,
    GetLaserStatus = 19,
    MotorResetToZero = 20,
    MotorStop = 21,
    GetMotorPosition = 22,
    MotorMoveToPosition = 23,
    MotorMoveDistance = 24,
    Reserved25 = 25,
    Reserved26 = 26,
    Reserved27 = 27,
    GetPhotoSwitchStatus = 28,
    GetMotorStatus = 29,
    SetPrehandling = 30,
    CollectWavelengths = 31,
    CollectRamanShift = 32,
    DetectionSpectrum = 33,
    ContinueCollectSpectrum = 34,
    StopContinueCollectSpectrum = 35,
    HyperspectralCollect = 36,
    StopHyperspectralCollect = 37,
    GetHyperspectralImg = 38,
    DatabaseAddCategory = 39,
    DatabaseDeleteCategory = 40,
    DatabaseModifyCategory = 41,
    DatabaseSearchCategory = 42,
    SetLampSwitch = 43,
    HeartBeat = 44,
    SubsectionIntegral = 45,
    GetTheProcessedSpectrum = 46,
};

constexpr int commandNumber(RemoteCommandId id) { return static_cast<int>(id); }
// True for the ids of the command table (1 to 46 including the reserved 25 to 27).
bool isKnownRemoteCommand(int id);
// True for 25, 26 and 27, which a server leaves unanswered.
bool isReservedRemoteCommand(int id);

// Registers VELTRA_HEAD, ERemoteType and the socket state for queued signals.
void registerRemoteMetaTypes();

Q_DECLARE_METATYPE(VELTRA_HEAD)
Q_DECLARE_METATYPE(ERemoteType)
