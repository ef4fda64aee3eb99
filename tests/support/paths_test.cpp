// File names and the search path: splitting, the current directory, the search order, cutting.
#include "support/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/scratch_dir.h"
#include "fixtures/start_up.h"
#include "platform/dos_files.h"
#include "platform/dos_files_faults.h"
#include "platform/environment.h"
#include "platform/memory.h"
#include "support/error_report.h"

namespace {

using support::FileHandle;
using testing_files::Backslashed;
using testing_files::ScratchDir;

std::string ContentOf(FileHandle h) {
  char buf[64] = {};
  support::ReadBlock(h, buf, sizeof buf - 1);
  return buf;
}

// Every test runs inside its own scratch directory as the current directory.
class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    vbtest::StartUp(vbtest::Layer::kSupport, {.memoryKib = 1024});
    support::ReportError = [](text::CharsView) {};
    saved = std::filesystem::current_path();
    std::filesystem::create_directories(dir.Path() / "cwd");
    std::filesystem::current_path(dir.Path() / "cwd");
    cwd = Backslashed(std::filesystem::current_path().string()) + "\\";
  }
  void TearDown() override { std::filesystem::current_path(saved); }

  ScratchDir dir;
  std::filesystem::path saved;
  std::string cwd;  // the current directory as SplitPath gives it
};

TEST_F(Paths, SplitPathGivesDriveDirectoryAndName) {
  ASSERT_LT(cwd.size(), 80u);
  struct Case {
    std::string path;
    char drive;
    std::string dir;
    std::string name;
  } cases[] = {
      {"C:\\A\\B.DSP", 'C', "\\A\\", "B.DSP"},
      {"B.DSP", 'C', cwd, "B.DSP"},
      {"A:*.DSP", 'A', cwd, ""},
      {"c:/X/Y", 'C', "/X/", "Y"},
      {"Z:\\X\\f", 'C', "\\X\\", "f"},  // drive Z names no drive
      {"d:x", 'D', cwd, "x"},
      {"dir\\sub\\", 'C', "dir\\sub\\", ""},
      {"\\R?.TXT", 'C', "\\", ""},
      {"", 'C', cwd, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char drive = '?';
    char d[support::kPathCapacity] = "junk";
    char n[support::kPathCapacity] = "junk";
    support::SplitPath(text::CharsView(c.path.c_str(), c.path.size() + 1), drive, d, n);
    EXPECT_EQ(drive, c.drive);
    EXPECT_EQ(std::string(d), c.dir);
    EXPECT_EQ(std::string(n), c.name);
  }
  char drive = 0;
  char small[4];
  char n[8];
  support::SplitPath("\\ABCDEF\\NAME.LONGER", drive, small, n);
  EXPECT_EQ(std::string(small, 4), "\\ABC");
  EXPECT_EQ(std::string(n, 8), "NAME.LON");
}

TEST_F(Paths, CurrentDriveAndDirectory) {
  EXPECT_EQ(support::CurrentDrive(), 'C');
  std::string root = cwd.substr(0, cwd.size() - 1);
  struct Case {
    char drive;
    support::ResultCode code;
    std::string dir;
  } cases[] = {{'C', 0, root}, {'a', 0, root}, {'Z', 0, root}, {'1', 15, ""}};
  for (const Case& c : cases) {
    char d[support::kPathCapacity] = "junk";
    EXPECT_EQ(support::GetCurrentDir(c.drive, d), c.code) << c.drive;
    EXPECT_EQ(std::string(d), c.dir) << c.drive;
  }
}

using PathsDeathTest = Paths;

TEST_F(PathsDeathTest, SplitPathEndsTheProgramWhenTheCurrentDirectoryIsGone) {
  EXPECT_EXIT(
      {
        std::filesystem::create_directories(dir.Path() / "gone");
        std::filesystem::current_path(dir.Path() / "gone");
        std::filesystem::remove(dir.Path() / "gone");
        char drive = 0;
        char d[support::kPathCapacity];
        char n[support::kPathCapacity];
        support::SplitPath("NAME", drive, d, n);
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "");
}

// The program lives in prog/, the current directory is cwd/, the search path names p1/ and p2/.
TEST_F(Paths, OpenSearchTriesTheNameTheProgramDirectoryTheCurrentDirectoryThenThePath) {
  dir.Put("prog/inprog.msg", "prog");
  dir.Put("prog/both.msg", "prog");
  dir.Put("cwd/Sub/File.msg", "sub");
  dir.Put("cwd/incwd.msg", "cwd");
  dir.Put("cwd/both.msg", "cwd");
  dir.Put("p1/other", "");
  dir.Put("p2/inpath.msg", "p2");
  const std::string p1 = (dir.Path() / "p1").string();
  const std::string p2 = (dir.Path() / "p2").string();
  const std::string prog = (dir.Path() / "prog" / "velbrick").string();
  struct Case {
    std::string path;  // the value of PATH
    std::string name;
    support::ResultCode code;
    std::string nameAfter;
    std::string content;
  } cases[] = {
      {p1, "SUB\\FILE.MSG", 0, "SUB\\FILE.MSG", "sub"},
      {p1, "SUB\\INPROG.MSG", 0, "INPROG.MSG", "prog"},
      {p1, "X:\\nowhere\\incwd.msg", 0, "incwd.msg", "cwd"},
      {p1, "elsewhere/both.msg", 0, "both.msg", "prog"},
      {p1 + ";" + p2, "inpath.msg", 0, p2 + "\\inpath.msg", "p2"},
      {" ; " + p1 + " ;;" + p2 + "\\", "A:INPATH.MSG", 0, p2 + "\\INPATH.MSG", "p2"},
      {p1 + ":" + p2, "inpath.msg", 0, p2 + "\\inpath.msg", "p2"},  // the host's separator
      {"C:" + Backslashed(p2), "inpath.msg", 0, "C:" + Backslashed(p2) + "\\inpath.msg", "p2"},
      {p1 + ";" + p2, "D:\\X\\missing.msg", 2, "missing.msg", ""},
      {"", "missing.msg", 2, "missing.msg", ""},
      {p1 + ";" + p2 + "/gone", "missing.msg", 2, "missing.msg", ""},  // a missing last directory
      {p1 + ";" + std::string(80, ' ') + ";" + p2, "inpath.msg", 2, "inpath.msg", ""},  // cut at 80
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " along " + c.path);
    platform::InitEnvironment({"HOME=/", "PATH=" + c.path}, prog, "");
    char name[support::kPathCapacity];
    std::snprintf(name, sizeof name, "%s", c.name.c_str());
    FileHandle h = 99;
    ASSERT_EQ(support::OpenSearch(h, name, "path"), c.code);
    EXPECT_EQ(std::string(name), c.nameAfter);
    if (c.code == 0) {
      EXPECT_EQ(ContentOf(h), c.content);
      support::CloseFile(h);
    } else {
      EXPECT_EQ(h, 0);
    }
  }
}

TEST_F(Paths, TruncateHereEndsTheFileAtThePositionAndCommits) {
  dir.Put("cwd/t.dat", std::string(300, 'x'));
  FileHandle h = 0;
  ASSERT_EQ(support::OpenFile(h, "t.dat"), 0);
  support::SeekFile(h, support::kFromStart, 100);
  platform::StartFileTrace();
  support::TruncateHere(h);
  platform::StopFileTrace();
  EXPECT_EQ(support::FileLength(h), 100);
  support::CloseFile(h);
  const auto& t = platform::FileTrace();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].op, platform::FileOp::kTruncate);
  EXPECT_EQ(t[0].offset, 100);
  EXPECT_EQ(t[1].op, platform::FileOp::kCommit);
  EXPECT_EQ(dir.Take("cwd/t.dat").size(), 100u);
}

}  // namespace
