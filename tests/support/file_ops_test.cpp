// The DOS file layer: result codes, seeks, console text lines, the line reader, error texts.
#include "support/file_ops.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixtures/scratch_dir.h"
#include "fixtures/start_up.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/dos_files_faults.h"
#include "platform/memory.h"
#include "support/error_report.h"

namespace {

using support::FileHandle;
using support::ResultCode;
using platform::FileOp;
using testing_files::ScratchDir;

std::vector<std::string> reports;

void RecordReport(text::CharsView message) {
  reports.emplace_back(message.data, message.Len());
}

// The string with its 0 byte.
text::CharsView View(const std::string& s) { return text::CharsView(s.c_str(), s.size() + 1); }

class DosFile : public ::testing::Test {
 protected:
  void SetUp() override {
    vbtest::StartUp(vbtest::Layer::kSupport, {.memoryKib = 1024});
    support::ReportError = RecordReport;
    reports.clear();
  }
  void TearDown() override { platform::InitDosFiles(); }

  FileHandle Open(const std::string& name, const std::string& content) {
    dir.Put(name, content);
    FileHandle h = 0;
    EXPECT_EQ(support::OpenFile(h, View(dir / name)), 0);
    return h;
  }

  ScratchDir dir;
};

TEST_F(DosFile, ReadBlockTellsFullPartialAndEmptyReadsApart) {
  FileHandle h = Open("f", "abcdef");
  struct Case {
    std::uint16_t n;
    ResultCode code;
    std::string bytes;
  } cases[] = {{4, 0, "abcd"}, {4, 20, "ef"}, {4, 19, ""}, {0, 0, ""}};
  for (const Case& c : cases) {
    char buf[8] = {};
    EXPECT_EQ(support::ReadBlock(h, buf, c.n), c.code) << c.bytes;
    EXPECT_EQ(std::string(buf), c.bytes);
  }
  support::SeekFile(h, support::kFromStart, 0);
  platform::Address a = 0;
  ASSERT_TRUE(platform::DosAlloc(a, 16));
  EXPECT_EQ(support::ReadBlock(h, a, 6), 0);
  EXPECT_EQ(std::string(platform::PtrAs<char>(a), 6), "abcdef");
  // An address range beyond conventional memory is refused before anything is read.
  EXPECT_EQ(support::ReadBlock(h, platform::Address{0xFFFFFFF0u}, 100), 9);
  EXPECT_EQ(support::WriteBlock(h, platform::Address{0}, 1), 9);
  support::CloseFile(h);
}

TEST_F(DosFile, WriteBlockReportsAFullDiskButLeavesErrorsToTheCaller) {
  FileHandle h = 0;
  ASSERT_EQ(support::CreateFile(h, View(dir / "w")), 0);
  platform::StartFileTrace();
  EXPECT_EQ(support::WriteBlock(h, "", 0), 0);  // writes nothing, cuts nothing
  EXPECT_TRUE(platform::FileTrace().empty());

  platform::FillDiskAt(1, 2);
  EXPECT_EQ(support::WriteBlock(h, "abcd", 4), 0);
  EXPECT_EQ(reports, std::vector<std::string>{"No room to write."});

  reports.clear();
  platform::FailAt(FileOp::kWrite, 1, 29);
  EXPECT_EQ(support::WriteBlock(h, "xy", 2), 29);
  EXPECT_TRUE(reports.empty());
  platform::ClearFaultPlan();
  support::CloseFile(h);
  EXPECT_EQ(dir.Take("w"), "ab");
}

TEST_F(DosFile, SeekModesAndPositions) {
  FileHandle h = Open("s", std::string(300, 'x'));
  struct Case {
    std::uint8_t mode;
    std::int32_t pos;
    std::int32_t at;
  } cases[] = {{support::kFromStart, 100, 100}, {support::kFromCurrent, -30, 70},
               {support::kFromEnd, -4, 296},    {7, 12, 12},  // unknown modes count as 0
               {support::kFromEnd, 0, 300}};
  for (const Case& c : cases) {
    support::SeekFile(h, c.mode, c.pos);
    EXPECT_EQ(support::FilePosition(h), c.at) << int(c.mode) << " " << c.pos;
  }
  support::SeekFile(h, support::kFromStart, 5);
  EXPECT_EQ(support::FileLength(h), 300);
  EXPECT_EQ(support::FilePosition(h), 5);
  EXPECT_EQ(support::SeekToEnd(h), 300);
  EXPECT_EQ(support::FilePosition(h), 300);
  EXPECT_TRUE(reports.empty());

  support::SeekFile(h, support::kFromEnd, -400);  // before the start
  EXPECT_EQ(reports, std::vector<std::string>{"Seek error"});
  support::CloseFile(h);
  reports.clear();
  EXPECT_EQ(support::FilePosition(h), -1);
  EXPECT_EQ(reports, std::vector<std::string>{"Invalid handle"});
}

TEST_F(DosFile, WriteLineJoinsShortLinesIntoOneWrite) {
  for (std::size_t len : {0u, 254u, 255u, 300u}) {
    SCOPED_TRACE(len);
    FileHandle h = 0;
    ASSERT_EQ(support::CreateFile(h, View(dir / "l")), 0);
    std::string s(len, 'q');
    platform::StartFileTrace();
    support::WriteLine(h, View(s));
    platform::StopFileTrace();
    support::CloseFile(h);
    const auto& t = platform::FileTrace();
    if (len <= 254) {
      ASSERT_EQ(t.size(), 1u);
      EXPECT_EQ(t[0].bytes, s + "\r\n");
    } else {
      ASSERT_EQ(t.size(), 2u);
      EXPECT_EQ(t[0].bytes, s);
      EXPECT_EQ(t[1].bytes, "\r\n");
    }
    EXPECT_EQ(dir.Take("l"), s + "\r\n");
  }
}

TEST_F(DosFile, WriteStrOfNothingEndsTheFileHere) {
  FileHandle h = Open("t", "0123456789");
  support::SeekFile(h, support::kFromStart, 4);
  support::WriteStr(h, "");
  support::WriteStr(h, "ab");
  support::CloseFile(h);
  EXPECT_EQ(dir.Take("t"), "0123ab");
}

TEST_F(DosFile, WriteStrWritesAllOfAStringLongerThanOneDosWrite) {
  FileHandle h = 0;
  ASSERT_EQ(support::CreateFile(h, View(dir / "big")), 0);
  const std::string s(70000, 'b');
  platform::StartFileTrace();
  support::WriteStr(h, text::CharsView(s.data(), s.size()));
  platform::StopFileTrace();
  support::CloseFile(h);
  ASSERT_EQ(platform::FileTrace().size(), 2u);
  EXPECT_EQ(platform::FileTrace()[0].bytes.size(), 0xFFFFu);
  EXPECT_EQ(dir.Take("big"), s);
}

using DosFileDeathTest = DosFile;

// The termination procedures run on the way out; a WriteStr failing there again is ignored.
FileHandle failingHandle = 0;
void WriteOnTheWayOut() {
  support::WriteStr(failingHandle, "again");
  support::WriteStr(support::kStdErr, "|term");
}

TEST_F(DosFileDeathTest, AFailingWriteStrComplainsOnceAndEndsTheProgram) {
  struct Case {
    platform::FaultPlan plan;
    const char* complaint;
  } cases[] = {{{FileOp::kWrite, 1, platform::FaultAction::kFailFromThen, 5, 0, 0},
                "^Error in WriteStr\\.\\|term$"},
               {{FileOp::kWrite, 1, platform::FaultAction::kShortWrite, 0, 1, 0},
                "^No room to write\\.\\|term$"}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          support::InitErrorReport();
          support::InstallTermProc(WriteOnTheWayOut);
          support::CreateFile(failingHandle, View(dir / "x"));
          platform::SetFaultPlan(c.plan);
          support::WriteStr(failingHandle, "hello");
          std::_Exit(9);  // not reached
        },
        ::testing::ExitedWithCode(0), c.complaint);
  }
}

struct LinesCase {
  const char* what;
  std::string content;
  std::vector<std::string> lines;  // what successive ReadStr calls give
  std::vector<std::string> reports;
};

std::string Rep(char c, std::size_t n) { return std::string(n, c); }

TEST_F(DosFile, ReadStrSplitsLines) {
  const LinesCase cases[] = {
      {"CR LF lines, last without", "a\r\nbc\r\nlast", {"a", "bc", "last", "", ""}, {}},
      {"empty file", "", {"", ""}, {}},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x", ""}, {}},
      {"lone LF ends lines too", "a\nb\r\nc\n", {"a", "b", "c", ""}, {}},
      {"Ctrl-Z ends the text of its block", "one\r\ntwo\x1Alost\r\n", {"one", "two", ""}, {}},
      {"Ctrl-Z at the very end", "one\r\n\x1A", {"one", ""}, {}},
      {"CR as the 255th byte of a block", Rep('x', 254) + "\r\nnext\r\n",
       {Rep('x', 254), "next", ""}, {}},
      {"a line across two blocks", Rep('x', 200) + "\r\n" + Rep('y', 100) + "\r\nz",
       {Rep('x', 200), Rep('y', 100), "z", ""}, {}},
      {"a lone LF alone in the block after a 255-byte line",
       Rep('x', 255) + "\n\x1A" + Rep('y', 253) + "tail\r\n", {Rep('x', 255), "tail", ""}, {}},
      {"a line beyond two blocks", Rep('x', 600) + "\r\nz\r\n",
       {Rep('x', 255), Rep('x', 90), "z", ""}, {"Line too long in ReadStr"}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.what);
    reports.clear();
    FileHandle h = Open("r", c.content);
    for (const std::string& want : c.lines) {
      char s[256];
      support::ReadStr(h, s);
      EXPECT_EQ(std::string(s), want);
    }
    EXPECT_EQ(reports, c.reports);
    support::CloseFile(h);
  }
}

TEST_F(DosFile, ReadStrCutsToTheStringAndRestartsAfterSeekOrClose) {
  FileHandle h = Open("r", "abcdef\r\nsecond\r\n");
  char s4[4];
  support::ReadStr(h, s4);
  EXPECT_EQ(std::string(s4, 4), "abcd");
  char s[32];
  support::ReadStr(h, s);
  EXPECT_EQ(std::string(s), "second");
  support::SeekFile(h, support::kFromStart, 2);
  support::ReadStr(h, s);
  EXPECT_EQ(std::string(s), "cdef");
  support::CloseFile(h);
  FileHandle h2 = Open("r2", "other\r\n");  // most likely the same handle number again
  support::ReadStr(h2, s);
  EXPECT_EQ(std::string(s), "other");
  support::CloseFile(h2);
}

TEST_F(DosFile, ReadStrOfAFailingHandleReportsAndGivesNothing) {
  FileHandle h = Open("r", "line\r\n");
  support::CloseFile(h);
  for (int i = 0; i < 2; ++i) {
    char s[16] = "stale";
    support::ReadStr(h, s);
    EXPECT_STREQ(s, "");
  }
  EXPECT_EQ(reports, (std::vector<std::string>{"Invalid handle", "Invalid handle"}));
}

TEST_F(DosFile, StandardHandlesWriteThroughTheConsole) {
  int out[2];
  int err[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  platform::InitConsole(out[1], err[1]);
  support::WriteLine(support::kStdOut, "to out");
  support::WriteStr(support::kStdErr, "to err");
  support::WriteLine(support::kStdErr, "");
  platform::InitConsole();
  ::close(out[1]);
  ::close(err[1]);
  char buf[64];
  ssize_t n = ::read(out[0], buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "to out\n");
  n = ::read(err[0], buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "to err\n");
  ::close(out[0]);
  ::close(err[0]);
}

TEST_F(DosFile, ErrorTexts) {
  struct Case {
    ResultCode code;
    const char* text;
  } cases[] = {{0, ""},
               {2, "File not found"},
               {14, "Missing message 14"},
               {18, "No more files"},
               {19, "Partial read"},
               {20, "End of file"},
               {32, "Sharing violation"},
               {200, "DOS error 200"}};
  for (const Case& c : cases) {
    char t[40] = "junk";
    support::DosErrorText(c.code, t);
    EXPECT_STREQ(t, c.text);
  }
  char small[6];
  support::DosErrorText(2, small);
  EXPECT_EQ(std::string(small, 6), "File n");
}

TEST_F(DosFile, DosErrorReportRoutesByCode) {
  struct Case {
    ResultCode code;
    std::vector<std::string> reports;
    std::string stderrText;
  } cases[] = {{0, {}, ""},
               {5, {"Access denied"}, ""},
               {19, {}, "Partial read"},
               {20, {}, "End of file"},
               {33, {"Lock violation"}, ""}};
  for (const Case& c : cases) {
    reports.clear();
    ::testing::internal::CaptureStderr();
    support::DosErrorReport(c.code);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.stderrText);
    EXPECT_EQ(reports, c.reports);
  }
}

TEST_F(DosFile, WriteFilledWritesCopiesOrAnswersNoMemory) {
  FileHandle h = 0;
  ASSERT_EQ(support::CreateFile(h, View(dir / "p")), 0);
  const std::uint32_t free = platform::FreeTotal();
  EXPECT_EQ(support::WriteFilled(h, 5, 'z'), 0);
  EXPECT_EQ(support::WriteFilled(h, 0, 'y'), 0);
  EXPECT_EQ(platform::FreeTotal(), free);
  platform::Address hog = 0;
  const std::uint32_t largest = platform::LargestFree();
  ASSERT_TRUE(platform::DosAlloc(hog, largest));
  EXPECT_EQ(support::WriteFilled(h, 100, 'y'), 8);
  platform::DosDealloc(hog, largest);
  support::CloseFile(h);
  EXPECT_EQ(dir.Take("p"), "zzzzz");
}

TEST_F(DosFile, NamesAreCutAt79Characters) {
  std::string base = dir.Path().string() + "/";
  ASSERT_LT(base.size(), 60u);
  std::string name = base + std::string(79 - base.size(), 'n');
  FileHandle h = 0;
  ASSERT_EQ(support::CreateFile(h, View(name + "TAIL")), 0);
  support::CloseFile(h);
  EXPECT_TRUE(dir.Has(name.substr(base.size())));
  EXPECT_EQ(support::OpenFile(h, View(name + "OTHER")), 0);
  support::CloseFile(h);
}

TEST_F(DosFile, CommitFileReportsAFailure) {
  FileHandle h = Open("c", "data");
  support::CommitFile(h);
  EXPECT_TRUE(reports.empty());
  platform::FailAt(FileOp::kCommit, 1, 5);
  support::CommitFile(h);
  EXPECT_EQ(reports, std::vector<std::string>{"Access denied"});
  support::CloseFile(h);
}

}  // namespace
