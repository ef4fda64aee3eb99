// The options before the DOS-style tail: every form with its words, one word short and one
// too many, and the tail at its length limit.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using driver::CommandForm;

// The result points into the words it was given, so they are kept in statics that outlive the
// call. The next call replaces them: use one result up before parsing again. The pointers are
// gathered only after the program name is inserted, since the insertion moves the strings.
driver::CommandLine Parse(const std::vector<std::string>& words) {
  static std::vector<std::string> kept;
  kept = words;
  kept.insert(kept.begin(), "velbrick");
  static std::vector<const char*> argv;
  argv.clear();
  for (const std::string& w : kept) argv.push_back(w.c_str());
  return driver::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// A word that was not given is a null pointer, and building a std::string from null is undefined.
// The marker also lets the tables tell an absent word from an empty one.
std::string Str(const char* s) { return s == nullptr ? "<null>" : s; }

// For a bad form, option names the word at fault. When --run has its file and entry, they stay set
// even if a later option is wrong; with a word short, neither is set. --picture and --check set
// nothing unless their word count is right, and then the fault is laid on the form's own name. A
// second --output is refused and the first one's word is kept.
TEST(CommandLine, EachFormWithItsWordsAndOneShortOrOneTooMany) {
  struct Case {
    std::vector<std::string> words;
    CommandForm form;
    std::string file, entry, output, option;
  } cases[] = {
      {{}, CommandForm::kTail, "<null>", "<null>", "<null>", "<null>"},
      {{"--help"}, CommandForm::kHelp, "<null>", "<null>", "<null>", "<null>"},
      {{"-h"}, CommandForm::kHelp, "<null>", "<null>", "<null>", "<null>"},
      {{"--version"}, CommandForm::kVersion, "<null>", "<null>", "<null>", "<null>"},
      {{"--run"}, CommandForm::kBad, "<null>", "<null>", "<null>", "--run"},
      {{"--run", "A.DSP"}, CommandForm::kBad, "<null>", "<null>", "<null>", "--run"},
      {{"--run", "A.DSP", "MAIN"}, CommandForm::kRun, "A.DSP", "MAIN", "<null>", "<null>"},
      {{"--run", "A.DSP", "MAIN", "--output"}, CommandForm::kBad, "A.DSP", "MAIN", "<null>", "--output"},
      {{"--run", "A.DSP", "MAIN", "--output", "r.json"}, CommandForm::kRun, "A.DSP", "MAIN", "r.json", "<null>"},
      {{"--run", "A.DSP", "MAIN", "--output", "-"}, CommandForm::kRun, "A.DSP", "MAIN", "-", "<null>"},
      {{"--run", "A.DSP", "MAIN", "--output", "a", "--output", "b"}, CommandForm::kBad, "A.DSP", "MAIN", "a", "--output"},
      {{"--run", "A.DSP", "MAIN", "--set"}, CommandForm::kBad, "A.DSP", "MAIN", "<null>", "--set"},
      {{"--run", "A.DSP", "MAIN", "EXTRA"}, CommandForm::kBad, "A.DSP", "MAIN", "<null>", "EXTRA"},
      {{"--run", "A.DSP", "MAIN", "--verbose", "x"}, CommandForm::kBad, "A.DSP", "MAIN", "<null>", "--verbose"},
      {{"--picture", "A.DSP", "MAIN"}, CommandForm::kBad, "<null>", "<null>", "<null>", "--picture"},
      {{"--picture", "A.DSP", "MAIN", "out.svg"}, CommandForm::kPicture, "A.DSP", "MAIN", "out.svg", "<null>"},
      {{"--picture", "A.DSP", "MAIN", "out.svg", "x"}, CommandForm::kBad, "<null>", "<null>", "<null>", "--picture"},
      {{"--check"}, CommandForm::kBad, "<null>", "<null>", "<null>", "--check"},
      {{"--check", "A.DSP"}, CommandForm::kCheck, "A.DSP", "<null>", "<null>", "<null>"},
      {{"--check", "A.DSP", "MAIN"}, CommandForm::kCheck, "A.DSP", "MAIN", "<null>", "<null>"},
      {{"--check", "A.DSP", "MAIN", "x"}, CommandForm::kBad, "<null>", "<null>", "<null>", "--check"},
      {{"-x"}, CommandForm::kBad, "<null>", "<null>", "<null>", "-x"},
      {{"--"}, CommandForm::kBad, "<null>", "<null>", "<null>", "--"},
      {{"--Help"}, CommandForm::kBad, "<null>", "<null>", "<null>", "--Help"},
      {{"-"}, CommandForm::kTail, "<null>", "<null>", "<null>", "<null>"},
      {{"SRC", "OUT", "/C"}, CommandForm::kTail, "<null>", "<null>", "<null>", "<null>"},
      {{"SRC", "--run"}, CommandForm::kTail, "<null>", "<null>", "<null>", "<null>"},  // only the first word
      {{"my dir/src", "/C"}, CommandForm::kBlankInName, "<null>", "<null>", "<null>", "my dir/src"},
      {{"SRC", "a\tb", "/C"}, CommandForm::kBlankInName, "<null>", "<null>", "<null>", "a\tb"},
  };
  for (const Case& c : cases) {
    // The brackets show where each word begins and ends, which matters for words that hold blanks.
    std::string shown;
    for (const std::string& w : c.words) shown += " [" + w + "]";
    const driver::CommandLine cl = Parse(c.words);
    EXPECT_EQ(cl.form, c.form) << shown;
    EXPECT_EQ(Str(cl.file), c.file) << shown;
    EXPECT_EQ(Str(cl.entry), c.entry) << shown;
    EXPECT_EQ(Str(cl.output), c.output) << shown;
    EXPECT_EQ(Str(cl.option), c.option) << shown;
  }
}

// The last two words are one setting: the third --set takes the fourth as its word. The --output
// between the settings does not disturb their order, and "F.B=" is kept as written, with nothing
// after the equals sign.
TEST(CommandLine, EverySetIsKeptInItsOrder) {
  const driver::CommandLine cl =
      Parse({"--run", "A.DSP", "MAIN", "--set", "F.A=1", "--output", "-", "--set", "F.B=", "--set", "--set"});
  EXPECT_EQ(cl.form, CommandForm::kRun);
  // A wrong count must stop the test here, because the lines below index the settings.
  ASSERT_EQ(cl.settings.size(), 3u);
  EXPECT_EQ(Str(cl.settings[0]), "F.A=1");
  EXPECT_EQ(Str(cl.settings[1]), "F.B=");
  EXPECT_EQ(Str(cl.settings[2]), "--set");  // the word after --set, whatever it is
  EXPECT_EQ(Str(cl.output), "-");
}

TEST(CommandLine, LinearStandsAloneAmongTheRunOptions) {
  // --linear takes no word: the options after it keep theirs, and the word after --set is a
  // setting even when it reads --linear.
  struct Case {
    std::vector<std::string> words;
    bool linear;
    // Only the number of settings is compared. In the fourth case --linear is used up as the word
    // of --set, so it counts as one setting and the flag stays false.
    std::size_t settings;
    const char* output;
  } cases[] = {
      {{"--run", "A.DSP", "MAIN", "--linear"}, true, 0, "<null>"},
      {{"--run", "A.DSP", "MAIN", "--linear", "--output", "-", "--set", "F.A=1"}, true, 1, "-"},
      {{"--run", "A.DSP", "MAIN", "--output", "-", "--linear", "--set", "F.A=1"}, true, 1, "-"},
      {{"--run", "A.DSP", "MAIN", "--set", "--linear"}, false, 1, "<null>"},
      {{"--run", "A.DSP", "MAIN"}, false, 0, "<null>"},
  };
  for (const Case& c : cases) {
    const driver::CommandLine cl = Parse(c.words);
    EXPECT_EQ(cl.form, CommandForm::kRun) << c.words.size();
    EXPECT_EQ(cl.linear, c.linear) << c.words.size();
    EXPECT_EQ(cl.settings.size(), c.settings) << c.words.size();
    EXPECT_EQ(Str(cl.output), c.output) << c.words.size();
  }
}

TEST(CommandLine, TheTailAtItsLengthOf127AndOnePast) {
  // The words joined by blanks: 127 characters are the whole tail, 128 would be cut.
  struct Case {
    // The tail's length is the sum of the lengths plus one blank between neighbours. For 60, 60
    // and 6 that is 126 + 2 = 128, one too many; with a last word of 5 it is exactly 127.
    std::vector<std::size_t> lengths;
    CommandForm form;
  } cases[] = {
      {{127}, CommandForm::kTail},
      {{128}, CommandForm::kTooLong},
      {{63, 63}, CommandForm::kTail},     // 63 + blank + 63
      {{63, 64}, CommandForm::kTooLong},
      {{60, 60, 5}, CommandForm::kTail},  // 60 + 1 + 60 + 1 + 5
      {{60, 60, 6}, CommandForm::kTooLong},
      {{0, 126}, CommandForm::kTail},     // an empty word still takes its blank
      {{0, 127}, CommandForm::kTooLong},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    // Words made only of the letter a hold no blank and do not begin with a dash, so nothing but
    // the length can decide the form.
    for (std::size_t n : c.lengths) words.push_back(std::string(n, 'a'));
    EXPECT_EQ(Parse(words).form, c.form) << c.lengths.size() << " words, the last " << c.lengths.back();
  }
  // A tail too long is said so before a blank in one of its words.
  EXPECT_EQ(Parse({"a b", std::string(130, 'a')}).form, CommandForm::kTooLong);
}

}  // namespace

// The helpers above are in an unnamed namespace, yet they can be used here because its names are
// visible in the rest of the same source file.
TEST(CommandLine, TestTakesTheFileTheCasesAndUpdate) {
  const struct {
    std::vector<std::string> words;
    CommandForm form;
    // A wrong fourth word is itself named as the fault, but too few or too many words are laid on
    // --test. In either case the cases file stays null, even when one was given, unlike the file
    // and entry of --run, which outlast a bad later option.
    std::string cases, option;
    // True only when the fourth word is exactly --update and nothing follows it; "--updat" is
    // refused, not taken as a short form.
    bool update;
  } cases[] = {
      {{"--test", "A.DSP"}, CommandForm::kBad, "<null>", "--test", false},
      {{"--test", "A.DSP", "a.cases"}, CommandForm::kTest, "a.cases", "<null>", false},
      {{"--test", "A.DSP", "a.cases", "--update"}, CommandForm::kTest, "a.cases", "<null>", true},
      {{"--test", "A.DSP", "a.cases", "--updat"}, CommandForm::kBad, "<null>", "--updat", false},
      {{"--test", "A.DSP", "a.cases", "--update", "x"}, CommandForm::kBad, "<null>", "--test", false},
  };
  for (const auto& c : cases) {
    const driver::CommandLine cl = Parse(c.words);
    EXPECT_EQ(cl.form, c.form) << c.words.size();
    EXPECT_EQ(Str(cl.cases), c.cases) << c.words.size();
    EXPECT_EQ(Str(cl.option), c.option) << c.words.size();
    EXPECT_EQ(cl.update, c.update) << c.words.size();
  }
}
