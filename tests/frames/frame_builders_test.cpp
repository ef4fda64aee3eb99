// Frames built at run time and the field accessors on them.
#include "frames/frame_builders.h"

#include "frames/accessors.h"
#include "frames/fields.h"
#include "run_time_fixture.h"

namespace frames_test {
namespace {

// Builds frames with the run-time builders and reads them back through the segment, field-record
// and geometry accessors. Each test starts from the empty frm_ of the fixture, adds lines or
// fields, then addresses fields by the order they were added and segments by their place in row
// order. Complaints are collected by name in messages.
class Builders : public RunTimeFrame {};

// The buffer has one byte more than the 80 handed over, so a zero remains behind the longest text.
// Padding blanks are kept.
std::string FieldText(frames::FrameRecord& frm, std::uint16_t field) {
  char t[81] = {};
  frames::GetFieldText(frm, field, text::CharsRef(t, 80));
  return t;
}

TEST_F(Builders, AddTextLinesFillRowsFromTwoInNormalText) {
  lists::List lines = MakeLines({"one", "two", "three"});
  frames::AddTextLines(*frm_, lines);
  lists::DisposeList(lines);
  ASSERT_EQ(frames::Count(frm_->segments), 3);
  for (std::uint16_t n = 1; n <= 3; ++n) {
    frames::TextSegment s;
    frames::GetSegment(*frm_, n, s);
    EXPECT_EQ(s.row, n + 1);
    EXPECT_EQ(s.column, 2);
    EXPECT_EQ(s.field, 0);
    // colours holds a pair for each role, the foreground at twice the role's number and the
    // background right after it.
    EXPECT_EQ(s.foreground, frm_->colours[2 * frames::kNormalText]);
    EXPECT_EQ(s.background, frm_->colours[2 * frames::kNormalText + 1]);
  }
  EXPECT_EQ(frm_->textHeight, 4);
  EXPECT_EQ(frm_->textWidth, 6);  // "three" from column 2
  // Below three heading lines they start on row 4.
  frames::Frame other = nullptr;
  frames::NewFrame(nullptr, other);
  other->headingLines = 3;
  lists::List one = MakeLines({"x"});
  frames::AddTextLines(*other, one);
  lists::DisposeList(one);
  frames::TextSegment s;
  frames::GetSegment(*other, 1, s);
  EXPECT_EQ(s.row, 4);
  frames::DisposeFrame(other);
}

TEST_F(Builders, SegmentsStayInRowOrderAndFieldsKeepTheirText) {
  frames::AddStringField(*frm_, 5, 3, "third row", 12);
  frames::AddGotoField(*frm_, 5, 4, "Go", 4, 'G', "NEXTFRAME");
  frames::AddTextLine(*frm_, 1, 2, "on row two");  // before both fields' segments
  frames::AddTextLine(*frm_, 1, 3, "also row three");
  std::vector<std::uint16_t> rows;
  for (std::uint16_t n = 1; n <= frames::Count(frm_->segments); ++n) {
    frames::TextSegment s;
    frames::GetSegment(*frm_, n, s);
    rows.push_back(s.row);
  }
  EXPECT_EQ(rows, (std::vector<std::uint16_t>{2, 3, 3, 4}));
  // The row 2 segment went in ahead of both fields' segments and moved them along, yet each field
  // must still find its own text. "third row" has 9 characters and gets 3 blanks to fill its width
  // of 12.
  EXPECT_EQ(FieldText(*frm_, 1), "third row   ");
  EXPECT_EQ(FieldText(*frm_, 2), "Go  ");
  frames::FieldRecord record;
  frames::GetFieldRecord(*frm_, 2, record);
  EXPECT_EQ(record.Kind(), frames::FieldKind::kGoto);
  EXPECT_EQ(record.Selector(), 'G');
  EXPECT_EQ(Str(text::CharsView(reinterpret_cast<const char*>(record.bytes) + frames::field::kTarget,
                                frames::field::kTargetLength)),
            "NEXTFRAME");
  EXPECT_FALSE(record.Changed());
  frames::GetFieldRecord(*frm_, 1, record);
  EXPECT_EQ(record.Kind(), frames::FieldKind::kString);
  EXPECT_EQ(frames::FieldRow(*frm_, 1), 3);
  EXPECT_EQ(frames::FieldColumn(*frm_, 1), 5);
  // A text longer than the width is cut to it.
  frames::AddStringField(*frm_, 1, 9, "abcdefgh", 3);
  EXPECT_EQ(FieldText(*frm_, 3), "abc");
  EXPECT_TRUE(messages.empty());
}

TEST_F(Builders, FieldWidthAndHeightByKind) {
  frames::AddStringField(*frm_, 5, 3, "twelve chars", 12);
  EXPECT_EQ(frames::FieldWidth(*frm_, 1), 12);
  EXPECT_EQ(frames::FieldHeight(*frm_, 1), 1);
  MakeEditorField(1, {}, 44, 10);
  // The field starts at column 5, row 3 and now reaches column 44, row 10, both ends counted: 44 -
  // 5 + 1 = 40 wide, 10 - 3 + 1 = 8 high.
  EXPECT_EQ(frames::FieldWidth(*frm_, 1), 40);
  EXPECT_EQ(frames::FieldHeight(*frm_, 1), 8);
}

TEST_F(Builders, PutFieldRecordBeyondTheEndAppends) {
  frames::AddStringField(*frm_, 1, 1, "a", 1);
  frames::FieldRecord record;
  frames::InitFieldRecord(record);
  EXPECT_EQ(record.Kind(), frames::FieldKind::kDisplay);
  record.SetWord(frames::field::kSegment, 1);
  frames::PutFieldRecord(record, *frm_, 2);
  EXPECT_EQ(frames::Count(frm_->fields), 2);
  frames::GetFieldRecord(*frm_, 2, record);
  EXPECT_EQ(record.Kind(), frames::FieldKind::kDisplay);
  // The appended record names the same segment as field 1, which must still be the STRING field
  // and not overwritten.
  frames::GetFieldRecord(*frm_, 1, record);
  EXPECT_EQ(record.Kind(), frames::FieldKind::kString);
}

TEST_F(Builders, EditorListsOnlyForEditorFields) {
  frames::AddStringField(*frm_, 1, 1, "a", 1);
  // A start value other than 0 shows that the refused call itself clears l.
  lists::List l = 7;
  EXPECT_FALSE(frames::EditorTextList(*frm_, 1, l));
  EXPECT_EQ(l, 0u);
  frames::EditorList(*frm_, 1, l);
  EXPECT_EQ(messages, std::vector<std::string>{"BadFld"});
  // An EDITOR field whose text is the first sub-list of the editor list.
  const lists::List lines = MakeEditorField(1, {"line"}, 1, 1);
  EXPECT_TRUE(frames::EditorTextList(*frm_, 1, l));
  EXPECT_EQ(l, lines);
  l = 0;
  frames::EditorList(*frm_, 1, l);
  EXPECT_EQ(l, lines);
  // Still the one entry from the STRING field, so neither call on the EDITOR field reported
  // anything.
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace frames_test
