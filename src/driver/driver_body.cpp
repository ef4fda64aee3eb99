// The driver state and the choice between batch mode and the workbench.
#include "driver/driver_body.h"

#include "driver/batch_mode.h"
#include "driver/driver_state.h"
#include "driver/workbench.h"
#include "frames/display_file.h"
#include "support/dos_environment.h"
#include "support/keys.h"
#include "text/strings.h"

namespace driver {

DriverState state;

void InitDriverState() {
  state = DriverState();
  namespace key = support::key;
  for (const std::uint16_t k : {key::kUp, key::kLeft, key::kRight, key::kDown, key::kPgUp, key::kPgDn})
    text::InclElement(state.movementKeys, k);
}

// Only the last two characters count, so "SRC OUT/c" asks for batch as "SRC OUT /C" does. The
// length test keeps the indexes valid for an empty or one-character tail.
bool TailAsksForBatch(text::CharsView tail) {
  text::Chars<128> t(tail);
  text::CompressBlanks(t);
  const std::size_t len = t.Len();
  return len >= 2 && t[len - 2] == '/' && (t[len - 1] == 'C' || t[len - 1] == 'c');
}

// The opener is called only when the tail does not ask for batch, so with /C the tool display file
// is never touched.
Mode ChooseMode(text::CharsView tail, bool (*openToolDisplayFile)()) {
  if (TailAsksForBatch(tail)) return Mode::kBatch;
  return openToolDisplayFile() ? Mode::kWorkbench : Mode::kBatch;
}

bool OpenToolDisplayFile() { return frames::OpenDisplayFile(state.toolDisplayFile, kToolDisplayFile); }

void RunDriver() {
  // Must come before ChooseMode: OpenToolDisplayFile puts the open file into state, and a later
  // reset would lose it.
  InitDriverState();
  char tail[128];
  support::CommandTail(tail);
  if (ChooseMode(tail, OpenToolDisplayFile) == Mode::kWorkbench) {
    RunWorkbench();
  } else {
    RunBatch();
  }
}

}  // namespace driver
