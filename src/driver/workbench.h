// The interactive workbench, entered when the tool display file opens: its menus, questions
// and messages are frames of that file.
#pragma once

namespace driver {

// Starts the workbench, runs its menu loop until the user leaves, and ends the program's work:
// the menu cache disposed, the tool display file closed, the termination procedures run.
void RunWorkbench();

}  // namespace driver
