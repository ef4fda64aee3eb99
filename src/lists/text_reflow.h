// Paragraph reflow of the text editor: joins and splits the lines of one paragraph to fit.
#pragma once

#include <cstdint>

#include "lists/gen_list.h"

namespace lists {

// Break characters: a line is cut after the last of them that fits.
inline constexpr char kBreakChars[] = " -,)]?+";

// Reflows the paragraph that begins at line `line` (lines whose indentation equals indent
// belong to it) to at most width characters a line. The cursor (cursorLine, cursorCol)
// follows its character; lineDelta and charDelta add up the lines and characters gained
// (negative: lost). Afterwards line is the line after the paragraph and, when cursorOffset
// was greater than 0, cursorOffset is the cursor's offset in the whole text.
void ReflowParagraph(List& l, std::uint16_t indent, std::uint16_t width, std::uint16_t& line,
                     std::uint16_t& cursorLine, std::uint16_t& cursorCol, std::int32_t& lineDelta,
                     std::int32_t& charDelta, std::int32_t& cursorOffset);

}  // namespace lists
