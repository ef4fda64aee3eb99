// The editor's deleted-lines buffer: lines deleted one after another at the same place
// collect into a block, which can be inserted anywhere, as often as wanted.
#pragma once

#include <cstdint>
#include <string>

#include "lists/gen_list.h"

namespace entry {

// Adds a line deleted at line `line` of text. When the buffer was last filled at another line
// (or in another text) it is emptied first. false when memory ran out: the line must then stay.
bool KeepDeletedLine(lists::List text, std::uint16_t line, const std::string& s);
// The lines in the buffer, and the sum of (length + 2) over them.
std::uint16_t DeletedLineCount();
std::int32_t DeletedLineWeight();
// Inserts copies of the buffer's lines before line `at` of text; the buffer keeps its lines.
// Answers the number of lines inserted (fewer than the count when memory ran out).
std::uint16_t InsertDeletedLines(lists::List& text, std::uint16_t at);

// An empty buffer, filled nowhere.
void InitDeletedLines();

}  // namespace entry
