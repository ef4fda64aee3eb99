// Batch compilation: compiles a source file into a display file, frame by frame.
#pragma once

namespace driver {

void RunBatch();

}  // namespace driver
