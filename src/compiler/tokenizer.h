// The scanner of display source: tokens, delimiters, nested comments, the keyword squeeze.
//
// The scanner keeps one current line in a buffer of its own. The compiler reads and edits that
// buffer too (squeezed keywords, the line quoted in an error, frame text being compiled), so
// it is part of the interface. Lines in the list itself are never changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lists/gen_list.h"
#include "text/chars.h"

namespace compiler {

inline constexpr std::size_t kLineCapacity = 192;
inline constexpr std::size_t kTokenCapacity = 256;
inline constexpr char kEndOfLine = 13;    // the token was the last thing on its line
inline constexpr char kEndOfSource = 26;  // the line list is exhausted

// The current line buffer.
text::CharsRef CurrentLine();
// Loads line lineNo (1-based) of lines into the current line, cut to its capacity.
void LoadLine(lists::List lines, std::uint16_t lineNo);
bool IsDelimiter(char c);

// Next token (case kept, cut to the capacity of token) and the delimiter after it: a
// character of the delimiter set, kEndOfLine, a blank (blanks and then a non-delimiter
// followed), or kEndOfSource.
void GetToken(lists::List lines, std::uint16_t& lineNo, std::uint16_t& pos, text::CharsRef token,
              char& delim);
// Skips one nested comment that opens exactly at pos; it may span lines.
void SkipComment(lists::List lines, std::uint16_t& lineNo, std::uint16_t& pos);

// The following read the source that CompileFrame is working on.
void GetTokenUpper(text::CharsRef token, char& delim);
// A keyword may be written with blanks inside: the blanks before the next delimiter are
// squeezed out of the current line first.
void GetKeyword(text::CharsRef token, char& delim);
// Looks at the next non-blank character of the line; consumes it only if it is a delimiter.
void ReadDelimiter(char& delim);
bool ReadCardinal(std::uint16_t& n);
// A 1-based coordinate, stored 0-based; 0 is refused.
bool ReadCoordinate(std::uint16_t& n);
// The current delimiter is ":" and the text continues with "{".
bool OpenSection();
// The current delimiter is ":" and the next token has at most 18 characters.
bool ReadLinkName(text::CharsRef name);

// Start-up state: the delimiter set built, the current line empty.
void InitTokenizer();

}  // namespace compiler
