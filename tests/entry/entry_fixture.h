// Test set-up for the entry editors: the frames fixture's heap and modules, a screen whose
// renderer writes into a discarding sink, keys fed as DOS key bytes on standard input, and the
// text of screen cells read back from video memory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "entry/line_edit.h"
#include "entry/sound.h"
#include "frames/frames_fixture.h"
#include "platform/ansi_console.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"
#include "platform/video_output.h"
#include "fixtures/piped_keys.h"
#include "fixtures/video_cells.h"
#include "support/keyboard_ops.h"
#include "text/sets.h"

namespace entry_test {

// DOS key bytes of the keys the tests press.
inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";
inline std::string Extended(char scan) { return std::string(1, '\0') + scan; }
inline const std::string kF1 = Extended(59), kF2 = Extended(60), kF10 = Extended(68);
inline const std::string kUp = Extended(72), kDown = Extended(80), kLeft = Extended(75),
                         kRight = Extended(77), kHome = Extended(71), kEnd = Extended(79),
                         kIns = Extended(82), kDel = Extended(83), kCtrlLeft = Extended(115),
                         kCtrlRight = Extended(116), kShiftTab = Extended(15),
                         kAltE = Extended(18), kAltD = Extended(32), kF5 = Extended(63);

class EntryTest : public frames_test::FramesTest {
 protected:
  void SetUp() override {
    FramesTest::SetUp();
    platform::InitSpeaker(-1);
    entry::InitSound();
    entry::InitLineEdit();
  }
  void TearDown() override {
    keys_.Restore();
    platform::InitKeyboard();
    FramesTest::TearDown();
  }

  // The keys the next reads get, as DOS key bytes on standard input.
  void Keys(const std::string& bytes) { keys_.Feed(bytes); }

  // n cells of row (from 1) from col.
  static std::string Cells(int col, int row, int n) { return VideoCells(col, row, n); }
  static std::uint8_t CellAttr(int col, int row) { return VideoCellAttribute(col, row); }

  // The error beep is four tones (two warble rounds).
  static std::uint32_t Beeps() { return platform::SpeakerActivity().tones / 4; }

  PipedKeys keys_;
};

// A key set from a set literal.
inline text::KeySet Set(text::CharsView literal) {
  text::KeySet s = {};
  text::AppendSet(s, literal);
  return s;
}

}  // namespace entry_test
