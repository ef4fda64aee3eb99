// Index repair: rebuilds a record file's index from the records themselves by scanning the
// data area for element markers, with a console dialogue for damage it cannot settle alone.
// Installed at start-up as the file-damage handler of record files.
#pragma once

#include "files/record_file.h"
#include "text/chars.h"

namespace files {

// Rebuilds the index of f from its data area and flushes the file.
void RepairRecordFile(RecordFile& f);

// The time of day as the clock text that makes a duplicate record name unique (a blank and
// 3:07:09:45p at 15:07:09.45). Tests replace it.
using RepairClockProc = void (*)(text::CharsRef timeText);
extern RepairClockProc RepairClock;

// Installs RepairRecordFile, behind the report "Damaged file. Will attempt to rebuild it", as
// the file-damage handler, and the clock.
void InitRepair();

}  // namespace files
