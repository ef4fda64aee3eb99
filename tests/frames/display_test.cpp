// Drawing frames built at run time: clipping, scrolling, the pointer bar, selector emphasis,
// EDITOR areas, the status line and the rectangles they rely on.
#include "frames/display.h"

#include "fixtures/hook_guard.h"
#include "frames/accessors.h"
#include "frames/fields.h"
#include "run_time_fixture.h"

namespace frames_test {
namespace {

class Display : public RunTimeFrame {
 protected:
  // Lines "L1", "L2", ... of n rows, from row first, column 2.
  void Lines(int first, int n) {
    for (int i = 0; i < n; ++i) {
      const std::string s = "L" + std::to_string(first + i);
      frames::AddTextLine(*frm_, 2, static_cast<std::uint16_t>(first + i),
                          text::CharsView(s.c_str(), s.size() + 1));
    }
  }
  void Kind(std::uint16_t field, char kind) {
    frames::FieldRecord record;
    frames::GetFieldRecord(*frm_, field, record);
    record.bytes[frames::field::kType] = static_cast<std::uint8_t>(kind);
    frames::PutFieldRecord(record, *frm_, field);
  }
};

TEST_F(Display, BoxCaptionAndTextInsideIt) {
  Place(9, 4, 30, 10, true);
  frm_->caption = text::Chars<32>("Order");
  Lines(2, 2);
  frames::ShowFrame(*frm_, 0, 0, 0, 0);
  EXPECT_EQ(Text(10, 5, 1), "\xDA");  // the exit box: single lines
  EXPECT_EQ(Text(31, 11, 1), "\xD9");
  EXPECT_EQ(Text(18, 5, 5), "Order");  // centred on the top line, 22 columns wide
  EXPECT_EQ(Attr(18, 5), RoleByte(frames::kBorder));
  EXPECT_EQ(Text(11, 6, 4), "L2  ");  // row 2, column 2: just inside the box
  EXPECT_EQ(Text(11, 7, 2), "L3");
  // Stored rectangle from screen coordinates.
  frames::ShowFrame(*frm_, 2, 3, 40, 12);
  EXPECT_EQ(frm_->left, 1);
  EXPECT_EQ(frm_->bottom, 11);
  EXPECT_EQ(Text(2, 3, 1), "\xDA");
}

TEST_F(Display, ASegmentStartingLeftOfTheWindowIsCut) {
  Place(9, 0, 30, 10, false);
  frames::AddTextLine(*frm_, 1, 1, "ABCDEFGH");
  frm_->textWidth = 60;  // wide enough to scroll
  frm_->viewCol = 3;
  realHooks.write(nullptr, 1, 1, "xxxxxxxxxxxxxxxx", 16);
  frames::DrawFrame(*frm_, frames::InnerRect(*frm_));
  EXPECT_EQ(Text(9, 1, 7), "xDEFGH ");  // column 9 is left of the window
  EXPECT_EQ(Attr(10, 1), Attr(11, 1));
}

TEST_F(Display, ViewRectangleAndHeadingLines) {
  struct Case {
    bool boxed;
    std::uint16_t heading;
    frames::Rect want;
  } cases[] = {
      {false, 0, {11, 6, 31, 16}},
      {false, 2, {11, 8, 31, 16}},
      {true, 0, {12, 7, 30, 15}},  // the box's inner rectangle, never its top line
      {true, 1, {12, 7, 30, 15}},  // the box line is the one heading line
      {true, 3, {12, 9, 30, 15}},
  };
  for (const auto& c : cases) {
    frames::Frame frm = nullptr;
    frames::NewFrame(nullptr, frm);
    frm->left = 10, frm->top = 5, frm->right = 30, frm->bottom = 15;
    if (!c.boxed) frm->entryBox[0] = frm->exitBox[0] = 0;
    frm->headingLines = c.heading;
    const frames::Rect r = frames::ViewRect(*frm);
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}),
              std::vector<int>({c.want.left, c.want.top, c.want.right, c.want.bottom}))
        << c.boxed << " " << c.heading;
    frames::DisposeFrame(frm);
  }
  // The status line (row 24) is kept out of a full-screen frame's inner rectangle.
  Place(0, 0, 79, 24, false);
  EXPECT_EQ(frames::InnerRect(*frm_).bottom, 23);
  vbtest::HookGuard keepStatusLineEnabled(frames::StatusLineEnabled, false);
  EXPECT_EQ(frames::InnerRect(*frm_).bottom, 25);
}

TEST_F(Display, ScrollAmountIsZeroForTextThatFits) {
  struct Case {
    bool boxed;
    std::uint16_t width, height, viewRow;
    int down, right;
  } cases[] = {
      {false, 20, 10, 0, 0, 0},  // exactly the window (21 x 11)
      {false, 30, 15, 0, 4, 9},
      {false, 30, 15, 3, 1, 9},
      {true, 20, 10, 0, 0, 0},  // boxed: text from column and row 2 up to the box
      {true, 22, 12, 0, 2, 2},
  };
  for (const auto& c : cases) {
    Place(10, 5, 30, 15, c.boxed);
    frm_->textWidth = c.width;
    frm_->textHeight = c.height;
    frm_->viewRow = c.viewRow;
    const frames::Rect view = frames::ViewRect(*frm_);
    EXPECT_EQ(frames::ScrollAmount(*frm_, view, frames::ScrollDirection::kDown), c.down)
        << c.boxed << " " << c.width;
    EXPECT_EQ(frames::ScrollAmount(*frm_, view, frames::ScrollDirection::kRight), c.right)
        << c.boxed << " " << c.width;
    EXPECT_EQ(frames::ScrollAmount(*frm_, view, frames::ScrollDirection::kUp), c.viewRow);
  }
}

TEST_F(Display, ScrollingOneLineRedrawsOneLineAndSidewaysTheWholeView) {
  Place(0, 0, 39, 9, false);  // ten rows
  Lines(1, 30);
  frames::ShowFrame(*frm_, 0, 0, 0, 0);
  EXPECT_EQ(Text(2, 10, 3), "L10");
  writtenRows.clear();
  frames::ScrollView(*frm_, 1, 0, 0, 0);
  EXPECT_EQ(writtenRows, std::set<int>{10});
  for (int row = 1; row <= 10; ++row)
    EXPECT_EQ(Text(2, row, 3), ("L" + std::to_string(row + 1) + "  ").substr(0, 3)) << row;
  writtenRows.clear();
  frames::ScrollView(*frm_, 0, 1, 0, 0);  // back up: the top line only
  EXPECT_EQ(writtenRows, std::set<int>{1});
  EXPECT_EQ(Text(2, 1, 3), "L1 ");
  writtenRows.clear();
  frames::ScrollView(*frm_, 3, 0, 0, 0);
  EXPECT_EQ(writtenRows, (std::set<int>{8, 9, 10}));
  EXPECT_EQ(Text(2, 1, 3), "L4 ");
  writtenRows.clear();
  frames::ScrollView(*frm_, 3, 3, 1, 0);
  EXPECT_EQ(writtenRows.size(), 10u);
  EXPECT_EQ(Text(1, 1, 3), "L4 ");
  writtenRows.clear();
  frames::ScrollView(*frm_, 3, 3, 1, 1);
  EXPECT_TRUE(writtenRows.empty());
}

TEST_F(Display, HeadingLinesStayWhenAScrolledFrameIsRedrawn) {
  Place(0, 0, 39, 9, false);
  frm_->headingLines = 1;
  frames::AddTextLine(*frm_, 2, 1, "Heading");
  Lines(2, 30);
  frm_->viewRow = 5;
  frames::ShowFrame(*frm_, 0, 0, 0, 0);
  EXPECT_EQ(Text(2, 1, 7), "Heading");
  EXPECT_EQ(Text(2, 2, 3), "L7 ");
}

TEST_F(Display, PointerBarAndSelectorEmphasis) {
  Place(0, 0, 79, 24, false);
  frames::AddGotoField(*frm_, 5, 3, "Go on", 5, 'G', "NEXT");
  frames::AddGotoField(*frm_, 5, 4, "Quit", 4, 'x', "END");  // x is not in its text
  frames::AddStringField(*frm_, 5, 5, "Name", 6);
  frames::TextSegment s;
  frames::GetSegment(*frm_, 1, s);
  const std::uint8_t normal = ColourByte(s.foreground, s.background);
  frames::HighlightField(*frm_, 1, true);
  for (int c = 5; c < 10; ++c) EXPECT_EQ(Attr(c, 3), RoleByte(frames::kPointerBar)) << c;
  frames::HighlightField(*frm_, 1, false);
  EXPECT_EQ(Text(5, 3, 5), "Go on");
  const std::uint8_t emphasis = ColourByte(
      static_cast<std::uint8_t>(s.foreground <= 7 ? s.foreground + 8 : s.foreground - 1),
      s.background);
  EXPECT_EQ(Attr(5, 3), emphasis);
  for (int c = 6; c < 10; ++c) EXPECT_EQ(Attr(c, 3), normal) << c;
  frames::HighlightField(*frm_, 2, false);
  for (int c = 5; c < 9; ++c) EXPECT_EQ(Attr(c, 4), normal) << c;
  // A selected choice keeps its look without emphasis.
  Kind(1, 'C');
  frames::FieldRecord record;
  frames::GetFieldRecord(*frm_, 1, record);
  record.bytes[frames::field::kSelected] = 1;
  frames::PutFieldRecord(record, *frm_, 1);
  frames::HighlightField(*frm_, 1, false);
  for (int c = 5; c < 10; ++c) EXPECT_EQ(Attr(c, 3), RoleByte(frames::kSelectedText)) << c;
  // DrawSelectorFields draws the GOTO and CHOICE fields only.
  frames::HighlightField(*frm_, 3, true);
  frames::DrawSelectorFields(*frm_);
  EXPECT_EQ(Attr(5, 5), RoleByte(frames::kPointerBar));
}

TEST_F(Display, EditorFieldAreaShowsItsFirstLinesAndBlanksTheRest) {
  Place(0, 0, 79, 24, false);
  frames::AddStringField(*frm_, 5, 3, "", 10);
  MakeEditorField(1, {"first line that is long", "second"}, 14, 5);
  for (std::uint16_t row = 3; row <= 6; ++row) realHooks.write(nullptr, 5, row, "xxxxxxxxxxxx", 12);
  frames::HighlightField(*frm_, 1, true);
  EXPECT_EQ(Text(5, 3, 11), "first linex");  // ten columns wide
  EXPECT_EQ(Text(5, 4, 11), "second    x");
  EXPECT_EQ(Text(5, 5, 11), "          x");
  EXPECT_EQ(Text(5, 6, 11), "xxxxxxxxxxx");  // below the area
  EXPECT_EQ(Attr(5, 5), RoleByte(frames::kPointerBar));
  // Cut at the last row given.
  frames::DrawEditorField(*frm_, 1, 3, 80, false);
  EXPECT_NE(Attr(5, 3), RoleByte(frames::kPointerBar));
  EXPECT_EQ(Attr(5, 4), RoleByte(frames::kPointerBar));
}

TEST_F(Display, ScrollingUncoversTheNextLinesOfAnEditorFieldStartingAbove) {
  Place(0, 0, 39, 9, false);
  frames::AddStringField(*frm_, 3, 5, "", 10);
  std::vector<std::string> text;
  for (int i = 1; i <= 10; ++i) text.push_back("text " + std::to_string(i));
  MakeEditorField(1, text, 12, 14);
  frm_->textHeight = 14;
  // A selected choice among the text takes the selected colours.
  frames::AddStringField(*frm_, 20, 6, "chosen", 6);
  Kind(2, 'C');
  frames::FieldRecord record;
  frames::GetFieldRecord(*frm_, 2, record);
  record.bytes[frames::field::kSelected] = 1;
  frames::PutFieldRecord(record, *frm_, 2);
  frames::ShowFrame(*frm_, 0, 0, 0, 0);
  EXPECT_EQ(Text(3, 10, 7), "text 6 ");
  EXPECT_EQ(Attr(20, 6), RoleByte(frames::kSelectedText));
  writtenRows.clear();
  frames::ScrollView(*frm_, 2, 0, 0, 0);
  EXPECT_EQ(writtenRows, (std::set<int>{9, 10}));
  EXPECT_EQ(Text(3, 9, 7), "text 7 ");
  EXPECT_EQ(Text(3, 10, 7), "text 8 ");
  EXPECT_EQ(Text(3, 3, 7), "text 1 ");  // moved up by the scroll itself
}

TEST_F(Display, FieldVisibleAndBroughtIntoView) {
  Place(0, 0, 39, 9, false);  // ten rows, forty columns
  Lines(1, 30);
  frames::AddStringField(*frm_, 2, 31, "first", 5);
  frames::AddStringField(*frm_, 2, 35, "last", 5);
  frm_->textHeight = 40;
  EXPECT_FALSE(frames::FieldVisible(*frm_, 1));
  // A later input field lies further down: just enough to show the field.
  frames::BringFieldIntoView(*frm_, 1);
  EXPECT_EQ(frm_->viewRow, 21);
  EXPECT_TRUE(frames::FieldVisible(*frm_, 1));
  EXPECT_EQ(frames::FieldScreenRow(*frm_, 1), 10);
  EXPECT_EQ(Text(2, 10, 5), "first");
  // The last field: to the end of the text.
  frames::BringFieldIntoView(*frm_, 2);
  EXPECT_EQ(frm_->viewRow, 30);
  // Back up to the first field, with no input field above it: to the top.
  frm_->viewRow = 34;
  frames::BringFieldIntoView(*frm_, 1);
  EXPECT_EQ(frm_->viewRow, 0);
  // A field on the status line is not visible.
  Place(0, 0, 79, 24, false);
  frm_->viewRow = 0;
  frames::AddStringField(*frm_, 2, 24, "status", 6);
  EXPECT_FALSE(frames::FieldVisible(*frm_, 3));
}

TEST_F(Display, RefreshFrameShowsTheCurrentFieldAndItsPrompt) {
  Place(9, 4, 50, 12, true);
  frm_->caption = text::Chars<32>("Order");
  frames::AddTextLine(*frm_, 2, 2, "Name:");
  frames::AddStringField(*frm_, 9, 2, "", 10);
  frames::AddGotoField(*frm_, 9, 3, "Go on", 5, 'G', "NEXT");
  frm_->currentField = 1;
  frames::RefreshFrame(*frm_);
  EXPECT_EQ(Text(11, 6, 5), "Name:");
  EXPECT_EQ(Attr(18, 6), RoleByte(frames::kPointerBar));
  EXPECT_EQ(Attr(27, 6), RoleByte(frames::kPointerBar));
  EXPECT_NE(Attr(18, 7), Attr(19, 7));  // the GOTO field's selector emphasised
  char prompt[81] = {};
  frames::GetPrompt(*frm_, 1, text::CharsRef(prompt, 80));
  const std::string line = Text(2, 24, 78);
  EXPECT_NE(line.find(prompt), std::string::npos) << line;
  // A current field scrolled out of view gets no pointer bar.
  frm_->viewRow = 5;
  frm_->textHeight = 40;
  frames::RefreshFrame(*frm_);
  EXPECT_NE(Attr(18, 6), RoleByte(frames::kPointerBar));
}

TEST_F(Display, StatusLineMessageIsCentredInPromptColours) {
  frames::StatusLineMessage(*frm_, "Press Any Key To Continue.");
  EXPECT_EQ(Text(28, 24, 26), "Press Any Key To Continue.");
  EXPECT_EQ(Text(2, 24, 3), "   ");
  EXPECT_EQ(Attr(2, 24), RoleByte(frames::kPrompts));
  EXPECT_EQ(Attr(79, 24), RoleByte(frames::kPrompts));
  vbtest::HookGuard keepStatusLineEnabled(frames::StatusLineEnabled, false);
  frames::StatusLineMessage(*frm_, "hidden");
  EXPECT_EQ(Text(28, 24, 26), "Press Any Key To Continue.");
}

}  // namespace
}  // namespace frames_test
