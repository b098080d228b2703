#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of one laser request, built in place (the longest request,
// writeAllLDVoltage, is 102 bytes).
struct LaserRequest
{
    static constexpr std::size_t Capacity = 104;
    std::array<std::uint8_t, Capacity> bytes{};
    std::size_t size = 0;

    const std::uint8_t *data() const { return bytes.data(); }
    std::vector<std::uint8_t> toVector() const { return {bytes.begin(), bytes.begin() + size}; }
};

// A received reply: only the first size bytes arrived; every byte beyond them reads as 0.
struct LaserReply
{
    const std::uint8_t *data = nullptr;
    std::size_t size = 0;

    std::uint8_t at(std::size_t i) const { return (data && i < size) ? data[i] : 0; }
};
