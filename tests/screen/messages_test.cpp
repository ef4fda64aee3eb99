// The message repertoire: finding a message by name, what is shown, missing names and files,
// the answer, and the repertoire the program ships with.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "screen_fixture.h"

namespace {

// Runs each test from inside a scratch directory, because the program looks for the repertoire
// under the plain name rprtoire.msg. A test writes that file, feeds the answer with Keys before it
// calls ShowMessage, which waits for a key, and then reads from dump_ what was on the screen
// during the wait. A name that is not found shows up in Reports() instead. TearDown leaves the
// directory before scratch_ is destroyed.
class Messages : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    dir_ = scratch_.Path().string();
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    oldDir_ = cwd;
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    dump_ = dir_ + "/dump.txt";
    Snapshots(dump_);
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(oldDir_.c_str()), 0);
    ScreenTest::TearDown();
  }

  // Binary mode keeps each \r\n as given. The stream is a temporary, so the file is closed and
  // complete when the statement ends, and a second call replaces the earlier text.
  void Repertoire(const std::string& text) {
    std::ofstream(dir_ + "/rprtoire.msg", std::ios::binary) << text;
  }

  std::string dir_, oldDir_, dump_;
};

TEST_F(Messages, ShowsTheWholeLineAtTheTopRightAndGoesOnWithC) {
  Repertoire("Other: not this one\r\nMem: Not enough memory\r\nNext: nor this\r\n");
  // That ShowMessage returns at all is part of the check, since another answer would end the
  // program.
  for (const char* answer : {"c", "C"}) {
    Keys(answer);
    screen::ShowMessage("Mem");
    EXPECT_TRUE(Reports().empty()) << answer;
  }
  std::string shots = ReadFile(dump_);
  // Row 3 is the top of the box from column 44, row 5 the line from column 46.
  std::vector<std::string> r = Lines(shots);
  // Both rounds append to the dump. Its first 26 lines are the heading and 25 rows of round one,
  // so r[n] is screen row n.
  ASSERT_GE(r.size(), 26u);
  EXPECT_EQ(r[0], "--- key 1 ---");
  // The corner takes 3 bytes in UTF-8: 43 blanks and 3 bytes make 46.
  EXPECT_EQ(r[3].substr(0, 46), std::string(43, ' ') + "┌");
  EXPECT_EQ(r[5].rfind(std::string(43, ' ') + "│ Mem: Not enough memory │", 0), 0u) << r[5];
  EXPECT_EQ(shots.find("Next"), std::string::npos);
  EXPECT_EQ(shots.find("Other"), std::string::npos);
}

TEST_F(Messages, AMessageRunsToTheNextLineWithAColonOrTheEnd) {
  Repertoire("Mem: first\r\nsecond\r\nthird\r\n");
  Keys("c");
  screen::ShowMessage("Mem");
  std::string shots = ReadFile(dump_);
  for (const char* word : {"first", "second", "third"}) {
    EXPECT_NE(shots.find(word), std::string::npos) << word;
  }
}

TEST_F(Messages, ALineLongerThanAStringIsReflowedIntoTheBox) {
  std::string words;
  // 60 times 5 characters, with "Mem: " before them, make a line of 305.
  for (int i = 0; i < 60; ++i) words += "word ";
  Repertoire("Mem: " + words + "\r\n");
  Keys("c");
  screen::ShowMessage("Mem");
  EXPECT_TRUE(Reports().empty()) << Reports()[0];
  std::vector<std::string> r = Lines(ReadFile(dump_));
  ASSERT_GE(r.size(), 26u);
  // Inner width 33 on an 80-column screen: the right side in column 80 on every row.
  for (int row = 4; row <= 11; ++row) EXPECT_EQ(r[row].substr(r[row].size() - 3), "│") << row;
  // From the left side in column 44: a blank, 33 columns of text in 46 to 78, a blank, and the
  // right side in 80.
  EXPECT_EQ(r[5].rfind(std::string(43, ' ') + "│ Mem: word word", 0), 0u) << r[5];
}

TEST_F(Messages, MissingNamesAreReportedByName) {
  struct Case {
    const char* what;
    const char* repertoire;  // nullptr: no file at all
    const char* name;
    const char* report;
  } cases[] = {
      {"no repertoire", nullptr, "NdxDam", "NdxDam:  please note this error name"},
      {"empty repertoire", "", "NdxDam", "NdxDam:  please note this error name"},
      {"name not there", "Mem: memory\r\n", "NdxDam", "NdxDam:  please note this error name"},
      {"found only inside an earlier line", "BadFld: see Mem: here\r\nMem: memory\r\n", "Mem",
       "Mem:  please note this error name"},
      {"names are case-sensitive", "mem: memory\r\n", "Mem", "Mem:  please note this error name"},
  };
  for (const auto& c : cases) {
    screen::InitMessages();
    // Without this a case with no file would find the one left by the case before.
    std::remove("rprtoire.msg");
    if (c.repertoire != nullptr) Repertoire(c.repertoire);
    Reports().clear();
    screen::ShowMessage(View(c.name));
    ASSERT_EQ(Reports().size(), 1u) << c.what;
    EXPECT_EQ(Reports()[0], c.report) << c.what;
  }
}

TEST_F(Messages, AnyAnswerButCEndsTheProgramAsAnAbort) {
  Repertoire("FrmStk: No frame is left\r\n");
  // The block runs in a child process, so neither the exit nor the replaced standard input reaches
  // the other tests. The empty pattern accepts whatever is written to standard error.
  EXPECT_EXIT(
      {
        Keys("\r");
        screen::ShowMessage("FrmStk");
      },
      ::testing::ExitedWithCode(support::kExitAborted), "");
}

TEST_F(Messages, TheShippedRepertoireHasEveryMessageTheSystemAsksFor) {
  Repertoire(ReadFile(std::string(VB_SOURCE_DIR) + "/data/rprtoire.msg"));
  const char* names[] = {"Mem",    "BadNdx",       "NoNam",  "NdxBrac", "NdxCmm",  "StructCreate",
                         "NdxWrt", "BadStruc",     "NdxDam", "FRead",   "RecLim",  "NotNdx",
                         "RecompileDsp", "InvCrd", "CircSeq", "EncodErr", "BadFld", "FrmStk"};
  for (const char* name : names) {
    // Empties the dump, so that the searches below see this message alone.
    Snapshots(dump_);
    Keys("c");
    screen::ShowMessage(View(name));
    EXPECT_TRUE(Reports().empty()) << name;
    std::string shots = ReadFile(dump_);
    EXPECT_NE(shots.find(std::string(name) + ":"), std::string::npos) << name;
    // Every message tells how to go on, and all of it fits in the box.
    EXPECT_NE(shots.find("program."), std::string::npos) << name << "\n" << shots;
  }
}

}  // namespace
