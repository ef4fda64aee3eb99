// The environment block and the command tail, from the process and from given parts.
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// A literal with the 0 bytes inside it.
template <std::size_t N>
std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

std::string Block() {
  return std::string(reinterpret_cast<const char*>(platform::EnvironmentBlock()),
                     platform::EnvironmentBlockSize());
}

class Environment : public ::testing::Test {
 protected:
  void TearDown() override {
    ::unsetenv("VB_ENV_WIDE");
    ::unsetenv("VB_ENV_AFTER");
    platform::InitEnvironment({}, "", "");
  }
};

TEST_F(Environment, TheProcessGivesItsEntriesItsPathAndItsArguments) {
  // An entry too large for what is left of the block is left out whole; those after it that
  // fit still go in.
  ::setenv("VB_ENV_WIDE", std::string(platform::kMaxEnvironmentBytes, 'w').c_str(), 1);
  ::setenv("VB_ENV_AFTER", "1", 1);
  const char* argv[] = {"velbrick", "--run", "A.DSP", "MAIN"};
  platform::InitEnvironment(4, argv);
  const std::string fromProcess = Block();
  EXPECT_EQ(fromProcess.find("VB_ENV_WIDE="), std::string::npos);
  EXPECT_NE(fromProcess.find(Bytes("\0VB_ENV_AFTER=1\0")), std::string::npos);
  const char* psp = reinterpret_cast<const char*>(platform::ProgramSegmentPrefixBytes());
  EXPECT_EQ(std::string(psp + platform::kCommandTailOffset + 1, 18), " --run A.DSP MAIN\r");
  EXPECT_EQ(psp[platform::kCommandTailOffset], 17);

  // The same entries given as parts make the same block, ending in the count word and the path.
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
  const std::size_t pathAt = fromProcess.find(Bytes("\0\0\1\0"));
  ASSERT_NE(pathAt, std::string::npos);
  const std::string path = fromProcess.substr(pathAt + 4, fromProcess.size() - pathAt - 5);
  EXPECT_EQ(path.front(), '/');
  platform::InitEnvironment(entries, path, "--run A.DSP MAIN");
  EXPECT_EQ(Block(), fromProcess);
}

TEST_F(Environment, EntriesThatCannotBeStoredAreLeftOut) {
  struct Case {
    std::vector<std::string> entries;
    std::string block;
  } cases[] = {
      {{}, Bytes("\0\0\1\0/p\0")},
      {{"A=1", "", "B=2"}, Bytes("A=1\0B=2\0\0\1\0/p\0")},
      {{Bytes("C=\0x"), "D=4"}, Bytes("D=4\0\0\1\0/p\0")},
      // Room stays for the double 0, the count word and the path.
      {{"E=" + std::string(platform::kMaxEnvironmentBytes - 8, 'e'), "F=6"}, Bytes("F=6\0\0\1\0/p\0")},
  };
  for (const Case& c : cases) {
    platform::InitEnvironment(c.entries, "/p", "");
    EXPECT_EQ(Block(), c.block) << c.entries.size();
  }
}

}  // namespace
