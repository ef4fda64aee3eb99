// The text editor's procedure variable and start-up.
#include "entry/editor.h"

namespace entry {

EditProc Edit = nullptr;

}  // namespace entry
