#pragma once

#include <cstdint>

// Answers of the keyed spectrometer operations besides the SDK's own error codes.
namespace SpectrometerReturnCodes {
constexpr int Success = 0;
constexpr int NoDevice = -2;               // empty key, no record or no lock
constexpr uint8_t ByteNoDevice = 254;      // byte-valued getters for an unknown key
constexpr int Repeat = 12;                 // "integration time repeat", "hard average repeat"
constexpr int LongIntegrationRepeat = -12; // "long integration repeat"
constexpr int HardSegmentalUnsupported = -5;
constexpr int NoiseFigureLengthMismatch = -8;
constexpr int InvalidSliceTime = -9;       // a slice below 1 µs in segmental modes
constexpr int NoFrameNumbers = 5;
constexpr int CoefficientNotNumeric = 7;
// Channel selection and LED operations.
constexpr int SelectOk = 0;
constexpr int SelectFailed = 1;
}
