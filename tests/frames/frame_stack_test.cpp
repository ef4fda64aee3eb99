// Saved states of a frame, disposal, and the colour and cursor stacks.
#include "frames/frame_stack.h"

#include "fixtures/scratch_dir.h"
#include "frames/display_file.h"
#include "frames/fields.h"
#include "run_time_fixture.h"
#include "storage/vstorage.h"

namespace frames_test {
namespace {

// Saves a frame's state, changes the frame and checks that saved states return newest first.
// PushFrame links a copy into the chain that starts at saved, and PopFrame brings the top one back
// and unlinks it; colours and cursor are pushed and popped separately. Most tests follow the value
// of one field called NAME.
class FrameStack : public RunTimeFrame {
 protected:
  std::string Value(frames::FrameRecord& frm) {
    char v[81] = {};
    frames::GetFieldValue(frm, "NAME", text::CharsRef(v, 80));
    return v;
  }
  // AddStringField takes no field name, so the name is written over the start of the record's
  // bytes and the record put back. The frame must have no field yet, as number 1 is assumed.
  void Named(frames::FrameRecord& frm) {
    frames::AddStringField(frm, 2, 2, "first", 10);
    frames::FieldRecord record;
    frames::GetFieldRecord(frm, 1, record);
    std::memcpy(record.bytes, "NAME", 4);
    frames::PutFieldRecord(record, frm, 1);
  }
};

TEST_F(FrameStack, PopFrameBringsBackTheSavedValues) {
  Named(*frm_);
  frm_->viewRow = 3;
  frames::PushFrame(*frm_);
  ASSERT_NE(frm_->saved, nullptr);
  EXPECT_NE(frm_->saved->root, frm_->root);  // a copy of its own
  frames::SetFieldValue(*frm_, "NAME", "second", false);
  frm_->viewRow = 0;
  frames::PushFrame(*frm_);
  frames::SetFieldValue(*frm_, "NAME", "third", false);
  EXPECT_EQ(Value(*frm_), "third");
  frames::PopFrame(*frm_);
  EXPECT_EQ(Value(*frm_), "second");
  EXPECT_EQ(frm_->viewRow, 0);
  EXPECT_EQ(frames::StackTop(*frm_), frm_->saved);
  frames::PopFrame(*frm_);
  // The builder filled "first" to its width of 10 with 5 blanks; "second", stored by
  // SetFieldValue, came back without any.
  EXPECT_EQ(Value(*frm_), "first     ");
  EXPECT_EQ(frm_->viewRow, 3);
  EXPECT_EQ(frm_->saved, nullptr);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(frames::StackTop(*frm_), nullptr);
  frames::PopFrame(*frm_);  // nothing to pop: reported, the frame stays
  // messages was empty before StackTop was asked on the empty stack, so the two entries come from
  // that call and the pop after it.
  EXPECT_EQ(messages, (std::vector<std::string>{"FrmStk", "FrmStk"}));
  EXPECT_EQ(Value(*frm_), "first     ");
}

TEST_F(FrameStack, DiscardingAndDisposingReleaseEverySavedState) {
  // Taken before the frame exists, so the final comparison covers its whole life.
  const std::int32_t before = storage::VMemAvail();
  frames::Frame frm = nullptr;
  frames::NewFrame(nullptr, frm);
  Named(*frm);
  for (int i = 0; i < 3; ++i) frames::PushFrame(*frm);
  // Three pushes less one leave two states linked, which DisposeFrame has to release itself.
  frames::DiscardTop(*frm);
  ASSERT_NE(frm->saved, nullptr);
  EXPECT_NE(frm->saved->saved, nullptr);
  EXPECT_EQ(frm->saved->saved->saved, nullptr);
  frames::DisposeFrame(frm);
  EXPECT_EQ(frm, nullptr);
  EXPECT_EQ(storage::VMemAvail(), before);
}

TEST_F(FrameStack, DisposingALoadedFrameLeavesTheFilesRecord) {
  testing_files::ScratchDir dir;
  const std::string name = MakeDisplayFile(
      dir / "APP.DSP", "1.5a",
      {{":MAIN", std::string(20, '='), "FIELDS:{ () 'NAME' STRING }", std::string(20, '-'),
        "Name: #kept  #"}});
  files::RecordFile f = nullptr;
  ASSERT_TRUE(frames::OpenDisplayFile(f, text::CharsView(name.c_str(), name.size() + 1)));
  frames::Frame frm = nullptr;
  frames::NewFrame(nullptr, frm);
  frames::LoadFrame(f, *frm, "MAIN");
  ASSERT_TRUE(frm->sharedLists);
  frames::PushFrame(*frm);  // a saved state owns its copy, the frame shares the record
  frames::DisposeFrame(frm);
  // Disposal had to release the saved copy yet leave this list, which belongs to the open file and
  // serves the second load.
  ASSERT_TRUE(lists::IsList(f->currentRecord));
  frames::Frame again = nullptr;
  frames::NewFrame(nullptr, again);
  frames::LoadFrame(f, *again, "MAIN");
  EXPECT_EQ(Value(*again), "kept  ");
  frames::DisposeFrame(again);
  frames::CloseDisplayFile(f);
  EXPECT_TRUE(reports.empty());
}

TEST_F(FrameStack, ColoursAndCursorComeBackInOrder) {
  const screen::Window w = frm_->window;
  auto& si = screen::ScreenInterface;
  si.setForeground(w, 14);
  si.setBackground(w, 2);
  si.setAttribute(w, 0);
  si.setCursor(w, 7, 9);
  si.setCursorSize(w, 2);
  frames::PushColours(*frm_);
  frames::PushCursor(*frm_);
  si.setForeground(w, 1);
  si.setBackground(w, 5);
  si.setCursor(w, 40, 20);
  si.setCursorSize(w, 0);
  frm_->colours[0] = 9;
  frm_->colours[17] = 3;
  // An entry pushed here would be on top, and PopColours would then bring back 1 and 5 instead of
  // 14 and 2.
  frames::PushColours(frames::Frame{nullptr});  // nothing for no frame
  frames::PopCursor(*frm_);
  frames::PopColours(*frm_);
  EXPECT_EQ(si.foreground(w), 14);
  EXPECT_EQ(si.background(w), 2);
  EXPECT_EQ(frm_->colours[0], 0);  // POINTERBAR black, as NewFrame made it
  EXPECT_EQ(frm_->colours[17], 4);
  std::uint16_t col = 0, row = 0;
  si.getCursor(w, col, row);
  EXPECT_EQ(col, 7);
  EXPECT_EQ(row, 9);
  EXPECT_EQ(si.cursorSize(w), 2);
  EXPECT_TRUE(reports.empty());  // the stacks were balanced
}

}  // namespace
}  // namespace frames_test
