// The workbench. Not built yet: the program says so and ends normally.
#include "driver/workbench.h"

#include "platform/console.h"

namespace driver {

void RunWorkbench() { platform::ConsoleWriteText(2, "The workbench is not built yet.\r\n"); }

}  // namespace driver
