// Start-up: every module's Init call, in the order the system relies on.
#pragma once

namespace driver {

// Makes normal termination run the termination procedures; a previous exit hook becomes the
// first termination procedure, so it runs last.
void InitExitProcedure();

void RunStartUp(int argc, const char* const* argv);

}  // namespace driver
