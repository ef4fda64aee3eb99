// Fuzz target: arbitrary bytes split into lines at LF and compiled as one frame.
//
// Every input starts from the compiler's start-up state, and the result, the source and any
// colour nesting left open are released afterwards, so the heap stays the same size from one
// input to the next and a leak shows up as a failed check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "compiler/compiler.h"
#include "compiler_setup.h"
#include "frames/value_encoding.h"
#include "lists/gen_list.h"
#include "lists/list_stack.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/error_report.h"
#include "text/codec.h"
#include "text/search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = compilerfuzz::SetUp();
  (void)ready;
  std::uint32_t freeBefore = platform::FreeTotal();
  compiler::InitCompiler();

  lists::List lines = 0;
  lists::NewList(lines);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == '\n') {
      std::size_t n = i - start;
      if (n > 65000) n = 65000;
      lists::InsertBlock(data + start, static_cast<std::uint16_t>(n), lists::kString, lines, 0xFFFF);
      start = i + 1;
    }
  }
  lists::List result = 0;
  char name[21] = {};
  char error[256] = {};
  std::uint16_t line = 0;
  compiler::CompileFrame(lines, result, name, error, line);
  lists::DisposeList(result);
  lists::DisposeList(lines);
  compiler::ReleaseColourNesting();
  if (platform::FreeTotal() != freeBefore) std::abort();  // something stayed allocated
  return 0;
}
