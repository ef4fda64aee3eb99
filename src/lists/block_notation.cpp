// Block notation: ListFromBlock parses in place, ListToBlock flattens, MeasureList sizes.
#include "lists/block_notation.h"

#include <algorithm>
#include <cstring>

#include "lists/list_layout.h"
#include "storage/vstorage.h"

namespace lists {

using namespace layout;
using platform::Address;

namespace {

// Turns a flat block into a linked list without copying the data, and writes a list back to a flat
// block. Reading first counts the closing delimiters or records to size one node array, then has
// the list own array and block, and only then lets Parser hand out nodes that point into the
// block. The recursion for sub-lists shares one read offset and one count of used nodes. Writing
// measures the whole tree first, so that Writer can fill a single block of the exact size.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Holds pointers into the caller's delimiters, which must outlive it.
struct Delims {
  const unsigned char* d1;
  const unsigned char* d2;
  std::uint32_t len1;
  std::uint32_t len2;
  bool withKinds;  // the two delimiters differ
};

Delims MakeDelims(text::CharsView delim1, text::CharsView delim2) {
  Delims d{reinterpret_cast<const unsigned char*>(delim1.data),
           reinterpret_cast<const unsigned char*>(delim2.data),
           static_cast<std::uint32_t>(delim1.Len()), static_cast<std::uint32_t>(delim2.Len()), false};
  // The lengths are compared first, so memcmp runs only when both delimiters have len1 bytes.
  d.withKinds = (d.len1 > 0 || d.len2 > 0) &&
                (d.len1 != d.len2 || std::memcmp(d.d1, d.d2, d.len1) != 0);
  return d;
}

// First occurrence of pat at or after from, kNone if there is none.
std::uint32_t Find(const unsigned char* block, std::uint32_t size, const unsigned char* pat,
                   std::uint32_t len, std::uint32_t from) {
  // from is checked against size before the subtraction, which would otherwise wrap around.
  if (len == 0 || from >= size || size - from < len) return kNone;
  const unsigned char* p = block + from;
  // For size 10 and len 2 this is offset 9: a match starts at 8 at the latest, and p[1] is still
  // inside the block.
  const unsigned char* end = block + size - len + 1;  // last possible start + 1
  while (p < end) {
    p = static_cast<const unsigned char*>(std::memchr(p, pat[0], static_cast<std::size_t>(end - p)));
    if (p == nullptr) return kNone;
    if (len == 1 || (p[1] == pat[1] && (len == 2 || std::memcmp(p, pat, len) == 0)))
      return static_cast<std::uint32_t>(p - block);
    ++p;
  }
  return kNone;
}

// Non-overlapping occurrences of pat. One- and two-byte delimiters whose occurrences cannot
// overlap are counted in one vectorised pass, which is what keeps reading text fast.
std::uint32_t Count(const unsigned char* block, std::uint32_t size, const unsigned char* pat, std::uint32_t len) {
  if (len == 1) return static_cast<std::uint32_t>(std::count(block, block + size, pat[0]));
  // With two equal bytes matches could overlap: in "AAA" the pair test would find "AA" twice,
  // while the search below counts it once.
  if (len == 2 && pat[0] != pat[1]) {
    std::uint32_t n = 0;
    for (std::uint32_t i = 1; i < size; ++i) n += (block[i] == pat[1]) & (block[i - 1] == pat[0]);
    return n;
  }
  std::uint32_t n = 0;
  // An empty pattern counts 0, because Find refuses it.
  for (std::uint32_t p = Find(block, size, pat, len, 0); p != kNone; p = Find(block, size, pat, len, p + len)) ++n;
  return n;
}

// False for an empty pattern and for an offset past the end, so callers may probe without checking
// first.
bool At(const unsigned char* block, std::uint32_t size, std::uint32_t offset, const unsigned char* pat,
        std::uint32_t len) {
  return len > 0 && offset <= size && size - offset >= len && std::memcmp(block + offset, pat, len) == 0;
}

// State of one parse, shared by all nesting levels. used never passes n: each turn of the loop
// tests it and claims at most one node.
struct Parser {
  unsigned char* block;
  Address blockAddr;
  std::uint32_t size;
  Delims d;
  bool kindsStored;
  std::int16_t kind;
  std::uint32_t recSize;
  Address nodes;
  std::uint32_t n;
  std::uint32_t used = 0;
  std::uint32_t offset = 0;
  bool noMemory = false;

  // Appends node to the list. The first node also becomes the current element; h.last is left to
  // the end of ParseList.
  void Link(Header& h, Address node, Address& last) {
    if (last == 0) {
      h.first = h.cur = node;
      h.curIndex = 1;
    } else {
      N(last)->next = node;
    }
    N(node)->prev = last;
    last = node;
    ++h.count;
  }

  // Takes the next node of the array without a bounds check, so the caller must have seen used <
  // n. The data address points into the block.
  Address Claim(std::uint32_t dataStart, std::uint32_t elSize, std::int16_t k) {
    Address a = nodes + used * kNodeSize;
    ++used;
    *N(a) = Node{1, static_cast<std::uint16_t>(elSize), 0, 0, k, blockAddr + dataStart};
    return a;
  }

  // Parses one list from offset; skipKind tells that the kind of the sub-list element in
  // front of it has not been passed yet.
  void ParseList(List l, std::uint32_t skipKind) {
    Header& h = *H(l);
    Address last = 0;
    // A closing delimiter right at the start means an empty list. offset stays on it, and the
    // caller steps over it.
    if (d.withKinds) {
      std::uint32_t q = offset + skipKind;
      if (At(block, size, q, d.d2, d.len2)) {
        offset = q;
        return;
      }
    }
    bool end = false;
    while (used < n && !end && !noMemory) {
      if (d.withKinds && d.len1 > 0) {
        std::uint32_t p = Find(block, size, d.d1, d.len1, offset);
        // With no opening delimiter left, offset moves to the end, where the checks below stop the
        // loop.
        offset = p == kNone ? size : p + d.len1;
      }
      if (recSize > 0) {
        if (kind == kSubList) break;  // a sub-list element must hold a list made here
        Link(h, Claim(offset, recSize, kind), last);
        // Claim has already raised used, so this is the start of the next record: with records of
        // 4 bytes, 4 after the first.
        offset = recSize * used;
        continue;
      }
      std::uint32_t dataStart = offset;
      std::int16_t k = kind;
      if (kindsStored) {
        if (offset > size || size - offset < 2) break;
        // Copied bytewise because the kind may lie at an odd offset.
        std::memcpy(&k, block + offset, 2);
        // Without kinds in the notation there is no nesting (and no opening delimiter to
        // hold the reference), so a stored -1 there is damage.
        if (k == kSubList && !d.withKinds) break;
        if (k == kSubList) {
          // The child's reference goes over the last two bytes of the opening delimiter and
          // the kind; without two delimiter bytes in front there is no room for it.
          if (d.len1 < 2 || offset < 2) break;
          List child = 0;
          NewList(child);
          if (child == 0) {
            noMemory = true;
            break;
          }
          // The kind was read into k before these bytes are overwritten; the block itself is
          // changed here.
          std::memcpy(block + offset - 2, &child, 4);
          H(child)->parent = l;
          // The child is linked before it is parsed, so Abandon reaches it through its parent if
          // memory runs out deeper down.
          Link(h, Claim(offset - 2, 4, kSubList), last);
          offset += 2;
          ParseList(child, 0);
          // The child leaves offset on the closing delimiter of its own element. Another one
          // behind it closes this list too, and stays unread for the level above.
          offset += d.len2;
          if (At(block, size, offset, d.d2, d.len2)) end = true;
          continue;
        }
        dataStart = offset + 2;
      }
      if (k == kSubList) break;  // a given kind of -1: no element may pose as a sub-list
      // With "<<" and ">>" as delimiters and "abc" as body, the kind is at 2, dataStart is 4 and p
      // is 7: the size is 3 and offset moves to 9. If p equals dataStart, the element is empty.
      std::uint32_t p = Find(block, size, d.d2, d.len2, offset);
      if (p == kNone || p < dataStart) break;  // no closing delimiter, or no room for a kind
      Link(h, Claim(dataStart, p - dataStart, k), last);
      offset = p + d.len2;
      // Only nested notation ends a list this way; in text, two delimiters in a row are an empty
      // line.
      if (d.withKinds && At(block, size, offset, d.d2, d.len2)) end = true;
    }
    // Each way out of the loop comes through here, so a list cut short by damage has a valid last
    // node as well.
    h.last = last;
  }
};

// Gives l (empty) ownership of the block with a node array of nodeCount nodes.
bool Own(List l, Address& nodes, std::uint32_t nodeCount, Address block, std::uint16_t size) {
  // The caller has checked that the array fits in 65535 bytes, so the cast loses nothing. A count
  // of 0 still records the block as owned.
  const auto nodesSize = static_cast<std::uint16_t>(nodeCount * kNodeSize);
  if (!storage::DosAvail(nodesSize)) return false;
  List blocks = 0;
  NewList(blocks);
  if (blocks == 0) return false;
  storage::DosAlloc(nodes, nodesSize);
  BlockRecord r{nodes, nodesSize, block, size};
  InsertBlock(&r, sizeof r, 0, blocks, 1);
  if (ListStatus != kListOk) {
    storage::DosDealloc(nodes, nodesSize);
    DisposeList(blocks);
    return false;
  }
  // Attached last: when Own returns false, l has no claim on the block.
  H(l)->blockList = blocks;
  return true;
}

// Undoes a ListFromBlock that ran out of memory: everything it took goes, the block stays.
void Abandon(List& l) {
  List blocks = H(l)->blockList;
  // Detached first, so that disposing of l leaves the block alone. The node array is freed
  // afterwards, because the disposal still needs the nodes.
  H(l)->blockList = 0;
  DisposeList(l);
  if (Live(blocks)) {
    BlockRecord r{};
    storage::VGet(N(H(blocks)->first)->data, 0, &r, sizeof r);
    Address nodes = r.nodes;
    storage::DosDealloc(nodes, r.nodesSize);
    DisposeList(blocks);
  }
  l = 0;
  // Set last, so that no status from the disposals remains.
  ListStatus = kListNoMemory;
}

// Only adds to the totals, so the caller sets them to 0. A sub-list counts as an element itself,
// and its contents are counted too.
void Measure(List l, std::int32_t& nElems, std::uint16_t& nLists, std::int32_t& memBytes,
             std::int32_t& bytes) {
  if (!Live(l)) return;
  for (Address a = H(l)->first; a != 0; a = N(a)->next) {
    const Node& n = *N(a);
    if (n.kind == kSubList) {
      nElems += 1;
      nLists = static_cast<std::uint16_t>(nLists + 1);
      Measure(ChildOf(n), nElems, nLists, memBytes, bytes);
    } else {
      nElems += 1;
      bytes += n.size;
      memBytes += n.size + 26;
    }
  }
}

struct Writer {
  unsigned char* out;
  std::uint32_t cap;
  std::uint32_t at = 0;
  Delims d;

  void Put(const void* p, std::uint32_t n) {
    // at never exceeds cap, so the difference can't wrap.
    if (n > cap - at) n = cap - at;  // measured beforehand; the cut only guards a changed tree
    std::memcpy(out + at, p, n);
    at += n;
  }

  void WriteList(List l) {
    if (!Live(l)) return;
    for (Address a = H(l)->first; a != 0; a = N(a)->next) {
      const Node& n = *N(a);
      // Without kinds the delimiter is written only behind the element.
      if (d.withKinds) {
        const std::int16_t k = n.kind;
        Put(d.d1, d.len1);
        Put(&k, 2);
      }
      if (n.kind == kSubList) {
        WriteList(ChildOf(n));
      } else if (n.size > 0) {
        // VGet writes straight to out, past the check in Put, so the length is cut here too.
        std::uint32_t len = n.size <= cap - at ? n.size : cap - at;
        storage::VGet(n.data, 0, out + at, static_cast<std::uint16_t>(len));
        at += len;
      }
      Put(d.d2, d.len2);
    }
  }
};

}  // namespace

void ListFromBlock(Address addr, std::uint16_t size, text::CharsView delim1, text::CharsView delim2,
                   std::uint16_t recSize, std::int16_t kind, List& l) {
  layout::ListFromCountedBlock(addr, size, delim1, delim2, recSize, kind, l, layout::kUncounted);
}

// delimCount spares the counting pass when the caller knows the number of closing delimiters. It
// also limits the list: elements beyond that count are not read.
void layout::ListFromCountedBlock(Address addr, std::uint16_t size, text::CharsView delim1,
                                  text::CharsView delim2, std::uint16_t recSize, std::int16_t kind, List& l,
                                  std::uint32_t delimCount) {
  NewList(l);
  if (l == 0) return;
  Address block = addr;
  // Parsing needs the real address, but the list is given addr itself, so that it owns the handle.
  if (storage::IsVHandle(addr)) {
    block = storage::VLock(addr);
    storage::VUnlock(addr);
  }
  const Delims d = MakeDelims(delim1, delim2);
  std::uint32_t n = 0;
  bool parse = true;
  if ((d.len1 > 0 || d.len2 > 0) && recSize > 0) {
    Report("Delim-RecSize conflict");
    parse = false;
  } else if (recSize > 0) {
    n = size / recSize;
  } else {
    n = delimCount != kUncounted ? delimCount : Count(platform::PtrAs<unsigned char>(block), size, d.d2, d.len2);
  }
  if (parse && n * kNodeSize > 65535) {
    Report("RecSize too small");
    parse = false;
  }
  if (!parse) n = 0;
  // Own changes ListStatus through its list calls; the saved value is put back for a block that is
  // not parsed.
  const std::uint8_t status = ListStatus;
  Address nodes = 0;
  if (!Own(l, nodes, n, addr, size)) {
    List empty = l;
    H(empty)->blockList = 0;
    DisposeList(empty);
    l = 0;
    ListStatus = kListNoMemory;
    return;
  }
  ListStatus = status;
  if (!parse || n == 0) {
    if (parse) ListStatus = kListOk;
    return;
  }
  Parser p{platform::PtrAs<unsigned char>(block), block, size, d,
           static_cast<std::uint16_t>(kind) < kFirstGivenKind, kind, recSize, nodes, n};
  // Records have no kind bytes, whatever the kind argument is.
  if (recSize > 0) p.kindsStored = false;
  p.ParseList(l, p.kindsStored ? 2 : 0);
  if (p.noMemory) return Abandon(l);
  // Size 10 with records of 4 gives two elements; the 2 bytes left over belong to none and are
  // reported.
  if (recSize > 0 && size % recSize != 0) {
    ListStatus = kListShorter;
    Report("Bad Recsize");
  } else {
    ListStatus = kListOk;
  }
}

void ListToBlock(List l, text::CharsView delim1, text::CharsView delim2, Address& addr,
                 std::uint16_t& size, std::uint16_t& recSize) {
  std::int32_t nElems = 0;
  std::uint16_t nLists = 0;
  std::int32_t memBytes = 0;
  const std::int32_t dataBytes = MeasureList(l, nElems, nLists, memBytes);
  // The limit comes from the 16-bit size and is tested before the cast, which would cut a larger
  // value.
  if (dataBytes > 65535 || !storage::DosAvail(static_cast<std::uint16_t>(dataBytes))) {
    ListStatus = kListNoMemory;
    return;
  }
  const Delims d = MakeDelims(delim1, delim2);
  std::int64_t extra = 0;
  if (d.len1 > 0 || d.len2 > 0) {
    if (nElems > 65535) {
      ListStatus = kListNoMemory;
      return;
    }
    // Three elements with two different 2-byte delimiters add 3 * (2 + 2 + 2) = 18 bytes; with
    // equal delimiters they add 6.
    extra = std::int64_t{d.len1} * nElems;
    if (d.withKinds) extra += (std::int64_t{d.len2} + 2) * nElems;
  }
  const std::int64_t total = dataBytes + extra;
  if (total > 65535) {
    ListStatus = kListNoMemory;
    return;
  }
  if (!storage::DosAvail(static_cast<std::uint16_t>(total))) {
    ListStatus = kListNoMemory;
    Report("Lack Memory");
    return;
  }
  Address block = 0;
  storage::DosAlloc(block, static_cast<std::uint16_t>(total));
  const std::int32_t records = nElems - nLists;
  // Sub-list elements are left out of the division. 12 bytes for 3 elements give 4, while 13
  // bytes, or no such elements, give 0.
  recSize = records > 0 && total % records == 0 ? static_cast<std::uint16_t>(total / records) : 0;
  Writer w{platform::PtrAs<unsigned char>(block), static_cast<std::uint32_t>(total), 0, d};
  if (w.cap > 0) w.WriteList(l);
  // The results are set only after the block exists; the failing returns above leave the caller's
  // variables alone.
  addr = block;
  size = static_cast<std::uint16_t>(total);
  ListStatus = kListOk;
}

// A list that is not live gives zeros and still kListOk.
std::int32_t MeasureList(List l, std::int32_t& nElems, std::uint16_t& nLists, std::int32_t& memBytes) {
  nElems = 0;
  nLists = 0;
  memBytes = 0;
  std::int32_t bytes = 0;
  Measure(l, nElems, nLists, memBytes, bytes);
  ListStatus = kListOk;
  return bytes;
}

}  // namespace lists
