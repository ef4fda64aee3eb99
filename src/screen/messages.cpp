// The message repertoire: ShowMessage and the message box it shows its lines in.
#include "screen/messages.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "lists/block_ops.h"
#include "lists/text_file.h"
#include "lists/text_lines.h"
#include "lists/text_reflow.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "screen/video_layer.h"
#include "screen/window_prims.h"
#include "support/error_report.h"
#include "support/keyboard_ops.h"
#include "text/strings.h"

namespace screen {

namespace {

constexpr char kRepertoire[] = "rprtoire.msg";
constexpr char kMissing[] = "  please note this error name";

lists::List repertoire = 0;

bool Empty(lists::List l) { return !lists::IsList(l) || lists::ListLength(l) == 0; }

void LoadRepertoire() {
  if (!Empty(repertoire)) return;
  if (lists::IsList(repertoire)) lists::DisposeList(repertoire);
  lists::List l = 0;
  // A repertoire that cannot be read behaves as an empty one: every name is then missing.
  if (lists::ReadTextFile(text::CharsView(kRepertoire), l) != 0) {
    if (lists::IsList(l)) lists::DisposeList(l);
    l = 0;
  }
  repertoire = l;
}

bool HasColon(lists::List l, std::uint16_t pos) {
  std::uint16_t offset = 0;
  return lists::FindInList(text::CharsView(":"), l, pos, pos, offset) == pos;
}

// The string element i of lines, cut to what out holds (the box cuts it to its width
// anyway), or an empty line for any other kind.
void LineOf(const void* context, std::uint16_t i, text::CharsRef out) {
  auto l = *static_cast<const lists::List*>(context);
  platform::Address addr = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  lists::GetElmtAddr(l, i, addr, size, kind);
  std::size_t n = kind == lists::kString && addr != 0 ? size : 0;
  if (n > out.cap - 1) n = out.cap - 1;
  if (n > 0) std::memcpy(out.data, platform::Ptr(addr), n);
  out.data[n] = 0;
}

}  // namespace

void MessageBox(std::uint8_t position, lists::List lines, const text::KeySet& keys,
                std::uint16_t& key) {
  std::uint16_t longest = lists::IsList(lines) ? lists::MaxLineLength(lines) : 0;
  std::uint16_t room = static_cast<std::uint16_t>(screen::Columns() - 47);
  std::uint16_t w = longest < room ? longest : room;
  // The lines are reflowed to the inner width itself: the box already keeps a blank column on
  // either side, and reflowing two narrower would cut even the longest line of a message that
  // fits, so that no one-line message could be shown whole.
  if (w > 0 && lists::IsList(lines) && lists::ListLength(lines) > 0) {
    std::uint16_t line = 1, cursorLine = 0, cursorCol = 0;
    std::int32_t lineDelta = 0, charDelta = 0, cursorOffset = 0;
    lists::ReflowParagraph(lines, 0, w, line, cursorLine, cursorCol, lineDelta, charDelta,
                           cursorOffset);
  }
  std::uint16_t count = lists::IsList(lines) ? lists::ListLength(lines) : 0;
  std::uint16_t most = static_cast<std::uint16_t>(screen::Rows() - 17);
  std::uint16_t h = count < most ? count : most;
  screen::ShowMessageWindow(position, w, h, LineOf, &lines, keys, key);
}

void ShowMessage(text::CharsView name) {
  LoadRepertoire();
  text::Chars<81> key;
  text::AssignCut(name, text::CharsRef(key.s, 80));
  key[79] = 0;
  std::size_t n = key.Len();
  if (n == 0 || key[n - 1] != ':') text::Append(key, ":");

  std::uint16_t offset = 0;
  std::uint16_t at = 0;
  if (!Empty(repertoire)) {
    at = lists::FindInList(key, repertoire, 1, lists::ListLength(repertoire), offset);
  }
  if (at == 0 || offset != 0) {
    text::Chars<128> text;
    text::Concat(name, ":", text);
    text::Append(text, kMissing);
    support::ReportError(text);
    return;
  }

  lists::List shown = 0;
  lists::NewList(shown);
  std::uint16_t last = lists::ListLength(repertoire);
  for (std::uint16_t i = at; i <= last; ++i) {
    if (i > at && HasColon(repertoire, i)) break;
    // A line is taken whole however long it is: the message box reflows it to its width.
    platform::Address addr = 0;
    std::uint16_t size = 0;
    std::int16_t kind = 0;
    lists::GetElmtAddr(repertoire, i, addr, size, kind);
    std::vector<char> line(size + 1u, 0);
    if (addr != 0 && size > 0) std::memcpy(line.data(), platform::Ptr(addr), size);
    lists::Insert(text::CharsView(line.data(), line.size()), lists::kString, shown,
                  static_cast<std::uint16_t>(lists::ListLength(shown) + 1));
  }
  std::uint16_t answer = 0;
  MessageBox(6, shown, support::AnyKey, answer);
  lists::DisposeList(shown);
  // Ended at the message's question: an abort, never a success.
  if (support::CapKey(answer) != 'C') platform::Exit(support::kExitAborted);
}

void InitMessages() {
  // Tests reset memory between cases, so the old list is forgotten rather than disposed.
  repertoire = 0;
}

}  // namespace screen
