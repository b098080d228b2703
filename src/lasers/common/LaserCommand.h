#pragma once

#include <cstdint>

// The first byte of every laser request. The laser answers most requests with
// one reply; getFactoryInfo and readAllLDVoltage are answered with two.
enum class LaserCommand : std::uint8_t {
    EmissionOn = 0xA1,              // setEnable true; any reply
    EmissionOff = 0xA2,             // setEnable false; any reply
    GetStatus = 0xA3,               // byte 0: status byte
    SetPower = 0xA4,                // float64 power
    GetPower = 0xA5,                // bytes 0-7: float64
    SetVoltage = 0xA6,              // float64 voltage
    GetVoltage = 0xA7,              // bytes 0-7: float64
    SetVoltageCoef = 0xA8,          // eight float64 coefficients
    GetVoltageCoef = 0xA9,          // bytes 0-63: eight float64
    SetPowerCoef = 0xAA,            // eight float64 coefficients
    GetPowerCoef = 0xAB,            // bytes 0-63: eight float64
    GetTECTemperature = 0xAC,       // bytes 0-7: float64
    GetBottomTemperature = 0xAD,    // bytes 0-7: float64 case temperature
    GetSwitchPosition = 0xAE,       // byte 0; 0x0A means no position
    SetFactoryInfo = 0xAF,          // the factory record
    GetFactoryInfo = 0xB0,          // two replies joined
    GetPowerRange = 0xB1,           // two int32
    GetModule = 0xB2,               // 16-byte text
    GetWavelength = 0xB3,           // bytes 0-7: float64
    GetSerialNumber = 0xB4,         // 16-byte text
    WriteAllCoefVoltage = 0xB5,     // 25 uint16; reply byte 1 = accepted
    ReadAllCoefVoltage = 0xB6,      // bytes 0-49: 25 uint16
    WriteAllLDVoltage = 0xB7,       // 25 float32; reply byte 1 = accepted
    ReadAllLDVoltage = 0xB8,        // two replies: values 0-15, then 16-24, float32
    SetTECTargetTemperature = 0xC1, // float64
    SetTECMode = 0xC2,              // mode byte
    GetTECMode = 0xC3,              // 2-byte reply, byte 0: mode
    GetTECTargetTemperature = 0xC4, // bytes 0-7: float64
    GetLeaserVersion = 0xD1,        // up to 8 bytes of text
    GetLaserUsedTime = 0xD2,        // three uint32
    CleanLaserUsedTime = 0xD3,      // reply byte 1 = cleared
    HandShake = 0xDE,               // reply byte 0: 0xDF
};

// The answer a laser gives to the handshake: the command code plus one.
constexpr std::uint8_t LaserHandShakeAnswer = 0xDF;
// The switch position byte that means "no position".
constexpr std::uint8_t LaserNoSwitchPosition = 0x0A;
