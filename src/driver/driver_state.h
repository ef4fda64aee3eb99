// The driver's program-wide state: what start-up, batch mode and the workbench share.
#pragma once

#include <cstdint>

#include "files/record_file.h"
#include "lists/gen_list.h"
#include "lists/text_file.h"
#include "text/chars.h"
#include "text/sets.h"

namespace driver {

struct DriverState {
  bool batch = false;                // questions go to the console, not to frames
  std::uint16_t paramCounter = 0;    // command-line parameters already taken as answers
  text::Chars<81> rememberedFileName;
  text::Chars<81> sourceFileName;
  text::Chars<81> displayFileName;
  text::Chars<81> lastFrameName;
  text::Chars<20> frameName;
  text::Chars<256> errorText;
  std::uint16_t errorLine = 0;
  std::uint16_t sourceLineCounter = 1;
  bool endOfSource = false;
  std::uint16_t savedCursorSize = 0;
  text::KeySet movementKeys = {};          // up, left, right, down, page up, page down
  files::RecordFile displayFile = nullptr;      // the output display file
  files::RecordFile toolDisplayFile = nullptr;  // "Velbrick.dsp"
  lists::List source = 0;         // the whole source file, a line an element
  lists::List frameLines = 0;     // the lines of the frame being compiled
  lists::List compiledFrame = 0;  // the last compiled frame, until it is stored
  lists::List frameCache = 0;     // the workbench's preloaded frames
  bool tabExpanded = false;       // tabs were expanded in the source after reading it
  bool sourceChanged = false;     // the workbench changed the source since it was read or written
  // How the source's lines end in its file, kept when it is written back; a new source gets
  // this host's.
  lists::LineEnds sourceLineEnds = lists::LineEnds::kLf;
};

extern DriverState state;

void InitDriverState();

}  // namespace driver
