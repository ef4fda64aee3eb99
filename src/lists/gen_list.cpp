// GenList core: creation, cursor seeking, access, insertion, replacement, deletion, disposal,
// joining, copying and the reachability check.
#include "lists/gen_list.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "lists/list_layout.h"
#include "storage/vstorage.h"
#include "support/error_report.h"

namespace lists {

std::uint8_t ListStatus = kListOk;
bool CheckCycles = false;

using namespace layout;
using platform::Address;

namespace {

void ReportUninit(const char* operation) {
  char message[48];
  std::snprintf(message, sizeof message, "Uninit. list in %s", operation);
  ListStatus = kListNotList;
  Report(message);
}

void ReportSpot(std::uint16_t pos) {
  char message[40];
  std::snprintf(message, sizeof message, "Can't move to list spot %u", static_cast<unsigned>(pos));
  Report(message);
}

// Seeks and reports a failure. On failure the cursor stays where Seek left it (the last
// element past the end, unchanged for position 0) and ListStatus keeps 4 or 5.
bool SeekReport(Header& h, std::uint16_t pos) {
  if (Seek(h, pos)) return true;
  std::uint8_t status = ListStatus;
  ReportSpot(pos);
  ListStatus = status;
  return false;
}

// The copy-out rule shared by GetElmt (stringAllowance) and NextElmt.
void CopyOut(const Node& n, void* buf, std::uint16_t cap, bool stringAllowance, const char* overflow) {
  if (n.size == cap) {
    storage::VGet(n.data, 0, buf, cap);
    ListStatus = kListOk;
  } else if (n.size < cap) {
    storage::VGet(n.data, 0, buf, n.size);
    if (n.kind == kString) static_cast<char*>(buf)[n.size] = 0;
    ListStatus = kListShorter;
  } else {
    storage::VGet(n.data, 0, buf, cap);
    if (stringAllowance && n.kind == kString && n.size == cap + 1u) {
      ListStatus = kListOk;
    } else {
      ListStatus = kListLonger;
      Report(overflow);
    }
  }
}

// Frees one node that has been unlinked, disposing the sub-list it holds.
void FreeNode(Address a) {
  Node& n = *N(a);
  if (n.kind == kSubList) {
    List child = ChildOf(n);
    if (Live(child)) {
      H(child)->parent = 0;
      DisposeList(child);
    }
  }
  if (n.inBlock == 0) {
    storage::VDeallocate(n.data, n.size);
    storage::DosDealloc(a, kNodeSize);
  }
}

// Deletes up to count elements from the cursor node, which has position curIndex.
void DeleteFromCursor(Header& h, std::uint16_t count) {
  std::uint16_t pos = h.curIndex;
  Address before = N(h.cur)->prev;
  Address a = h.cur;
  std::uint16_t deleted = 0;
  while (a != 0 && deleted < count) {
    Address next = N(a)->next;
    FreeNode(a);
    a = next;
    ++deleted;
  }
  h.count = static_cast<std::uint16_t>(h.count - deleted);
  if (before != 0) N(before)->next = a; else h.first = a;
  if (a != 0) N(a)->prev = before; else h.last = before;
  if (a != 0) {
    h.cur = a;
    h.curIndex = pos;
  } else {
    h.cur = before;
    h.curIndex = static_cast<std::uint16_t>(pos - 1);
  }
  ListStatus = kListOk;
}

// The lists of a tree being disposed, in the order found: the first few in place, so that
// disposing a list without sub-lists asks the host for no memory.
class ListsToFree {
 public:
  explicit ListsToFree(List root) { push_back(root); }
  std::size_t size() const { return count_; }
  List operator[](std::size_t i) const { return i < kInPlace ? first_[i] : more_[i - kInPlace]; }
  void push_back(List l) {
    if (count_ < kInPlace) {
      first_[count_] = l;
    } else {
      more_.push_back(l);
    }
    ++count_;
  }

 private:
  static constexpr std::size_t kInPlace = 8;
  List first_[kInPlace] = {};
  std::vector<List> more_;
  std::size_t count_ = 0;
};

// The whole tree l belongs to, searched for x; a visited set keeps a damaged (cyclic)
// structure from looping.
bool TreeHolds(List x, List l) {
  std::unordered_set<List> seen;
  List root = l;
  while (Live(root) && H(root)->parent != 0 && Live(H(root)->parent) && seen.insert(root).second)
    root = H(root)->parent;
  seen.clear();
  std::vector<List> todo{root};
  while (!todo.empty()) {
    List cur = todo.back();
    todo.pop_back();
    if (cur == x) return true;
    if (!Live(cur) || !seen.insert(cur).second) continue;
    for (Address a = H(cur)->first; a != 0; a = N(a)->next) {
      if (N(a)->kind != kSubList) continue;
      List child = ChildOf(*N(a));
      if (child == x) return true;
      if (child != 0) todo.push_back(child);
    }
  }
  return false;
}

// A list holding itself or one of its ancestors would make every later walk, copy and
// disposal run forever, so that much is refused whether or not CheckCycles is set; the
// parent chain is climbed within a bound, as a damaged chain may loop.
bool Encloses(List child, List l) {
  int depth = 0;
  for (List up = l; Live(up) && depth < 65536; up = H(up)->parent, ++depth)
    if (up == child) return true;
  return false;
}

bool WouldCycle(List child, List l) {
  if (child == 0 || !(Encloses(child, l) || (CheckCycles && ListReaches(child, l)))) return false;
  Report("Can't insert a list into itself");
  ListStatus = kListCycle;
  return true;
}

std::uint16_t StoredSize(const void* data, std::uint16_t size, std::int16_t kind) {
  if (kind != kString) return size;
  const void* z = std::memchr(data, 0, size);
  std::size_t len = z ? static_cast<std::size_t>(static_cast<const char*>(z) - static_cast<const char*>(data)) : size;
  if (len > 65534) len = 65534;  // room for the 0 byte
  return static_cast<std::uint16_t>(len + 1);
}

// Copies n bytes (the string's characters and a 0 byte for kind -2) into storage h. The copy
// takes no lock: in expanded memory it then maps nothing, so that data lying in the page frame
// (an element's address passed on) stays in place while it is read, and the block's old bytes
// are never fetched only to be overwritten.
void StoreData(storage::Handle h, const void* data, std::uint16_t n, std::int16_t kind) {
  if (kind == kString) {
    static constexpr unsigned char kEnd = 0;
    if (n > 1) storage::VPut(h, 0, data, static_cast<std::uint16_t>(n - 1u));
    if (n != 0) storage::VPut(h, static_cast<std::uint16_t>(n - 1u), &kEnd, 1);
  } else if (n != 0) {
    storage::VPut(h, 0, data, n);
  }
}

}  // namespace

namespace layout {

SeekStart lastSeekStart = SeekStart::kFirst;

void Report(const char* message) { support::ReportError(text::CharsView(message, std::strlen(message))); }

bool Seek(Header& h, std::uint16_t n) {
  if (n == 0) {
    ListStatus = kListPosZero;
    return false;
  }
  if (n > h.count) {
    h.cur = h.last;
    h.curIndex = h.count;
    ListStatus = kListPastEnd;
    return false;
  }
  const unsigned fromFirst = n - 1u;
  const unsigned fromLast = h.count - n;
  const bool haveCursor = h.cur != 0 && h.curIndex != 0;
  const unsigned fromCursor = !haveCursor ? 0xFFFFFFFFu : (n > h.curIndex ? n - h.curIndex : h.curIndex - n);
  Address a = h.cur;
  unsigned index = h.curIndex;
  lastSeekStart = SeekStart::kCursor;
  if (fromFirst <= fromLast) {
    if (!(haveCursor && fromCursor < fromFirst)) {
      a = h.first;
      index = 1;
      lastSeekStart = SeekStart::kFirst;
    }
  } else if (!(haveCursor && fromCursor < fromLast)) {
    a = h.last;
    index = h.count;
    lastSeekStart = SeekStart::kLast;
  }
  while (index < n) {
    a = N(a)->next;
    ++index;
  }
  while (index > n) {
    a = N(a)->prev;
    --index;
  }
  h.cur = a;
  h.curIndex = n;
  ListStatus = kListOk;
  return true;
}

}  // namespace layout

void InitGenList() {
  ListStatus = kListOk;
  CheckCycles = false;
}

void SetNoList(List& l) { l = 0; }

bool IsList(List l) {
  bool live = Live(l);
  ListStatus = live ? kListOk : kListNotList;
  return live;
}

void NewList(List& l) {
  Address a = 0;
  if (!storage::DosAvail(kHeaderSize)) {
    l = 0;
    ListStatus = kListNoMemory;
    Report("Lack Memory");
    return;
  }
  storage::DosAlloc(a, kHeaderSize);
  *H(a) = Header{0, kMagic, 0, 0, 0, 0, 0, 0};
  l = a;
  ListStatus = kListOk;
}

std::uint16_t ListLength(List l) {
  if (!Live(l)) {
    ReportUninit("ListLength");
    return 0;
  }
  return H(l)->count;
}

std::uint16_t CurrentIndex(List l) { return Live(l) ? H(l)->curIndex : 0; }

bool IsRootList(List l) { return Live(l) && H(l)->parent == 0; }

void GetElmt(List l, std::uint16_t pos, void* buf, std::uint16_t cap, std::int16_t& kind) {
  if (!Live(l)) return ReportUninit("Get");
  Header& h = *H(l);
  bool found = SeekReport(h, pos);
  if (h.cur == 0) return;
  std::uint8_t seekStatus = ListStatus;
  const Node& n = *N(h.cur);
  kind = n.kind;
  CopyOut(n, buf, cap, true, "GetElmt Overflow");
  if (!found) ListStatus = seekStatus;
}

void GetElmt(List l, std::uint16_t pos, text::CharsRef buf, std::int16_t& kind) {
  GetElmt(l, pos, buf.data, static_cast<std::uint16_t>(buf.cap > 65535 ? 65535 : buf.cap), kind);
}

void GetElmtAddr(List l, std::uint16_t pos, Address& addr, std::uint16_t& size, std::int16_t& kind) {
  if (!Live(l)) return ReportUninit("Get");
  Header& h = *H(l);
  SeekReport(h, pos);
  if (h.cur == 0) return;
  const Node& n = *N(h.cur);
  addr = storage::VLock(n.data);
  storage::VUnlock(n.data);
  size = n.size;
  kind = n.kind;
}

std::string_view StringElementText(List l, std::uint16_t pos) {
  Address addr = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  GetElmtAddr(l, pos, addr, size, kind);
  if (addr == 0 || kind != kString) return {};
  const char* p = static_cast<const char*>(platform::Ptr(addr));
  return std::string_view(p, strnlen(p, size));
}

void PlaceCursor(List l, std::uint16_t pos) {
  if (!Live(l)) return ReportUninit("PlaceCursor");
  SeekReport(*H(l), pos);
}

void GetChildList(List l, std::uint16_t pos, List& child) {
  if (!Live(l)) return ReportUninit("GetChildList");
  Header& h = *H(l);
  bool found = SeekReport(h, pos);
  if (h.cur == 0) return;
  std::uint8_t seekStatus = ListStatus;
  const Node& n = *N(h.cur);
  if (n.kind != kSubList || n.size != 4) {
    ListStatus = kListNotSubList;
    Report("Non-list passed to GetChildList");
    return;
  }
  child = ChildOf(n);
  ListStatus = found ? std::uint8_t{kListOk} : seekStatus;
}

void NextElmt(List l, std::int16_t step, void* buf, std::uint16_t cap, std::int16_t& kind) {
  if (!Live(l)) return ReportUninit("Next");
  Header& h = *H(l);
  if (h.cur == 0) {
    ListStatus = kListPastEnd;  // an empty list has no element to give
    return;
  }
  Address a = h.cur;
  unsigned index = h.curIndex;
  if (step >= 0) {
    for (int i = 0; i < step && N(a)->next != 0; ++i, ++index) a = N(a)->next;
  } else {
    for (int i = 0; i > step && N(a)->prev != 0; --i, --index) a = N(a)->prev;
  }
  h.cur = a;
  h.curIndex = static_cast<std::uint16_t>(index);
  const Node& n = *N(a);
  kind = n.kind;
  CopyOut(n, buf, cap, false, "Overflow in NextElmt");
}

void NextElmt(List l, std::int16_t step, text::CharsRef buf, std::int16_t& kind) {
  NextElmt(l, step, buf.data, static_cast<std::uint16_t>(buf.cap > 65535 ? 65535 : buf.cap), kind);
}

void InsertBlock(const void* data, std::uint16_t size, std::int16_t kind, List l, std::uint16_t pos) {
  List child = 0;
  if (kind == kSubList && size == 4) std::memcpy(&child, data, 4);
  // A cycle would make every later walk and the disposal run forever, so it is refused.
  if (kind == kSubList && WouldCycle(child, l)) return;
  ListStatus = kListOk;
  if (!Live(l)) return ReportUninit("Insert");
  Header& h = *H(l);
  if (h.count == 65535) {
    ListStatus = kListNoMemory;
    Report("Lack Memory");
    return;
  }
  const std::uint16_t n = StoredSize(data, size, kind);
  storage::Handle store = 0;
  if (!storage::VAllocate(store, n)) {
    ListStatus = kListNoMemory;
    Report("Lack Memory");
    return;
  }
  StoreData(store, data, n, kind);
  Seek(h, pos);
  if (ListStatus == kListPosZero) {
    storage::VDeallocate(store, n);
    Report("GenList ref. out of range");
    return;
  }
  // The allocator leaves the address 0 when there is no room: no question asked first.
  Address a = 0;
  storage::DosAlloc(a, kNodeSize);
  if (a == 0) {
    storage::VDeallocate(store, n);
    ListStatus = kListNoMemory;
    Report("Lack Memory");
    return;
  }
  Node& node = *N(a);
  node = Node{0, n, 0, 0, kind, store};
  if (h.count == 0) {
    h.first = h.last = h.cur = a;
    h.curIndex = 1;
  } else if (ListStatus == kListPastEnd) {
    node.prev = h.last;
    N(h.last)->next = a;
    h.last = h.cur = a;
    h.curIndex = static_cast<std::uint16_t>(h.count + 1);
  } else {
    Node& at = *N(h.cur);
    node.prev = at.prev;
    node.next = h.cur;
    if (at.prev != 0) N(at.prev)->next = a; else h.first = a;
    at.prev = a;
    h.cur = a;  // curIndex stays pos
  }
  ++h.count;
  if (kind == kSubList && Live(child)) H(child)->parent = l;
  ListStatus = kListOk;
}

void Insert(text::CharsView data, std::int16_t kind, List l, std::uint16_t pos) {
  InsertBlock(data.data, static_cast<std::uint16_t>(data.cap > 65535 ? 65535 : data.cap), kind, l, pos);
}

void ReplaceBlock(const void* data, std::uint16_t size, std::int16_t kind, List l, std::uint16_t pos) {
  ListStatus = kListOk;
  if (!Live(l)) return ReportUninit("Replace");
  Header& h = *H(l);
  const bool found = SeekReport(h, pos);
  if (h.cur == 0) return;
  const std::uint8_t seekStatus = ListStatus;
  const Address a = h.cur;
  Node* node = N(a);

  List oldChild = node->kind == kSubList ? ChildOf(*node) : 0;
  List newChild = 0;
  if (kind == kSubList && size == 4) std::memcpy(&newChild, data, 4);
  const bool dropOld = oldChild != 0 && oldChild != newChild;
  if (kind == kSubList && newChild != 0 && newChild != oldChild && WouldCycle(newChild, l)) return;

  // Storage is secured before the old child goes, so a refusal leaves the element whole.
  std::uint16_t n = size;
  bool inPlace = false;
  if (kind == kString) {
    n = StoredSize(data, size, kind);
    inPlace = n <= node->size;
  }
  storage::Handle store = node->data;
  const bool resize = !inPlace && n != node->size;
  if (resize) {
    if ((node->inBlock != 0 && !storage::DosAvail(kNodeSize)) || !storage::VAllocate(store, n)) {
      ListStatus = kListNoMemory;
      Report("Lack Memory");
      return;
    }
  }
  if (dropOld) {
    if (Live(oldChild)) {
      H(oldChild)->parent = 0;
      DisposeList(oldChild);
    }
  }
  node = N(a);
  if (inPlace) {
    StoreData(node->data, data, n, kind);  // the characters and their 0 byte
    node->kind = kind;
    ListStatus = n < node->size ? kListShorter : kListOk;
    if (!found) ListStatus = seekStatus;
    return;
  }
  if (resize) {
    // The bytes go in before the old storage is freed: they may be taken from it.
    StoreData(store, data, n, kind == kString ? kString : 0);
    if (node->inBlock != 0) {
      Address own = 0;
      storage::DosAlloc(own, kNodeSize);
      *N(own) = *node;
      N(own)->inBlock = 0;
      if (node->prev != 0) N(node->prev)->next = own; else h.first = own;
      if (node->next != 0) N(node->next)->prev = own; else h.last = own;
      h.cur = own;
      node = N(own);
    } else {
      storage::VDeallocate(node->data, node->size);
    }
    node->size = n;
    node->data = store;
  } else {
    StoreData(node->data, data, n, kind == kString ? kString : 0);
  }
  node->kind = kind;
  if (kind == kSubList && Live(newChild)) H(newChild)->parent = l;
  ListStatus = found ? std::uint8_t{kListOk} : seekStatus;
}

void Replace(text::CharsView data, std::int16_t kind, List l, std::uint16_t pos) {
  ReplaceBlock(data.data, static_cast<std::uint16_t>(data.cap > 65535 ? 65535 : data.cap), kind, l, pos);
}

void SetElmtKind(List& l, std::uint16_t pos, std::int16_t kind) {
  if (!Live(l)) return ReportUninit("SetElmtKind");
  Header& h = *H(l);
  const bool found = SeekReport(h, pos);
  if (h.cur == 0) return;
  N(h.cur)->kind = kind;
  if (found) ListStatus = kListOk;
}

void Delete(List l, std::uint16_t pos, std::uint16_t count) {
  if (!Live(l)) return ReportUninit("Delete");
  Header& h = *H(l);
  if (count == 0) {
    ListStatus = kListOk;
    return;
  }
  if (pos > h.count) {
    ListStatus = kListPastEnd;
    Report("GenList ref. out of range");
    return;
  }
  // Position 0 names no element: deleting from wherever the cursor happens to be would
  // destroy data the caller never pointed at.
  if (!SeekReport(h, pos)) return;
  DeleteFromCursor(h, count);
}

void DisposeList(List& l) {
  if (!Live(l)) {
    ListStatus = kListNotList;
    return;
  }
  if (H(l)->parent != 0) {
    // The parent's element still refers to this list; freeing it would leave that reference
    // dangling, so the list stays alive and the parent keeps owning it.
    Report("Disposal of sublist before parent");
    return;
  }
  // One pass over each list's nodes frees what was allocated for single elements and
  // collects the sub-lists, without recursion: a block may nest thousands of levels. Headers
  // and blocks go afterwards, deepest lists first, since sub-list nodes may lie in a node
  // array that an ancestor owns.
  ListsToFree tree(l);
  H(l)->magic = 0;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (Address a = H(tree[i])->first; a != 0;) {
      Node& n = *N(a);
      const Address next = n.next;
      if (next != 0) __builtin_prefetch(N(next));  // it comes in while this node is freed
      if (n.kind == kSubList) {
        List child = ChildOf(n);
        if (Live(child)) {
          H(child)->magic = 0;  // taken once even if a damaged tree holds it twice
          tree.push_back(child);
        }
      }
      if (n.inBlock == 0) {
        storage::VDeallocate(n.data, n.size);
        Address own = a;
        storage::DosDealloc(own, kNodeSize);
      }
      a = next;
    }
  }
  for (std::size_t i = tree.size(); i-- > 0;) {
    List blocks = H(tree[i])->blockList;
    if (Live(blocks)) {
      for (Address a = H(blocks)->first; a != 0; a = N(a)->next) {
        BlockRecord r{};
        storage::VGet(N(a)->data, 0, &r, sizeof r);
        Address nodes = r.nodes;
        storage::DosDealloc(nodes, r.nodesSize);
        storage::VDeallocate(r.data, r.dataSize);
      }
      H(blocks)->parent = 0;
      DisposeList(blocks);
    }
    Address header = tree[i];
    storage::DosDealloc(header, kHeaderSize);
  }
  l = 0;
  ListStatus = kListOk;
}

namespace {
void JoinLists(List& from, List& into, std::uint16_t pos, bool reparent);
}  // namespace

void Join(List& from, List& into, std::uint16_t pos) { JoinLists(from, into, pos, true); }

void layout::AppendFlat(List& from, List& into) { JoinLists(from, into, 65535, false); }

namespace {
void JoinLists(List& from, List& into, std::uint16_t pos, bool reparent) {
  if (!Live(from) || !Live(into)) return ReportUninit("Join");
  // from's header goes at the end, so a list that its parent still holds cannot be joined
  // away; and into must not lie inside from, or the moved elements would contain into.
  if (H(from)->parent != 0) {
    Report("Disposal of sublist before parent");
    return;
  }
  int depth = 0;  // bounded: a damaged parent chain must not loop forever
  for (List up = into; Live(up) && depth < 65536; up = H(up)->parent, ++depth) {
    if (up == from) {
      ListStatus = kListCycle;
      Report("Can't insert a list into itself");
      return;
    }
  }
  Header& f = *H(from);
  Header& t = *H(into);
  if (unsigned{f.count} + t.count > 65535) {
    Report("Join too long");
    return;
  }
  if (f.count > 0) {
    for (Address a = reparent ? f.first : 0; a != 0; a = N(a)->next) {
      if (N(a)->kind != kSubList) continue;
      List child = ChildOf(*N(a));
      if (Live(child)) H(child)->parent = into;
    }
    if (t.count == 0) {
      t.first = f.first;
      t.last = f.last;
    } else if (pos > t.count) {
      N(t.last)->next = f.first;
      N(f.first)->prev = t.last;
      t.last = f.last;
    } else if (pos <= 1) {
      N(f.last)->next = t.first;
      N(t.first)->prev = f.last;
      t.first = f.first;
    } else {
      Seek(t, pos);
      Node& at = *N(t.cur);
      N(at.prev)->next = f.first;
      N(f.first)->prev = at.prev;
      N(f.last)->next = t.cur;
      at.prev = f.last;
    }
    t.count = static_cast<std::uint16_t>(t.count + f.count);
    t.cur = t.first;
    t.curIndex = 1;
  }
  // The blocks the moved nodes lie in go with them.
  if (Live(f.blockList) && H(f.blockList)->count > 0) {
    if (!Live(t.blockList)) {
      t.blockList = f.blockList;
      f.blockList = 0;
    } else {
      List moved = f.blockList;
      List owner = t.blockList;
      Join(moved, owner, 65535);
      f.blockList = 0;
    }
  }
  if (Live(f.blockList)) {
    List empty = f.blockList;
    DisposeList(empty);
  }
  f.magic = 0;
  Address a = from;
  storage::DosDealloc(a, kHeaderSize);
  from = 0;
  ListStatus = kListOk;
}

}  // namespace

void Copy(List src, List& dst) {
  ListStatus = kListOk;
  if (!Live(src)) return ReportUninit("Copy");
  NewList(dst);
  if (ListStatus != kListOk) return;
  std::vector<unsigned char> bytes;
  std::uint16_t pos = 0;
  for (Address a = H(src)->first; a != 0; a = N(a)->next) {
    const Node n = *N(a);
    ++pos;
    if (n.kind == kSubList) {
      List child = ChildOf(n);
      List copy = 0;
      if (Live(child)) {
        Copy(child, copy);
        if (ListStatus != kListOk) break;
      }
      InsertBlock(&copy, 4, kSubList, dst, pos);
      if (ListStatus != kListOk) {
        if (copy != 0) {
          H(copy)->parent = 0;
          DisposeList(copy);
          ListStatus = kListNoMemory;
        }
        break;
      }
      continue;
    }
    // Copied out first: the new element's storage is locked while the bytes go in.
    bytes.resize(n.size + 1u);
    storage::VGet(n.data, 0, bytes.data(), n.size);
    InsertBlock(bytes.data(), n.size, n.kind, dst, pos);
    if (ListStatus != kListOk) break;
  }
  if (ListStatus != kListOk) {
    const std::uint8_t status = ListStatus;
    DisposeList(dst);
    ListStatus = status;
    return;
  }
  if (H(dst)->count > 0) Seek(*H(dst), 1);
}

bool ListReaches(List x, List l) {
  bool hit = x == l || (CheckCycles && TreeHolds(x, l));
  if (hit) ListStatus = kListCycle;
  return hit;
}

}  // namespace lists
