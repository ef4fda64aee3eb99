// Entry of a text on one screen line, in overwrite or insert mode.
#pragma once

#include <cstdint>

#include "screen/screen_interface.h"
#include "text/chars.h"
#include "text/sets.h"

namespace entry {

// The insert mode shared by the line entry and the text editor and kept from one entry to the
// next: typed characters are inserted (true) or overwrite (false). Off from start-up.
extern bool InsertMode;

// Cursor shapes: six scan lines while inserting, two while overwriting.
inline constexpr std::uint16_t kInsertCursor = 6;
inline constexpr std::uint16_t kOverwriteCursor = 2;

// Edits text at (column, row), width characters wide (0: the text's capacity; at most the
// capacity and the screen columns from column on). Keys come from allowedKeys and exitKeys;
// any other is ignored. position is the cursor position in and out; Ins toggles insertMode.
// With keepPushed, characters pushed beyond width by inserting stay in the text during the
// entry and come back when characters before them are deleted. On leaving the text is cut to
// width and key is the key that ended the entry.
// Set by a caller that offers a text to be taken as it stands or typed over: the next LineEdit
// takes the offer (and clears this), and a character typed as its first key replaces the whole
// text instead of overwriting its first character; any other first key keeps the text to be
// edited as usual. Off from start-up.
extern bool OfferNextText;

void LineEdit(screen::Window window, text::CharsRef text, std::uint16_t column,
              std::uint16_t row, std::uint16_t width, std::uint16_t& position, bool& insertMode,
              bool keepPushed, std::uint16_t& key, const text::KeySet& allowedKeys,
              const text::KeySet& exitKeys);

void InitLineEdit();

}  // namespace entry
