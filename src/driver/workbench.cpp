// The workbench. Not built yet: the program says so on standard error and compiles in batch
// mode instead, as it does when the tool display file is missing.
#include "driver/workbench.h"

#include "driver/batch_mode.h"
#include "driver/driver_state.h"
#include "frames/display_file.h"
#include "platform/console.h"

namespace driver {

void RunWorkbench() {
  platform::ConsoleWriteText(2, "The workbench is not built yet; batch compilation runs instead.\r\n");
  // Batch mode does not use the tool display file; its frames stay unread.
  frames::CloseDisplayFile(state.toolDisplayFile);
  RunBatch();
}

}  // namespace driver
