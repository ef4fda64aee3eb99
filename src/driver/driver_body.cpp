// The driver state and the choice between batch mode and the workbench.
#include "driver/driver_body.h"

#include <initializer_list>

#include "driver/batch_mode.h"
#include "driver/dos_environment.h"
#include "driver/driver_state.h"
#include "driver/workbench.h"

namespace driver {

DriverState state;

void InitDriverState() {
  state = DriverState();
  // Up, left, right, down, page up, page down.
  for (std::uint16_t k : {328, 331, 333, 336, 329, 337}) {
    state.movementKeys[k / 16] = static_cast<std::uint16_t>(state.movementKeys[k / 16] | (1u << (k % 16)));
  }
}

bool TailAsksForBatch(text::CharsView tail) {
  // Only the last two characters matter, and compressing blanks changes them only when the
  // tail ends in blanks, which then do not end in "/C" either.
  std::size_t len = tail.Len();
  while (len > 0 && tail[len - 1] == ' ') --len;
  if (len < tail.Len()) return false;
  return len >= 2 && tail[len - 2] == '/' && (tail[len - 1] == 'C' || tail[len - 1] == 'c');
}

Mode ChooseMode(text::CharsView tail, bool (*openToolDisplayFile)()) {
  if (TailAsksForBatch(tail)) return Mode::kBatch;
  return openToolDisplayFile() ? Mode::kWorkbench : Mode::kBatch;
}

bool OpenToolDisplayFile() {
  // Display files are not read yet: without the tool display file the program runs batch
  // mode, as it does when the file is missing.
  return false;
}

void RunDriver() {
  InitDriverState();
  char tail[128];
  CommandTail(tail);
  if (ChooseMode(tail, OpenToolDisplayFile) == Mode::kWorkbench) {
    RunWorkbench();
  } else {
    RunBatch();
  }
}

}  // namespace driver
