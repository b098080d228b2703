// Laser replies of any length through every decoder: nothing reads past the bytes
// that arrived.
#include "FuzzSupport.h"
#include "lasers/common/LaserCodec.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Exact-size copies, so AddressSanitizer sees any read past what arrived.
    const std::size_t half = size / 2;
    std::vector<std::uint8_t> first(data, data + half), second(data + half, data + size), whole(data, data + size);
    const LaserReply a{first.data(), first.size()}, b{second.data(), second.size()}, all{whole.data(), whole.size()};
    double coefficients[LaserCodec::CoefficientCount];
    LaserCodec::coefficientsFrom(all, coefficients);
    char text[LaserCodec::TextSize];
    LaserCodec::textFrom(all, text);
    std::int32_t p1 = 0, p2 = 0;
    LaserCodec::powerRangeFrom(all, &p1, &p2);
    std::uint32_t t1 = 0, t2 = 0, t3 = 0;
    LaserCodec::usedTimeFrom(all, &t1, &t2, &t3);
    double table[LaserCodec::TableValueCount];
    LaserCodec::coefVoltagesFrom(all, table);
    LaserCodec::ldVoltagesFrom(a, b, table);
    FACTORY_INFORMATION record {};
    FUZZ_CHECK(LaserCodec::factoryInfoFrom(all, record) == (size >= sizeof(FACTORY_INFORMATION)));
    FACTORY_INFORMATION_92 record92 {};
    FUZZ_CHECK(LaserCodec::factoryInfoFrom(all, record92) == (size >= sizeof(FACTORY_INFORMATION_92)));
    for (std::size_t offset = 0; offset < size + 8; offset += 7)
        LaserCodec::float64At(all, offset);
    // The voltage table's wire form refuses what it cannot carry.
    if (size >= LaserCodec::TableValueCount * sizeof(double)) {
        double values[LaserCodec::TableValueCount];
        std::memcpy(values, data, sizeof values);
        LaserRequest request;
        if (LaserCodec::writeAllCoefVoltage(values, request))
            FUZZ_CHECK(request.size <= LaserRequest::Capacity);
    }
    return 0;
}
