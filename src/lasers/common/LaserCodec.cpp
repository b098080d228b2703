/*
 * Turns laser commands and their values into request bytes, and reply bytes back into numbers,
 * texts and records. The builders write the command byte first through RequestWriter, then any
 * length byte and data, and in some requests the form decides on a trailing zero. The decoders
 * read through LaserReply::at, directly or by way of unsignedAt, so bytes that did not arrive
 * count as 0. Nothing is sent from here and no state is kept between calls.
 */
#include "lasers/common/LaserCodec.h"

#include <cmath>
#include <cstring>

namespace LaserCodec {

namespace {

// Appends bytes to a request; the requests built here never reach the capacity.
class RequestWriter
{
public:
    // Resetting size makes a request that is used again start over at byte 0. Only a reference is
    // kept, so the request must outlive the writer.
    explicit RequestWriter(LaserRequest &request) : m_request(request) { m_request.size = 0; }

    void byte(std::uint8_t b) { m_request.bytes[m_request.size++] = b; }
    void raw(const void *data, std::size_t n)
    {
        std::memcpy(m_request.bytes.data() + m_request.size, data, n);
        m_request.size += n;
    }
    // Shifting the bits out lowest byte first makes the wire order independent of the host. For
    // 1.0 the bits are 0x3FF0000000000000 and the bytes 00 00 00 00 00 00 F0 3F.
    void float64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i)
            byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    void float32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 4; ++i)
            byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    void uint16(std::uint16_t v)
    {
        byte(static_cast<std::uint8_t>(v));
        byte(static_cast<std::uint8_t>(v >> 8));
    }

private:
    LaserRequest &m_request;
};

// Goes from the highest byte down to undo the little-endian order: bytes 34 12 with width 2 give
// 0x12, then 0x1234. A width above 8 would shift the high bytes out.
std::uint64_t unsignedAt(const LaserReply &reply, std::size_t offset, int width)
{
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | reply.at(offset + static_cast<std::size_t>(i));
    return v;
}

float float32At(const LaserReply &reply, std::size_t offset)
{
    const auto bits = static_cast<std::uint32_t>(unsignedAt(reply, offset, 4));
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Running sums of the widths 16, 8, 16, 16, 4, 4, 16 and 8. One table serves both record types
// because they differ only in the width of the last item.
constexpr std::size_t kItemOffsets[FactoryItemCount] = {0, 16, 24, 40, 56, 60, 64, 80, 88};

// Fills the record even from a short reply, so only the return value tells whether it is whole.
// The bytes are copied as they are, which leaves item8 in the host's byte order.
template <typename Record>
bool recordFrom(const LaserReply &joined, Record &record)
{
    unsigned char bytes[sizeof(Record)];
    for (std::size_t i = 0; i < sizeof(Record); ++i)
        bytes[i] = joined.at(i);
    std::memcpy(&record, bytes, sizeof(Record));
    return joined.data && joined.size >= sizeof(Record);
}

LaserRequest valueRequest(LaserCommand code, double value, LaserRequestForm form)
{
    LaserRequest r;
    RequestWriter w(r);
    w.byte(static_cast<std::uint8_t>(code));
    // Counts the eight value bytes but not the trailing zero: the request is 10 bytes long, or 11
    // in the current form.
    w.byte(0x08);
    w.float64(value);
    if (form == LaserRequestForm::Current)
        w.byte(0x00);
    return r;
}

} // namespace

LaserRequest command(LaserCommand code)
{
    LaserRequest r;
    RequestWriter(r).byte(static_cast<std::uint8_t>(code));
    return r;
}

LaserRequest setPower(double power, LaserRequestForm form)
{
    return valueRequest(LaserCommand::SetPower, power, form);
}

LaserRequest setVoltage(double voltage, LaserRequestForm form)
{
    return valueRequest(LaserCommand::SetVoltage, voltage, form);
}

LaserRequest coefficients(LaserCommand code, const double coef[CoefficientCount], LaserRequestForm form)
{
    LaserRequest r;
    RequestWriter w(r);
    w.byte(static_cast<std::uint8_t>(code));
    w.byte(0x40);
    for (std::size_t i = 0; i < CoefficientCount; ++i)
        w.float64(coef[i]);
    if (form == LaserRequestForm::Current)
        w.byte(0x00);
    return r;
}

LaserRequest coefficientItem(LaserCommand code, std::uint8_t index, double value)
{
    LaserRequest r;
    RequestWriter w(r);
    w.byte(static_cast<std::uint8_t>(code));
    w.byte(0x09);
    w.byte(index);
    w.float64(value);
    return r;
}

LaserRequest setFactoryInfo(const FACTORY_INFORMATION &record, LaserRequestForm form)
{
    LaserRequest r;
    RequestWriter w(r);
    w.byte(static_cast<std::uint8_t>(LaserCommand::SetFactoryInfo));
    w.byte(static_cast<std::uint8_t>(sizeof(FACTORY_INFORMATION)));
    // Copied from memory without conversion, so item8 goes out in the host's byte order, unlike
    // values written through uint16.
    w.raw(&record, sizeof(FACTORY_INFORMATION));
    if (form == LaserRequestForm::Current)
        w.byte(0x00);
    return r;
}

std::size_t factoryItemOffset(std::size_t item)
{
    return item < FactoryItemCount ? kItemOffsets[item] : 0;
}

std::size_t factoryItemWidth(std::size_t item, std::size_t recordSize)
{
    // An item ends where the next begins: item 1 is 24 - 16 = 8 bytes wide. The last has no
    // successor, so the record size sets its end: 90 - 88 = 2 or 92 - 88 = 4.
    if (item + 1 < FactoryItemCount)
        return kItemOffsets[item + 1] - kItemOffsets[item];
    if (item + 1 == FactoryItemCount)
        return recordSize - kItemOffsets[item];
    return 0;
}

LaserRequest factoryItem(const FACTORY_INFORMATION_92 &record, std::size_t item)
{
    LaserRequest r;
    // An item past the last gives an empty request of size 0, without even the command byte.
    if (item >= FactoryItemCount)
        return r;
    const std::size_t width = factoryItemWidth(item, sizeof(FACTORY_INFORMATION_92));
    RequestWriter w(r);
    w.byte(static_cast<std::uint8_t>(LaserCommand::SetFactoryInfo));
    // The length includes the item number: item 0 starts AF 11 00, item 8 starts AF 05 08.
    w.byte(static_cast<std::uint8_t>(width + 1));
    w.byte(static_cast<std::uint8_t>(item));
    w.raw(reinterpret_cast<const unsigned char *>(&record) + factoryItemOffset(item), width);
    return r;
}

LaserRequest setTECTargetTemperature(double temperature)
{
    LaserRequest r;
    RequestWriter w(r);
    w.byte(static_cast<std::uint8_t>(LaserCommand::SetTECTargetTemperature));
    w.byte(0x02);
    w.float64(temperature);
    w.byte(0x00);
    return r;
}

LaserRequest setTECMode(std::uint8_t mode)
{
    LaserRequest r;
    RequestWriter w(r);
    w.byte(static_cast<std::uint8_t>(LaserCommand::SetTECMode));
    w.byte(0x01);
    w.byte(mode);
    w.byte(0x00);
    return r;
}

LaserRequest getTECTargetTemperature(LaserRequestForm form)
{
    LaserRequest r = command(LaserCommand::GetTECTargetTemperature);
    if (form == LaserRequestForm::OlderUsb)
        r.bytes[r.size++] = 0x00;
    return r;
}

LaserRequest readAllCoefVoltage(LaserRequestForm form)
{
    LaserRequest r = command(LaserCommand::ReadAllCoefVoltage);
    if (form == LaserRequestForm::OlderUsb)
        r.bytes[r.size++] = 0x00;
    return r;
}

LaserRequest readAllLDVoltage()
{
    LaserRequest r;
    RequestWriter w(r);
    w.byte(static_cast<std::uint8_t>(LaserCommand::ReadAllLDVoltage));
    w.byte(0x00);
    w.byte(0x00);
    return r;
}

bool coefVoltageToWire(double value, std::uint16_t &wire)
{
    // Has to come before the range test: NaN compares false with both bounds and would pass it,
    // and its cast to an integer is undefined.
    if (!std::isfinite(value))
        return false;
    // Truncating before the range test lets -0.5 through as 0 and 65535.9 as 65535, while -1.0 and
    // 65536.0 are refused.
    const double truncated = std::trunc(value);
    if (truncated < 0.0 || truncated > 65535.0)
        return false;
    wire = static_cast<std::uint16_t>(truncated);
    return true;
}

bool writeAllCoefVoltage(const double values[TableValueCount], LaserRequest &request)
{
    std::uint16_t wire[TableValueCount];
    // All the values are converted before the writer touches request, so a refused value leaves
    // the caller's request as it was.
    for (std::size_t i = 0; i < TableValueCount; ++i) {
        if (!coefVoltageToWire(values[i], wire[i]))
            return false;
    }
    RequestWriter w(request);
    w.byte(static_cast<std::uint8_t>(LaserCommand::WriteAllCoefVoltage));
    w.byte(static_cast<std::uint8_t>(2 * TableValueCount));
    for (std::uint16_t v : wire)
        w.uint16(v);
    return true;
}

LaserRequest writeAllLDVoltage(const double values[TableValueCount])
{
    LaserRequest r;
    RequestWriter w(r);
    w.byte(static_cast<std::uint8_t>(LaserCommand::WriteAllLDVoltage));
    w.byte(static_cast<std::uint8_t>(4 * TableValueCount));
    for (std::size_t i = 0; i < TableValueCount; ++i)
        w.float32(static_cast<float>(values[i]));
    return r;
}

double float64At(const LaserReply &reply, std::size_t offset)
{
    const std::uint64_t bits = unsignedAt(reply, offset, 8);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void coefficientsFrom(const LaserReply &reply, double out[CoefficientCount])
{
    // In a reply of 20 bytes the first two coefficients are whole, the third has only its four low
    // bytes, and the rest are 0.0.
    for (std::size_t i = 0; i < CoefficientCount; ++i)
        out[i] = float64At(reply, 8 * i);
}

void textFrom(const LaserReply &reply, char out[TextSize])
{
    for (std::size_t i = 0; i < TextSize; ++i)
        out[i] = static_cast<char>(reply.at(i));
}

void powerRangeFrom(const LaserReply &reply, std::int32_t *first, std::int32_t *second)
{
    // Either output may be null and is then skipped. The values are signed: FF FF FF FF gives -1.
    if (first)
        *first = static_cast<std::int32_t>(static_cast<std::uint32_t>(unsignedAt(reply, 0, 4)));
    if (second)
        *second = static_cast<std::int32_t>(static_cast<std::uint32_t>(unsignedAt(reply, 4, 4)));
}

void usedTimeFrom(const LaserReply &reply, std::uint32_t *first, std::uint32_t *second, std::uint32_t *third)
{
    *first = static_cast<std::uint32_t>(unsignedAt(reply, 0, 4));
    *second = static_cast<std::uint32_t>(unsignedAt(reply, 4, 4));
    *third = static_cast<std::uint32_t>(unsignedAt(reply, 8, 4));
}

void coefVoltagesFrom(const LaserReply &reply, double out[TableValueCount])
{
    for (std::size_t i = 0; i < TableValueCount; ++i)
        out[i] = static_cast<double>(unsignedAt(reply, 2 * i, 2));
}

void ldVoltagesFrom(const LaserReply &first, const LaserReply &second, double out[TableValueCount])
{
    // The replies are decoded apart, not joined, so a short first reply does not shift the values
    // of the second. Value 16 lies at byte 0 of the second reply, value 24 at bytes 32 to 35.
    for (std::size_t i = 0; i < 16; ++i)
        out[i] = static_cast<double>(float32At(first, 4 * i));
    for (std::size_t i = 16; i < TableValueCount; ++i)
        out[i] = static_cast<double>(float32At(second, 4 * (i - 16)));
}

bool factoryInfoFrom(const LaserReply &joined, FACTORY_INFORMATION &record)
{
    return recordFrom(joined, record);
}

bool factoryInfoFrom(const LaserReply &joined, FACTORY_INFORMATION_92 &record)
{
    return recordFrom(joined, record);
}

} // namespace LaserCodec
