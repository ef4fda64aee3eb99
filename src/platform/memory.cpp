// Conventional memory: the reservation and a coalescing best-fit heap inside it, with size
// classes for small blocks and boundary tags for merging.
#include "platform/memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>

#if defined(VB_ASAN)
#include <sanitizer/asan_interface.h>
#define VB_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define VB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define VB_POISON(p, n) ((void)(p), (void)(n))
#define VB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform {
namespace {

// Free blocks carry boundary tags in their own memory: a head in their first paragraph (size
// and, for a small block, the links of its size class) and their size again in the last four
// bytes of their last paragraph. A bitmap with one bit per paragraph says which paragraphs are
// in use, so that a release finds its free neighbours in constant time and a release of memory
// that is already free is recognised. Free blocks of up to kSmallParas paragraphs wait in one
// list per size; larger ones in a set ordered by size and address. An allocation takes the
// smallest free block that fits (the lowest address among large ones of the same size) and
// splits it at the front.
struct FreeHead {
  std::uint32_t paras;
  Address next;  // small blocks: the next and previous block of the same size
  Address prev;
  std::uint32_t unused;
};
static_assert(sizeof(FreeHead) == kParagraph);

constexpr std::uint32_t kSmallParas = 256;

// A large free block in the set, ordered by size and then address. A block that shrinks or
// grows is changed where it stands when its new key still lies between its neighbours' (the
// only change made to a key in the set, which keeps the order).
struct LargeBlock {
  mutable std::uint32_t paras;
  mutable Address start;
  bool operator<(const LargeBlock& o) const {
    return paras != o.paras ? paras < o.paras : start < o.start;
  }
};

struct Heap {
  unsigned char* base = nullptr;
  std::uint32_t size = 0;  // bytes of the heap
  std::uint32_t paras = 0;  // paragraphs of the heap
  std::uint32_t frame = 0;  // the page frame's address, past the heap
  std::size_t reserved = 0;  // heap, padding and page frame
  // One bit per paragraph, set while it is in use: an empty heap's bitmap is all zero, so
  // its pages are touched only where blocks are.
  std::uint64_t* usedBits = nullptr;
  std::size_t usedBitsBytes = 0;
  Address small[kSmallParas + 1] = {};  // first block of each size; 0 when there is none
  std::uint64_t smallUsed[(kSmallParas + 64) / 64] = {};  // bit k: small[k] is not empty
  std::set<LargeBlock> large;
  // The node of the large block removed last: a split or merge that leaves a large block
  // moves it back in, without the host's allocator, at the end when the block is the largest.
  std::set<LargeBlock>::node_type spareLarge;
  // The large block inserted, found or changed last (when recent is true): the next change
  // is most often to the same block (the heap's end carved, a run of releases joining one
  // block), which then needs no search of the set.
  std::set<LargeBlock>::iterator recent;
  bool haveRecent = false;
  std::uint64_t freeParas = 0;
};

Heap heap;

// The helpers below run on every allocation and release: kept inline in them.
#define VB_HOT [[gnu::always_inline]] inline

VB_HOT std::uint32_t Paras(std::uint32_t bytes) {
  return bytes == 0 ? 1 : static_cast<std::uint32_t>((std::uint64_t{bytes} + kParagraph - 1) / kParagraph);
}

// ---- the bitmap ----

VB_HOT bool IsFree(std::uint32_t para) { return ((heap.usedBits[para / 64] >> (para % 64)) & 1) == 0; }

// The bits of count (at least 1) paragraphs from para: word by word, the masks of the first
// and the last word, every word between them whole.
struct BitRun {
  std::uint32_t first, last;  // word indexes
  std::uint64_t firstMask, lastMask;
};

VB_HOT BitRun Run(std::uint32_t para, std::uint32_t count) {
  const std::uint32_t end = para + count - 1;
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  BitRun r{para / 64, end / 64, kAll << (para % 64), kAll >> (63 - end % 64)};
  if (r.first == r.last) r.firstMask &= r.lastMask;
  return r;
}

// Marks count paragraphs from para free or in use.
VB_HOT void MarkFree(std::uint32_t para, std::uint32_t count, bool free) {
  const BitRun r = Run(para, count);
  std::uint64_t* w = heap.usedBits;
  auto mark = [&](std::uint32_t i, std::uint64_t mask) {
    w[i] = free ? w[i] & ~mask : w[i] | mask;
  };
  mark(r.first, r.firstMask);
  if (r.first == r.last) return;
  for (std::uint32_t i = r.first + 1; i < r.last; ++i) w[i] = free ? 0 : ~std::uint64_t{0};
  mark(r.last, r.lastMask);
}

VB_HOT bool AnyFree(std::uint32_t para, std::uint32_t count) {
  const BitRun r = Run(para, count);
  const std::uint64_t* w = heap.usedBits;
  if ((w[r.first] & r.firstMask) != r.firstMask) return true;
  if (r.first == r.last) return false;
  for (std::uint32_t i = r.first + 1; i < r.last; ++i)
    if (w[i] != ~std::uint64_t{0}) return true;
  return (w[r.last] & r.lastMask) != r.lastMask;
}

// ---- boundary tags (free memory stays poisoned under the address sanitizer) ----

VB_HOT FreeHead ReadHead(std::uint32_t para) {
  unsigned char* p = heap.base + std::size_t{para} * kParagraph;
  VB_UNPOISON(p, kParagraph);
  FreeHead h;
  std::memcpy(&h, p, sizeof h);
  VB_POISON(p, kParagraph);
  return h;
}

VB_HOT void WriteHead(std::uint32_t para, const FreeHead& h) {
  unsigned char* p = heap.base + std::size_t{para} * kParagraph;
  VB_UNPOISON(p, kParagraph);
  std::memcpy(p, &h, sizeof h);
  VB_POISON(p, kParagraph);
}

// The size kept in the last four bytes of the free block that ends with paragraph last.
VB_HOT std::uint32_t ReadFoot(std::uint32_t last) {
  unsigned char* p = heap.base + std::size_t{last} * kParagraph + kParagraph - 4;
  VB_UNPOISON(p, 4);
  std::uint32_t n;
  std::memcpy(&n, p, 4);
  VB_POISON(p, 4);
  return n;
}

VB_HOT void WriteFoot(std::uint32_t last, std::uint32_t n) {
  unsigned char* p = heap.base + std::size_t{last} * kParagraph + kParagraph - 4;
  VB_UNPOISON(p, 4);
  std::memcpy(p, &n, 4);
  VB_POISON(p, 4);
}

// One link in the head of the free block at at (none when at is 0), written where it lies.
VB_HOT void SetLink(Address at, std::size_t offset, Address link) {
  if (at == 0) return;
  unsigned char* p = heap.base + at + offset;
  VB_UNPOISON(p, sizeof link);
  std::memcpy(p, &link, sizeof link);
  VB_POISON(p, sizeof link);
}

VB_HOT void SetNext(Address at, Address next) { SetLink(at, offsetof(FreeHead, next), next); }

VB_HOT void SetPrev(Address at, Address prev) { SetLink(at, offsetof(FreeHead, prev), prev); }

// ---- the free blocks ----

// Adds the free block of n paragraphs at paragraph para (marked free already).
VB_HOT void AddFree(std::uint32_t para, std::uint32_t n) {
  FreeHead h{n, 0, 0, 0};
  const Address start = para * kParagraph;
  if (n <= kSmallParas) {
    h.next = heap.small[n];
    SetPrev(h.next, start);
    heap.small[n] = start;
    heap.smallUsed[n / 64] |= std::uint64_t{1} << (n % 64);
  } else {
    if (heap.spareLarge.empty()) {
      heap.recent = heap.large.insert(LargeBlock{n, start}).first;
    } else {
      heap.spareLarge.value() = {n, start};
      heap.recent = heap.large.insert(heap.large.end(), std::move(heap.spareLarge));
    }
    heap.haveRecent = true;
  }
  WriteHead(para, h);
  WriteFoot(para + n - 1, n);
  heap.freeParas += n;
}

VB_HOT void RemoveFree(std::uint32_t para, const FreeHead& h) {
  const Address start = para * kParagraph;
  if (h.paras <= kSmallParas) {
    if (h.prev != 0) {
      SetNext(h.prev, h.next);
    } else {
      heap.small[h.paras] = h.next;
      if (h.next == 0) heap.smallUsed[h.paras / 64] &= ~(std::uint64_t{1} << (h.paras % 64));
    }
    SetPrev(h.next, h.prev);
  } else {
    heap.haveRecent = false;
    heap.spareLarge = heap.large.extract({h.paras, start});
  }
  heap.freeParas -= h.paras;
}

// The large free block of paras paragraphs at para becomes one of newParas at newPara, in
// place in the set; FALSE (and nothing changed) when its new key would leave its place there.
bool MoveLargeInPlace(std::uint32_t para, std::uint32_t paras, std::uint32_t newPara,
                      std::uint32_t newParas) {
  const bool recent = heap.haveRecent && heap.recent->paras == paras &&
                      heap.recent->start == para * kParagraph;
  const auto it = recent ? heap.recent : heap.large.find({paras, para * kParagraph});
  if (it == heap.large.end()) return false;
  heap.recent = it;
  heap.haveRecent = true;
  const LargeBlock key{newParas, newPara * kParagraph};
  if (it != heap.large.begin() && !(*std::prev(it) < key)) return false;
  if (const auto next = std::next(it); next != heap.large.end() && !(key < *next)) return false;
  it->paras = newParas;
  it->start = key.start;
  WriteHead(newPara, FreeHead{newParas, 0, 0, 0});
  WriteFoot(newPara + newParas - 1, newParas);
  heap.freeParas += newParas;
  heap.freeParas -= paras;
  return true;
}

// Takes need paragraphs from the front of the free block h at para; the rest stays free.
void TakeFront(std::uint32_t para, const FreeHead& h, std::uint32_t need) {
  const std::uint32_t rest = h.paras - need;
  if (rest > kSmallParas && MoveLargeInPlace(para, h.paras, para + need, rest)) return;
  RemoveFree(para, h);
  if (rest > 0) AddFree(para + need, rest);
}

// The released block of paras paragraphs at para joins its one free neighbour (the one before
// it or the one after), a large block, in place in the set; FALSE (nothing changed) when the
// neighbour is small or the grown block would leave its place.
bool JoinLargeNeighbour(std::uint32_t para, std::uint32_t paras, bool before) {
  if (before) {
    const std::uint32_t n = ReadFoot(para - 1);
    if (n <= kSmallParas || !MoveLargeInPlace(para - n, n, para - n, n + paras)) return false;
    WriteFoot(para - 1, 0);
    return true;
  }
  const std::uint32_t n = ReadHead(para + paras).paras;
  if (n <= kSmallParas || !MoveLargeInPlace(para + paras, n, para, n + paras)) return false;
  WriteHead(para + paras, FreeHead{});
  return true;
}

// The smallest size class from need on that holds a block; 0 when there is none.
VB_HOT std::uint32_t SmallClass(std::uint32_t need) {
  for (std::uint32_t w = need / 64; w < std::size(heap.smallUsed); ++w) {
    std::uint64_t bits = heap.smallUsed[w];
    if (w == need / 64) bits &= ~std::uint64_t{0} << (need % 64);
    if (bits != 0) return w * 64 + static_cast<std::uint32_t>(std::countr_zero(bits));
  }
  return 0;
}

std::uint32_t LargestParas() {
  if (!heap.large.empty()) return heap.large.rbegin()->paras;
  for (std::size_t w = std::size(heap.smallUsed); w-- > 0;) {
    if (heap.smallUsed[w] != 0)
      return static_cast<std::uint32_t>(w * 64 + 63 - std::countl_zero(heap.smallUsed[w]));
  }
  return 0;
}

std::uint32_t MemoryKiBFromEnvironment() {
  const char* v = std::getenv("VB_MEMORY");
  if (v == nullptr || *v == 0) return kDefaultMemoryKiB;
  char* end = nullptr;
  unsigned long k = std::strtoul(v, &end, 10);
  if (end == v || *end != 0 || k < 64 || k > 4u * 1024 * 1024 - 64) {
    std::fprintf(stderr, "VB_MEMORY must be a size in KiB from 64 to 4194240; using %u.\n",
                 kDefaultMemoryKiB);
    return kDefaultMemoryKiB;
  }
  return static_cast<std::uint32_t>(k);
}

}  // namespace

void InitMemory() { InitMemory(MemoryKiBFromEnvironment()); }

void InitMemory(std::uint32_t kib) {
  if (heap.base != nullptr) {
    VB_UNPOISON(heap.base, heap.size);
    munmap(heap.base, heap.reserved);
    munmap(heap.usedBits, heap.usedBitsBytes);
  }
  heap.large.clear();
  heap = Heap{};
  heap.size = kib * 1024u;
  heap.paras = heap.size / kParagraph;
  heap.usedBitsBytes = (std::size_t{heap.paras} + 63) / 64 * 8;
  void* bits = mmap(nullptr, heap.usedBitsBytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // VB_MEMORY's largest size ends 64 KiB below 4 GiB, on a 16 KiB boundary, so the frame's
  // addresses stay 32-bit.
  heap.frame = (heap.size + kPageFrameAlignment - 1) / kPageFrameAlignment * kPageFrameAlignment;
  heap.reserved = std::size_t{heap.frame} + kPageFrameSize;
  void* p = mmap(nullptr, heap.reserved, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED || bits == MAP_FAILED) {
    std::fprintf(stderr, "Cannot reserve %u KiB of memory.\n", kib);
    std::_Exit(1);
  }
  heap.base = static_cast<unsigned char*>(p);
  heap.usedBits = static_cast<std::uint64_t*>(bits);
  detail::memoryBase = heap.base;
  detail::reservedBytes = heap.reserved;
  VB_POISON(heap.base, heap.size);
  // The first paragraph stays unused so that no block has the null address.
  MarkFree(0, 1, false);
  AddFree(1, heap.paras - 1);
}

namespace detail {
unsigned char* memoryBase = nullptr;
std::size_t reservedBytes = 0;
}  // namespace detail

Address AddressOf(const void* p) {
  auto* b = static_cast<const unsigned char*>(p);
  if (p == nullptr || b < heap.base || b >= heap.base + heap.reserved) return 0;
  return static_cast<Address>(b - heap.base);
}

Address PageFrameArea() { return heap.frame; }

bool DosAvail(std::uint32_t size) { return LargestParas() >= Paras(size); }

namespace {

// The first free block of size class k (not empty) handed out from its front: the head of
// the class's list leaves it, the rest of the block becomes a block of a smaller class. The
// common case of a small allocation, done without the general removal and split.
Address TakeSmall(std::uint32_t k, std::uint32_t need) {
  const Address start = heap.small[k];
  const std::uint32_t para = start / kParagraph;
  const Address next = ReadHead(para).next;
  heap.small[k] = next;
  if (next == 0) heap.smallUsed[k / 64] &= ~(std::uint64_t{1} << (k % 64));
  SetPrev(next, 0);
  heap.freeParas -= k;
  if (k > need) AddFree(para + need, k - need);
  MarkFree(para, need, false);
  VB_UNPOISON(heap.base + start, need * kParagraph);
  std::memset(heap.base + start, 0, kParagraph);
  if (k == need) std::memset(heap.base + start + need * kParagraph - 4, 0, 4);
  return start;
}

}  // namespace

bool DosAlloc(Address& a, std::uint32_t size) {
  const std::uint32_t need = Paras(size);
  Address start = 0;
  if (need <= kSmallParas) {
    if (std::uint32_t k = SmallClass(need); k != 0) {
      a = TakeSmall(k, need);
      VB_POISON(heap.base + a, need * kParagraph);
      VB_UNPOISON(heap.base + a, size == 0 ? 1 : size);
      return true;
    }
  }
  if (start == 0) {
    auto fit = heap.large.lower_bound({need, 0});
    if (fit == heap.large.end()) {
      a = 0;
      return false;
    }
    start = fit->start;
    heap.recent = fit;
    heap.haveRecent = true;
  }
  const std::uint32_t para = start / kParagraph;
  const FreeHead h = ReadHead(para);
  TakeFront(para, h, need);
  MarkFree(para, need, false);
  // The tags written into the block are wiped: memory never used before reads as zero.
  VB_UNPOISON(heap.base + start, need * kParagraph);
  std::memset(heap.base + start, 0, kParagraph);
  if (h.paras == need) std::memset(heap.base + start + need * kParagraph - 4, 0, 4);
  VB_POISON(heap.base + start, need * kParagraph);
  VB_UNPOISON(heap.base + start, size == 0 ? 1 : size);
  a = start;
  return true;
}

void DosDealloc(Address& a, std::uint32_t size) {
  if (a == 0) return;
  const std::uint32_t paras = Paras(size);
  const Address start = a;
  const std::uint32_t para = start / kParagraph;
  // A block released twice, or with a size larger than it was taken with, would overlap a
  // free block; merging it would corrupt the heap, so such a release is refused.
  if (start % kParagraph != 0 || std::uint64_t{para} + paras > heap.paras || AnyFree(para, paras)) {
    std::fprintf(stderr, "Memory block at %u released twice or with a wrong size; the release was ignored.\n",
                 start);
#if defined(VB_ASAN)
    std::abort();
#endif
    a = 0;
    return;
  }
  VB_POISON(heap.base + start, paras * kParagraph);
  MarkFree(para, paras, true);
  const bool freeBefore = IsFree(para - 1);  // paragraph 0 is never free
  const bool freeAfter = para + paras < heap.paras && IsFree(para + paras);
  // The tags of a neighbour merged with come to lie inside the new block and are wiped, so
  // that only a free block's own head and foot are ever left in memory.
  if (freeBefore != freeAfter && JoinLargeNeighbour(para, paras, freeBefore)) {
    a = 0;
    return;
  }
  std::uint32_t from = para;
  std::uint32_t n = paras;
  if (freeBefore) {
    const std::uint32_t before = ReadFoot(para - 1);
    from = para - before;
    RemoveFree(from, ReadHead(from));
    WriteFoot(para - 1, 0);
    n += before;
  }
  if (freeAfter) {
    const FreeHead after = ReadHead(para + paras);
    RemoveFree(para + paras, after);
    WriteHead(para + paras, FreeHead{});
    n += after.paras;
  }
  AddFree(from, n);
  a = 0;
}

std::uint32_t FreeTotal() { return static_cast<std::uint32_t>(heap.freeParas * kParagraph); }

std::uint32_t LargestFree() { return LargestParas() * kParagraph; }

std::uint32_t ReservationSize() { return heap.size; }

}  // namespace platform
