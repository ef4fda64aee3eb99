// The DOS environment operations on made-up environment blocks and command lines, and the
// choice between batch mode and the workbench.
#include "support/dos_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/memory.h"
#include "support/error_report.h"
#include "text/sets.h"

namespace {

std::vector<std::string> reports;

void RecordReport(text::CharsView m) { reports.emplace_back(m.data, m.Len()); }

class DosEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    support::InitErrorReport();
    // Set after InitErrorReport, so that the recorder is the handler in force during a test.
    support::ReportError = RecordReport;
    reports.clear();
  }
  // Puts back an empty environment, so that a QMV entry or program path from one test doesn't
  // reach the next.
  void TearDown() override { platform::InitEnvironment({}, "", ""); }
  static void Make(const std::vector<std::string>& entries, const std::string& path, const std::string& tail) {
    // The block has to stand before InitDosEnvironment runs, so that RunTimeOnly and CommandTail
    // answer for this environment.
    platform::InitEnvironment(entries, path, tail);
    support::InitDosEnvironment();
  }
};

TEST_F(DosEnvironment, VariablesByUpperCasedPrefixFirstMatchWins) {
  // An entry is looked at as its first 256 characters: a "=" further on is not seen.
  Make({"path=/usr/bin:/Bin", "PATHEXT=x", "VideoMethod=  ANSI", "EMPTY=", "NOEQUALS", "A=1=2",
        "WIDE" + std::string(251, 'x') + "=far", "LONG" + std::string(300, 'y') + "X=1", "MAYBE=y",
        "TALL=" + std::string(300, 't') + "end"},
       "/opt/vb/velbrick", "");
  struct Case {
    const char* name;
    std::string value;
  };
  const Case cases[] = {
      {"PATH", "/usr/bin:/Bin"},  // the value keeps its case
      {"Path", "/usr/bin:/Bin"},
      {"PAT", "/usr/bin:/Bin"},   // an entry whose name only begins with the name matches
      {"PATHE", "x"},
      {"VIDEOMETHOD", "ANSI"},    // leading blanks go
      {"EMPTY", ""},
      {"NOEQUALS", ""},           // no "=": no match
      {"A", "1=2"},               // the first "=" ends the name
      {"MISSING", ""},
      {"WIDE", "far"},            // the "=" is the 256th character
      {"LONG", ""},               // the "=" lies beyond it: no match
      {"MAYB", "y"},
  };
  for (const Case& c : cases) {
    char value[40] = "stale";
    support::GetEnvironmentVariable(text::CharsView(c.name, std::strlen(c.name)), value);
    EXPECT_EQ(std::string(value), c.value) << c.name;
  }
  char small[4];
  support::GetEnvironmentVariable("PATH", small);
  EXPECT_EQ(std::string(small, 4), "/usr");  // cut to the capacity, no terminator
  char tall[400];
  support::GetEnvironmentVariable("TALL", tall);
  EXPECT_EQ(std::string(tall), std::string(300, 't') + "end");  // the value is not cut at 256
}

TEST_F(DosEnvironment, ProgramPathFollowsTheCountWord) {
  struct Case {
    std::vector<std::string> entries;
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {{"A=1", "B=2"}, "/opt/vb/velbrick", "/opt/vb/velbrick"},
      {{}, "/bin/qmv", "/bin/qmv"},          // a block without variables
      {{"A=1"}, std::string(255, 'p'), std::string(255, 'p')},
      {{"A=1"}, std::string(256, 'p'), ""},  // 256 characters or more: empty
  };
  for (const Case& c : cases) {
    platform::InitEnvironment(c.entries, c.path, "");
    // Larger than the 256 bytes the longest accepted path needs with its 0, so the empty result
    // comes from ProgramPath's own limit and not from a short buffer.
    char path[300] = "stale";
    support::ProgramPath(path);
    EXPECT_EQ(std::string(path), c.expected) << c.path.size();
  }
  std::uint16_t major = 0, minor = 9;
  support::DosVersion(major, minor);
  EXPECT_EQ(major, 5);
  EXPECT_EQ(minor, 0);
}

TEST_F(DosEnvironment, RunTimeOnlyFlagAndCommandTail) {
  struct Case {
    std::vector<std::string> entries;
    std::string path;
    std::string tail;
    bool runTimeOnly;
    std::string seen;
  };
  // The flag is set by a QMV entry whose value is Y in either case, or by a program file named
  // qmv, with or without .exe. When it is set, the first word of the tail is dropped with the
  // blanks after it: "APPNAME   X  /C" becomes "X /C", the run of blanks inside shrinking to one.
  const Case cases[] = {
      {{}, "/opt/velbrick", "SCREENS.EDT MENUS.DSP /C", false, "SCREENS.EDT MENUS.DSP /C"},
      {{}, "/opt/velbrick", "", false, ""},
      {{"QMV=Y"}, "/opt/velbrick", "APPNAME X /C", true, "X /C"},
      {{"qmv=y"}, "/opt/velbrick", "APPNAME   X  /C", true, "X /C"},
      {{"QMVX=Y"}, "/opt/velbrick", "APPNAME X", true, "X"},  // prefix match
      {{"QMV=N"}, "/opt/velbrick", "APPNAME X", false, "APPNAME X"},
      {{"QMV=YES"}, "/opt/velbrick", "APPNAME X", false, "APPNAME X"},
      {{}, "/apps/Qmv.Exe", "APPNAME", true, ""},             // a tail of one word becomes empty
      {{}, "/apps/qmv", "APPNAME X", true, "X"},
      {{}, "/apps/qmvtool", "APPNAME X", false, "APPNAME X"},
      {{}, "/opt/velbrick", std::string(200, 'w'), false, std::string(126, 'w')},  // the prefix holds 127 bytes
  };
  for (const Case& c : cases) {
    Make(c.entries, c.path, c.tail);
    EXPECT_EQ(support::RunTimeOnly(), c.runTimeOnly) << c.path << " " << c.tail;
    char tail[128] = {};
    support::CommandTail(tail);
    // strnlen keeps the length within the array even if the tail comes without a terminator.
    EXPECT_EQ(std::string(tail, strnlen(tail, sizeof tail)), c.seen) << c.tail;
  }
}

TEST_F(DosEnvironment, ParsedParamCountsBlankSeparatedWords) {
  struct Case {
    const char* tail;
    std::uint16_t n;
    bool found;
    const char* param;
  };
  // Words count from 1 and only blanks part them, so "/C" stays with MENUS.DSP. A number beyond
  // the last word answers false and leaves the caller's buffer as it was.
  const Case cases[] = {
      {"A  B", 1, true, "A"}, {"A  B", 2, true, "B"}, {"A  B", 3, false, "stale"},
      {"  A B  ", 2, true, "B"}, {"", 1, false, "stale"}, {" ", 1, false, "stale"},
      {"SCREENS MENUS.DSP/C", 2, true, "MENUS.DSP/C"},
  };
  for (const Case& c : cases) {
    Make({}, "/opt/velbrick", c.tail);
    char param[81] = "stale";
    EXPECT_EQ(support::ParsedParam(c.n, param), c.found) << c.tail << " " << c.n;
    EXPECT_STREQ(param, c.param) << c.tail << " " << c.n;
  }
  EXPECT_TRUE(reports.empty());
  Make({}, "/opt/velbrick", "A");
  char param[81] = "stale";
  // Number 0 is reported but still answers true, with an empty word, unlike a word that is
  // missing.
  EXPECT_TRUE(support::ParsedParam(0, param));
  EXPECT_STREQ(param, "");
  EXPECT_EQ(reports, std::vector<std::string>{"Zero passed to ParsedParam"});
}

}  // namespace
