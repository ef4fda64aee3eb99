// The heap, the storage interface on it and GenList, brought up together for programs that use
// lists without the program's whole start-up list: benchmarks, fuzz targets and tests.
#pragma once

#include <cstdint>

namespace lists {

// Conventional memory of kib KiB (emptied), VStorage on the DOS heap, GenList's state.
void InitListStack(std::uint32_t kib);

}  // namespace lists
