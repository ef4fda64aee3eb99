// Text the user gave (an argument, a --set value, a name) as a message may show it: a terminal
// takes control characters and escape sequences in it as orders (to move, to retitle, to send
// text back as if typed), so they are written as escapes instead.
#pragma once

#include <string>
#include <string_view>

namespace support {

// Tab, line feed and carriage return become \t, \n and \r; other control characters (C0, DEL,
// and the C1 range in UTF-8) become \xHH or \uHHHH; a byte that is not part of valid UTF-8
// becomes \xHH. Everything else, a backslash included, stays as it is.
std::string ShownArgument(std::string_view text);

// "velbrick: " and the text, shown so, on a line of standard error.
void ArgumentMessage(std::string_view text);

}  // namespace support
