// The heap, the storage interface on it and GenList, brought up together for programs that use
// lists without the program's whole start-up list: benchmarks, fuzz targets and tests.
#pragma once

#include <cstdint>

namespace lists {

// Conventional memory of kib KiB (emptied), expanded memory as VB_EMS_PAGES gives it (every
// page free), VStorage on the DOS heap, GenList's state, and last the handle manager, which
// moves virtual storage into expanded memory when there is some.
void InitListStack(std::uint32_t kib);

}  // namespace lists
