#pragma once

#include "lasers/VeltraUSBLaser/LaserBackend.h"
#include "lasers/common/LaserCommand.h"
#include "lasers/common/LaserRequest.h"
#include "lasers/common/LaserRequestForm.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <set>
#include <utility>

class LaserSleeper;

// The exchange of every laser operation over USB: the null and index tests, the
// request, the reads into zeroed buffers, the pauses and the decoding. The two
// USB back ends differ only in the table of read sizes and pauses, the request
// forms, a few acceptance rules, and how they reach the device.
class UsbLaserBackend : public LaserBackend
{
public:
    // Every operation that is one exchange.
    enum class Operation {
        SetEnable, GetStatus, SetVoltage, GetVoltage, SetPower, GetPower,
        SetVoltageCoef, GetVoltageCoef, SetPowerCoef, GetPowerCoef,
        GetTECMode, SetTECMode, GetTECTemperature, GetTECTargetTemperature, SetTECTargetTemperature,
        GetBottomTemperature, GetSwitchPosition, SetFactoryInfo, GetFactoryInfo,
        GetModule, GetSerialNumber, GetWavelength, GetPowerRange, GetLeaserVersion,
        GetLaserUsedTime, CleanLaserUsedTime, ReadAllLDVoltage, WriteAllLDVoltage,
        ReadAllCoefVoltage, WriteAllCoefVoltage,
    };
    enum class ReplyPause { None, AfterRequest, AfterEachRead, AfterAllReads };
    struct ExchangeRule
    {
        int readSize = 64;        // 0: the laser's reply is not read
        int reads = 1;            // 1, or 2 for the replies answered in two transfers
        ReplyPause pause = ReplyPause::None;
        int waitBeforeReadMs = 0; // a fixed wait between request and read
    };
    // Where a laser sits on the bus; survives re-enumeration.
    using DeviceAddress = std::pair<int, int>;

    static constexpr unsigned char OutEndpoint = 0x01;
    static constexpr unsigned char InEndpoint = 0x81;
    static constexpr unsigned int TransferTimeoutMs = 5000;
    static constexpr int FixedWaitMs = 100;
    static constexpr int LongestRead = 151;

    explicit UsbLaserBackend(LaserSleeper &sleeper);

    int closeDevice(int index, bool switchOff) override;
    int setEnable(int index, bool on) override;
    int getStatus(int index, std::uint8_t *status) override;
    int setVoltage(int index, double voltage) override;
    int getVoltage(int index, double *voltage) override;
    int setPower(int index, double power) override;
    int getPower(int index, double *power) override;
    int setVoltageCoef(int index, double c0, double c1, double c2, double c3,
                       double c4, double c5, double c6, double c7) override;
    int getVoltageCoef(int index, double *c0, double *c1, double *c2, double *c3,
                       double *c4, double *c5, double *c6, double *c7) override;
    int setPowerCoef(int index, double c0, double c1, double c2, double c3,
                     double c4, double c5, double c6, double c7) override;
    int getPowerCoef(int index, double *c0, double *c1, double *c2, double *c3,
                     double *c4, double *c5, double *c6, double *c7) override;
    int getTECMode(int index, std::uint8_t *mode) override;
    int setTECMode(int index, std::uint8_t mode) override;
    int getTECTemperature(int index, double *temperature) override;
    int getTECTargetTemperature(int index, double *temperature) override;
    int setTECTargetTemperature(int index, double temperature) override;
    int getBottomTemperature(int index, double *temperature) override;
    int getSwitchPosition(int index, std::uint8_t *position) override;
    int getSwitchPositionInside(int index, std::uint8_t *position) override;
    int setFactoryInfo(int index, const FACTORY_INFORMATION *info) override;
    int getFactoryInfo(int index, FACTORY_INFORMATION *info) override;
    int getModule(int index, char *module) override;
    int getSerialNumber(int index, char *serialNumber) override;
    int getWavelength(int index, double *wavelength) override;
    int getPowerRange(int index, std::int32_t *first, std::int32_t *second) override;
    int getLeaserVersion(int index, char *version, std::uint8_t bufferSize) override;
    int getLaserUsedTime(int index, std::uint32_t *first, std::uint32_t *second, std::uint32_t *third) override;
    int cleanLaserUsedTime(int index) override;
    int readAllLDVoltage(int index, double *values25) override;
    int writeAllLDVoltage(int index, const double *values25) override;
    int readAllCoefVoltage(int index, double *values25) override;
    int writeAllCoefVoltage(int index, const double *values25) override;

    void setReplyPause(int milliseconds) override;
    int replyPause() const { return m_replyPause.load(); }
    void switchOffEmitting() override;
    // The lasers this back end switched on and has not switched off since.
    std::set<DeviceAddress> emittingLasers() const { return m_emitting; }

protected:
    // The back end's table and forms.
    virtual ExchangeRule rule(Operation op) const = 0;
    virtual LaserRequestForm requestForm() const = 0;
    virtual bool checksIndexBeforeNull(Operation op) const = 0;
    virtual bool powerRangeNeedsBothOutputs() const = 0;
    virtual bool usedTimeAccepted(int bytesReceived) const = 0;
    // The device side.
    virtual int deviceCount() const = 0;
    virtual bool isOpen(int index) const = 0;
    virtual bool addressOf(int index, DeviceAddress &address) const = 0;
    // Answer the bytes transferred; 0 when nothing went through.
    virtual int transferOut(int index, const std::uint8_t *data, int length) = 0;
    virtual int transferIn(int index, std::uint8_t *data, int length) = 0;
    // Ends emission before a close (the result is not examined).
    virtual void switchOffBeforeClose(int index) = 0;
    // Closes the handle and clears it; answers the close's result code.
    virtual int closeHandle(int index) = 0;

    LaserSleeper &sleeper() { return m_sleeper; }

private:
    struct Exchange
    {
        std::array<std::array<std::uint8_t, LongestRead>, 2> buffers{};
        std::array<int, 2> received{};
        int reads = 0; // how many reads ran
        LaserReply reply(int k) const;
        bool acknowledged() const; // no read at all, or byte 0 equal to 1
    };
    static constexpr int Proceed = -1;

    int admit(int index, Operation op, bool outputsPresent) const;
    int run(int index, Operation op, const LaserRequest &request, Exchange &exchange);
    // values: the numbers the request carries, refused (3, nothing sent) when not finite.
    int plainExchange(int index, Operation op, const LaserRequest &request, const double *values = nullptr,
                      std::size_t count = 0);
    int readFloat64(int index, Operation op, const LaserRequest &request, double *out);
    int readByte(int index, Operation op, LaserCommand code, std::uint8_t *out);
    int readText(int index, Operation op, LaserCommand code, char *out);
    int readCoefficients(int index, Operation op, LaserCommand code, double *const out[8]);
    int switchPosition(int index, std::uint8_t *position, bool reportNoPosition);
    void pause();

    LaserSleeper &m_sleeper;
    std::atomic<int> m_replyPause{0};
    std::set<DeviceAddress> m_emitting;
};
