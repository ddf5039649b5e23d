#pragma once
// Conversions between stored lengths and device units. Far-away coordinates at
// printer resolution overflow 32 bits, so every product is formed in 64 bits and
// the result clamped to a range that later sums cannot overflow either.

#include <cstdint>

constexpr int UNIT_LIMIT = 1 << 30;

constexpr int ClampUnits(std::int64_t v)
{
    return v > UNIT_LIMIT ? UNIT_LIMIT : v < -UNIT_LIMIT ? -UNIT_LIMIT : int(v);
}

// A stored length or coordinate drawn at resolution res: v * res / 144, rounded.
constexpr int DeviceScale(int v, int res)
{
    return ClampUnits((std::int64_t(v) * res * 5 + 360) / 720);
}

// The same for sizes and mapped right/bottom edges, which are at least 1.
constexpr int DeviceSize(int v, int res)
{
    const int d = DeviceScale(v, res);
    return d < 1 ? 1 : d;
}

// Hundredths of a millimetre to document units, truncated.
constexpr int HundredthsMmToUnits(int v)
{
    return ClampUnits(std::int64_t(v) * 144 / 2540);
}
