// The DOS file services on host files: names, error codes, the trace and the fault plan.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/scratch_dir.h"
#include "platform/dos_files.h"
#include "platform/dos_files_faults.h"

namespace {

using platform::DosCode;
using platform::DosHandle;
using platform::FileOp;
using testing_files::Backslashed;
using testing_files::ScratchDir;

// One DosRead from the current pointer, so at most 512 bytes come back; a longer file would be cut
// without notice. The check is an EXPECT because ASSERT returns without a value, which a function
// returning a string cannot do.
std::string ReadAll(DosHandle h) {
  char buf[512];
  std::uint16_t got = 0;
  EXPECT_EQ(platform::DosRead(h, buf, sizeof buf, got), 0);
  return std::string(buf, got);
}

// Hands back just the code and drops the count, so a short write looks like success here; tests
// that care about the count call DosWrite themselves. An empty string is a zero-byte write, which
// cuts the file at the pointer. The length goes through 16 bits, so strings must stay below 65536
// bytes.
DosCode Write(DosHandle h, const std::string& s) {
  std::uint16_t written = 0;
  return platform::DosWrite(h, s.data(), static_cast<std::uint16_t>(s.size()), written);
}

// The services keep state across calls (open handles, trace, fault plan), so they are initialised
// on both sides of a test. TearDown also runs after an ASSERT has left the test early. The scratch
// directory is a member: it exists before SetUp and outlives TearDown.
class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override { platform::InitDosFiles(); }
  void TearDown() override { platform::InitDosFiles(); }
  ScratchDir dir;
};

TEST_F(HostFiles, DosNamesFindHostFiles) {
  dir.Put("menus.dsp", "menus");
  dir.Put("Sub/Data.Txt", "data");
  // Two names that differ in case alone need a host file system that tells case apart; elsewhere
  // both would be one file and the exact-name cases below would fail.
  dir.Put("both", "lower");
  dir.Put("BOTH", "upper");
  const std::string root = dir.Path().string();
  // Drive letters C: and a: lead to the same host path, and both kinds of slash may be mixed. A
  // missing last part answers 2, while a missing directory, or a file used as one, answers 3.
  struct Case {
    std::string name;
    DosCode code;
    std::string content;
  } cases[] = {
      {root + "/menus.dsp", 0, "menus"},
      {root + "/MENUS.DSP", 0, "menus"},
      {"C:" + Backslashed(root) + "\\MENUS.DSP", 0, "menus"},
      {"a:" + root + "/sub\\DATA.TXT", 0, "data"},
      {root + "/both", 0, "lower"},  // an exact name wins over a match without case
      {root + "/BOTH", 0, "upper"},
      {root + "/missing.dsp", 2, ""},
      {root + "/nodir/menus.dsp", 3, ""},
      {root + "/menus.dsp/x", 3, ""},
      {root + "/SUB", 5, ""},  // a directory is no file
      {"", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at a value no case expects, so a failed open has to clear the handle to 0 itself. A
    // good one lies above 2, past the standard streams.
    DosHandle h = 99;
    ASSERT_EQ(platform::DosOpen(c.name.c_str(), 2, h), c.code);
    if (c.code != 0) {
      EXPECT_EQ(h, 0);
      continue;
    }
    EXPECT_GT(h, 2);
    EXPECT_EQ(ReadAll(h), c.content);
    EXPECT_EQ(platform::DosClose(h), 0);
  }
}

TEST_F(HostFiles, CreateKeepsTheNameAsGivenOrReusesTheFileThatMatches) {
  dir.Put("old.txt", "old contents");
  DosHandle h = 0;
  ASSERT_EQ(platform::DosCreate((dir / "New.TXT").c_str(), 0, h), 0);
  EXPECT_EQ(Write(h, "new"), 0);
  platform::DosClose(h);
  EXPECT_EQ(dir.Take("New.TXT"), "new");
  EXPECT_FALSE(dir.Has("new.txt"));

  // The name differs from old.txt in case alone, so the create lands on that file and empties it,
  // leaving its name as it was.
  ASSERT_EQ(platform::DosCreate((dir / "OLD.TXT").c_str(), 0, h), 0);
  platform::DosClose(h);
  EXPECT_EQ(dir.Take("old.txt"), "");  // truncated, not a second file
  EXPECT_FALSE(dir.Has("OLD.TXT"));

  EXPECT_EQ(platform::DosCreate((dir / "none/x.txt").c_str(), 0, h), 3);
}

TEST_F(HostFiles, AFileOpenedForOneDirectionRefusesTheOther) {
  dir.Put("ro.txt", "fixed");
  DosHandle h = 0;
  ASSERT_EQ(platform::DosOpen((dir / "ro.txt").c_str(), 0, h), 0);
  EXPECT_EQ(Write(h, "x"), 5);
  // An empty write is a truncation, so it needs the same refusal as a write with data. The read
  // below shows that neither attempt changed the file or moved the pointer.
  EXPECT_EQ(Write(h, ""), 5);
  EXPECT_EQ(ReadAll(h), "fixed");
  platform::DosClose(h);
  ASSERT_EQ(platform::DosOpen((dir / "ro.txt").c_str(), 1, h), 0);
  char b[4];
  // Preset to 9 so that the refused read must set the count to 0.
  std::uint16_t got = 9;
  EXPECT_EQ(platform::DosRead(h, b, sizeof b, got), 5);
  EXPECT_EQ(got, 0);
  platform::DosClose(h);
  // Access modes 0, 1 and 2 are read, write and both; 3 is none of them and gives its own code,
  // 12, though the file exists.
  EXPECT_EQ(platform::DosOpen((dir / "ro.txt").c_str(), 3, h), 12);
}

TEST_F(HostFiles, ErrnoValuesMapOntoDosCodes) {
  struct Case {
    int error;
    DosCode code;
  } cases[] = {{0, 0},      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5},
               {EPERM, 5},  {EROFS, 5},  {EBADF, 6},   {ENOMEM, 8}, {EXDEV, 17}, {EIO, 31},
               {ENOSPC, 5}};
  for (const Case& c : cases) EXPECT_EQ(platform::DosCodeFromErrno(c.error), c.code) << c.error;
}

TEST_F(HostFiles, SeekAndHandlesBehaveAsDos) {
  DosHandle h = 0;
  ASSERT_EQ(platform::DosCreate((dir / "f").c_str(), 0, h), 0);
  Write(h, "0123456789");
  std::int32_t at = 0;
  // The rows run in order on one ten-byte file, and the relative one builds on its predecessor: 3
  // from the start, then 2 further gives 5, then 4 back from the end gives 6. A refused seek
  // reports position 0, with 25 for a place before the start and 1 for an unknown mode.
  struct Case {
    std::uint8_t mode;
    std::int32_t offset;
    DosCode code;
    std::int32_t at;
  } cases[] = {{0, 3, 0, 3}, {1, 2, 0, 5}, {2, -4, 0, 6}, {2, 0, 0, 10},
               {0, -1, 25, 0}, {7, 0, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(platform::DosSeek(h, c.mode, c.offset, at), c.code) << int(c.mode) << c.offset;
    EXPECT_EQ(at, c.at);
  }
  DosHandle h2 = 0;
  ASSERT_EQ(platform::DosDuplicate(h, h2), 0);
  EXPECT_GT(h2, 2);
  EXPECT_NE(h2, h);
  EXPECT_EQ(platform::DosClose(h2), 0);
  // The original handle still works after its duplicate was closed.
  EXPECT_EQ(platform::DosCommit(h), 0);
  EXPECT_EQ(platform::DosClose(h), 0);
  EXPECT_EQ(platform::DosClose(h), 6);
  EXPECT_EQ(platform::DosClose(1), 0);  // the standard streams stay open
}

// A descriptor the program holds for itself, and a handle already closed, are no DOS handles:
// every service refuses them and leaves the descriptor and its file alone.
TEST_F(HostFiles, HandlesNotOpenedHereAreInvalid) {
  dir.Put("own", "private");
  // Opened past the DOS services, so its number is a live descriptor that the system itself would
  // accept. Code 6 must therefore come from what the services know they opened.
  const int own = ::open((dir / "own").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GT(own, 2);
  DosHandle closed = 0;
  ASSERT_EQ(platform::DosCreate((dir / "c").c_str(), 0, closed), 0);
  ASSERT_EQ(platform::DosClose(closed), 0);
  using Op = DosCode (*)(DosHandle);
  // Lambdas without captures convert to plain function pointers, so they share the table with
  // DosCommit and DosClose. A failure prints the index: 0 is the write with data, 1 the empty
  // write, 6 the close.
  const Op ops[] = {
      [](DosHandle h) { return Write(h, "x"); },
      [](DosHandle h) { return Write(h, ""); },
      [](DosHandle h) {
        char b[4];
        std::uint16_t got = 0;
        return platform::DosRead(h, b, sizeof b, got);
      },
      [](DosHandle h) {
        std::int32_t at = 0;
        return platform::DosSeek(h, 2, 0, at);
      },
      [](DosHandle h) {
        DosHandle h2 = 0;
        return platform::DosDuplicate(h, h2);
      },
      platform::DosCommit,
      platform::DosClose,
  };
  for (DosHandle h : {static_cast<DosHandle>(own), closed, DosHandle{0xFFFF}}) {
    for (std::size_t i = 0; i < std::size(ops); ++i) EXPECT_EQ(ops[i](h), 6) << h << " op " << i;
  }
  char b[16] = {};
  // pread does not move the file offset, so the lseek after it still shows whether a service moved
  // it.
  EXPECT_EQ(::pread(own, b, sizeof b, 0), 7);  // still open, its file unchanged
  EXPECT_STREQ(b, "private");
  EXPECT_EQ(::lseek(own, 0, SEEK_CUR), 0);
  ::close(own);

  std::uint16_t got = 9;  // the output streams are not read behind the console
  EXPECT_EQ(platform::DosRead(1, b, sizeof b, got), 6);
  EXPECT_EQ(got, 0);
}

// Positions end below 2 GiB: a move beyond answers 25 and leaves the pointer where it was.
TEST_F(HostFiles, SeeksBeyondTwoGibibytesLeaveThePointer) {
  DosHandle h = 0;
  ASSERT_EQ(platform::DosCreate((dir / "big").c_str(), 0, h), 0);
  std::int32_t at = 0;
  ASSERT_EQ(platform::DosSeek(h, 0, INT32_MAX, at), 0);
  EXPECT_EQ(Write(h, "z"), 0);  // a sparse file one byte past 2 GiB
  // The file is 2147483648 bytes long, one more than INT32_MAX, so even a seek to its very end
  // with offset 0 is refused. The first row asks for INT32_MAX - 5 + 10, which is 4 past the
  // file's end.
  struct Case {
    std::int32_t from;
    std::uint8_t mode;
    std::int32_t offset;
  } cases[] = {{INT32_MAX - 5, 1, 10}, {1000, 2, 0}, {1000, 2, 5}};
  for (const Case& c : cases) {
    ASSERT_EQ(platform::DosSeek(h, 0, c.from, at), 0);
    EXPECT_EQ(platform::DosSeek(h, c.mode, c.offset, at), 25) << int(c.mode);
    // A move by 0 from the current position reads the pointer back without changing it.
    EXPECT_EQ(platform::DosSeek(h, 1, 0, at), 0);
    EXPECT_EQ(at, c.from) << int(c.mode);
  }
  platform::DosClose(h);
}

TEST_F(HostFiles, CurrentDriveAndDirectory) {
  // Drives count from 0 here, so 2 is C:. DosGetCurrentDir counts from 1, with 0 for the current
  // drive: 3 is C: and 27 lies past Z:, hence code 15.
  EXPECT_EQ(platform::DosCurrentDrive(), 2);
  char d[512];
  ASSERT_EQ(platform::DosGetCurrentDir(0, d, sizeof d), 0);
  std::string cwd = std::filesystem::current_path().string();
  // The directory comes back without its leading separator, which substr(1) takes off the host
  // path.
  EXPECT_EQ(std::string(d), Backslashed(cwd.substr(1)));
  // Four bytes hold three characters and the terminator; a path that is too long is cut and still
  // answers 0.
  char small[4];
  ASSERT_EQ(platform::DosGetCurrentDir(3, small, sizeof small), 0);
  EXPECT_EQ(std::string(small), std::string(d).substr(0, 3));
  EXPECT_EQ(platform::DosGetCurrentDir(27, d, sizeof d), 15);
}

TEST_F(HostFiles, TraceRecordsEveryChangeWithHandleOffsetAndBytes) {
  platform::StartFileTrace();
  DosHandle h = 0;
  const std::string name = dir / "t.dat";
  ASSERT_EQ(platform::DosCreate(name.c_str(), 0, h), 0);
  Write(h, "abcdef");
  std::int32_t at = 0;
  platform::DosSeek(h, 0, 2, at);
  Write(h, "XY");
  // The six bytes were overwritten at 2 and 3, which leaves the pointer at 4, so "abXYef" becomes
  // "abXY".
  Write(h, "");  // cuts the file at 4
  platform::DosCommit(h);
  ReadAll(h);  // reads are not traced
  platform::DosClose(h);
  platform::StopFileTrace();
  // Comes after both the close and the end of the trace, and must add no entry.
  Write(h, "after");

  struct Expected {
    FileOp op;
    std::int64_t offset;
    std::string bytes;
  } expected[] = {{FileOp::kCreate, 0, name}, {FileOp::kWrite, 0, "abcdef"},
                  {FileOp::kSeek, 2, ""},     {FileOp::kWrite, 2, "XY"},
                  {FileOp::kTruncate, 4, ""}, {FileOp::kCommit, 4, ""}};
  const auto& trace = platform::FileTrace();
  ASSERT_EQ(trace.size(), std::size(expected));
  for (std::size_t i = 0; i < trace.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(trace[i].op, expected[i].op);
    EXPECT_EQ(trace[i].handle, h);
    EXPECT_EQ(trace[i].offset, expected[i].offset);
    EXPECT_EQ(trace[i].bytes, expected[i].bytes);
    EXPECT_EQ(trace[i].code, 0);
  }
  EXPECT_EQ(dir.Take("t.dat"), "abXY");
  // The counter is separate from the trace, which holds two kWrite entries.
  EXPECT_EQ(platform::FileOpCount(FileOp::kWrite), 3u);
}

// Four writes of "1", "22", "333", "4444" under a plan; what each returned and the file.
TEST_F(HostFiles, FaultPlanFailsOrCutsTheChosenWrite) {
  // A plan names the operation, which occurrence to hit, the action, the code to return, the bytes
  // to let through and the exit status for the stopping actions. With "disk full" the second write
  // puts one byte of "22" in the file and later ones none, all with code 0, so the count is the
  // sole sign. A failed write leaves the pointer, so "333" follows "1" directly.
  struct Case {
    const char* what;
    platform::FaultPlan plan;
    DosCode codes[4];
    std::uint16_t written[4];
    const char* file;
  } cases[] = {
      {"fail once", {FileOp::kWrite, 2, platform::FaultAction::kFailOnce, 29, 0, 0},
       {0, 29, 0, 0}, {1, 0, 3, 4}, "13334444"},
      {"fail from then on", {FileOp::kWrite, 3, platform::FaultAction::kFailFromThen, 5, 0, 0},
       {0, 0, 5, 5}, {1, 2, 0, 0}, "122"},
      {"disk full", {FileOp::kWrite, 2, platform::FaultAction::kShortWrite, 0, 1, 0},
       {0, 0, 0, 0}, {1, 1, 0, 0}, "12"},
      {"truncations only", {FileOp::kTruncate, 1, platform::FaultAction::kFailOnce, 5, 0, 0},
       {0, 0, 0, 0}, {1, 2, 3, 4}, "1223334444"},
  };
  const char* parts[] = {"1", "22", "333", "4444"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DosHandle h = 0;
    ASSERT_EQ(platform::DosCreate((dir / "f").c_str(), 0, h), 0);
    // Setting a plan starts the count afresh, so "write 3" means the third of this round, whatever
    // earlier rounds wrote.
    platform::SetFaultPlan(c.plan);
    for (int i = 0; i < 4; ++i) {
      std::uint16_t written = 99;
      EXPECT_EQ(platform::DosWrite(h, parts[i], static_cast<std::uint16_t>(std::strlen(parts[i])),
                                   written),
                c.codes[i])
          << i;
      EXPECT_EQ(written, c.written[i]) << i;
    }
    platform::ClearFaultPlan();
    platform::DosClose(h);
    EXPECT_EQ(dir.Take("f"), c.file);
  }
}

TEST_F(HostFiles, FaultPlanFailsCreateAndTruncate) {
  DosHandle h = 7;
  platform::FailAt(FileOp::kCreate, 1, 4);
  EXPECT_EQ(platform::DosCreate((dir / "c").c_str(), 0, h), 4);
  EXPECT_EQ(h, 0);
  EXPECT_FALSE(dir.Has("c"));
  ASSERT_EQ(platform::DosCreate((dir / "c").c_str(), 0, h), 0);  // once only
  // The last argument makes the failure last, so both empty writes below fail. Without it the
  // second would cut "abc" at 1 to "a".
  platform::FailAt(FileOp::kTruncate, 1, 5, true);
  Write(h, "abc");
  std::int32_t at = 0;
  platform::DosSeek(h, 0, 1, at);
  EXPECT_EQ(Write(h, ""), 5);
  EXPECT_EQ(Write(h, ""), 5);
  platform::DosClose(h);
  EXPECT_EQ(dir.Take("c"), "abc");
}

TEST_F(HostFiles, RunUnderFaultPlanStopsTheWorkAtEveryWriteInTurn) {
  const std::string name = dir / "f";
  // Begins with a create, which empties the file, so no run sees what the one before left behind.
  auto work = [&name] {
    DosHandle h = 0;
    platform::DosCreate(name.c_str(), 0, h);
    for (const char* p : {"1", "22", "333"}) Write(h, p);
    platform::DosCommit(h);
  };
  const char* before[] = {"", "1", "122"};
  const char* inside[] = {"1", "12", "1223"};  // one byte of the write got through
  for (std::uint32_t k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    int stopped = platform::RunUnderFaultPlan(
        {FileOp::kWrite, k, platform::FaultAction::kStopBefore, 0, 0, 41}, work);
    // Must leave the loop before the arrays are read, as they have entries for three writes only.
    if (k == 4) {
      EXPECT_EQ(stopped, 0);  // past the last write: the work ran to its end
      EXPECT_EQ(dir.Take("f"), "122333");
      break;
    }
    EXPECT_EQ(stopped, 41);
    EXPECT_EQ(dir.Take("f"), before[k - 1]);
    // Here one byte of write k gets through: for k = 3 the file holds "122" plus the first "3".
    // The different exit statuses tell which plan ended the run.
    EXPECT_EQ(platform::RunUnderFaultPlan(
                  {FileOp::kWrite, k, platform::FaultAction::kStopMidway, 0, 1, 42}, work),
              42);
    EXPECT_EQ(dir.Take("f"), inside[k - 1]);
  }
  EXPECT_EQ(platform::RunUnderFaultPlan(
                {FileOp::kCreate, 1, platform::FaultAction::kStopMidway, 0, 0, 43}, work),
            43);
  EXPECT_EQ(dir.Take("f"), "");  // created, nothing written
  // Stopping before the commit loses nothing: the three writes had already reached the host file.
  EXPECT_EQ(platform::RunUnderFaultPlan(
                {FileOp::kCommit, 1, platform::FaultAction::kStopBefore, 0, 0, 44}, work),
            44);
  EXPECT_EQ(dir.Take("f"), "122333");
  EXPECT_EQ(platform::FileOpCount(FileOp::kWrite), 0u);  // the parent counted nothing
}

// Positioned reads and writes leave the file pointer alone; the writes are traced and faulted
// as any write, with their own offset and no seek.
TEST_F(HostFiles, PositionedCallsKeepThePointerAndCountAsWrites) {
  DosHandle h = 0;
  ASSERT_EQ(platform::DosCreate((dir / "p.dat").c_str(), 0, h), 0);
  Write(h, "abcdef");
  std::int32_t at = 0;
  platform::DosSeek(h, 0, 1, at);
  platform::SetFaultPlan({FileOp::kWrite, 2, platform::FaultAction::kFailOnce, 29, 0, 0});
  platform::StartFileTrace();
  // The rows share one file: "abcdef" becomes "abcXYf", and "Z" at 8 leaves zeros at 6 and 7. The
  // read of four bytes from 7 gets just two, the zero and the "Z"; its expected string needs an
  // explicit length because of that zero.
  struct Case {
    const char* what;
    bool write;
    std::int32_t offset;
    std::string bytes;  // written, or the length asked of a read
    DosCode code;
    std::string seen;   // what a read got
  } cases[] = {
      {"write inside", true, 3, "XY", 0, ""},
      {"second write fails by plan", true, 0, "Q", 29, ""},
      {"write past the end", true, 8, "Z", 0, ""},
      {"negative offset", true, -1, "W", 25, ""},
      {"read inside", false, 2, "....", 0, "cXYf"},
      {"read over the end", false, 7, "....", 0, std::string("\0Z", 2)},
      {"read negative", false, -4, "..", 25, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint16_t n = 0;
    auto size = static_cast<std::uint16_t>(c.bytes.size());
    if (c.write) {
      EXPECT_EQ(platform::DosWriteAt(h, c.offset, c.bytes.data(), size, n), c.code);
      EXPECT_EQ(n, c.code == 0 ? size : 0);
    } else {
      char buf[8] = {};
      EXPECT_EQ(platform::DosReadAt(h, c.offset, buf, size, n), c.code);
      EXPECT_EQ(std::string(buf, n), c.seen);
    }
    std::int32_t now = -1;
    platform::DosSeek(h, 1, 0, now);
    EXPECT_EQ(now, 1);
  }
  platform::StopFileTrace();
  std::uint16_t n = 0;
  char buf[1];
  // Handle 1 is a standard stream without positions, so this answers 1, where a plain DosRead on
  // it answers 6.
  EXPECT_EQ(platform::DosReadAt(1, 0, buf, 1, n), 1);  // not a file
  EXPECT_EQ(dir.Take("p.dat"), std::string("abcXYf\0\0Z", 9));
  // The write failed by the plan and the one refused for its negative offset count too; "abcdef"
  // came before the plan was set and does not.
  EXPECT_EQ(platform::FileOpCount(FileOp::kWrite), 4u);
  std::vector<std::int64_t> writeOffsets;
  // Picks out the writes, since the pointer checks in the loop call DosSeek while the trace runs.
  // Failed writes appear with the offset they asked for, even -1.
  for (const auto& e : platform::FileTrace())
    if (e.op == FileOp::kWrite) writeOffsets.push_back(e.offset);
  EXPECT_EQ(writeOffsets, (std::vector<std::int64_t>{3, 0, 8, -1}));
  platform::DosClose(h);
}

}  // namespace
