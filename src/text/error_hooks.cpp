// The error hooks' storage; empty until the error report is initialised.
#include "text/error_hooks.h"

namespace text {

MessageHook<void> ReportError;
MessageHook<bool> ErrorQuery;

}  // namespace text
