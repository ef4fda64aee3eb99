// Element data as the notation stores them: every byte 0FDh followed by the escape tag.
#pragma once

#include <cstddef>
#include <cstdint>

namespace files {

// Copies n bytes from p to out, each 0FDh followed by the escape tag "R"; returns the end of
// what it wrote (out + n + the number of 0FDh bytes).
std::uint8_t* CopyEscaped(std::uint8_t* out, const std::uint8_t* p, std::size_t n);

}  // namespace files
