// Text files: the line-end cases, files of several chunks, the line limits, writing, and
// record bodies written to a file and read back from virtual storage.
#include "lists/text_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/scratch_dir.h"
#include "list_fixture.h"
#include "lists/block_notation.h"
#include "lists/list_file.h"
#include "platform/dos_files.h"
#include "platform/dos_files_faults.h"
#include "support/file_ops.h"

namespace {

using namespace lists;
using listtest::Dump;
using listtest::reports;
using listtest::Strings;
using testing_files::ScratchDir;

// Checks reading text files into lists and writing them back, byte for byte, and does the same for
// list bodies in their marked block form. The tests share one pattern: known bytes go into a
// scratch directory, the code under test turns them into a list or a file, and the result is
// compared as a short string or as raw bytes. Element indexes start at 1 and a list handle of 0
// stands for no list. Lists that a test gets must be disposed by it. Heap and virtual storage
// totals are compared around some calls to show that nothing is kept.
class TextFile : public listtest::ListTest {
 protected:
  // gtest runs this even when an ASSERT has left the test body early.
  void TearDown() override { platform::InitDosFiles(); }

  // Reads bytes as a file and gives the lines with their sizes: "a/1 bb/2".
  std::string Read(const std::string& bytes, support::ResultCode expect = support::kOk) {
    dir.Put("t.txt", bytes);
    List l = 0;
    // The length size() + 1 takes in the zero byte that c_str() guarantees after the name.
    EXPECT_EQ(ReadTextFile(text::Chars<81>(text::CharsView(Name().c_str(), Name().size() + 1)), l), expect);
    if (expect != support::kOk) {
      // A refused read must leave the handle at 0, so there is nothing to dispose here. An empty
      // file also gives "", and only the expected code tells the two apart.
      EXPECT_EQ(l, 0u);
      return "";
    }
    std::string out;
    // The counter is wider than the 16-bit index on purpose: with 65535 lines a 16-bit counter
    // would wrap to 0 after the last one and the loop would not end.
    for (std::uint32_t i = 1; i <= ListLength(l); ++i) {
      platform::Address a = 0;
      std::uint16_t size = 0;
      std::int16_t kind = 0;
      GetElmtAddr(l, static_cast<std::uint16_t>(i), a, size, kind);
      EXPECT_EQ(kind, kString);
      if (i > 1) out += " ";
      // The text is taken by its size, not up to a zero byte, so an empty line shows as "/0" and
      // stray CR or LF bytes stay visible.
      out += std::string(platform::PtrAs<char>(a), size) + "/" + std::to_string(size);
    }
    DisposeList(l);
    return out;
  }
  // Builds a new string on each call, so a pointer from Name().c_str() lasts only to the end of
  // the full expression that contains it.
  std::string Name() const { return dir / "t.txt"; }

  ScratchDir dir;
};

// In the two mixed files the first line end settles what counts as a line end for the rest:
// "a\r\nb\nc\r\n" gives two lines, the second being the three bytes b, LF, c. At the end of a file
// a lone CR or an end-of-file mark is dropped from the last line.
TEST_F(TextFile, LineEnds) {
  struct Case {
    std::string bytes;
    const char* lines;
  } cases[] = {
      {"a\r\nbb\r\nccc\r\n", "a/1 bb/2 ccc/3"},
      {"a\r\nbb\r\nccc", "a/1 bb/2 ccc/3"},    // a last line without its line end is kept
      {"a\nbb", "a/1 bb/2"},
      {"a\r\nb\r", "a/1 b/1"},
      {"solo", "solo/4"},
      {"abc\x1A", "abc/3"},
      {"a\nbb\nccc\n", "a/1 bb/2 ccc/3"},      // lone LF, as this host writes
      {"a\r\nb\nc\r\n", "a/1 b\nc/3"},         // a CR LF file keeps a stray LF inside its line
      {"a\nb\r\nc\n", "a/1 b\r/2 c/1"},        // an LF file keeps a stray CR
      {"\r\n\r\n", "/0 /0"},
      {"x\r\n\x1A", "x/1"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.bytes), c.lines) << c.bytes;
}

TEST_F(TextFile, FilesOfManyChunksKeepEveryLine) {
  struct Case {
    const char* name;
    std::string line;
    int count;
  } cases[] = {
      {"lines of 40 bytes", std::string(38, 'x'), 6000},  // several 65000-byte chunks
      {"short lines", "ab", 20000},                        // more lines than one node array holds
      {"empty lines", "", 30000},
  };
  for (const Case& c : cases) {
    for (const char* end : {"\r\n", "\n"}) {
      std::string bytes;
      // The leading digit makes neighbouring lines differ, so a lost, doubled or swapped line
      // shows up in the comparison. Even the "empty lines" case therefore holds one byte a line.
      for (int i = 0; i < c.count; ++i) bytes += std::to_string(i % 10) + c.line + end;
      dir.Put("big.txt", bytes);
      List l = 0;
      ASSERT_EQ(ReadTextFile(text::Chars<81>(text::CharsView((dir / "big.txt").c_str(), 80)), l), support::kOk)
          << c.name;
      ASSERT_EQ(ListLength(l), c.count) << c.name;
      char buf[64];
      std::int16_t kind = 0;
      bool same = true;
      // Stops at the first wrong line, so a shift in the list gives one failure, not thousands.
      for (int i = 1; i <= c.count && same; ++i) {
        GetElmt(l, static_cast<std::uint16_t>(i), buf, kind);
        same = std::string(buf) == std::to_string((i - 1) % 10) + c.line;
      }
      EXPECT_TRUE(same) << c.name;
      DisposeList(l);
    }
  }
  EXPECT_TRUE(reports.empty());
}

TEST_F(TextFile, LimitsAndMissingFiles) {
  // Element sizes are 16-bit, so a single line of 70000 bytes cannot be held and the whole read is
  // refused.
  EXPECT_EQ(Read(std::string(70000, 'x') + "\r\n", 13), "");
  std::string many;
  // One line more than a 16-bit index can number. Taking one LF away again gives 65535 lines, the
  // largest count that is accepted.
  for (int i = 0; i < 65536; ++i) many += "\n";
  EXPECT_EQ(Read(many, support::kNotEnoughMemory), "");
  many.pop_back();
  // Each empty line prints as "/0" with a blank between lines: three characters a line, less the
  // one blank that the last line lacks.
  EXPECT_EQ(Read(many).size(), 65535u * 3 - 1);
  // A node array holds 3855 lines; a line without its end after that many needs one more.
  for (const char* end : {"\r\n", "\n"}) {
    std::string full;
    for (int i = 0; i < 3855; ++i) full += end;
    // The 3855 empty lines take three characters each with their blanks, and "z/1" adds three
    // more, which gives 3856 * 3.
    EXPECT_EQ(Read(full + "z").size(), 3856u * 3) << end;
    EXPECT_EQ(Read(full + "\x1A").size(), 3855u * 3 - 1) << end;  // an end-of-file mark is no line
  }
  EXPECT_TRUE(reports.empty());
  List l = 0;
  EXPECT_EQ(ReadTextFile("no-such-file.txt", l), 2);
  EXPECT_EQ(l, 0u);
}

// The file is 20890 bytes long, so even the largest spare amount, 30000, would hold its text. The
// read is still refused there, because it needs more heap than the bytes of the file.
TEST_F(TextFile, SmallHeapRefusesAndTakesNothing) {
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  dir.Put("t.txt", bytes);
  for (std::uint32_t spare : {0u, 64u, 1024u, 16000u, 30000u}) {
    Reset(64);
    platform::Address filler = 0;
    // Takes up everything except the spare bytes, so the read starts with a heap of a chosen size.
    ASSERT_TRUE(platform::DosAlloc(filler, platform::FreeTotal() - spare));
    // Measured after the filler is in place and not assumed to equal spare, so the check does not
    // depend on how the allocator rounds.
    const std::uint32_t before = platform::FreeTotal();
    List l = 0;
    EXPECT_EQ(ReadTextFile(text::Chars<81>(text::CharsView(Name().c_str(), 80)), l), support::kNotEnoughMemory);
    EXPECT_EQ(platform::FreeTotal(), before) << spare;
  }
}

TEST_F(TextFile, WriteTextFileWritesEveryLineWhole) {
  // Longer than the 255 characters that a length byte could count.
  const std::string longLine(400, 'q');
  List l = Strings({"one", "", "three"});
  listtest::Append(l, kString, longLine);
  ASSERT_EQ(WriteTextFile(text::Chars<81>(text::CharsView(Name().c_str(), 80)), l), support::kOk);
  EXPECT_EQ(dir.Take("t.txt"), "one\r\n\r\nthree\r\n" + longLine + "\r\n");
  DisposeList(l);
  EXPECT_EQ(Read(dir.Take("t.txt")), "one/3 /0 three/5 " + longLine + "/400");
}

TEST_F(TextFile, WrittenBackAFileKeepsItsLineEnds) {
  const struct {
    std::string bytes;
    LineEnds ends;
  } cases[] = {
      {"one\r\n\r\nthree\r\n", LineEnds::kCrLf},
      {"one\n\nthree\n", LineEnds::kLf},
      {"", LineEnds::kLf},  // nothing to go by: this host's
  };
  for (const auto& c : cases) {
    dir.Put("t.txt", c.bytes);
    List l = 0;
    // Starts as the opposite of the expected value, so a read that leaves it untouched fails, for
    // the empty file too.
    LineEnds ends = c.ends == LineEnds::kLf ? LineEnds::kCrLf : LineEnds::kLf;
    const text::Chars<81> name(text::CharsView(Name().c_str(), Name().size() + 1));
    ASSERT_EQ(ReadTextFile(name, l, ends), support::kOk);
    EXPECT_EQ(ends, c.ends) << c.bytes;
    ASSERT_EQ(WriteTextFile(name, l, ends), support::kOk);
    EXPECT_EQ(dir.Take("t.txt"), c.bytes);
    DisposeList(l);
  }
}

// The file's new text is written through a file beside it: whatever fails on the way, and
// wherever the program stops, the file holds its old text or its whole new one, with its
// permissions.
TEST_F(TextFile, AFailedOrCutWriteLeavesTheOldFileAsItWas) {
  const std::string old = "the old text\r\n";
  List l = 0;
  NewList(l);
  std::string whole;
  // With their line ends the lines add up to 80890 bytes (10 of 79, 90 of 80, 900 of 81), enough
  // that the writer needs several writes.
  for (int i = 0; i < 1000; ++i) {
    const std::string line = std::to_string(i) + std::string(76, 'x');
    listtest::Append(l, kString, line);
    whole += line + "\r\n";
  }
  const text::Chars<81> name(text::CharsView(Name().c_str(), Name().size() + 1));
  // The directory is listed in no fixed order, so the result is compared only where a single name
  // is expected.
  auto files = [this] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      names.push_back(e.path().filename().string());
    return names;
  };
  using platform::FaultAction;
  using platform::FileOp;
  struct Fault {
    FileOp op;
    FaultAction action;
  };
  const Fault faults[] = {{FileOp::kWrite, FaultAction::kFailOnce},
                          {FileOp::kWrite, FaultAction::kShortWrite},
                          {FileOp::kWrite, FaultAction::kStopMidway},
                          {FileOp::kWrite, FaultAction::kStopBefore},
                          {FileOp::kCreate, FaultAction::kFailOnce},
                          {FileOp::kCommit, FaultAction::kFailOnce},
                          {FileOp::kCommit, FaultAction::kStopBefore}};
  int writes = 0;  // how many writes the whole text takes
  for (const Fault& f : faults) {
    // k moves the fault to the next call of the same operation. Once k is past the last call
    // nothing fails, the run reports 0 and the loop ends.
    for (std::uint32_t k = 1;; ++k) {
      // Each round needs the old text back, because the last round of the fault before it left the
      // new one.
      dir.Put("t.txt", old);
      // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so permissions
      // lost in the replacement would show there.
      std::filesystem::permissions(Name(), std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_write |
                                               std::filesystem::perms::group_read);
      platform::FaultPlan plan;
      plan.op = f.op;
      plan.k = k;
      plan.action = f.action;
      plan.keepBytes = 100;
      const int status = platform::RunUnderFaultPlan(plan, [&] {
        // _Exit ends the process without running destructors or exit handlers, so the scratch
        // directory object is not torn down by this run. 0 means written and 10 means refused; a
        // run that was stopped gives neither.
        std::_Exit(WriteTextFile(name, l) == support::kOk ? 0 : 10);
      });
      const std::string after = dir.Take("t.txt");
      const std::string where = std::to_string(static_cast<int>(f.op)) + "/" +
                                std::to_string(static_cast<int>(f.action)) + " at " +
                                std::to_string(k);
      // The new text is accepted only together with a reported success. A mixture or a shortened
      // text fails whatever the status.
      EXPECT_TRUE(after == old || (status == 0 && after == whole)) << where << ": " << after.size();
      EXPECT_EQ(std::filesystem::status(Name()).permissions(),
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                    std::filesystem::perms::group_read)
          << where;
      // A write that failed takes its new file away again.
      if (status == 10) {
        EXPECT_EQ(files(), std::vector<std::string>{"t.txt"}) << where;
      }
      // A stopped run cannot tidy up after itself, so what it left is removed here; otherwise the
      // next round's check for leftovers would find it.
      for (const std::string& n : files())
        if (n != "t.txt") std::filesystem::remove(dir.Path() / n);
      if (status == 0) {
        // The first k that succeeds is one past the last write: if k = 4 is the first to succeed,
        // the text took three writes.
        if (f.op == FileOp::kWrite && f.action == FaultAction::kFailOnce)
          writes = static_cast<int>(k) - 1;
        break;
      }
      // Bounds the search, so a write that never succeeds ends the test instead of looping
      // forever.
      ASSERT_LT(k, 20u) << where;
    }
  }
  EXPECT_GE(writes, 3);  // the text went out in pieces: every piece was tried
  DisposeList(l);
}

// A new file and a rename would put a file where a link or a pipe was: the link keeps
// pointing at the file, which gets the text; the pipe is written as it is.
TEST_F(TextFile, ALinkOrAPipeStaysWhatItIs) {
  List l = Strings({"one", "two"});
  dir.Put("t.txt", "old\r\n");
  // The target is relative and is resolved from the link's own directory, so it names the t.txt
  // beside it.
  std::filesystem::create_symlink("t.txt", dir.Path() / "link.txt");
  const std::string link = dir / "link.txt";
  ASSERT_EQ(WriteTextFile(text::Chars<81>(text::CharsView(link.c_str(), link.size() + 1)), l),
            support::kOk);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "link.txt"));
  EXPECT_EQ(dir.Take("t.txt"), "one\r\ntwo\r\n");

  const std::string pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reading end is open first, so that opening the pipe to write does not wait.
  const int in = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(in, 0);
  EXPECT_EQ(WriteTextFile(text::Chars<81>(text::CharsView(pipe.c_str(), pipe.size() + 1)), l),
            support::kOk);
  std::string got(64, 0);
  // Writer and reader are the same thread, which works because the ten bytes fit in the pipe's
  // buffer. A text larger than that buffer would block the writer with nobody reading.
  const ssize_t n = ::read(in, got.data(), got.size());
  // read gives -1 on failure, which must not be converted to an unsigned size.
  got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  ::close(in);
  EXPECT_EQ(got, "one\r\ntwo\r\n");
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  DisposeList(l);
}

TEST_F(TextFile, RecordBodiesGoOutAndComeBack) {
  const char kOpen[] = "\xFD\x42";
  const char kClose[] = "\xFD\x45";
  struct Case {
    const char* name;
    List (*make)();
    // A list costs 4 bytes before its elements and 2 after, so an empty one takes 6. An element
    // costs 6 bytes besides its data, and a string made by Strings counts one byte more than its
    // letters: "a" takes 8, "tail" 11. The nested case comes to 42 bytes and the big one to 90041.
    std::int32_t bytes;
  } cases[] = {
      {"empty", [] { return Strings({}); }, 6},
      {"nested", [] {
         List l = Strings({"a"});
         List child = Strings({"b", "c"});
         listtest::AppendList(child, Strings({}));
         listtest::AppendList(l, child);
         return l;
       }, 4 + 8 + (4 + 8 + 8 + 6 + 2) + 2},
      {"bigger than one block", [] {
         List l = 0;
         NewList(l);
         for (int i = 0; i < 3; ++i) listtest::Append(l, 7, std::string(30000, static_cast<char>('a' + i)));
         List child = Strings({"tail"});
         listtest::AppendList(l, child);
         return l;
       }, 4 + 3 * 30006 + (4 + 11 + 2) + 2},
  };
  for (const Case& c : cases) {
    List src = c.make();
    support::FileHandle h = 0;
    ASSERT_EQ(support::CreateFile(h, text::Chars<81>(text::CharsView(Name().c_str(), 80))), support::kOk);
    std::int32_t written = 0;
    EXPECT_EQ(WriteListFile(src, h, kOpen, kClose, 0, written), support::kOk) << c.name;
    support::CloseFile(h);
    EXPECT_EQ(written, c.bytes) << c.name;
    const std::string bytes = dir.Take("t.txt");
    ASSERT_EQ(static_cast<std::int32_t>(bytes.size()), written);
    if (bytes.size() > 65535) {  // the record file never stores bodies this big
      DisposeList(src);
      continue;
    }
    storage::Handle block = 0;
    ASSERT_TRUE(storage::VAllocate(block, static_cast<std::uint16_t>(bytes.size())));
    storage::VPut(block, 0, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    List back = 0;
    // Taken while the block is still allocated. If the call releases the block, more is available
    // once the list is gone.
    const std::int32_t before = storage::VMemAvail();
    ListFromBlockCopy(block, static_cast<std::uint16_t>(bytes.size()), kOpen, kClose, 0, 0, back);
    List body = 0;
    // The body's own opening mark makes it a child of the list that is returned, so the copy to
    // compare with src is element 1.
    GetChildList(back, 1, body);
    EXPECT_EQ(Dump(body), Dump(src)) << c.name;
    DisposeList(back);
    EXPECT_GT(storage::VMemAvail(), before);  // the block was released too
    DisposeList(src);
  }
  EXPECT_EQ(listtest::reports, std::vector<std::string>{});
  EXPECT_EQ(Read("x"), "x/1");  // the scratch file stays usable
}

// Fixed-size records must divide the block evenly: 8 bytes give two records of 4, while 10 are
// refused. Delimiters and a record size exclude each other. Unlike a text file's last line, the
// final "c" without its delimiter is not kept, and a block that ends inside a nested opening still
// gives the tree read so far.
TEST_F(TextFile, ListFromBlockCopyChecksAndIndexRecords) {
  struct Case {
    std::string bytes;
    text::CharsView d1, d2;
    std::uint16_t recSize;
    std::int16_t kind;
    const char* tree;
    const char* report;
  } cases[] = {
      {"abcdefgh", "", "", 4, -3, "[-3:abcd, -3:efgh]", nullptr},
      {"abcdefghij", "", "", 4, -3, "-", "Bad Recsize"},
      {"abcdefgh", "\r\n", "\r\n", 4, -3, "-", "Delim-RecSize conflict"},
      {"a\r\n\r\nb\r\nc", "\r\n", "\r\n", 0, kString, "[a, , b]", nullptr},
      {std::string("\xFD\x42\xFF\xFF\xFD\x42\xFF", 7), "\xFD\x42", "\xFD\x45", 0, 0, "[[]]", nullptr},
  };
  for (const Case& c : cases) {
    reports.clear();
    // Measured before the block is allocated, so the equality at the end also covers the refused
    // calls.
    const std::uint32_t before = platform::FreeTotal();
    storage::Handle block = 0;
    ASSERT_TRUE(storage::VAllocate(block, static_cast<std::uint16_t>(c.bytes.size())));
    storage::VPut(block, 0, c.bytes.data(), static_cast<std::uint16_t>(c.bytes.size()));
    // A junk handle, so that a refused call has to set it to 0 itself.
    List l = 99;
    ListFromBlockCopy(block, static_cast<std::uint16_t>(c.bytes.size()), c.d1, c.d2, c.recSize, c.kind, l);
    if (l != 0) {
      EXPECT_EQ(CurrentIndex(l), ListLength(l)) << c.tree;  // each element was appended
    }
    EXPECT_EQ(Dump(l), c.tree);
    EXPECT_EQ(reports, c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
    if (l != 0) DisposeList(l);
    EXPECT_EQ(platform::FreeTotal(), before) << c.tree;
  }
}

}  // namespace
