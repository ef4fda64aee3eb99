// The sound of the entry editors: tones, the error beep and the key click, on the speaker.
#pragma once

#include <cstdint>

namespace entry {

// The key click switch (on from start-up) and the delay factor: a duration of n units lasts
// n times the delay factor loop passes (100 from start-up).
extern bool KeyClickOn;
extern std::uint16_t DelayFactor;

// Sound on at frequency Hz, duration units long, sound off.
void Tone(std::uint16_t frequency, std::uint16_t duration);
// Pitch 0..3 is 100, 440, 1100 or 1800 Hz, length 0..2 is 10, 30 or 60 units. Without warble
// one tone; with warble two rounds of the frequency + 500 Hz and the frequency, each for half
// the length.
void Beep(bool warble, std::uint8_t pitch, std::uint8_t length);
// The entry editors' beep for a key that cannot be used: warble, pitch 1, length 0.
void ErrorBeep();
// The click before digit code is entered ("0" 400 Hz up to "9" 1300 Hz, 2 units), when the
// key click switch is on.
void KeyClick(std::uint16_t code);

void InitSound();

}  // namespace entry
