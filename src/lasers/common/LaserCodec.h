#pragma once

#include "lasers/common/FactoryInformation.h"
#include "lasers/common/LaserCommand.h"
#include "lasers/common/LaserRequest.h"
#include "lasers/common/LaserRequestForm.h"

#include <cstddef>
#include <cstdint>

// Requests and reply decoding of the laser command set. Multi-byte values are
// little-endian; a request that carries data has a length byte at byte 1.
namespace LaserCodec {

constexpr std::size_t CoefficientCount = 8;
constexpr std::size_t TableValueCount = 25;
constexpr std::size_t TextSize = 16;
constexpr std::size_t VersionSize = 8;
constexpr std::size_t FactoryItemCount = 9;

// A request that is the command byte alone (A1, A2, A3, A5, ..., DE).
LaserRequest command(LaserCommand code);

// A4 08 float64 [00]: the trailing zero only in the current form.
LaserRequest setPower(double power, LaserRequestForm form);
// A6 08 float64 [00].
LaserRequest setVoltage(double voltage, LaserRequestForm form);
// A8/AA 40, eight float64 [00]: the whole-table forms (current and older USB).
LaserRequest coefficients(LaserCommand code, const double coef[CoefficientCount], LaserRequestForm form);
// A8/AA 09 i float64: one coefficient of the older library's split form.
LaserRequest coefficientItem(LaserCommand code, std::uint8_t index, double value);
// AF 5A, the 90-byte record [00].
LaserRequest setFactoryInfo(const FACTORY_INFORMATION &record, LaserRequestForm form);
// AF (width+1) item bytes: one item of the older library's split form (92-byte record).
LaserRequest factoryItem(const FACTORY_INFORMATION_92 &record, std::size_t item);
// Offsets and widths of the nine factory items; item 8 is 2 bytes wide in the
// 90-byte record and 4 in the 92-byte one.
std::size_t factoryItemOffset(std::size_t item);
std::size_t factoryItemWidth(std::size_t item, std::size_t recordSize);
// C1 02 float64 00: the length byte is 2 although nine bytes follow.
LaserRequest setTECTargetTemperature(double temperature);
// C2 01 mode 00.
LaserRequest setTECMode(std::uint8_t mode);
// C4, or C4 00 in the older USB form.
LaserRequest getTECTargetTemperature(LaserRequestForm form);
// B6, or B6 00 in the older USB form.
LaserRequest readAllCoefVoltage(LaserRequestForm form);
// B8 00 00.
LaserRequest readAllLDVoltage();
// B5 32, 25 uint16. A value is truncated toward zero; one that is not finite or
// whose truncation lies outside 0-65535 is refused (false) instead of wrapping.
bool writeAllCoefVoltage(const double values[TableValueCount], LaserRequest &request);
bool coefVoltageToWire(double value, std::uint16_t &wire);
// B7 64, 25 float32, each value rounded to the nearest float32.
LaserRequest writeAllLDVoltage(const double values[TableValueCount]);

// Reply decoding. Bytes beyond what arrived read as 0, so a short reply never
// reads past its buffer.
double float64At(const LaserReply &reply, std::size_t offset);
void coefficientsFrom(const LaserReply &reply, double out[CoefficientCount]);
void textFrom(const LaserReply &reply, char out[TextSize]);
void powerRangeFrom(const LaserReply &reply, std::int32_t *first, std::int32_t *second);
void usedTimeFrom(const LaserReply &reply, std::uint32_t *first, std::uint32_t *second, std::uint32_t *third);
// bytes 0-49 as 25 uint16, each becoming the equal float64.
void coefVoltagesFrom(const LaserReply &reply, double out[TableValueCount]);
// Values 0-15 from the first reply (bytes 0-63), 16-24 from the second (bytes 0-35), float32.
void ldVoltagesFrom(const LaserReply &first, const LaserReply &second, double out[TableValueCount]);
// The record is the first 90 (92) bytes of the joined replies; false when fewer arrived
// (the missing bytes are zero).
bool factoryInfoFrom(const LaserReply &joined, FACTORY_INFORMATION &record);
bool factoryInfoFrom(const LaserReply &joined, FACTORY_INFORMATION_92 &record);

} // namespace LaserCodec
