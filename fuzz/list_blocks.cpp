// Fuzz target: arbitrary bytes as a record block (and as text lines), parsed in place by
// ListFromBlock and by copying with ListFromBlockCopy, then walked, sorted, searched, joined,
// flattened, copied and disposed.
// Every byte of every element is read, so a node that points outside its block shows up
// under AddressSanitizer; a heap that does not return to its free total is a leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lists/block_notation.h"
#include "lists/block_ops.h"
#include "lists/gen_list.h"
#include "lists/list_file.h"
#include "platform/memory.h"
#include "storage/dos_memory.h"
#include "storage/vstorage.h"
#include "support/error_report.h"

namespace {

volatile unsigned sink = 0;

void Walk(lists::List l, int depth) {
  if (depth > 4000) std::abort();  // deeper than a node array can hold: the parse looped
  const std::uint16_t n = lists::ListLength(l);
  for (std::uint32_t i = 1; i <= n; ++i) {
    platform::Address a = 0;
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    lists::GetElmtAddr(l, static_cast<std::uint16_t>(i), a, size, kind);
    if (kind == lists::kSubList) {
      lists::List child = 0;
      lists::GetChildList(l, static_cast<std::uint16_t>(i), child);
      if (lists::IsList(child)) Walk(child, depth + 1);
      continue;
    }
    const auto* p = platform::PtrAs<const unsigned char>(a);
    unsigned sum = 0;
    for (std::uint16_t k = 0; k < size; ++k) sum += p[k];
    sink = sum;
    char buf[16];
    lists::GetElmt(l, static_cast<std::uint16_t>(i), buf, sizeof buf, kind);
  }
}

std::int16_t ByBytes(platform::Address a, std::uint16_t aSize, platform::Address b, std::uint16_t bSize) {
  const int c = std::memcmp(platform::Ptr(a), platform::Ptr(b), aSize < bSize ? aSize : bSize);
  return static_cast<std::int16_t>(c != 0 ? c : aSize - bSize);
}

void Exercise(lists::List& l) {
  Walk(l, 0);
  // Sorted, searched and moved into another list with its blocks, then walked again.
  lists::SortList(l, ByBytes);
  std::uint16_t offset = 0;
  lists::FindInList("\xFD", l, lists::ListLength(l), 1, offset);
  lists::List into = 0;
  lists::NewList(into);
  lists::Join(l, into, 1);
  l = into;
  Walk(l, 0);
  platform::Address flat = 0;
  std::uint16_t size = 0;
  std::uint16_t recSize = 0;
  lists::ListToBlock(l, "\xFD\x42", "\xFD\x45", flat, size, recSize);
  if (lists::ListStatus == lists::kListOk) storage::DosDealloc(flat, size);
  lists::List copy = 0;
  lists::Copy(l, copy);
  if (copy != 0) lists::DisposeList(copy);
  lists::DisposeList(l);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    platform::InitMemory(16 * 1024);
    storage::InitVStorage();
    storage::InitDosMemory();
    lists::InitGenList();
    support::ReportError = [](text::CharsView) {};
    return true;
  }();
  (void)ready;
  if (size < 1) return 0;
  // The first byte chooses the notation (bits 0-1: record-file delimiters, CR LF, a closing
  // delimiter only, one-byte delimiters), the kind argument (bits 2-3: stored kinds, given
  // -2, given -1, the lowest given kind) and a record size (bit 4, size from bits 5-7);
  // the rest is the block.
  const std::uint8_t mode = data[0];
  ++data;
  --size;
  if (size > 65535) size = 65535;
  const auto n = static_cast<std::uint16_t>(size);
  static const text::CharsView kOpen[] = {{"\xFD\x42", 2}, {"\r\n", 2}, {"", 0}, {"{", 1}};
  static const text::CharsView kClose[] = {{"\xFD\x45", 2}, {"\r\n", 2}, {"\xFD\x45", 2}, {"}", 1}};
  static const std::int16_t kKinds[] = {0, -2, -1, -536};
  const text::CharsView d1 = kOpen[mode & 3];
  const text::CharsView d2 = kClose[mode & 3];
  const std::int16_t kind = kKinds[(mode >> 2) & 3];
  const std::uint16_t recSize = (mode & 16) != 0 ? static_cast<std::uint16_t>((mode >> 5) + 1) : 0;
  const text::CharsView none("", 0);

  const std::uint32_t before = platform::FreeTotal();
  platform::Address block = 0;
  storage::DosAlloc(block, n);
  if (n > 0) std::memcpy(platform::Ptr(block), data, n);
  lists::List l = 0;
  if (recSize > 0) {
    lists::ListFromBlock(block, n, none, none, recSize, kind, l);
  } else {
    lists::ListFromBlock(block, n, d1, d2, 0, kind, l);
  }
  if (l == 0) {
    storage::DosDealloc(block, n);
  } else {
    Exercise(l);
  }

  storage::Handle h = 0;
  if (!storage::VAllocate(h, n)) std::abort();
  if (n > 0) storage::VPut(h, 0, data, n);
  lists::List c = 0;
  if (recSize > 0) {
    lists::ListFromBlockCopy(h, n, none, none, recSize, kind, c);
  } else {
    lists::ListFromBlockCopy(h, n, d1, d2, 0, kind, c);
  }
  if (c != 0) Exercise(c);
  if (platform::FreeTotal() != before) std::abort();  // something stayed allocated
  return 0;
}
