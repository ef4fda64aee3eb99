// The output side of batch compilation: the display file, storing frames, compile errors.
#pragma once

#include "files/record_file.h"
#include "lists/gen_list.h"
#include "text/chars.h"

namespace driver {

// Asks for the display file (".DSP" by default) and opens it, or creates it with the version
// record when it is missing or of another version (in batch mode without a question). The
// close procedure is registered as a termination procedure. False when no name is given.
bool OpenOutputDisplayFile();
// Compacts and closes the output display file, if one is open.
void CloseOutputDisplayFile();
// "Frame: NAME,   Line: N." and the error text, through the screen's message slot.
void ReportCompileError(text::CharsView frameName, text::CharsView errorText,
                        std::uint16_t errorLine);
// Writes the compiled frame as the record frameName; the file takes the list over, so
// compiled is null afterwards. A failure is reported; false when nothing was stored.
bool StoreFrame(files::RecordFile& f, lists::List& compiled, text::CharsView frameName);

}  // namespace driver
