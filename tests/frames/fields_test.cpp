// Fields by name: finding them, reading and writing values, the current selector.
#include "frames/fields.h"

#include "frames_fixture.h"
#include "text/strings.h"

namespace frames_test {
namespace {

// Compiles one small order frame and then finds, reads and writes its fields by name. SetUp puts
// the compiled root into a plain FrameRecord and FetchChildLists derives the child lists from it,
// so both come before any field call. Fields are numbered as declared, but the GROUP line takes no
// number: SMALL is 4 and the last name 5. The root is the fixture's own and is disposed before the
// base class tears down.
class Fields : public FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    frm_.name = text::Chars<20>("ORDER");
    frm_.root = Compile({":ORDER", std::string(20, '='), "FIELDS:{",
                         "(N) 'firstname' STRING", "(5) 'QTY' INTEGER [0..99999]",
                         "(300) 'ON' GOTO NEXT", "() 'SIZE' GROUP 1", "(s) 'SMALL' CHOICE",
                         "() 'last name' STRING", "}", std::string(20, '-'),
                         "Name: #__________#", "Qty:  #     #  #Go on#", "#( ) small#",
                         "Last: #______#"});
    frames::FetchChildLists(frm_);
  }
  void TearDown() override {
    lists::DisposeList(frm_.root);
    FramesTest::TearDown();
  }
  frames::FrameRecord frm_;
};

TEST_F(Fields, FieldIndexSqueezesAndCapitalisesTheName) {
  struct Case {
    std::string name;
    std::uint16_t want;
  } cases[] = {{"first name", 1}, {"QTY", 2},        {" q t y ", 2},  {"qty2", 0},
               {"", 0},           {"last name", 5}, {"LASTNAME", 5}};
  for (const auto& c : cases) {
    reports.clear();
    // No field has number 9, so it shows whether the call moved the current field: a hit such as "
    // q t y " sets it to 2, a miss leaves 9 and adds one report.
    frm_.currentField = 9;
    EXPECT_EQ(frames::FieldIndex(frm_, text::CharsView(c.name.c_str(), c.name.size())), c.want)
        << c.name;
    EXPECT_EQ(frm_.currentField, c.want == 0 ? 9 : c.want) << c.name;
    EXPECT_EQ(reports.size(), c.want == 0 ? 1u : 0u) << c.name;
  }
  // The report quotes the name as the caller gave it, not the capitalised form used for the
  // search.
  frames::FieldIndex(frm_, "nope");
  EXPECT_EQ(reports.back(), "nope is not a field in frame ORDER");
}

TEST_F(Fields, SetFieldValueRightJustifiedKeepsTheWidth) {
  struct Case {
    std::string value;
    bool right;
    std::string want;
  } cases[] = {
      {"42", true, "   42"},
      {"1234567", true, "12345"},  // the first five digits
      {"12345", true, "12345"},
      {"42", false, "42"},
      {std::string(90, 'x'), false, std::string(80, 'x')},
  };
  for (const auto& c : cases) {
    // A left-justified write also sets the width, so each case starts again from five blanks;
    // right-justified, "42" then gets three blanks in front.
    frames::SetFieldValue(frm_, "QTY", "     ", false);  // five blanks again
    frames::SetFieldValue(frm_, "QTY", text::CharsView(c.value.c_str(), c.value.size()), c.right);
    char got[81] = {};
    frames::GetFieldValue(frm_, "qty", text::CharsRef(got, 80));
    EXPECT_EQ(std::string(got), c.want) << c.value;
  }
  // Only QTY was written, so field 2 carries the changed mark and field 1 does not.
  frames::FieldRecord record;
  frames::GetFieldRecord(frm_, 2, record);
  EXPECT_TRUE(record.Changed());
  platform::Address addr = 0;
  std::uint16_t size = 0;
  std::int16_t kind = 0;
  lists::GetElmtAddr(frm_.fields, 2, addr, size, kind);
  EXPECT_EQ(kind, frames::kRecordKind);  // still a field record as the compiler made it
  frames::GetFieldRecord(frm_, 1, record);
  EXPECT_FALSE(record.Changed());
  // An unknown field is reported and nothing changes.
  char before[81] = "unchanged";
  frames::GetFieldValue(frm_, "NONE", text::CharsRef(before, 80));
  EXPECT_STREQ(before, "unchanged");
  EXPECT_TRUE(messages.empty());
}

TEST_F(Fields, CurrentSelectorOfGotoAndChoiceOnly) {
  struct Case {
    std::uint16_t field;
    char want;
  } cases[] = {{1, 0}, {2, 0}, {3, 0} /* 300 is no character */, {4, 's'}, {0, 0}};
  // Field 1 was compiled with (N) but is a STRING, so its selector does not count; 0 stands for no
  // current field.
  for (const auto& c : cases) {
    frm_.currentField = c.field;
    EXPECT_EQ(frames::CurrentSelector(frm_), c.want) << c.field;
  }
}

}  // namespace
}  // namespace frames_test
