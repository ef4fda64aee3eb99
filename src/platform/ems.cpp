// The expanded-memory manager: pages in a memory file, shown in the page frame.
#include "platform/ems.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr char kDeviceName[8] = {'E', 'M', 'M', 'X', 'X', 'X', 'X', '0'};
constexpr std::uint16_t kHandles = 255;  // handle 0 is never given out
constexpr std::uint32_t kLine = 64;
constexpr std::uint32_t kLines = kEmsPageSize / kLine;

struct Manager {
  bool installed = false;
  int file = -1;
  std::uint16_t total = 0;
  unsigned char* pages = nullptr;  // the whole file, mapped once
  std::size_t pagesBytes = 0;
  std::vector<std::uint16_t> freePages;             // pages of the file no handle holds
  std::vector<std::vector<std::uint16_t>> pagesOf;  // per handle: its logical pages' file pages
  std::vector<std::uint8_t> open;                   // per handle, 1 while open (a byte: asked at every call)
  // What each physical page shows: a page of the file, or nothing. A page shown in one
  // physical page alone is held there: the frame's bytes from lo to hi are the page's bytes,
  // and the file gets them back when the page leaves the frame; a map of the whole page holds
  // all of it, a map of some bytes only those. Only lines that may differ from the file go
  // back: those mapped (a program may write there) or written, less those given up. A page
  // shown in two physical pages at once is mapped into both from the file, so that they are
  // one memory.
  struct Physical {
    std::uint16_t handle = 0, page = 0;
    std::uint32_t lo = 0, hi = 0;
    bool mapped = false;
    bool shared = false;
    std::uint64_t dirty[kLines / 64] = {};  // a bit per line of 64 bytes
  } physical[kEmsPhysicalPages];
  // A bit per physical page that holds its page (Held): a copy or discard with no bit set
  // goes to the file alone, without looking at the frame.
  std::uint8_t held = 0;
};

Manager ems;

unsigned char* PhysicalAt(std::uint8_t p) {
  return static_cast<unsigned char*>(Ptr(PageFrameArea())) + std::size_t{p} * kEmsPageSize;
}

unsigned char* FilePage(std::uint16_t page) { return ems.pages + std::size_t{page} * kEmsPageSize; }

[[noreturn]] void FrameLost(const char* what) {
  std::fprintf(stderr, "Expanded memory: a physical page cannot be %s (%s).\n", what, std::strerror(errno));
  std::_Exit(1);
}

bool Held(const Manager::Physical& ph) { return ph.mapped && !ph.shared; }

// Keeps the bit of physical page p in held after its entry changed.
void Note(std::uint8_t p) {
  const auto bit = static_cast<std::uint8_t>(1u << p);
  ems.held = static_cast<std::uint8_t>(Held(ems.physical[p]) ? ems.held | bit : ems.held & ~bit);
}

// Marks the lines from byte a to byte z (exclusive) as differing from the file, or, with
// dirty FALSE, clears the marks of the lines that lie inside those bytes whole.
void MarkLines(Manager::Physical& ph, std::uint32_t a, std::uint32_t z, bool dirty) {
  if (a >= z) return;
  std::uint32_t first = a / kLine, end = (z + kLine - 1) / kLine;  // lines first to end - 1
  if (!dirty) {
    first = (a + kLine - 1) / kLine;
    end = z / kLine;
  }
  for (std::uint32_t line = first; line < end;) {
    const std::uint32_t word = line / 64, upto = std::min(end, (word + 1) * 64);
    const std::uint32_t n = upto - line;
    const std::uint64_t bits = (n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1) << (line % 64);
    if (dirty) {
      ph.dirty[word] |= bits;
    } else {
      ph.dirty[word] &= ~bits;
    }
    line = upto;
  }
}

// The bytes a physical page holds go back to the file, where they may differ from it: each
// run of marked lines, cut to the bytes held.
void Store(std::uint8_t p) {
  Manager::Physical& ph = ems.physical[p];
  if (!Held(ph) || ph.hi <= ph.lo) return;
  unsigned char* file = FilePage(ph.page);
  const unsigned char* at = PhysicalAt(p);
  auto marked = [&](std::uint32_t line) { return (ph.dirty[line / 64] >> (line % 64) & 1) != 0; };
  const std::uint32_t end = (ph.hi + kLine - 1) / kLine;
  for (std::uint32_t line = ph.lo / kLine; line < end;) {
    const std::uint64_t rest = ph.dirty[line / 64] >> (line % 64);
    if (rest == 0) {  // no mark in the rest of this word
      line = (line / 64 + 1) * 64;
      continue;
    }
    line += static_cast<std::uint32_t>(std::countr_zero(rest));
    if (line >= end) break;
    std::uint32_t last = line + 1;
    while (last < end && marked(last)) ++last;
    const std::uint32_t from = std::max(ph.lo, line * kLine), to = std::min(ph.hi, last * kLine);
    std::memcpy(file + from, at + from, to - from);
    line = last;
  }
}

// Puts private memory under a physical page that maps the file; what it shows is gone.
void Detach(std::uint8_t p) {
  void* at = mmap(PhysicalAt(p), kEmsPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (at == MAP_FAILED) FrameLost("unmapped");
  ems.physical[p].shared = false;
  Note(p);
}

// The physical page leaves what it shows, with the bytes it holds written back. Blank makes
// it blank memory (no expanded-memory page shows through it, and what is written there
// reaches none); Leave lets it keep whatever bytes it has, which nothing may rely on.
void Leave(std::uint8_t p) {
  Store(p);
  if (ems.physical[p].shared) Detach(p);
  ems.physical[p] = {};
  Note(p);
}

void Blank(std::uint8_t p) {
  const bool shared = ems.physical[p].shared;
  Leave(p);
  if (!shared) std::memset(PhysicalAt(p), 0, kEmsPageSize);  // a detached page is zeros already
}

// The physical page other than p that shows file page page, or kEmsPhysicalPages.
std::uint8_t ShownElsewhere(std::uint16_t page, std::uint8_t p) {
  for (std::uint8_t q = 0; q < kEmsPhysicalPages; ++q)
    if (q != p && ems.physical[q].mapped && ems.physical[q].page == page) return q;
  return kEmsPhysicalPages;
}

// Maps file page page into physical page p from the file itself.
bool MapShared(std::uint8_t p, std::uint16_t handle, std::uint16_t page) {
  if (mmap(PhysicalAt(p), kEmsPageSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, ems.file,
           off_t{page} * kEmsPageSize) == MAP_FAILED)
    return false;
  ems.physical[p] = {handle, page, 0, kEmsPageSize, true, true, {}};
  Note(p);
  return true;
}

// Widens what a physical page holds to the bytes from lo to hi: those it did not hold come
// from the file.
void Cover(std::uint8_t p, std::uint32_t lo, std::uint32_t hi) {
  Manager::Physical& ph = ems.physical[p];
  const unsigned char* file = FilePage(ph.page);
  unsigned char* at = PhysicalAt(p);
  if (ph.hi <= ph.lo) {
    std::memcpy(at + lo, file + lo, hi - lo);
    ph.lo = lo;
    ph.hi = hi;
    return;
  }
  if (lo < ph.lo) {
    std::memcpy(at + lo, file + lo, ph.lo - lo);
    ph.lo = lo;
  }
  if (hi > ph.hi) {
    std::memcpy(at + ph.hi, file + ph.hi, hi - ph.hi);
    ph.hi = hi;
  }
}

// Shows the handle's file page page in physical page p, at least its bytes from lo to hi.
bool Show(std::uint8_t p, std::uint16_t handle, std::uint16_t page, std::uint32_t lo, std::uint32_t hi) {
  Manager::Physical& ph = ems.physical[p];
  if (ph.mapped && ph.page == page) {
    if (!ph.shared) {
      Cover(p, lo, hi);
      MarkLines(ph, lo, hi, true);
    }
    return true;
  }
  Store(p);
  const std::uint8_t q = ShownElsewhere(page, p);
  if (q != kEmsPhysicalPages) {
    // A second place for the page: both map the file, which first gets the bytes held.
    if (!ems.physical[q].shared) {
      Store(q);
      if (!MapShared(q, handle, page)) return false;
    }
    return MapShared(p, handle, page);
  }
  if (ph.shared) Detach(p);
  ph = {handle, page, 0, 0, true, false, {}};
  Note(p);
  Cover(p, lo, hi);
  MarkLines(ph, lo, hi, true);
  return true;
}

bool ValidHandle(std::uint16_t h) { return h < ems.open.size() && ems.open[h] != 0; }

bool ParsePages(const char* v, std::uint16_t& pages) {
  char* end = nullptr;
  errno = 0;
  unsigned long n = std::strtoul(v, &end, 10);
  if (v[0] < '0' || v[0] > '9' || *end != 0 || errno != 0 || n == 0 || n > kEmsMaxPages)
    return false;
  pages = static_cast<std::uint16_t>(n);
  return true;
}

}  // namespace

void EmsDeviceName(char (&name)[8]) {
  if (ems.installed) {
    std::memcpy(name, kDeviceName, sizeof name);
  } else {
    std::memset(name, 0, sizeof name);
  }
}

std::uint8_t EmsGetStatus() { return kEmsOk; }

std::uint8_t EmsGetPageFrame(Address& frame) {
  frame = PageFrameArea();
  return kEmsOk;
}

std::uint8_t EmsGetPageCounts(std::uint16_t& unallocated, std::uint16_t& total) {
  unallocated = static_cast<std::uint16_t>(ems.freePages.size());
  total = ems.total;
  return kEmsOk;
}

std::uint8_t EmsAllocatePages(std::uint16_t pages, std::uint16_t& handle) {
  if (pages == 0) return kEmsZeroPages;
  if (pages > ems.total) return kEmsTooManyPages;
  if (pages > ems.freePages.size()) return kEmsLackFreePages;
  std::uint16_t h = 1;
  while (h < kHandles && ValidHandle(h)) ++h;
  if (h >= kHandles) return kEmsNoHandleFree;
  if (h >= ems.open.size()) {
    ems.open.resize(h + 1u, 0);
    ems.pagesOf.resize(h + 1u);
  }
  std::vector<std::uint16_t>& mine = ems.pagesOf[h];
  for (std::uint16_t i = 0; i < pages; ++i) {
    mine.push_back(ems.freePages.back());
    ems.freePages.pop_back();
  }
  ems.open[h] = 1;
  handle = h;
  return kEmsOk;
}

std::uint8_t EmsMapPage(std::uint8_t physical, std::uint16_t logical, std::uint16_t handle) {
  if (!ValidHandle(handle)) return kEmsNoSuchHandle;
  if (physical >= kEmsPhysicalPages) return kEmsPhysicalOutOfRange;
  if (logical == kEmsUnmap) {
    Blank(physical);
    return kEmsOk;
  }
  if (logical >= ems.pagesOf[handle].size()) return kEmsLogicalOutOfRange;
  return Show(physical, handle, ems.pagesOf[handle][logical], 0, kEmsPageSize) ? kEmsOk : kEmsSoftwareFault;
}

std::uint8_t EmsMapBytes(std::uint8_t physical, std::uint16_t logical, std::uint16_t handle, std::uint16_t offset,
                         std::uint16_t size) {
  if (!ValidHandle(handle)) return kEmsNoSuchHandle;
  if (physical >= kEmsPhysicalPages) return kEmsPhysicalOutOfRange;
  if (logical == kEmsUnmap) {
    Leave(physical);
    return kEmsOk;
  }
  if (logical >= ems.pagesOf[handle].size()) return kEmsLogicalOutOfRange;
  const std::uint32_t lo = std::min<std::uint32_t>(offset, kEmsPageSize);
  const std::uint32_t hi = std::min<std::uint32_t>(lo + size, kEmsPageSize);
  return Show(physical, handle, ems.pagesOf[handle][logical], lo, hi) ? kEmsOk : kEmsSoftwareFault;
}

std::uint8_t EmsCopyPage(std::uint16_t handle, std::uint16_t logical, std::uint16_t offset, void* buf,
                         std::uint16_t size, bool intoPage) {
  if (!ValidHandle(handle)) return kEmsNoSuchHandle;
  if (logical >= ems.pagesOf[handle].size() || std::uint32_t{offset} + size > kEmsPageSize)
    return kEmsLogicalOutOfRange;
  const std::uint16_t page = ems.pagesOf[handle][logical];
  // Where a physical page holds some of the bytes, those are the page's; the rest are in the
  // file. The buffer may lie in the frame, over the same bytes even, hence memmove.
  const std::uint32_t from = offset, to = from + size;
  auto* b = static_cast<unsigned char*>(buf);
  if (ems.held == 0) {  // the frame holds nothing: the file has every byte
    if (size == 0) return kEmsOk;
    if (intoPage) {
      std::memmove(FilePage(page) + from, b, size);
    } else {
      std::memmove(b, FilePage(page) + from, size);
    }
    return kEmsOk;
  }
  std::uint32_t lo = 0, hi = 0;
  unsigned char* held = nullptr;
  for (std::uint8_t p = 0; p < kEmsPhysicalPages; ++p) {
    Manager::Physical& ph = ems.physical[p];
    if (!Held(ph) || ph.page != page) continue;
    // Bytes written next to those held (or over them) join them: they are all written now,
    // and a lock of them later finds them in the frame.
    const bool none = ph.hi <= ph.lo;
    if (intoPage && size != 0 && (none || (from <= ph.hi && to >= ph.lo))) {
      ph.lo = none ? from : std::min(ph.lo, from);
      ph.hi = none ? to : std::max(ph.hi, to);
    }
    lo = ph.lo;
    hi = ph.hi;
    held = PhysicalAt(p);
    if (intoPage) MarkLines(ph, std::max(from, lo), std::min(to, hi), true);
  }
  auto copy = [&](unsigned char* base, std::uint32_t a, std::uint32_t z) {
    if (a >= z) return;
    if (intoPage) {
      std::memmove(base + a, b + (a - from), z - a);
    } else {
      std::memmove(b + (a - from), base + a, z - a);
    }
  };
  if (held == nullptr || hi <= lo) {
    copy(FilePage(page), from, to);
  } else {
    copy(FilePage(page), from, std::min(to, lo));
    copy(held, std::max(from, lo), std::min(to, hi));
    copy(FilePage(page), std::max(from, hi), to);
  }
  return kEmsOk;
}

std::uint8_t EmsDiscardBytes(std::uint16_t handle, std::uint16_t logical, std::uint16_t offset, std::uint16_t size) {
  if (!ValidHandle(handle)) return kEmsNoSuchHandle;
  if (logical >= ems.pagesOf[handle].size() || std::uint32_t{offset} + size > kEmsPageSize)
    return kEmsLogicalOutOfRange;
  if (ems.held == 0) return kEmsOk;  // nothing held, nothing to give up
  const std::uint16_t page = ems.pagesOf[handle][logical];
  for (Manager::Physical& ph : ems.physical)
    if (Held(ph) && ph.page == page) MarkLines(ph, offset, std::uint32_t{offset} + size, false);
  return kEmsOk;
}

std::uint8_t EmsDeallocatePages(std::uint16_t handle) {
  if (!ValidHandle(handle)) return kEmsNoSuchHandle;
  // A page of the handle still shown in the frame would let the next owner's data be reached
  // through an old address.
  for (std::uint8_t p = 0; p < kEmsPhysicalPages; ++p)
    if (ems.physical[p].mapped && ems.physical[p].handle == handle) Blank(p);
  std::vector<std::uint16_t>& mine = ems.pagesOf[handle];
  ems.freePages.insert(ems.freePages.end(), mine.rbegin(), mine.rend());
  mine.clear();
  ems.open[handle] = 0;
  return kEmsOk;
}

void InitEms() {
  const char* v = std::getenv("VB_EMS_PAGES");
  std::uint16_t pages = 0;
  if (v != nullptr && *v != 0 && !ParsePages(v, pages)) {
    std::fprintf(stderr,
                 "VB_EMS_PAGES=%s is not a number of 16 KiB pages from 1 to %u; running without expanded "
                 "memory.\n",
                 v, kEmsMaxPages);
    pages = 0;
  }
  InitEms(pages);
}

void InitEms(std::uint16_t pages) {
  if (ems.pages != nullptr) munmap(ems.pages, ems.pagesBytes);
  if (ems.file >= 0) ::close(ems.file);
  ems = Manager{};
  if (Ptr(PageFrameArea()) == nullptr) return;  // no conventional memory yet
  // Private zeros under the whole frame, whatever an earlier manager left there.
  if (mmap(PhysicalAt(0), kEmsPageSize * kEmsPhysicalPages, PROT_READ | PROT_WRITE,
           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
    FrameLost("unmapped");
  if (pages == 0) return;
  if (pages > kEmsMaxPages) pages = kEmsMaxPages;
  const std::size_t bytes = std::size_t{pages} * kEmsPageSize;
  int fd = memfd_create("expanded-memory", MFD_CLOEXEC);
  void* view = MAP_FAILED;
  if (fd >= 0 && ftruncate(fd, static_cast<off_t>(bytes)) == 0)
    view = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    std::fprintf(stderr, "Expanded memory of %u pages cannot be set up (%s); running without it.\n", pages,
                 std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return;
  }
  ems.file = fd;
  ems.pages = static_cast<unsigned char*>(view);
  ems.pagesBytes = bytes;
  ems.total = pages;
  // Kept highest first: allocation takes from the back, so a fresh manager hands out the file
  // in order.
  for (std::uint16_t i = pages; i > 0; --i) ems.freePages.push_back(static_cast<std::uint16_t>(i - 1));
  ems.installed = true;
}

}  // namespace platform
