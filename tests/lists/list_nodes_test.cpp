// Placing a list's cursor: by position, as a read would leave it, and on a node the caller
// holds; the node walk that an array kept in step with the list is built from.
#include "lists/list_nodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_fixture.h"

namespace {

using namespace lists;
using listtest::Numbered;

class ListNodes : public listtest::ListTest {};

std::string Text(Node n) {
  std::string s(NodeSize(n), '\0');
  storage::VGet(NodeData(n), 0, s.data(), NodeSize(n));
  return s.substr(0, s.find('\0'));
}

TEST_F(ListNodes, PlacingByPositionLeavesTheCursorWhereAReadWould) {
  List l = Numbered(5);
  const struct {
    std::uint16_t pos;
    std::uint8_t status;
    std::uint16_t cursor;
    std::size_t reports;
  } cases[] = {{3, kListOk, 3, 0}, {5, kListOk, 5, 0}, {1, kListOk, 1, 0}, {9, kListPastEnd, 5, 1}};
  for (const auto& c : cases) {
    listtest::reports.clear();
    PlaceCursor(l, c.pos);
    EXPECT_EQ(ListStatus, c.status) << c.pos;
    EXPECT_EQ(CurrentIndex(l), c.cursor) << c.pos;
    EXPECT_EQ(Text(CursorNode(l)), std::to_string(c.cursor)) << c.pos;
    EXPECT_EQ(listtest::reports.size(), c.reports) << c.pos;
  }
  DisposeList(l);
}

TEST_F(ListNodes, ACursorPlacedOnAHeldNodeIsWhereTheNextReadStarts) {
  List l = Numbered(6);
  std::vector<Node> nodes;
  for (Node n = FirstNode(l); n != 0; n = NextNode(n)) nodes.push_back(n);
  ASSERT_EQ(nodes.size(), 6u);
  EXPECT_EQ(nodes.back(), LastNode(l));
  EXPECT_EQ(PrevNode(nodes[0]), 0u);
  PlaceCursor(l, 4, nodes[3]);
  EXPECT_EQ(CurrentIndex(l), 4);
  PlaceCursor(l, 2, 0);  // no node: nothing changes
  EXPECT_EQ(CurrentIndex(l), 4);
  char buf[8] = {};
  std::int16_t kind = 0;
  NextElmt(l, 1, buf, sizeof buf, kind);
  EXPECT_STREQ(buf, "5");
  EXPECT_TRUE(ListIsLive(l));
  DisposeList(l);
  EXPECT_FALSE(ListIsLive(l));
}

}  // namespace
