#pragma once

#include <cstddef>
#include <cstring>

// Copies n bytes. Most values of a packet are 1, 2, 4 or 8 bytes long: those are copied inline, without a call to
// the library's memcpy, which costs more than the copy for so few bytes.
inline void copyBytes(void* to, const void* from, std::size_t n)
{
    switch (n) {
    case 0:
        return;
    case 1:
        std::memcpy(to, from, 1);
        return;
    case 2:
        std::memcpy(to, from, 2);
        return;
    case 4:
        std::memcpy(to, from, 4);
        return;
    case 8:
        std::memcpy(to, from, 8);
        return;
    default:
        std::memcpy(to, from, n);
    }
}
