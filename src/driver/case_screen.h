// The screens of `velbrick --test`: a screen as a golden file holds it, and the line diff that
// shows how a screen differs from its golden file.
#pragma once

#include <cstdint>
#include <string>

namespace driver {

// The screen of cells (cols x rows pairs of character and attribute): its rows as UTF-8 text,
// trailing blanks dropped; then "--- colours ---" and a row of letters per row, one per cell,
// each letter standing for one attribute; then "--- letters ---" and a line per letter:
// "a = 1F white on blue".
std::string GoldenScreen(const std::uint8_t* cells, std::uint16_t cols, std::uint16_t rows);

// The lines that differ between expected and actual, in order: "-N: line" for a line of
// expected (N its line number) that actual lacks, "+N: line" for one of actual that expected
// lacks. At most maxLines lines, then "... and K more". Empty when the two are equal.
std::string LineDiff(const std::string& expected, const std::string& actual,
                     std::size_t maxLines = 40);

}  // namespace driver
