// Batch compilation. Not built yet: the program says so and ends normally.
#include "driver/batch_mode.h"

#include "platform/console.h"

namespace driver {

void RunBatch() { platform::ConsoleWriteText(2, "Batch compilation is not built yet.\r\n"); }

}  // namespace driver
