// Compaction of record files: closes the gaps that free space and shrunk records leave in the
// data area.
#pragma once

#include "files/record_file.h"

namespace files {

// Moves every record down over the free space before it, so that the data area holds the
// records back to back, and flushes the file when anything moved.
void CompactRecordFile(RecordFile& f);

}  // namespace files
