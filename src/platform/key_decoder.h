// Terminal bytes to the PC's key bytes: a pure decoder, fed with the bytes of each read and the
// time of that read, so that tests can drive it with tables.
//
// An ordinary key is delivered as its byte; an extended key as 0 followed by its scan code.
// ESC and a key in the same read is Alt plus that key; a lone ESC is Esc once the escape timeout
// has passed without the rest of a sequence; sequences that are not known are swallowed whole;
// typed UTF-8 becomes its code page 437 byte.
//
// A byte from 80h on that does not begin a well-formed UTF-8 character is a key typed with
// Meta on a terminal that sends Meta as the eighth bit: Alt plus the key of its low seven bits.
// The start of a character at the end of a read waits for its rest as long as an escape does,
// so a character split across reads is kept, while a lone Meta key is Alt after the timeout.
// This holds in every locale: typed UTF-8 and 8-bit Meta keep apart without knowing which the
// terminal sends, and text in another 8-bit code was never a key the system could read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace platform {

inline constexpr std::uint64_t kEscapeTimeoutMs = 50;

// A mouse report (xterm's SGR form, "ESC [ < b ; x ; y M", or the older "ESC [ M" and three
// bytes of a terminal without it) is delivered as the extended key 0, kMouseScan, and the event
// itself is queued beside the key bytes, one per such key.
inline constexpr std::uint8_t kMouseScan = 0xFE;
struct MouseEvent {
  enum class Kind : std::uint8_t { kPress, kWheelUp, kWheelDown };
  Kind kind = Kind::kPress;
  std::uint16_t col = 0, row = 0;  // the terminal cell, from 1
  bool operator==(const MouseEvent&) const = default;
};

class KeyDecoder {
 public:
  // The bytes of one read, made at nowMs (any monotonic clock). Key bytes are appended to out.
  // Returns false when Ctrl-C was typed; the bytes after it are not decoded.
  bool Feed(const std::uint8_t* bytes, std::size_t n, std::uint64_t nowMs, std::string& out);
  bool Feed(const std::string& bytes, std::uint64_t nowMs, std::string& out) {
    return Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), nowMs, out);
  }

  // Ends a pending escape whose timeout has passed at nowMs.
  void Expire(std::uint64_t nowMs, std::string& out);

  // How long to wait for the rest of a pending escape (0 when it is due); -1 when none is pending.
  int WaitMs(std::uint64_t nowMs) const;

  void Reset() { *this = KeyDecoder(); }
  // The mouse events decoded so far, oldest first: a press of the first button and the wheel.
  // Releases, motion and the other buttons are swallowed.
  std::deque<MouseEvent>& MouseEvents() { return mouse_; }

 private:
  enum class State : std::uint8_t { kGround, kEscape, kCsi, kSs3, kLinuxFn, kX10Mouse, kUtf8 };

  // Each returns false on Ctrl-C.
  bool Ground(std::uint8_t b, std::string& out);
  bool InCharacter(std::uint8_t b, std::string& out);
  bool Meta(std::uint8_t b, std::string& out);
  bool MetaPending(std::string& out);
  bool AfterEscape(std::uint8_t b, std::string& out);
  bool InSequence(std::uint8_t b, std::string& out);
  bool Finish(char final, std::string& out);
  void Mouse(char final, std::string& out);
  void AddMouse(int button, int col, int row, std::string& out);
  void GiveUp(std::string& out);

  State state_ = State::kGround;
  bool escThisRead_ = false;     // the pending ESC arrived in the read being decoded
  bool altCandidate_ = false;    // "ESC O" in one read: Alt-O unless more follows in time
  std::uint64_t escTime_ = 0;
  std::uint64_t now_ = 0;
  char seq_[32] = {};            // parameter and intermediate bytes of a sequence ("1;5")
  std::size_t seqLen_ = 0;
  bool seqOverflow_ = false;
  std::uint8_t utf8_[4] = {};    // the bytes of a UTF-8 character being collected
  int utf8Len_ = 0, utf8Need_ = 0;
  std::deque<MouseEvent> mouse_;
};

}  // namespace platform
