// A case file for `velbrick --test`: named cases, each an entry frame and the steps of one
// dialogue (keys, typed text, fillings, and what the screen, the fields and the end must be).
// docs/testing.md describes the format.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace driver {

enum class StepKind : unsigned char {
  kKey,          // bytes: the key's bytes as the DOS read delivers them
  kText,         // bytes: the characters typed, in code page 437
  kScreen,       // name: the golden screen's name
  kExpect,       // text: UTF-8 text the screen shows
  kExpectField,  // frame, field, text: the field's value, UTF-8
  kEnded,        // cancelled: how the dialogue ended
};

struct CaseStep {
  StepKind kind = StepKind::kKey;
  int line = 0;
  std::string bytes, name, text, frame, field;
  bool cancelled = false;
};

struct TestCase {
  std::string name, entry;
  int line = 0;
  std::vector<std::string> settings;  // FRAME.FIELD=VALUE, as --set takes them
  std::vector<CaseStep> steps;
};

// The cases of text; shownName names the file in errors. false with error as
// "NAME:LINE: what is wrong" at the first fault.
bool ParseCases(std::string_view text, const std::string& shownName, std::vector<TestCase>& cases,
                std::string& error);

}  // namespace driver
