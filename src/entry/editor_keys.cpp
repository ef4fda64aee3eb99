// The editor's keys: moving the cursor, and the changes to the text.
#include <algorithm>
#include <vector>

#include "entry/deleted_lines.h"
#include "entry/editor_session.h"
#include "entry/sound.h"
#include "frames/dialogue.h"
#include "lists/text_lines.h"
#include "lists/text_reflow.h"
#include "support/keyboard_ops.h"
#include "support/keys.h"
#include "text/sets.h"

namespace entry {

namespace {

// A line counts as its length plus 2 in totalChars, charsBefore and the deleted-lines weight, so
// an empty line weighs 2. Changes to the text must keep these sums in step with the same rule.
std::int32_t Weight(std::size_t length) {
  return static_cast<std::int32_t>(length) + 2;
}

// The same movement key either moves inside the text or ends the editing, depending on whether
// FieldExitKeys holds it at that moment.
bool LeavesField(std::uint16_t key) {
  return text::InSet(frames::FieldExitKeys, key);
}

// Sets the flag the key loop of EditText tests right after HandleKey; the cursor stays where it is
// and Finish does the rest.
void Leave(EditSession& s, std::uint16_t key) {
  s.leave = true;
  s.Params().key = key;
}

void Changed(EditSession& s) {
  s.Params().modified = true;
}

// --- Moving ---------------------------------------------------------------------------------

void NextWord(EditSession& s) {
  const std::string line = LineText(s, s.line);
  // The cursor may stand past the end of its line, so this is a >= test. On the last line nothing
  // moves.
  if (s.column >= line.size()) {
    if (s.line < s.Lines()) {
      MoveToLine(s, static_cast<std::uint16_t>(s.line + 1));
      s.column = 0;
    }
    return;
  }
  // In "ab  cd" column 0 goes to 4: first over the rest of the word, then over the blanks. With no
  // further word it stops at the line's end, and the next call goes on to the next line.
  std::size_t c = s.column;
  while (c < line.size() && line[c] != ' ') ++c;
  while (c < line.size() && line[c] == ' ') ++c;
  s.column = static_cast<std::uint16_t>(c);
}

void PreviousWord(EditSession& s) {
  if (s.column == 0) {
    if (s.line > 1) {
      MoveToLine(s, static_cast<std::uint16_t>(s.line - 1));
      s.column = LineLen(s, s.line);
    }
    return;
  }
  const std::string line = LineText(s, s.line);
  // A cursor past the end starts from the end, which keeps line[c - 1] inside the string. In "ab
  // cd" column 4 goes back over the blanks to 2, then over the word to 0.
  std::size_t c = std::min<std::size_t>(s.column, line.size());
  while (c > 0 && line[c - 1] == ' ') --c;
  while (c > 0 && line[c - 1] != ' ') --c;
  s.column = static_cast<std::uint16_t>(c);
}

void Up(EditSession& s, std::uint16_t key) {
  if (s.line == 1) {
    if (LeavesField(key)) Leave(s, key);
    return;
  }
  MoveToLine(s, static_cast<std::uint16_t>(s.line - 1));
}

void Down(EditSession& s, std::uint16_t key) {
  if (s.line == s.Lines()) {
    if (LeavesField(key)) Leave(s, key);
    return;
  }
  MoveToLine(s, static_cast<std::uint16_t>(s.line + 1));
}

void Left(EditSession& s, std::uint16_t key) {
  if (s.column > 0) {
    --s.column;
    return;
  }
  if (LeavesField(key)) {
    Leave(s, key);
  } else if (s.line > s.topLine) {
    MoveToLine(s, static_cast<std::uint16_t>(s.line - 1));
    s.column = LineLen(s, s.line);
  }
}

void Right(EditSession& s, std::uint16_t key) {
  if (s.column < LineLen(s, s.line)) {
    ++s.column;
  } else if (LeavesField(key)) {
    Leave(s, key);
  } else if (s.line < s.Lines()) {
    MoveToLine(s, static_cast<std::uint16_t>(s.line + 1));
    s.column = 0;
  }
}

void PageUp(EditSession& s, std::uint16_t key) {
  if (s.line == 1 && LeavesField(key)) return Leave(s, key);
  if (s.line > s.topLine) return MoveToLine(s, s.topLine);
  // The cursor keeps its row: the window follows it up by its height.
  MoveToLine(s, static_cast<std::uint16_t>(s.line > s.height ? s.line - s.height : 1));
}

void PageDown(EditSession& s, std::uint16_t key) {
  const std::uint16_t last = s.Lines();
  if (s.line == last && LeavesField(key)) return Leave(s, key);
  const std::uint32_t bottomLine = static_cast<std::uint32_t>(s.topLine) + s.height - 1;
  if (s.line < bottomLine)
    return MoveToLine(s, static_cast<std::uint16_t>(std::min<std::uint32_t>(bottomLine, last)));
  MoveToLine(s, static_cast<std::uint16_t>(
                    std::min<std::uint32_t>(static_cast<std::uint32_t>(s.line) + s.height, last)));
}

// The mouse: the wheel moves the cursor three lines, the window following it; a click in the
// text area puts the cursor on that cell; a click elsewhere leaves a field for the dialogue,
// which makes the field under it current.
void Mouse(EditSession& s, std::uint16_t key) {
  support::MouseEvent e;
  if (!support::LastMouseEvent(e)) return;
  using Kind = support::MouseEvent::Kind;
  if (e.kind != Kind::kPress) {
    constexpr std::uint16_t kWheelLines = 3;
    const std::uint32_t line = s.line;
    if (e.kind == Kind::kWheelDown)
      return MoveToLine(s, static_cast<std::uint16_t>(std::min<std::uint32_t>(line + kWheelLines, s.Lines())));
    return MoveToLine(s, static_cast<std::uint16_t>(line > kWheelLines ? line - kWheelLines : 1));
  }
  if (ClickInText(s, e)) return;
  if (LeavesField(key)) Leave(s, key);
}

// --- Changing -------------------------------------------------------------------------------

// Re-wraps the paragraph that begins at line `from` to the window's width; the cursor follows
// its character. Only the lines of the paragraph are drawn again, and the rows below it scroll
// by the lines it gained or lost.
void Reflow(EditSession& s, std::uint16_t from) {
  const std::int16_t lead = lists::LeadingBlanks(s.Text(), from);
  if (lead < 0) return;
  const auto indent = static_cast<std::uint16_t>(lead);
  // The lines the paragraph may touch, to tell afterwards whether anything changed.
  std::vector<std::string> before;
  // The line that ends the paragraph by its different indentation is kept too, since it is pushed
  // before the test.
  for (std::uint32_t i = from; i <= s.Lines(); ++i) {
    before.push_back(LineText(s, static_cast<std::uint16_t>(i)));
    if (i > from && lists::LeadingBlanks(s.Text(), static_cast<std::uint16_t>(i)) != indent) break;
  }
  // charsBefore is the weight of the lines above the cursor's line. Taking off the lines from
  // `from` to the cursor gives the weight above the paragraph, which re-wrapping leaves alone: 100
  // with lines of 10 and 8 between gives 78. This must run before ReflowParagraph changes those
  // lines; afterwards the sum is built up again to the new cursor line.
  std::int32_t start = s.charsBefore;
  for (std::uint32_t i = from; i < s.line; ++i)
    start -= Weight(LineText(s, static_cast<std::uint16_t>(i)).size());

  std::uint16_t next = from, cursorLine = s.line, cursorCol = s.column;
  std::int32_t lineDelta = 0, charDelta = 0, cursorOffset = 0;
  lists::ReflowParagraph(s.Text(), indent, s.width, next, cursorLine, cursorCol, lineDelta,
                         charDelta, cursorOffset);
  s.totalChars += charDelta;
  s.line = cursorLine < 1 ? 1 : cursorLine;
  s.column = cursorCol;
  s.charsBefore = start;
  for (std::uint32_t i = from; i < s.line; ++i)
    s.charsBefore += Weight(LineText(s, static_cast<std::uint16_t>(i)).size());

  // Both deltas can be 0 although a word moved: "aa bb", "cc" and "aa", "bb cc" have equal counts,
  // so the texts are compared as well. The size test keeps before[i - from] in range. A re-wrap
  // that alters nothing must not set modified.
  bool same =
      lineDelta == 0 && charDelta == 0 && static_cast<std::size_t>(next - from) <= before.size();
  for (std::uint32_t i = from; same && i < next; ++i)
    same = LineText(s, static_cast<std::uint16_t>(i)) == before[i - from];
  if (!same) Changed(s);

  if (lineDelta != 0)
    ShiftLines(s, static_cast<std::uint16_t>(lineDelta > 0 ? next - lineDelta : next), lineDelta);
  for (std::uint32_t i = from; i < next; ++i) DrawLine(s, static_cast<std::uint16_t>(i));
}

// The paragraph around the cursor: back over the lines above it with the same indentation.
void ReflowAtCursor(EditSession& s) {
  const std::int16_t indent = lists::LeadingBlanks(s.Text(), s.line);
  if (indent < 0) return;
  std::uint16_t from = s.line;
  while (from > 1 && lists::LeadingBlanks(s.Text(), static_cast<std::uint16_t>(from - 1)) == indent)
    --from;
  Reflow(s, from);
}

void TypeCharacter(EditSession& s, char ch) {
  EditParams& p = s.Params();
  std::string line = LineText(s, s.line);
  const std::size_t length = line.size();
  // At or past the end of the line there is nothing to replace, so overwrite mode inserts there
  // too and the line grows.
  const bool replaces = p.overwrite && s.column < length;
  // A line holds at most kMaxLineLength - 1 characters. The larger of length and column counts,
  // because the gap up to the cursor is filled with blanks: "ab" with x typed at column 5 becomes
  // "ab   x" and totalChars grows by 4.
  if (s.column >= kMaxLineLength - 1 ||
      (!replaces && std::max<std::size_t>(length, s.column) >= kMaxLineLength - 1)) {
    ErrorBeep();
    return;
  }
  if (s.column > length) line.append(s.column - length, ' ');
  if (replaces) {
    line[s.column] = ch;
  } else {
    line.insert(line.begin() + s.column, ch);
  }
  // The sums, the cursor and the modified flag change after the line is stored, so a failure
  // leaves them agreeing with the text.
  if (!StoreLine(s, s.line, line)) return;
  s.totalChars += static_cast<std::int32_t>(line.size() - length);
  ++s.column;
  Changed(s);
  // The column has already moved on, so Reflow carries the position after the typed character.
  // Re-wrapping starts at this line, not at the paragraph's first, and draws the line itself.
  if (p.wrap && line.size() >= s.width) {
    Reflow(s, s.line);
  } else {
    DrawLine(s, s.line);
  }
}

void SplitLine(EditSession& s) {
  if (!MayAddLines(s, 1)) {
    ErrorBeep();
    return;
  }
  const std::string line = LineText(s, s.line);
  // With the cursor past the end the new line is empty and this one stays as it is. "hello world"
  // cut at 5 gives "hello" and " world".
  const std::size_t cut = std::min<std::size_t>(s.column, line.size());
  // The new line goes in first: shortening this one afterwards needs no memory.
  if (!InsertLine(s, static_cast<std::uint16_t>(s.line + 1), line.substr(cut))) return;
  if (cut < line.size()) StoreLine(s, s.line, line.substr(0, cut));
  // The characters are the same ones, spread over one more line, so the total grows by that line's
  // 2.
  s.totalChars += 2;
  Changed(s);
  ShiftLines(s, static_cast<std::uint16_t>(s.line + 1), 1);
  DrawLine(s, s.line);
  MoveToLine(s, static_cast<std::uint16_t>(s.line + 1));
  s.column = 0;
}

// Line n + 1 joined to the end of line n, which is first filled with blanks up to pad.
void JoinNext(EditSession& s, std::uint16_t n, std::size_t pad) {
  std::string line = LineText(s, n);
  const std::size_t length = line.size();
  const std::string next = LineText(s, static_cast<std::uint16_t>(n + 1));
  if (pad > length) line.append(pad - length, ' ');
  line += next;
  if (line.size() >= kMaxLineLength) {
    ErrorBeep();
    return;
  }
  // The joined line is stored before the next one is deleted, so a failure here loses no text.
  if (!StoreLine(s, n, line)) return;
  lists::Delete(s.Text(), static_cast<std::uint16_t>(n + 1), 1);
  // The difference is the number of blanks filled in, less 2 for the line that went. "ab" padded
  // to 4 and joined with "cd" gives 6 - 2 - 2 = 2 blanks, so the total stays the same.
  s.totalChars += static_cast<std::int32_t>(line.size() - length - next.size()) - 2;
  Changed(s);
  ShiftLines(s, static_cast<std::uint16_t>(n + 1), -1);
  DrawLine(s, n);
}

void Backspace(EditSession& s) {
  if (s.column == 0) {
    if (s.line == 1) return;
    const std::uint16_t previous = static_cast<std::uint16_t>(s.line - 1);
    // Taken before the join, because it is both the column where the two texts meet and the weight
    // to take off charsBefore.
    const std::size_t length = LineLen(s, previous);
    const std::uint16_t lines = s.Lines();
    JoinNext(s, previous, 0);
    // JoinNext gives no result; an unchanged line count shows that it refused, and then the cursor
    // must stay.
    if (s.Lines() == lines) return;
    s.charsBefore -= Weight(length);
    s.line = previous;
    s.column = static_cast<std::uint16_t>(length);
    return;
  }
  std::string line = LineText(s, s.line);
  --s.column;
  if (s.column >= line.size()) return;  // past the end there is nothing to delete
  line.erase(s.column, 1);
  if (!StoreLine(s, s.line, line)) {
    ++s.column;
    return;
  }
  s.totalChars -= 1;
  Changed(s);
  DrawLine(s, s.line);
}

void DeleteCharacter(EditSession& s) {
  std::string line = LineText(s, s.line);
  if (s.column < line.size()) {
    line.erase(s.column, 1);
    if (!StoreLine(s, s.line, line)) return;
    s.totalChars -= 1;
    Changed(s);
    DrawLine(s, s.line);
  } else if (s.line < s.Lines()) {
    // Padding to the cursor's column makes the next line's text begin at the cursor, even when
    // that is past the end of this line.
    JoinNext(s, s.line, s.column);
  }
}

void DeleteLine(EditSession& s) {
  const std::string line = LineText(s, s.line);
  // The line goes into the buffer first; if that fails it stays in the text. The cursor keeps its
  // line number, so repeated deletions happen at the same place and collect into one block.
  if (!KeepDeletedLine(s.Text(), s.line, line)) return;
  lists::Delete(s.Text(), s.line, 1);
  s.totalChars -= Weight(line.size());
  Changed(s);
  if (s.Lines() == 0) {
    // An empty text keeps one empty line.
    if (InsertLine(s, 1, std::string())) s.totalChars += 2;
  }
  ShiftLines(s, s.line, -1);
  // The last line was deleted and the cursor goes up to the new last one. That line is no longer
  // above the cursor, so its weight leaves charsBefore.
  if (s.line > s.Lines()) {
    s.line = s.Lines();
    s.charsBefore -= Weight(LineLen(s, s.line));
  }
  if (s.Lines() == 1) DrawLine(s, 1);
}

void UndeleteLines(EditSession& s) {
  const std::uint16_t count = DeletedLineCount();
  if (count == 0) return;
  if (!MayAddLines(s, count)) {
    ErrorBeep();
    return;
  }
  // The lines go in before the cursor's line, so the cursor ends up on the first of them and
  // charsBefore needs no change.
  const std::uint16_t added = InsertDeletedLines(s.Text(), s.line);
  if (added == 0) return;
  // The buffer's weight covers all its lines and fits only a complete insertion; after a partial
  // one the lines that went in are weighed singly.
  if (added == count) {
    s.totalChars += DeletedLineWeight();
  } else {
    for (std::uint32_t i = s.line; i < s.line + added; ++i)
      s.totalChars += Weight(LineLen(s, static_cast<std::uint16_t>(i)));
  }
  Changed(s);
  ShiftLines(s, s.line, added);
}

}  // namespace

bool ClickInText(EditSession& s, const support::MouseEvent& e) {
  if (e.col < s.areaLeft || e.col > s.areaRight || e.row < s.areaTop || e.row > s.areaBottom)
    return false;
  const std::uint32_t line = static_cast<std::uint32_t>(s.topLine) + (e.row - s.areaTop);
  MoveToLine(s, static_cast<std::uint16_t>(std::min<std::uint32_t>(line, s.Lines())));
  s.column = static_cast<std::uint16_t>(s.leftColumn + (e.col - s.areaLeft));
  return true;
}

void HandleKey(EditSession& s, std::uint16_t key) {
  EditParams& p = s.Params();
  // Tested before the switches, so these keys end the editing even when one of them is also an
  // editing key below.
  if (key == frames::FinishKey || key == frames::CancelKey || key == frames::ExitKey)
    return Leave(s, key);
  switch (key) {
    case support::key::kMouse:
      return Mouse(s, key);
    case support::key::kUp:
      return Up(s, key);
    case support::key::kDown:
      return Down(s, key);
    case support::key::kLeft:
      return Left(s, key);
    case support::key::kRight:
      return Right(s, key);
    case support::key::kTab:
    case support::key::kCtrlRight:
      return LeavesField(key) ? Leave(s, key) : NextWord(s);
    case support::key::kF4:
      return NextWord(s);
    case support::key::kShiftTab:
    case support::key::kCtrlLeft:
      return LeavesField(key) ? Leave(s, key) : PreviousWord(s);
    case support::key::kHome:
      s.column = 0;
      return;
    case support::key::kEnd:
      s.column = LineLen(s, s.line);
      return;
    case support::key::kPgUp:
      return PageUp(s, key);
    case support::key::kPgDn:
      return PageDown(s, key);
    case support::key::kCtrlPgUp:
      MoveToLine(s, 1);
      s.column = 0;
      return;
    case support::key::kCtrlPgDn:
      MoveToLine(s, s.Lines());
      s.column = LineLen(s, s.line);
      return;
    case support::key::kShiftF7:
      p.wrap = !p.wrap;
      // Wrap can be switched in a read-only text too, but the lines are then left as they are.
      if (p.wrap && !p.readOnly) ReflowAtCursor(s);
      return;
    default:
      break;
  }
  // The keys above work in a read-only text; those below, Ins included, do not.
  if (p.readOnly) return;
  switch (key) {
    case support::key::kIns:
      p.overwrite = !p.overwrite;
      SetCursorShape(s);
      return;
    case support::key::kEnter:
      return SplitLine(s);
    case support::key::kBackspace:
      return Backspace(s);
    case support::key::kDel:
      return DeleteCharacter(s);
    case support::key::kAltD:
      return DeleteLine(s);
    case support::key::kAltU:
    case support::key::kAltI:
      return UndeleteLines(s);
    case support::key::kF7:
      if (p.wrap) ReflowAtCursor(s);
      return;
    default:
      break;
  }
  // Enter, Backspace and Tab have returned in their own cases by now. Key 0 and unhandled keys
  // above 255 are ignored.
  if (key >= 1 && key <= 255) TypeCharacter(s, static_cast<char>(key));
}

}  // namespace entry
