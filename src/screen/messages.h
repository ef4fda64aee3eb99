// The message repertoire: fixed conditions are reported by name, and the texts live in the
// file "rprtoire.msg" beside the program.
//
// A message starts with a line that begins with its name and a colon and goes on over the
// following lines up to the next line that holds a colon anywhere. The file is read on the
// first message and kept for the rest of the run.
#pragma once

#include <cstdint>

#include "lists/gen_list.h"
#include "text/chars.h"
#include "text/sets.h"

namespace screen {

// Shows the named message and asks whether to go on: C (either case) returns, any other key
// ends the program by normal termination. A name the repertoire lacks is reported through the
// error report with the name itself.
void ShowMessage(text::CharsView name);

// Shows the string elements of lines (reflowed to fit) in a box at position 0..7 and waits
// for a key in keys.
void MessageBox(std::uint8_t position, lists::List lines, const text::KeySet& keys,
                std::uint16_t& key);

// Forgets the repertoire, so that the next message reads the file again.
void InitMessages();

}  // namespace screen
