// The message that ends a served session: its results as the child wrote them, carried as
// one JSON string, so that whatever else a run wrote to its standard output (a stray console
// line, a byte that is not UTF-8) cannot break the message the page parses.
#pragma once

#include <string>
#include <string_view>

namespace driver {

// {"session":ID,"results":TEXT,"status":N}; TEXT is a JSON string holding the results' text,
// or null when the dialogue ended without results.
std::string ResultsMessage(std::string_view session, const std::string* results, int status);

// text as a JSON string: '"', '\' and control bytes escaped, UTF-8 kept, a byte that begins
// no well-formed UTF-8 sequence sent as U+FFFD.
void AppendJsonText(std::string_view text, std::string& out);

}  // namespace driver
