// Code page 437 to Unicode and UTF-8, for everything that shows the emulated screen's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

char32_t Cp437ToUnicode(std::uint8_t c);

// Writes the UTF-8 form of c (1 to 3 bytes) and returns its length.
std::size_t Cp437ToUtf8(std::uint8_t c, char out[4]);

// The byte that shows code point u; false when code page 437 has no such character. Where two
// bytes show the same glyph (00h and 20h, both a blank) the printable one is chosen.
bool UnicodeToCp437(char32_t u, std::uint8_t& c);

// A host's text (a file name, say) for the emulated screen: each well-formed UTF-8 character
// becomes its code page 437 byte, "?" when the code page lacks it; any other byte stays as it
// is, so a name that is not UTF-8 shows its own bytes.
std::string Utf8TextToCp437(std::string_view text);

}  // namespace platform
