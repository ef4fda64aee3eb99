// The display-source compiler: from the source lines of one frame to a compiled frame.
//
// CompileFrame is the single entry point. The compiled frame is a list of eleven elements
// (see frame_layout.h); the frame name comes from the frame header; the first error, if any,
// comes back as its text and the 1-based line on which it was found.
//
// Some settings live for the whole run rather than one frame: the field mark, the role
// colours, the base text colour, the colour codes and the colour nesting of frame text. A
// COLORS section or a FIELDMARK command therefore changes every later frame, and a colour code
// left open at the end of one frame is still open in the next. Only InitCompiler resets them.
#pragma once

#include <cstdint>

#include "lists/gen_list.h"
#include "text/chars.h"

namespace compiler {

inline constexpr std::size_t kFrameNameLength = 20;
inline constexpr std::size_t kErrorTextLength = 256;

// result receives a new list, also when an error stopped the compilation (it then holds what
// was compiled up to the error). frameName is emptied and then set from the header when lines
// is not empty. errorText is empty and errorLine 0 when the frame compiled. When the source is
// larger than 65535 bytes or storage is short, "Too little memory" goes to the error report
// and every output is left as it was.
void CompileFrame(lists::List lines, lists::List& result, text::CharsRef frameName,
                  text::CharsRef errorText, std::uint16_t& errorLine);

// Told of something in the frame worth a warning but no error: the 1-based line of the frame
// and the text. Null (the start-up value) keeps warnings to itself; batch compilation fills it.
using CompileWarningProc = void (*)(std::uint16_t line, text::CharsView text);
extern CompileWarningProc CompileWarning;

// Closes every colour code and field mark still open in the frame text and returns their
// memory. The run keeps them open on purpose; a caller that is done with compiling (or a
// test, or a fuzzer between inputs) calls this to leave nothing allocated.
void ReleaseColourNesting();

// Start-up values of everything the compiler keeps: the scanner's delimiter set and current
// line, the field mark "#", the default role colours and colour codes, an empty colour
// nesting. Open colour nodes are forgotten, not released: call it after the heap was set up.
void InitCompiler();

}  // namespace compiler
