// Tones, the error beep and the key click on the platform speaker.
#include "entry/sound.h"

#include "platform/speaker.h"

namespace entry {
namespace {

inline constexpr std::uint16_t kPitches[4] = {100, 440, 1100, 1800};
inline constexpr std::uint16_t kLengths[3] = {10, 30, 60};
inline constexpr std::uint16_t kWarbleRise = 500;
inline constexpr std::uint16_t kClickDuration = 2;

// Widened before multiplying, as the product can exceed 16 bits: 60 units at factor 2000 are
// 120000 passes.
std::uint32_t Passes(std::uint16_t duration) {
  return static_cast<std::uint32_t>(duration) * DelayFactor;
}

}  // namespace

bool KeyClickOn = true;
std::uint16_t DelayFactor = 100;

void Tone(std::uint16_t frequency, std::uint16_t duration) {
  platform::SpeakerTone(frequency, Passes(duration));
}

void Beep(bool warble, std::uint8_t pitch, std::uint8_t length) {
  // A pitch or length out of range takes the last table entry.
  std::uint16_t frequency = kPitches[pitch < 4 ? pitch : 3];
  std::uint16_t duration = kLengths[length < 3 ? length : 2];
  if (!warble) {
    Tone(frequency, duration);
    return;
  }
  for (int round = 0; round < 2; ++round) {
    Tone(static_cast<std::uint16_t>(frequency + kWarbleRise), duration / 2);
    Tone(frequency, duration / 2);
  }
}

// Sounds 940, 440, 940 and 440 Hz, 5 units each.
void ErrorBeep() { Beep(true, 1, 0); }

void KeyClick(std::uint16_t code) {
  if (!KeyClickOn) return;
  // Digits lie 100 Hz apart: "0" is code 48, and 4800 - 4400 gives 400.
  platform::SpeakerClick(static_cast<std::uint16_t>(100 * code - 4400), Passes(kClickDuration));
}

void InitSound() {
  KeyClickOn = true;
  DelayFactor = 100;
}

}  // namespace entry
