// The output side of batch compilation: the display file, storing frames, compile errors.
#pragma once

#include <cstdint>
#include <string>

#include "files/record_file.h"
#include "lists/gen_list.h"
#include "text/chars.h"

namespace driver {

// The exit status of a batch run in which a frame failed, or whose source cannot be read.
inline constexpr int kExitFailed = 2;

enum class Diagnostic { kError, kWarning };
inline constexpr Diagnostic kError = Diagnostic::kError;
inline constexpr Diagnostic kWarning = Diagnostic::kWarning;

// One unwrapped line on standard error for editors and build tools: the source's name as it
// was given or where the search found it, as the host writes it, ":", the line in the file, ": error: " or ": warning: ", and text (code page 437,
// written as UTF-8).
void WriteDiagnostic(Diagnostic kind, std::uint32_t line, text::CharsView text);
// Code page 437 text to standard output or standard error as UTF-8.
void WriteConsoleText(std::uint16_t handle, text::CharsView text);
// Text in code page 437 as UTF-8; bytes below 80h stay as they are.
std::string Cp437TextToUtf8(text::CharsView text);

// Asks for the display file (".DSP" by default) and opens it, or creates it with the version
// record when it is missing or of another version (in batch mode without a question). The
// close procedure is registered as a termination procedure. False when no name is given.
bool OpenOutputDisplayFile();
// Compacts and closes the output display file, if one is open.
void CloseOutputDisplayFile();
// "Frame: NAME,   Line: N." and the error text (N counted from the frame's first line): as a
// diagnostic for fileLine, the error's line in the file, and through the screen's message
// slot when there is someone at a terminal to read it; without one nothing waits for a key.
void ReportCompileError(text::CharsView frameName, text::CharsView errorText,
                        std::uint16_t errorLine, std::uint32_t fileLine = 0);
// Writes the compiled frame as the record frameName; the file takes the list over, so
// compiled is null afterwards. A failure is reported (also as a diagnostic for fileLine, the
// frame's first line); false when nothing was stored.
bool StoreFrame(files::RecordFile& f, lists::List& compiled, text::CharsView frameName,
                std::uint32_t fileLine = 0);

}  // namespace driver
