// Files mapped into memory answer every DOS service exactly as files that are not: the same
// random runs of positioned and sequential reads and writes, seeks, truncations and commits
// go to a mapped and an unmapped file side by side, and each answer and the files' bytes are
// compared; a file cut shorter behind the mapping's back and a full disk are met the same way.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "fixtures/scratch_dir.h"
#include "platform/dos_files.h"

namespace {

using platform::DosCode;
using platform::DosHandle;
using testing_files::ScratchDir;

// One file under the DOS services, mapped or not.
struct Side {
  DosHandle h = 0;
  std::string path;
};

class MappedFiles : public ::testing::Test {
 protected:
  void SetUp() override { platform::InitDosFiles(); }
  void TearDown() override { platform::InitDosFiles(); }

  Side Open(const std::string& name, bool mapped) {
    Side s;
    s.path = dir.Path().string() + "/" + name;
    EXPECT_EQ(platform::DosCreate(s.path.c_str(), 0, s.h), 0);
    if (mapped) {
      EXPECT_EQ(platform::DosMapFile(s.h), 0);
    }
    return s;
  }

  ScratchDir dir;
};

// What one operation answered, to compare between the sides.
std::string Answer(DosCode code, std::int64_t count, const char* bytes = nullptr, std::size_t n = 0) {
  std::string a = std::to_string(code) + "/" + std::to_string(count);
  if (bytes != nullptr) a += ":" + std::string(bytes, n);
  return a;
}

std::string Step(const Side& s, int op, std::int32_t offset, const std::string& data) {
  std::vector<char> buf(70000);
  std::uint16_t n = 0;
  std::int32_t position = 0;
  auto size = static_cast<std::uint16_t>(data.size());
  switch (op) {
    case 0: {
      DosCode c = platform::DosWriteAt(s.h, offset, data.data(), size, n);
      return Answer(c, n);
    }
    case 1: {
      platform::DosPrefetchAt(s.h, offset, size);  // asks ahead and changes nothing
      DosCode c = platform::DosReadAt(s.h, offset, buf.data(), size, n);
      return Answer(c, n, buf.data(), n);
    }
    case 2: {
      DosCode c = platform::DosSeek(s.h, static_cast<std::uint8_t>((offset % 3 + 3) % 3), offset / 4, position);
      return Answer(c, position);
    }
    case 3: {
      DosCode c = platform::DosWrite(s.h, data.data(), size, n);
      return Answer(c, n);
    }
    case 4: {
      DosCode c = platform::DosRead(s.h, buf.data(), size, n);
      return Answer(c, n, buf.data(), n);
    }
    case 5: {
      DosCode c = platform::DosWrite(s.h, nullptr, 0, n);  // the file ends at the pointer
      return Answer(c, n);
    }
    default:
      return Answer(platform::DosCommit(s.h), 0);
  }
}

TEST_F(MappedFiles, AnswerAsFilesThatAreNotMapped) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(seed);
    Side plain = Open("plain" + std::to_string(seed), false);
    Side mapped = Open("mapped" + std::to_string(seed), true);
    std::int32_t end = 0;  // about where the file ends, so that most operations land near it
    for (int k = 0; k < 400; ++k) {
      int op = std::uniform_int_distribution<int>(0, 99)(rng);
      op = op < 40 ? 0 : op < 70 ? 1 : op < 80 ? 2 : op < 88 ? 3 : op < 94 ? 4 : op < 97 ? 5 : 6;
      std::int32_t offset = std::uniform_int_distribution<std::int32_t>(0, end + 3000)(rng);
      if (op == 2) offset = std::uniform_int_distribution<std::int32_t>(-4 * 3000, 4 * (end + 3000))(rng);
      std::string data(std::uniform_int_distribution<int>(1, 5000)(rng), '\0');
      for (char& c : data) c = static_cast<char>(rng());
      if (k % 97 == 0) data.resize(65000);  // writes that lengthen a mapped file by more than a step
      std::string a = Step(plain, op, offset, data);
      std::string b = Step(mapped, op, offset, data);
      ASSERT_EQ(a, b) << "seed " << seed << ", operation " << k << " (" << op << ")";
      if (op == 0) end = std::max<std::int32_t>(end, offset + static_cast<std::int32_t>(data.size()));
    }
    EXPECT_EQ(platform::DosClose(plain.h), 0);
    EXPECT_EQ(platform::DosClose(mapped.h), 0);
    std::string name = "plain" + std::to_string(seed);
    ASSERT_EQ(dir.Take("mapped" + std::to_string(seed)), dir.Take(name)) << "seed " << seed;
  }
}

TEST_F(MappedFiles, AFileCutShorterBehindTheMappingReadsShort) {
  for (bool mapped : {false, true}) {
    Side s = Open(mapped ? "cut-mapped" : "cut-plain", mapped);
    std::string data(200000, 'x');
    std::uint16_t n = 0;
    for (std::int32_t at = 0; at < 200000; at += 50000)
      ASSERT_EQ(platform::DosWriteAt(s.h, at, data.data(), 50000, n), 0);
    ASSERT_EQ(platform::DosCommit(s.h), 0);
    ASSERT_EQ(::truncate(s.path.c_str(), 10000), 0);  // another program cuts the file
    char buf[5000];
    // Past the new end: nothing to read, where a mapping would meet a bus error; nor does
    // asking for those bytes ahead meet one.
    platform::DosPrefetchAt(s.h, 150000, sizeof buf);
    platform::DosPrefetchAt(s.h, 8000, sizeof buf);
    EXPECT_EQ(platform::DosReadAt(s.h, 150000, buf, sizeof buf, n), 0) << mapped;
    EXPECT_EQ(n, 0) << mapped;
    EXPECT_EQ(platform::DosReadAt(s.h, 8000, buf, sizeof buf, n), 0) << mapped;
    EXPECT_EQ(n, 2000) << mapped;
    EXPECT_EQ(platform::DosWriteAt(s.h, 150000, data.data(), 100, n), 0) << mapped;
    EXPECT_EQ(n, 100) << mapped;
    EXPECT_EQ(platform::DosClose(s.h), 0);
    EXPECT_EQ(dir.Take(mapped ? "cut-mapped" : "cut-plain").size(), 150100u) << mapped;
  }
}

TEST_F(MappedFiles, AFileLengthenedBehindTheMappingReadsWhole) {
  for (bool mapped : {false, true}) {
    std::string name = mapped ? "grown-mapped" : "grown-plain";
    dir.Put(name, std::string(5000, 'a'));
    DosHandle h = 0;
    ASSERT_EQ(platform::DosOpen((dir.Path().string() + "/" + name).c_str(), 2, h), 0);
    if (mapped) {
      EXPECT_EQ(platform::DosMapFile(h), 0);
    }
    char buf[3000];
    std::uint16_t n = 0;
    EXPECT_EQ(platform::DosReadAt(h, 4000, buf, sizeof buf, n), 0);
    EXPECT_EQ(n, 1000) << mapped;
    dir.Put(name, std::string(5000, 'a') + std::string(5000, 'b'));  // another program adds to it
    EXPECT_EQ(platform::DosReadAt(h, 4000, buf, sizeof buf, n), 0);
    EXPECT_EQ(n, 3000) << mapped;
    EXPECT_EQ(std::string(buf + 999, 2), "ab") << mapped;
    EXPECT_EQ(platform::DosClose(h), 0);
  }
}

// The written counts of a run that meets a full disk (a limit on the file size), in a child.
std::vector<int> WritesOnAFullDisk(const std::string& path, bool mapped) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {300000, 300000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    DosHandle h = 0;
    platform::DosCreate(path.c_str(), 0, h);
    if (mapped) platform::DosMapFile(h);
    std::string data(40000, 'y');
    for (std::int32_t at = 0; at < 400000; at += 40000) {
      std::uint16_t n = 0;
      int answer = platform::DosWriteAt(h, at, data.data(), 40000, n) * 100000 + n;
      (void)!::write(fds[1], &answer, sizeof answer);
    }
    platform::DosClose(h);
    ::_exit(0);
  }
  ::close(fds[1]);
  std::vector<int> answers;
  int answer = 0;
  while (::read(fds[0], &answer, sizeof answer) == sizeof answer) answers.push_back(answer);
  ::close(fds[0]);
  ::waitpid(child, nullptr, 0);
  return answers;
}

TEST_F(MappedFiles, AFullDiskIsAShortWriteAsWithoutTheMapping) {
  std::vector<int> plain = WritesOnAFullDisk(dir.Path().string() + "/full-plain", false);
  std::vector<int> mapped = WritesOnAFullDisk(dir.Path().string() + "/full-mapped", true);
  ASSERT_EQ(plain.size(), 10u);
  EXPECT_EQ(plain[7], 20000);  // the write that reaches the limit falls short
  EXPECT_EQ(mapped, plain);
  EXPECT_EQ(dir.Take("full-mapped"), dir.Take("full-plain"));
}

}  // namespace
