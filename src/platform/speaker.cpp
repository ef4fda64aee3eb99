// The speaker on a terminal: the bell for tones, at most four a second, silence for clicks.
#include "platform/speaker.h"

#include <time.h>
#include <unistd.h>

#include "platform/terminal.h"

namespace platform {
namespace {

inline constexpr std::uint64_t kBellSpacingMs = 250;

// rung is kept apart from lastBellMs so that the first tone can ring even when the clock still
// reads less than the spacing.
struct SpeakerState {
  int fd = 2;
  bool terminal = false;
  bool rung = false;
  std::uint64_t lastBellMs = 0;
  SpeakerCounts counts;
};

SpeakerState speaker;

std::uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace

SpeakerClockProc SpeakerClock = MonotonicMs;

// The tone is counted before the tests below, so the counts also show tones that stay silent.
void SpeakerTone(std::uint16_t frequency, std::uint32_t passes) {
  ++speaker.counts.tones;
  speaker.counts.lastFrequency = frequency;
  if (!speaker.terminal || frequency == 0 || passes == 0) return;
  std::uint64_t now = SpeakerClock();
  // After a bell at 1000 ms, a tone at 1200 is dropped and one at 1250 rings. A dropped tone does
  // not move lastBellMs, so a steady stream of tones still rings.
  if (speaker.rung && now - speaker.lastBellMs < kBellSpacingMs) return;
  static const char kBell = '\a';
  if (::write(speaker.fd, &kBell, 1) == 1) ++speaker.counts.bells;
  // The spacing starts even if the write failed.
  speaker.rung = true;
  speaker.lastBellMs = now;
}

void SpeakerClick(std::uint16_t frequency, std::uint32_t /*passes*/) {
  ++speaker.counts.clicks;
  speaker.counts.lastFrequency = frequency;
}

const SpeakerCounts& SpeakerActivity() { return speaker.counts; }

void InitSpeaker(int fd) {
  speaker = SpeakerState{};
  speaker.fd = fd;
  speaker.terminal = IsTerminal(fd);
}

}  // namespace platform
