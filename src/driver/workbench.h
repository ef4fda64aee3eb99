// The interactive workbench, entered when the tool display file opens. Until it is built it
// says so and runs batch compilation instead.
#pragma once

namespace driver {

void RunWorkbench();

}  // namespace driver
