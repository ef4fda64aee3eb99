// Calculator-style entry of numbers.
#include "entry/num_edit.h"

#include <cstring>

#include "entry/entry_line.h"
#include "entry/sound.h"
#include "support/keyboard_ops.h"
#include "support/keys.h"

namespace entry {
namespace {

inline constexpr std::uint16_t kNumberCursor = 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number being edited: width characters, right-aligned, and where the point stands.
struct Number {
  char text[kEntryTextLength] = {};
  std::uint16_t width = 0;
  std::uint16_t point = 0;   // position of the point; the width for an integer
  std::uint16_t decimals = 0;
  std::uint16_t cursor = 0;
  bool isReal = false;
  bool zero = false;         // the integer part is one "0" that the next digit replaces

  bool Blank() const {
    for (std::uint16_t i = 0; i < width; ++i)
      if (text[i] != ' ') return false;
    return true;
  }
  char At(int i) const { return i >= 0 && i < width ? text[i] : '\0'; }

  // c goes in before pos; the first character drops out, so everything left of pos moves one
  // place left.
  void ShiftIn(std::uint16_t pos, char c) {
    if (pos == 0 || pos > width) return;
    std::memmove(text, text + 1, pos - 1);
    text[pos - 1] = c;
  }
  // The character before pos goes; everything left of it moves one place right and a blank
  // comes in at the left.
  void RemoveBefore(std::uint16_t pos) {
    if (pos == 0 || pos > width) return;
    std::memmove(text + 1, text, pos - 1);
    text[0] = ' ';
  }
  // The text moves one place right: the last character goes, a blank comes in at the left.
  void MoveRight() {
    if (width == 0) return;
    std::memmove(text + 1, text, width - 1);
    text[0] = ' ';
  }
};

// The text right-justified in the width: trailing blanks go to the front.
void RightJustify(text::CharsView in, Number& n) {
  std::size_t len = in.Len();
  while (len > 0 && in.data[len - 1] == ' ') --len;
  if (len > n.width) len = n.width;
  std::memset(n.text, ' ', n.width);
  std::memcpy(n.text + (n.width - len), in.data, len);
}

void SetUp(text::CharsView in, std::uint16_t decimals, bool isReal, bool decimalMode, Number& n) {
  RightJustify(in, n);
  const void* dot = std::memchr(n.text, '.', n.width);
  n.isReal = isReal && std::memchr(n.text, '$', n.width) == nullptr;
  if (dot != nullptr) {
    n.point = static_cast<std::uint16_t>(static_cast<const char*>(dot) - n.text);
    n.decimals = static_cast<std::uint16_t>(n.width - n.point - 1);
  } else if (decimals == 0 && !isReal) {
    n.point = n.width;
    n.decimals = 0;
    if (n.Blank()) n.ShiftIn(n.width, '0');
  } else {
    n.decimals = decimals > 0 ? decimals : 1;
    if (n.Blank()) n.ShiftIn(n.width, '0');
    n.ShiftIn(n.width, '.');
    for (std::uint16_t i = 0; i < n.decimals; ++i) n.ShiftIn(n.width, '0');
    n.point = static_cast<std::uint16_t>(n.width > n.decimals ? n.width - n.decimals - 1 : 0);
  }
  n.cursor = n.point;
  if (decimalMode) {
    n.cursor = n.width;
    for (std::uint16_t i = static_cast<std::uint16_t>(n.point + 1); i < n.width; ++i) {
      if (n.text[i] == '0') {
        n.cursor = i;
        break;
      }
    }
  } else {
    n.zero = n.At(n.point - 1) == '0' && !IsDigit(n.At(n.point - 2));
  }
}

// sound: the key click and the beep (off when a value is typed for the caller, unseen).
void Digit(Number& n, char c, bool decimalMode, bool sound) {
  const auto click = [&] {
    if (sound) KeyClick(static_cast<std::uint8_t>(c));
  };
  const auto beep = [&] {
    if (sound) ErrorBeep();
  };
  if (decimalMode) {
    if (n.cursor < n.width) {
      click();
      n.text[n.cursor++] = c;
    } else if (n.isReal && n.text[0] == ' ' && n.point > 0) {
      click();
      n.ShiftIn(n.width, c);
      --n.point;
      ++n.decimals;
    } else {
      beep();
    }
    return;
  }
  if (n.zero) {
    if (c == '0') return;
    click();
    n.text[n.cursor - 1] = c;
    n.zero = false;
  } else if (n.text[0] == ' ') {
    click();
    n.ShiftIn(n.cursor, c);
  } else {
    beep();
  }
}

void Minus(Number& n, bool decimalMode) {
  if (decimalMode || !n.zero || n.cursor == 0 || n.At(n.cursor - 2) == '-') return;
  n.text[n.cursor - 1] = '-';
  n.ShiftIn(n.cursor, '0');
}

// Back into the integer part with a "0" there when it is left without a digit.
void ZeroWhenEmpty(Number& n) {
  if (IsDigit(n.At(n.cursor - 1))) return;
  n.zero = true;
  if (n.At(n.cursor - 1) == '-') n.RemoveBefore(n.cursor);
  n.ShiftIn(n.cursor, '0');
}

void Backspace(Number& n, bool& decimalMode) {
  if (decimalMode) {
    if (n.cursor == n.point + 1) {
      decimalMode = false;
      --n.cursor;
      n.zero = n.At(n.cursor - 1) == '0' && !IsDigit(n.At(n.cursor - 2));
      if (!IsDigit(n.At(n.cursor - 1))) {
        n.zero = true;
        n.ShiftIn(n.cursor, '0');
      }
    } else if (n.isReal && n.cursor == n.width && n.decimals > 1) {
      n.MoveRight();
      ++n.point;
      --n.decimals;
      n.cursor = n.width;
    } else if (n.cursor > n.point + 1) {
      // The last place of a fraction, as every other place: back to "0".
      n.text[--n.cursor] = '0';
    }
    return;
  }
  if (n.zero || n.cursor == 0) return;
  n.RemoveBefore(n.cursor);
  ZeroWhenEmpty(n);
}

// One key's effect on the number.
void NumberKey(Number& n, std::uint16_t key, bool& decimalMode, bool sound) {
  if (key >= '0' && key <= '9') {
    Digit(n, static_cast<char>(key), decimalMode, sound);
  } else if (key == '.') {
    if (!decimalMode && (n.isReal || n.decimals > 0) && n.point < n.width) {
      decimalMode = true;
      n.cursor = static_cast<std::uint16_t>(n.point + 1);
    }
  } else if (key == '-') {
    Minus(n, decimalMode);
  } else if (key == support::key::kBackspace) {
    Backspace(n, decimalMode);
  }
}

}  // namespace

bool TypeNumber(text::CharsView keys, std::uint16_t width, bool isReal, std::string& text) {
  Number n;
  n.width = width < kEntryTextLength ? width : static_cast<std::uint16_t>(kEntryTextLength);
  bool decimalMode = false;
  SetUp(text::CharsView("", 0), 0, isReal, decimalMode, n);
  const std::size_t count = keys.Len();
  for (std::size_t i = 0; i < count; ++i) {
    const auto key = static_cast<unsigned char>(keys[i]);
    // Only what the entry reads: digits, the point and the minus (Backspace unmakes, and has
    // no place in a value given whole).
    if (!((key >= '0' && key <= '9') || key == '.' || key == '-')) return false;
    const Number before = n;
    const bool modeBefore = decimalMode;
    NumberKey(n, key, decimalMode, false);
    // A key that changes nothing was refused or ignored: "1.5" in an integer field would
    // otherwise become 15. Only a "0" typed where the zero stands is that zero already.
    const bool isZero = key == '0' && before.zero && !modeBefore;
    if (!isZero && decimalMode == modeBefore && n.cursor == before.cursor &&
        n.zero == before.zero && std::memcmp(n.text, before.text, n.width) == 0) {
      return false;
    }
  }
  text.assign(n.text, n.width);
  return true;
}

void NumEdit(screen::Window window, text::CharsRef text, std::uint16_t column, std::uint16_t row,
             std::uint16_t width, std::uint16_t decimals, bool isReal, bool& decimalMode,
             std::uint16_t& key, const text::KeySet& exitKeys) {
  Number n;
  n.width = EntryWidth(window, text.cap < kEntryTextLength ? text.cap : kEntryTextLength,
                       width, column);
  CursorShape shape(window, kNumberCursor);
  SetUp(text, decimals, isReal, decimalMode, n);
  text::KeySet keys = {};
  // Left changes nothing; it is read so that it can leave the field.
  text::AppendSet(keys, "{'.', '-', '0'..'9'}");
  text::InclElement(keys, support::key::kBackspace);
  text::InclElement(keys, support::key::kLeft);
  text::SetUnion(keys, exitKeys, keys);
  for (;;) {
    if (n.width > 0) screen::ScreenInterface.write(window, column, row, n.text, n.width);
    screen::ScreenInterface.setCursor(window, static_cast<std::uint16_t>(column + n.cursor), row);
    key = support::ReadKey(keys);
    NumberKey(n, key, decimalMode, true);
    if (text::InSet(exitKeys, key)) break;
  }
  if (n.width > 0) screen::ScreenInterface.write(window, column, row, n.text, n.width);
  std::memcpy(text.data, n.text, n.width);
  if (n.width < text.cap) std::memset(text.data + n.width, 0, text.cap - n.width);
}

}  // namespace entry
