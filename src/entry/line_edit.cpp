// Entry of a text on one screen line.
#include "entry/line_edit.h"

#include <cstring>

#include "entry/entry_line.h"
#include "entry/sound.h"
#include "support/keyboard_ops.h"
#include "support/keys.h"

namespace entry {
namespace {

namespace key = support::key;

// The longest text the line entry keeps, pushed characters included.
inline constexpr std::size_t kLineCapacity = 256;

// The text during the entry: size characters, of which the first width are shown. With
// keepPushed, size is the text's capacity and characters pushed beyond width wait there.
struct Line {
  char text[kLineCapacity] = {};
  std::uint16_t width = 0;
  std::uint16_t size = 0;

  // The position after the last non-blank shown.
  std::uint16_t End() const {
    // The scan starts at width, so characters waiting beyond it do not count. A blank line gives
    // 0.
    std::uint16_t e = width;
    while (e > 0 && text[e - 1] == ' ') --e;
    return e;
  }
  bool Blank(std::uint16_t i) const { return text[i] == ' '; }
  // Everything up to size moves left, not just the shown part: this brings a pushed character back
  // into view at width - 1.
  void DeleteAt(std::uint16_t pos) {
    if (pos >= size) return;
    std::memmove(text + pos, text + pos + 1, size - pos - 1);
    text[size - 1] = ' ';
  }
  // The character at size - 1 drops out: with size 5, inserting X at 1 turns "abcde" into "aXbcd".
  void InsertAt(std::uint16_t pos, char c) {
    if (pos >= size) return;
    std::memmove(text + pos + 1, text + pos, size - pos - 1);
    text[pos] = c;
  }
};

// Skips the rest of the word, then the blanks: in "ab  cd" 0 goes to 4, and 4 to 6, the end of the
// text. A position at or past the end stays.
std::uint16_t NextWord(const Line& l, std::uint16_t pos) {
  const std::uint16_t end = l.End();
  while (pos < end && !l.Blank(pos)) ++pos;
  while (pos < end && l.Blank(pos)) ++pos;
  return pos;
}

// Blanks before pos go first, then the word before them: in "ab  cd" both 4 and 2 lead to 0, while
// 5 leads to 4.
std::uint16_t PreviousWord(const Line& l, std::uint16_t pos) {
  if (pos > l.width) pos = l.width;
  while (pos > 0 && l.Blank(pos - 1)) --pos;
  while (pos > 0 && !l.Blank(pos - 1)) --pos;
  return pos;
}

void Show(screen::Window window, const Line& l, std::uint16_t column, std::uint16_t row) {
  if (l.width > 0) screen::ScreenInterface.write(window, column, row, l.text, l.width);
}

}  // namespace

bool InsertMode = false;
bool OfferNextText = false;

void LineEdit(screen::Window window, text::CharsRef text, std::uint16_t column,
              std::uint16_t row, std::uint16_t width, std::uint16_t& position, bool& insertMode,
              bool keepPushed, std::uint16_t& key, const text::KeySet& allowedKeys,
              const text::KeySet& exitKeys) {
  const std::size_t capacity = text.cap < kLineCapacity ? text.cap : kLineCapacity;
  Line l;
  l.width = EntryWidth(window, capacity, width, column);
  l.size = keepPushed ? static_cast<std::uint16_t>(capacity) : l.width;
  const std::size_t len = text.Len() < l.size ? text.Len() : l.size;
  std::memset(l.text, ' ', l.size);
  std::memcpy(l.text, text.data, len);
  if (position > l.width) position = l.width;
  bool offered = OfferNextText;
  OfferNextText = false;

  CursorShape shape(window, insertMode ? kInsertCursor : kOverwriteCursor);
  text::KeySet keys = {};
  text::SetUnion(allowedKeys, exitKeys, keys);
  auto isExit = [&exitKeys](std::uint16_t k) { return text::InSet(exitKeys, k); };
  bool leave = false;
  bool dirty = true;
  while (!leave) {
    if (dirty) Show(window, l, column, row);
    dirty = false;
    screen::ScreenInterface.setCursor(window, static_cast<std::uint16_t>(column + position), row);
    key = support::ReadKey(keys);
    // Typed first, a character starts a new text in place of the one offered.
    if (offered && key >= 32 && key < 256 && key != key::kEsc && !isExit(key)) {
      std::memset(l.text, ' ', l.size);
      position = 0;
    }
    offered = false;
    switch (key) {
      case key::kLeft:
        if (position > 0) --position;
        else leave = isExit(key);
        break;
      case key::kRight:
        if (position + 1 < l.width) ++position;
        else leave = isExit(key);
        break;
      case key::kHome:
        if (isExit(key)) leave = true;
        else position = 0;
        break;
      case key::kEnd:
        if (isExit(key)) leave = true;
        else position = l.End();
        break;
      case key::kCtrlRight:
      case key::kTab:
        if ((key == key::kTab || position >= l.End()) && isExit(key)) leave = true;
        else position = NextWord(l, position);
        break;
      case key::kCtrlLeft:
      case key::kShiftTab:
        if ((key == key::kShiftTab || position == 0) && isExit(key)) leave = true;
        else position = PreviousWord(l, position);
        break;
      case key::kBackspace:
        if (position == 0) {
          leave = isExit(key);
        } else {
          --position;
          if (insertMode) l.DeleteAt(position);
          else l.text[position] = ' ';
          dirty = true;
        }
        break;
      case key::kDel:
        if (position < l.width) l.DeleteAt(position);
        dirty = true;
        break;
      case key::kIns:
        insertMode = !insertMode;
        shape.Set(insertMode ? kInsertCursor : kOverwriteCursor);
        break;
      case key::kAltE:
        if (position < l.size) std::memset(l.text + position, ' ', l.size - position);
        dirty = true;
        break;
      case key::kAltD:
        std::memset(l.text, ' ', l.size);
        position = 0;
        dirty = true;
        break;
      case key::kEsc:
        leave = true;
        break;
      default:
        if (isExit(key)) {
          leave = true;
        } else if (key < 256 && position < l.width) {
          if (insertMode) l.InsertAt(position, static_cast<char>(key));
          else l.text[position] = static_cast<char>(key);
          ++position;
          dirty = true;
        } else {
          ErrorBeep();
        }
    }
  }
  if (dirty) Show(window, l, column, row);
  std::memcpy(text.data, l.text, l.width);
  if (l.width < text.cap) std::memset(text.data + l.width, 0, text.cap - l.width);
}

void InitLineEdit() {
  InsertMode = false;
  OfferNextText = false;
}

}  // namespace entry
