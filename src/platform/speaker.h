// The PC speaker as a tone generator: what timer channel 2 and the speaker gate do on the
// machine the system was made for, offered on a terminal.
//
// A tone rings the terminal bell, at most four times a second, when the speaker's descriptor
// (standard error) is a terminal, and is silent otherwise. A key click is too short for a bell
// and makes no sound. Nothing waits: the duration of a sound that is not played is not spent.
#pragma once

#include <cstdint>

namespace platform {

// Sound at frequency Hz for passes delay-loop passes (a tone of the error beep).
void SpeakerTone(std::uint16_t frequency, std::uint32_t passes);
// A key click at frequency Hz for passes passes: counted, never heard.
void SpeakerClick(std::uint16_t frequency, std::uint32_t passes);

// What the speaker has been asked to do since InitSpeaker: the tones and clicks, the bells rung
// and the frequency of the last sound.
struct SpeakerCounts {
  std::uint32_t tones = 0;
  std::uint32_t clicks = 0;
  std::uint32_t bells = 0;
  std::uint16_t lastFrequency = 0;
};
const SpeakerCounts& SpeakerActivity();

// The clock that spaces the bells, in milliseconds; tests put in their own.
using SpeakerClockProc = std::uint64_t (*)();
extern SpeakerClockProc SpeakerClock;

// The bell goes to fd when it is a terminal (standard error at start-up; tests pass a
// pseudo-terminal); the counts are cleared.
void InitSpeaker(int fd = 2);

}  // namespace platform
