// The mapping table and access: the pages a read, write or lock touches are mapped, one page
// into the least recently mapped physical page, several into consecutive physical pages, and
// the ages say which physical page goes next.
//
// Only a lock hands out an address in the frame, so only a lock makes the frame show what the
// table says. A read or write copies between the caller and the pages where the manager keeps
// them, and leaves the frame as it was: no map call for bytes that never pass through it.
#include <algorithm>
#include <cstring>

#include "storage/ems_driver.h"
#include "storage/handle_manager_state.h"

namespace storage::detail {
namespace {

void MapAt(std::uint8_t physical, std::uint16_t logical) { hm.map[physical].logical = logical; }

// Makes the frame show at physical page p what the table has there, at least the bytes from
// lo to hi that the block being locked takes of it. A page still shown at another physical
// page leaves it first: the table has it there no more, and a page shown twice would be one
// memory in two places, which costs the emulated manager a mapping of its own.
void Show(std::uint8_t p, std::uint32_t lo, std::uint32_t hi) {
  const std::uint16_t logical = hm.map[p].logical;
  if (hm.shown[p] != logical)
    for (std::uint8_t q = 0; q < kPhysicalPages; ++q)
      if (q != p && hm.shown[q] == logical) {
        EMSMapBytes(q, 0xFFFF, hm.emsHandle, 0, 0);
        hm.shown[q] = kNoPage;
      }
  EMSMapBytes(p, logical, hm.emsHandle, static_cast<std::uint16_t>(lo), static_cast<std::uint16_t>(hi - lo));
  hm.shown[p] = logical;
}

// Copies n bytes between buf and the pages from pos on, page by page.
void CopyPages(Pos pos, void* buf, std::uint32_t n, AccessMode mode) {
  auto* b = static_cast<unsigned char*>(buf);
  while (n > 0) {
    const std::uint32_t within = pos % kPage;
    const std::uint32_t part = std::min(n, kPage - within);
    EMSCopyPage(hm.emsHandle, static_cast<std::uint16_t>(pos / kPage), static_cast<std::uint16_t>(within), b,
                static_cast<std::uint16_t>(part), mode == AccessMode::kWrite);
    pos += part;
    b += part;
    n -= part;
  }
}

// One page: where it is mapped already (ages unchanged), else into the physical page of age 3,
// which becomes the youngest.
std::uint8_t MapOne(std::uint16_t logical) {
  for (std::uint8_t p = 0; p < kPhysicalPages; ++p)
    if (hm.map[p].logical == logical) return p;
  std::uint8_t oldest = 0;
  for (std::uint8_t p = 0; p < kPhysicalPages; ++p)
    if (hm.map[p].age == kPhysicalPages - 1) oldest = p;
  for (std::uint8_t p = 0; p < kPhysicalPages; ++p)
    if (p != oldest) ++hm.map[p].age;
  hm.map[oldest].age = 0;
  MapAt(oldest, logical);
  return oldest;
}

// Two pages go to physical pages 2 and 3 when physical page 0 was mapped last for something
// else, so that it stays; everything else starts at physical page 0.
std::uint8_t FirstPhysical(std::uint16_t logical, std::uint32_t pages) {
  if (pages == 2 && hm.map[0].logical != logical && hm.map[0].age == 0) return 2;
  return 0;
}

// Maps pages from logical on into consecutive physical pages from start; returns how many
// the frame holds.
std::uint32_t MapRun(std::uint16_t logical, std::uint32_t pages, std::uint8_t start) {
  const std::uint32_t run = std::min<std::uint32_t>(pages, kPhysicalPages - start);
  for (std::uint32_t i = 0; i < run; ++i)
    MapAt(static_cast<std::uint8_t>(start + i), static_cast<std::uint16_t>(logical + i));
  // A page of this run still recorded for another physical page is found here from now on.
  for (std::uint8_t p = 0; p < kPhysicalPages; ++p) {
    const bool inRun = p >= start && p < start + run;
    if (!inRun && hm.map[p].logical >= logical && hm.map[p].logical < logical + run && hm.map[p].logical != kNoPage)
      hm.map[p].logical = kNoPage;
  }
  // The block's first page is the youngest; from physical page 2 on, pages 0 and 1 are older.
  for (std::uint8_t p = start; p < kPhysicalPages; ++p) hm.map[p].age = static_cast<std::uint8_t>(p - start);
  if (start == 2) {
    hm.map[0].age = 2;
    hm.map[1].age = 3;
  }
  return run;
}

Address Conventional(Handle h, std::uint16_t offset, void* buf, std::uint16_t size, AccessMode mode) {
  const Address at = h + offset;
  if (mode == AccessMode::kRead && size != 0) std::memcpy(buf, platform::Ptr(at), size);
  if (mode == AccessMode::kWrite && size != 0) std::memmove(platform::Ptr(at), buf, size);
  return at;
}

}  // namespace

void ClearFrame() {
  for (std::uint8_t p = 0; p < kPhysicalPages; ++p) {
    if (hm.shown[p] != kNoPage) EMSMapPage(p, 0xFFFF, hm.emsHandle);
    hm.shown[p] = kNoPage;
    hm.map[p].logical = kNoPage;
  }
}

void Discard(Pos pos, std::uint32_t n) {
  // Only a page the frame shows holds bytes of its own; the others have nothing to give up.
  auto shown = [](std::uint16_t logical) {
    for (std::uint16_t s : hm.shown)
      if (s == logical) return true;
    return false;
  };
  while (n > 0) {
    const std::uint32_t within = pos % kPage;
    const std::uint32_t part = std::min(n, kPage - within);
    if (shown(static_cast<std::uint16_t>(pos / kPage)))
      EMSDiscardBytes(hm.emsHandle, static_cast<std::uint16_t>(pos / kPage), static_cast<std::uint16_t>(within),
                      static_cast<std::uint16_t>(part));
    pos += part;
    n -= part;
  }
}

Address Access(Handle h, std::uint16_t offset, void* buf, std::uint16_t size, AccessMode mode) {
  if (hm.locked != kNullHandle && h != hm.locked) Report("Improper Lock");
  if (!HasHandleTag(h)) return Conventional(h, offset, buf, size, mode);
  const DirEntry* e = FindEntry(HandleNumber(h));
  if (e == nullptr || offset > e->size) {
    Report("Handle doesn't exist");
    // What is read is 0 bytes; a lock gets the frame with nothing mapped, so that writes
    // through it reach no block.
    if (mode == AccessMode::kRead && size != 0) std::memset(buf, 0, size);
    if (mode != AccessMode::kAddress) return 0;
    ClearFrame();
    return hm.frame;
  }
  // An access is cut at the end of its block: it never reaches a neighbour or past the pages.
  // A lock takes the whole block; a copy of 0 bytes copies nothing, as on the DOS heap.
  const std::uint32_t room = e->size - offset;
  std::uint32_t n = mode == AccessMode::kAddress || size > room ? room : size;
  if (n == 0 && mode != AccessMode::kAddress) return 0;
  const Pos pos = EntryPos(*e) + offset;
  const auto page = static_cast<std::uint16_t>(pos / kPage);
  const std::uint32_t within = pos % kPage;
  const std::uint32_t pages = std::max<std::uint32_t>(1, (within + n + kPage - 1) / kPage);
  std::uint8_t physical = 0;
  std::uint32_t run = 1;
  std::uint32_t held = n;
  if (pages == 1) {
    physical = MapOne(page);
  } else {
    physical = FirstPhysical(page, pages);
    run = MapRun(page, pages, physical);
    held = std::min(n, run * kPage - within);
  }
  // Blocks are placed so that all their pages fit the frame together; this only guards it.
  if (held < n) {
    Report("too big to map");
    n = held;
  }
  const Address at = hm.frame + physical * kPage + within;
  if (mode == AccessMode::kAddress) {
    // The block's bytes in each page of the run: from within on in the first, from the page's
    // start in the others, up to the block's end.
    for (std::uint32_t i = 0; i < run; ++i) {
      const std::uint32_t lo = i == 0 ? within : 0;
      const std::uint32_t end = within + n - i * kPage;
      Show(static_cast<std::uint8_t>(physical + i), lo, std::min(end, kPage));
    }
  } else {
    CopyPages(pos, buf, n, mode);
  }
  return at;
}

}  // namespace storage::detail
