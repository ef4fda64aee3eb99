// The interactive workbench: its top menu loop over the tool display file's frames.
#pragma once

namespace driver {

void RunWorkbench();

}  // namespace driver
