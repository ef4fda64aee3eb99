// A list's element nodes read from outside the list modules, and the cursor placed on one.
#include "lists/list_nodes.h"

#include "lists/list_layout.h"

namespace lists {

static_assert(kNodeBytes == layout::kNodeSize);

bool ListIsLive(List l) { return layout::Live(l); }

Node FirstNode(List l) { return layout::H(l)->first; }
Node LastNode(List l) { return layout::H(l)->last; }
Node CursorNode(List l) { return layout::H(l)->cur; }
Node NextNode(Node n) { return layout::N(n)->next; }
Node PrevNode(Node n) { return layout::N(n)->prev; }

std::uint16_t NodeSize(Node n) { return layout::N(n)->size; }
storage::Handle NodeData(Node n) { return layout::N(n)->data; }

void PlaceCursor(List l, std::uint16_t pos, Node n) {
  if (n == 0) return;
  layout::Header& h = *layout::H(l);
  h.cur = n;
  h.curIndex = pos;
}

}  // namespace lists
