// FindInList and SortList.
#include "lists/block_ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lists/list_layout.h"
#include "storage/vstorage.h"

namespace lists {

using namespace layout;
using platform::Address;

namespace {

bool Contains(const Node& n, const char* pat, std::size_t len, std::uint16_t& at) {
  if (len > n.size) return false;
  const auto* p = platform::PtrAs<const unsigned char>(storage::VLock(n.data));
  bool found = false;
  for (std::size_t i = 0; i + len <= n.size; ++i) {
    if (len == 0 || (p[i] == static_cast<unsigned char>(pat[0]) && std::memcmp(p + i, pat, len) == 0)) {
      at = static_cast<std::uint16_t>(i);
      found = true;
      break;
    }
  }
  storage::VUnlock(n.data);
  return found;
}

Address DataAddress(const Node& n) {
  Address a = storage::VLock(n.data);
  storage::VUnlock(n.data);
  return a;
}

}  // namespace

std::uint16_t FindInList(text::CharsView pattern, List l, std::uint16_t from, std::uint16_t to,
                         std::uint16_t& offset) {
  if (!Live(l)) {
    ListStatus = kListNotList;
    return 0;
  }
  Header& h = *H(l);
  if (h.count == 0) {
    ListStatus = kListOk;
    return 0;
  }
  if (!Seek(h, from)) return 0;
  const std::size_t len = pattern.Len();
  const bool forward = to > from;
  Address a = h.cur;
  unsigned index = h.curIndex;
  for (;;) {
    h.cur = a;
    h.curIndex = static_cast<std::uint16_t>(index);
    std::uint16_t at = 0;
    if (Contains(*N(a), pattern.data, len, at)) {
      offset = at;
      ListStatus = kListOk;
      return static_cast<std::uint16_t>(index);
    }
    if (index == to) break;
    Address next = forward ? N(a)->next : N(a)->prev;
    if (next == 0) break;
    a = next;
    index = forward ? index + 1 : index - 1;
  }
  ListStatus = kListOk;
  return 0;
}

void SortList(List l, CompareProc compare) {
  if (!Live(l) || H(l)->count < 2) return;
  Header& h = *H(l);
  // The nodes are put in order and relinked: exchanging contents between nodes would move
  // an element of a block's node array onto a node of its own, or the other way round, and
  // disposal would then free the wrong memory.
  std::vector<Address> nodes;
  nodes.reserve(h.count);
  for (Address a = h.first; a != 0; a = N(a)->next) nodes.push_back(a);
  // A merge sort: n log n also on sorted input, and safe with an inconsistent comparison.
  std::stable_sort(nodes.begin(), nodes.end(), [compare](Address a, Address b) {
    const Node& x = *N(a);
    const Node& y = *N(b);
    return compare(DataAddress(y), y.size, DataAddress(x), x.size) > 0;
  });
  Address prev = 0;
  for (Address a : nodes) {
    N(a)->prev = prev;
    if (prev != 0) N(prev)->next = a;
    prev = a;
  }
  N(prev)->next = 0;
  h.first = nodes.front();
  h.last = nodes.back();
  h.cur = nodes[h.curIndex - 1u];
}

}  // namespace lists
