// Frames built at run time on an 80x25 screen, with the drawn cells read back from video
// memory and every write through the screen interface recorded by row.
#pragma once

#include <cstring>
#include <set>
#include <string>

#include "fixtures/video_cells.h"
#include "frames/display.h"
#include "frames/fields.h"
#include "frames/frame_builders.h"
#include "frames/frame_stack.h"
#include "frames/prompts.h"
#include "frames_fixture.h"
#include "platform/bios_video.h"

namespace frames_test {

inline std::set<int> writtenRows;
inline screen::ScreenHooks realHooks;

class RunTimeFrame : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    realHooks = screen::ScreenInterface;
    screen::ScreenInterface.write = [](screen::Window w, std::uint16_t col, std::uint16_t row,
                                       const char* t, std::uint16_t len) {
      writtenRows.insert(row);
      realHooks.write(w, col, row, t, len);
    };
    writtenRows.clear();
    frames::NewFrame(nullptr, frm_);
    ASSERT_NE(frm_, nullptr);
  }
  void TearDown() override {
    frames::DisposeFrame(frm_);
    FramesTest::TearDown();
  }

  // The frame's rectangle (0-based, as the record keeps it), with or without its boxes.
  void Place(std::uint16_t left, std::uint16_t top, std::uint16_t right, std::uint16_t bottom,
             bool boxed) {
    frm_->left = left;
    frm_->top = top;
    frm_->right = right;
    frm_->bottom = bottom;
    std::memcpy(frm_->entryBox, screen::BoxSets[1], frames::kBoxLength);
    std::memcpy(frm_->exitBox, screen::BoxSets[0], frames::kBoxLength);
    if (!boxed) frm_->entryBox[0] = frm_->exitBox[0] = 0;
  }

  // Makes field an EDITOR field reaching to rightCol and bottomRow whose text is the given
  // lines, kept as the frame's one editor text; returns the list of lines.
  lists::List MakeEditorField(std::uint16_t field, const std::vector<std::string>& text,
                              std::uint16_t rightCol, std::uint16_t bottomRow) {
    lists::List editors = 0, lines = MakeLines(text);
    lists::NewList(editors);
    lists::InsertBlock(&lines, sizeof lines, lists::kSubList, editors, 1);
    lists::ReplaceBlock(&editors, sizeof editors, lists::kSubList, frm_->root,
                        frames::kEditorElement);
    frames::FetchChildLists(*frm_);
    frames::FieldRecord record;
    frames::GetFieldRecord(*frm_, field, record);
    record.bytes[frames::field::kType] = 'E';
    record.SetWord(frames::field::kEditorText, 1);
    record.SetWord(frames::field::kRightCol, rightCol);
    record.SetWord(frames::field::kLines, bottomRow);
    frames::PutFieldRecord(record, *frm_, field);
    return lines;
  }

  // Characters of screen row (from 1), columns from..from + n - 1.
  static std::string Text(int col, int row, int n) { return VideoCells(col, row, n); }
  static std::uint8_t Attr(int col, int row) { return VideoCellAttribute(col, row); }
  static std::uint8_t ColourByte(std::uint8_t fg, std::uint8_t bg) {
    return static_cast<std::uint8_t>(fg | (bg << 4));
  }
  // The attribute byte a role of the frame draws with.
  std::uint8_t RoleByte(frames::Role role) const {
    return ColourByte(frm_->colours[2 * role], frm_->colours[2 * role + 1]);
  }

  frames::Frame frm_ = nullptr;
};

}  // namespace frames_test
