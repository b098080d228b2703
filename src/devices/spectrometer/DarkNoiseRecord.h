#pragma once

// One 16-byte dark-noise record of profile.db: two little-endian doubles.
struct DarkNoiseRecord
{
    double first = 0.0;
    double second = 0.0;
};
