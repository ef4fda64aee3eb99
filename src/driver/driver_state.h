// The driver's program-wide state: what start-up, batch mode and the workbench share.
#pragma once

#include <cstdint>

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
  // The display files, the source and frame lists and the frame cache join this state with
  // batch mode and the workbench.
};

extern DriverState state;

void InitDriverState();

}  // namespace driver
