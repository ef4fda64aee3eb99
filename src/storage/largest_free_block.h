// The largest block the storage's DOS heap grants, found by asking it.
#pragma once

#include <cstdint>

namespace storage {

// The largest block (to within precision bytes) that the storage's DosAvail test grants, found
// by halving; 0 when it is 16 bytes or less.
std::uint16_t LargestFreeBlock(std::uint16_t precision);

}  // namespace storage
