#pragma once
// The picture and sound counts of image.txt count only their low 16 bits, a count of 0
// or less names nothing, and a count beyond its table names the whole table.

#include <cstdint>

inline int TableCount(int32_t value, int tableSize) {
    const int16_t low = static_cast<int16_t>(value & 0xFFFF);
    if (low <= 0) return 0;
    return low > tableSize ? tableSize : low;
}
