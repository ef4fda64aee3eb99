// The editor's parameter record: its defaults, and the record made from an EDITOR field and
// given back to it.
#include "entry/edit_params.h"

#include "frames/display.h"
#include "frames/fields.h"
#include "frames/frame_layout.h"

namespace entry {

namespace {

// The editor state words of an EDITOR field follow each other from kEditorState.
constexpr std::size_t kTopLineWord = frames::field::kEditorState;
constexpr std::size_t kCursorColumnWord = frames::field::kEditorState + 2;
constexpr std::size_t kCursorRowWord = frames::field::kEditorState + 4;

bool EditorField(frames::FrameRecord& frm, std::uint16_t field, frames::FieldRecord& record) {
  frames::GetFieldRecord(frm, field, record);
  if (field != 0 && field <= frames::Count(frm.fields) && record.Kind() == format::FieldKind::kEditor) return true;
  frames::ShowFrameMessage("BadFld");
  return false;
}

}  // namespace

void StateFromRecord(const frames::FieldRecord& record, EditParams& params) {
  params.topLine = record.Word(kTopLineWord);
  params.cursorColumn = record.Word(kCursorColumnWord);
  params.cursorRow = record.Word(kCursorRowWord);
}

void StateToRecord(const EditParams& params, frames::FieldRecord& record) {
  record.SetWord(kTopLineWord, params.topLine);
  record.SetWord(kCursorColumnWord, params.cursorColumn);
  record.SetWord(kCursorRowWord, params.cursorRow);
}

void InitEditParams(EditParams& params) {
  params = EditParams();
  const std::uint16_t columns = screen::ScreenInterface.width(screen::kBaseWindow);
  const std::uint16_t rows = screen::ScreenInterface.height(screen::kBaseWindow);
  params.right = columns;
  params.bottom = rows;
  params.statusRow = rows > 1 ? static_cast<std::uint16_t>(rows - 1) : 1;
}

void EditParamsFromField(frames::FrameRecord& frm, std::uint16_t field, EditParams& params,
                         bool insertMode) {
  InitEditParams(params);
  frames::FieldRecord record;
  if (!EditorField(frm, field, record)) return;
  frames::TextSegment segment;
  frames::GetSegment(frm, record.Segment(), segment);

  // The field's area in frame text coordinates, mapped through the window and its view.
  const int column = segment.column, row = segment.row;
  const int rightCol = record.Word(frames::field::kRightCol);
  const int bottomRow = record.Word(frames::field::kLines);
  const int left = frm.left + column - frm.viewCol;
  const int top = frm.top + row - frm.viewRow;
  const int right = left + (rightCol > column ? rightCol - column : 0);
  const int bottom = top + (bottomRow > row ? bottomRow - row : 0);
  auto word = [](int v) { return static_cast<std::uint16_t>(v < 1 ? 1 : v > 65535 ? 65535 : v); };
  params.left = word(left);
  params.top = word(top);
  params.right = word(right);
  params.bottom = word(bottom);
  // A field that runs past the frame's window is edited in the part the window shows, as the
  // display draws it: never over the box, the window's neighbours or the status line.
  const frames::Rect inner = frames::InnerRect(frm);
  if (params.right > inner.right && inner.right >= params.left) params.right = inner.right;
  if (params.bottom > inner.bottom && inner.bottom >= params.top) params.bottom = inner.bottom;

  StateFromRecord(record, params);
  params.maxLines = record.Word(frames::field::kMaxLines);
  params.readOnly = record.bytes[frames::field::kReadOnly] != 0;
  params.modified = record.Changed();
  params.frame = &frm;
  params.window = frm.window;

  const std::uint8_t* colours = frm.colours;
  constexpr std::size_t kAttributes = 2 * frames::kRoleCount;
  params.textForeground = colours[2 * frames::kPointerBar];
  params.textBackground = colours[2 * frames::kPointerBar + 1];
  params.textAttribute = colours[kAttributes + frames::kPointerBar];
  params.exitTextForeground = segment.foreground;
  params.exitTextBackground = segment.background;
  params.exitAttribute = segment.attribute;

  params.entryBox = kNoBox;
  params.exitBox = kNoBox;
  params.statusLine = false;
  params.overwrite = !insertMode;
}

void EditParamsToField(const EditParams& params, lists::List text, frames::FrameRecord& frm,
                       std::uint16_t field) {
  frames::FieldRecord record;
  if (!EditorField(frm, field, record)) return;
  StateToRecord(params, record);
  record.SetWord(frames::field::kMaxLines, params.maxLines);
  // An editing that changed nothing leaves the flag of an earlier change standing: the value
  // still differs from the one the frame was loaded with.
  record.SetChanged(record.Changed() || params.modified);
  record.bytes[frames::field::kReadOnly] = params.readOnly ? 1 : 0;
  frames::PutFieldRecord(record, frm, field);

  const std::uint16_t index = record.Word(frames::field::kEditorText);
  if (index == 0 || index > frames::Count(frm.editorTexts) || !lists::IsList(text)) return;
  lists::List current = 0;
  lists::GetChildList(frm.editorTexts, index, current);
  if (current != text)
    lists::ReplaceBlock(&text, sizeof text, lists::kSubList, frm.editorTexts, index);
}

}  // namespace entry
