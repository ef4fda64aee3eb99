// The text editor: setting up the window, the key loop, and giving the editing back.
#include "entry/editor.h"

#include "entry/deleted_lines.h"
#include "entry/editor_session.h"
#include "frames/accessors.h"
#include "frames/dialogue.h"
#include "frames/fields.h"
#include "frames/frame_stack.h"
#include "screen/screen_interface.h"
#include "support/keyboard_ops.h"

namespace entry {

EditProc Edit = nullptr;

namespace {

std::uint16_t Clamp(std::uint32_t v, std::uint32_t low, std::uint32_t high) {
  return static_cast<std::uint16_t>(v < low ? low : v > high ? high : v);
}

// The frame's current field, when it is an EDITOR field.
bool CurrentEditorField(const EditParams& p, frames::FieldRecord& record) {
  if (p.frame == nullptr) return false;
  frames::GetFieldRecord(*p.frame, p.frame->currentField, record);
  return p.frame->currentField != 0 && record.Kind() == format::FieldKind::kEditor;
}

void ReadFieldState(EditParams& p) {
  frames::FieldRecord record;
  if (CurrentEditorField(p, record)) StateFromRecord(record, p);
}

void WriteFieldState(const EditParams& p) {
  frames::FieldRecord record;
  if (!CurrentEditorField(p, record)) return;
  StateToRecord(p, record);
  frames::PutFieldRecord(record, *p.frame, p.frame->currentField);
}

// The cursor as the parameter record keeps it.
void SaveCursor(EditSession& s) {
  EditParams& p = s.Params();
  p.topLine = s.topLine;
  p.cursorColumn = static_cast<std::uint16_t>(s.column - s.leftColumn + 1);
  p.cursorRow = static_cast<std::uint16_t>(s.line - s.topLine + 1);
  p.leftColumn = static_cast<std::uint16_t>(s.leftColumn + 1);
}

// The cursor from the parameter record, clamped to the window and to the lines there are.
void TakeCursor(EditSession& s) {
  const EditParams& p = s.Params();
  const std::uint16_t lines = s.Lines();
  s.topLine = Clamp(p.topLine, 1, lines);
  const std::uint16_t row = Clamp(Clamp(p.cursorRow, 1, s.height), 1, lines - s.topLine + 1u);
  s.leftColumn = Clamp(p.leftColumn, 1, kMaxLineLength) - 1u;
  s.column = Clamp(s.leftColumn + Clamp(p.cursorColumn, 1, s.width) - 1u, 0, kMaxLineLength - 1u);
  s.line = static_cast<std::uint16_t>(s.topLine + row - 1);
}

// The window clamped to the screen, and the text area inside its box and above the status line.
void SetUpWindow(EditSession& s) {
  const EditParams& p = s.Params();
  const std::uint16_t columns = screen::ScreenInterface.width(s.window);
  const std::uint16_t rows = screen::ScreenInterface.height(s.window);
  s.left = Clamp(p.left, 1, columns);
  s.top = Clamp(p.top, 1, p.bottom < 1 ? 1 : p.bottom);
  s.top = Clamp(s.top, 1, rows);
  s.bottom = Clamp(p.bottom, s.top, rows);
  // A right edge left of the left one is a width.
  const std::uint32_t right =
      p.right < s.left ? static_cast<std::uint32_t>(p.right) + s.left - 1 : p.right;
  s.right = Clamp(right, s.left, columns);

  s.boxed = (p.entryBox == kSingleBox || p.entryBox == kDoubleBox) && s.right - s.left >= 2 &&
            s.bottom - s.top >= 2;
  const std::uint16_t inset = s.boxed ? 1 : 0;
  s.areaLeft = static_cast<std::uint16_t>(s.left + inset);
  s.areaTop = static_cast<std::uint16_t>(s.top + inset);
  s.areaRight = static_cast<std::uint16_t>(s.right - inset);
  s.areaBottom = static_cast<std::uint16_t>(s.bottom - inset);
  if (p.statusLine && s.areaTop < p.statusRow && s.areaBottom >= p.statusRow)
    s.areaBottom = static_cast<std::uint16_t>(p.statusRow - 1);
  s.width = static_cast<std::uint16_t>(s.areaRight - s.areaLeft + 1);
  s.height = static_cast<std::uint16_t>(s.areaBottom - s.areaTop + 1);
}

void DrawBox(EditSession& s, std::uint16_t box) {
  const char* set = box == kSingleBox ? screen::BoxSets[0] : screen::BoxSets[1];
  screen::ScreenInterface.box(s.window, text::CharsView(set, 9), s.left, s.top, s.right, s.bottom);
}

// After a function key: the text colours and cursor shape again, and the field's state and
// text list as the frame now has them (a help frame shown over the frame may have given it a
// copy of its lists).
void AfterFunctionKeys(EditSession& s) {
  EditParams& p = s.Params();
  UseTextColours(s);
  SetCursorShape(s);
  bool relisted = false;
  lists::List list = 0;
  if (frames::EditorTextList(*p.frame, p.frame->currentField, list) && list != s.Text()) {
    s.Text() = list;
    if (s.Lines() == 0) InsertLine(s, 1, std::string());
    relisted = true;
  }
  const std::uint16_t top = p.topLine, column = p.cursorColumn, row = p.cursorRow;
  ReadFieldState(p);
  if (!relisted && p.topLine == top && p.cursorColumn == column && p.cursorRow == row) return;
  TakeCursor(s);
  CountText(s);
  DrawRows(s, 0, static_cast<std::uint16_t>(s.height - 1));
}

void Finish(EditSession& s) {
  EditParams& p = s.Params();
  // An EDITOR field shows its lines from their first column when it is not being edited.
  bool redraw = false;
  if (p.frame != nullptr && s.leftColumn != 0) {
    s.column = s.column - s.leftColumn < s.width
                   ? static_cast<std::uint16_t>(s.column - s.leftColumn)
                   : static_cast<std::uint16_t>(s.width - 1);
    s.leftColumn = 0;
    redraw = true;
  }
  SaveCursor(s);

  const bool boxChanged = p.exitBox != p.entryBox || p.exitBoxForeground != p.entryBoxForeground ||
                          p.exitBoxBackground != p.entryBoxBackground ||
                          p.exitAttribute != p.textAttribute;
  bool removed = false;
  if (boxChanged && (p.exitBox == kSingleBox || p.exitBox == kDoubleBox)) {
    UseColours(s, p.exitBoxForeground, p.exitBoxBackground, p.exitAttribute);
    DrawBox(s, p.exitBox);
  } else if (boxChanged && s.boxed) {
    UseColours(s, p.exitTextForeground, p.exitTextBackground, p.exitAttribute);
    screen::ScreenInterface.clear(s.window, s.left, s.top, s.right, s.bottom);
    removed = true;
  }
  if (redraw || removed || p.exitTextForeground != p.textForeground ||
      p.exitTextBackground != p.textBackground || p.exitAttribute != p.textAttribute) {
    UseColours(s, p.exitTextForeground, p.exitTextBackground, p.exitAttribute);
    DrawRows(s, 0, static_cast<std::uint16_t>(s.height - 1));
  }
  if (p.frame != nullptr) frames::PopCursor(*p.frame);
}

}  // namespace

void EditText(lists::List& text, EditParams& params) {
  EditSession s;
  s.text = &text;
  s.params = &params;
  s.window = params.window;
  if (params.frame != nullptr) {
    ReadFieldState(params);
    frames::PushCursor(*params.frame);
  }
  params.modified = false;
  SetUpWindow(s);
  if (s.boxed) {
    UseColours(s, params.entryBoxForeground, params.entryBoxBackground, params.textAttribute);
    DrawBox(s, params.entryBox);
  }
  if (!lists::IsList(text)) lists::NewList(text);
  if (lists::IsList(text) && s.Lines() == 0) InsertLine(s, 1, std::string());
  if (!lists::IsList(text) || s.Lines() == 0) {
    // No memory for even one line (reported already): nothing can be edited.
    params.key = 0;
    if (params.frame != nullptr) frames::PopCursor(*params.frame);
    return;
  }
  TakeCursor(s);
  CountText(s);
  UseTextColours(s);
  DrawRows(s, 0, static_cast<std::uint16_t>(s.height - 1));
  DrawStatusLine(s);
  SetCursorShape(s);
  // Clicked into from another field: the cursor goes where the click was.
  support::MouseEvent click;
  if (params.frame != nullptr && frames::TakeEditorClick(*params.frame, click) &&
      ClickInText(s, click)) {
    KeepCursorInView(s);
    DrawStatusLine(s);
  }

  // Every key, and the mouse.
  text::KeySet keys = support::AnyKey;
  text::InclElement(keys, support::key::kMouse);
  while (!s.leave) {
    PlaceCursor(s);
    std::uint16_t key = support::ReadKey(keys);
    if (params.frame != nullptr) {
      SaveCursor(s);
      WriteFieldState(params);
      frames::FunctionKeys(*params.frame, key, params.command);
      AfterFunctionKeys(s);
    }
    HandleKey(s, key);
    if (s.leave) break;
    KeepCursorInView(s);
    DrawStatusLine(s);
  }
  Finish(s);
}

void InitEditor() {
  Edit = EditText;
  InitDeletedLines();
}

}  // namespace entry
