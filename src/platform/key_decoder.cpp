// The key decoder: byte rules, escape sequences in the xterm, VT220, rxvt and Linux-console
// forms, Alt-letters, and UTF-8 to code page 437.
#include "platform/key_decoder.h"

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kShiftTabScan = 0x0F;

// Scan codes of one key without modifier, with Shift, with Ctrl and with Alt. Shift alone
// leaves arrows and editing keys as they are.
struct KeyScans {
  std::uint8_t plain, shift, ctrl, alt;
};

enum Key : int {
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kKeyCount, kNoKey = -1
};

constexpr KeyScans kScans[kKeyCount] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0}, {0x4B, 0x4B, 0x73, 0x9B},
    {0x4D, 0x4D, 0x74, 0x9D}, {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3},
};

// xterm modifier bits (the parameter less one).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// "ESC [ n ~": the VT220 numbering. 25 to 34 are Shift-F3 to Shift-F10 (Linux, rxvt).
struct TildeKey {
  int n;
  Key key;
  bool shifted;
};
constexpr TildeKey kTildeKeys[] = {
    {1, kHome, false}, {2, kIns, false},  {3, kDel, false},  {4, kEnd, false},
    {5, kPgUp, false}, {6, kPgDn, false}, {7, kHome, false}, {8, kEnd, false},
    {11, kF1, false},  {12, kF2, false},  {13, kF3, false},  {14, kF4, false},
    {15, kF5, false},  {17, kF6, false},  {18, kF7, false},  {19, kF8, false},
    {20, kF9, false},  {21, kF10, false}, {23, kF11, false}, {24, kF12, false},
    {25, kF3, true},   {26, kF4, true},   {28, kF5, true},   {29, kF6, true},
    {31, kF7, true},   {32, kF8, true},   {33, kF9, true},   {34, kF10, true},
};

// Final letters of "ESC [ 1 ; m X" and "ESC O X".
Key LetterKey(char f) {
  switch (f) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNoKey;
  }
}

// rxvt's lower-case arrows: "ESC [ a" is Shift-Up, "ESC O a" Ctrl-Up.
Key RxvtArrow(char f) {
  switch (f) {
    case 'a': return kUp;
    case 'b': return kDown;
    case 'c': return kRight;
    case 'd': return kLeft;
    default: return kNoKey;
  }
}

void PutScan(std::uint8_t scan, std::string& out) {
  out += '\0';
  out += static_cast<char>(scan);
}

// When several modifiers are held, Alt counts before Ctrl and Ctrl before Shift.
void PutKey(Key key, int mods, std::string& out) {
  const KeyScans& s = kScans[key];
  PutScan((mods & kAlt) ? s.alt : (mods & kCtrl) ? s.ctrl : (mods & kShift) ? s.shift : s.plain, out);
}

// The scan code of Alt with this key; 0 when the PC has none that the system knows.
std::uint8_t AltScan(std::uint32_t c) {
  static constexpr char kRows[3][11] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr std::uint8_t kRowStart[3] = {0x10, 0x1E, 0x2C};
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; kRows[r][i] != 0; ++i) {
      if (static_cast<std::uint32_t>(kRows[r][i]) == c) return static_cast<std::uint8_t>(kRowStart[r] + i);
    }
  }
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(0x78 + (c - '1'));
  if (c == '0') return 0x81;
  if (c == '-') return 0x82;
  if (c == '=') return 0x83;
  if (c == '\t') return kShiftTabScan;  // the Linux console's Shift-Tab
  return 0;
}

// Numeric parameters of a sequence: "1;5" gives 2 values. False for private forms ("?1;2c")
// or anything that is not digits and semicolons.
bool ParseParams(const char* seq, std::size_t len, int (&p)[4], int& count) {
  count = 0;
  for (int& v : p) v = -1;
  if (len == 0) return true;
  int cur = -1;
  for (std::size_t i = 0; i <= len; ++i) {
    char c = i < len ? seq[i] : ';';
    if (c >= '0' && c <= '9') {
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      if (cur > 100000) cur = 100000;
    } else if (c == ';') {
      if (count < 4) p[count] = cur;
      ++count;
      cur = -1;
    } else {
      return false;
    }
  }
  return true;
}

int ModsOf(int param) { return param >= 2 ? param - 1 : 0; }

// How many continuation bytes follow this first byte of a well-formed UTF-8 character; 0 when
// no character starts with it (a continuation byte, C0h, C1h, F5h and above).
int Utf8Continuations(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return 1;
  if (b >= 0xE0 && b <= 0xEF) return 2;
  if (b >= 0xF0 && b <= 0xF4) return 3;
  return 0;
}

// The range of the second byte after a first byte: narrower after E0h, EDh, F0h and F4h, which
// keeps out overlong forms, surrogates and code points beyond 10FFFFh.
void Utf8SecondByte(std::uint8_t first, std::uint8_t& lo, std::uint8_t& hi) {
  lo = first == 0xE0 ? 0xA0 : first == 0xF0 ? 0x90 : 0x80;
  hi = first == 0xED ? 0x9F : first == 0xF4 ? 0x8F : 0xBF;
}

// rxvt's "ESC [ n $" (Shift with the key) ends in an intermediate byte; ECMA-48 would wait for a
// final one. Only a lone number before it is that form.
bool RxvtShiftForm(const char* seq, std::size_t len) {
  if (len == 0) return false;
  for (std::size_t i = 0; i < len; ++i) {
    if (seq[i] < '0' || seq[i] > '9') return false;
  }
  return true;
}

}  // namespace

bool KeyDecoder::Feed(const std::uint8_t* bytes, std::size_t n, std::uint64_t nowMs, std::string& out) {
  now_ = nowMs;
  if (state_ != State::kGround && nowMs - escTime_ >= kEscapeTimeoutMs) GiveUp(out);
  bool ok = true;
  for (std::size_t i = 0; i < n && ok; ++i) {
    std::uint8_t b = bytes[i];
    switch (state_) {
      case State::kGround: ok = Ground(b, out); break;
      case State::kEscape: ok = AfterEscape(b, out); break;
      case State::kUtf8: ok = InCharacter(b, out); break;
      default: ok = InSequence(b, out); break;
    }
  }
  escThisRead_ = false;
  return ok;
}

void KeyDecoder::Expire(std::uint64_t nowMs, std::string& out) {
  if (state_ != State::kGround && nowMs - escTime_ >= kEscapeTimeoutMs) GiveUp(out);
}

int KeyDecoder::WaitMs(std::uint64_t nowMs) const {
  if (state_ == State::kGround) return -1;
  std::uint64_t elapsed = nowMs - escTime_;
  return elapsed >= kEscapeTimeoutMs ? 0 : static_cast<int>(kEscapeTimeoutMs - elapsed);
}

bool KeyDecoder::Ground(std::uint8_t b, std::string& out) {
  if (b == kEsc) {
    state_ = State::kEscape;
    escThisRead_ = true;
    escTime_ = now_;
    seqLen_ = 0;
    seqOverflow_ = false;
    altCandidate_ = false;
    return true;
  }
  if (b == kCtrlC) return false;
  if (b == 0x7F || b == 0x08) {
    out += '\x08';
  } else if (b == 0x00) {
    PutScan(0x03, out);  // Ctrl-@
  } else if (b < 0x80) {
    out += static_cast<char>(b);
  } else if (int need = Utf8Continuations(b)) {
    state_ = State::kUtf8;
    escTime_ = now_;
    utf8_[0] = b;
    utf8Len_ = 1;
    utf8Need_ = need;
  } else {
    return Meta(b, out);
  }
  return true;
}

bool KeyDecoder::InCharacter(std::uint8_t b, std::string& out) {
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (utf8Len_ == 1) Utf8SecondByte(utf8_[0], lo, hi);
  if (b < lo || b > hi) {
    // Not the rest of a character: what came before it was typed with Meta.
    state_ = State::kGround;
    return MetaPending(out) && Ground(b, out);
  }
  utf8_[utf8Len_++] = b;
  if (utf8Len_ <= utf8Need_) return true;
  state_ = State::kGround;
  char32_t u = utf8_[0] & (0x7F >> utf8Len_);
  for (int i = 1; i < utf8Len_; ++i) u = (u << 6) | (utf8_[i] & 0x3F);
  std::uint8_t pc = 0;
  if (UnicodeToCp437(u, pc) && pc >= 0x20) out += static_cast<char>(pc);
  return true;
}

bool KeyDecoder::MetaPending(std::string& out) {
  const int n = utf8Len_;
  utf8Len_ = 0;
  for (int i = 0; i < n; ++i) {
    if (!Meta(utf8_[i], out)) return false;
  }
  return true;
}

bool KeyDecoder::Meta(std::uint8_t b, std::string& out) {
  const auto key = static_cast<std::uint8_t>(b & 0x7F);
  if (key == kEsc) {
    out += static_cast<char>(kEsc);  // Meta-Esc is Esc, not the start of a sequence
    return true;
  }
  if (std::uint8_t scan = AltScan(key)) {
    PutScan(scan, out);
    return true;
  }
  return Ground(key, out);  // as after ESC: the key alone
}

bool KeyDecoder::AfterEscape(std::uint8_t b, std::string& out) {
  if (b == '[' || b == 'O') {
    state_ = b == '[' ? State::kCsi : State::kSs3;
    altCandidate_ = b == 'O' && escThisRead_;
    return true;
  }
  state_ = State::kGround;
  if (!escThisRead_) {
    // The ESC ended an earlier read: Esc was typed, then another key.
    out += static_cast<char>(kEsc);
    return Ground(b, out);
  }
  if (b == kEsc) {
    out += static_cast<char>(kEsc);
    return Ground(b, out);  // a new start
  }
  if (std::uint8_t scan = AltScan(b)) {
    PutScan(scan, out);
    return true;
  }
  // Alt with a key that has no Alt code here: the key alone.
  return Ground(b, out);
}

bool KeyDecoder::InSequence(std::uint8_t b, std::string& out) {
  if (state_ == State::kX10Mouse) {
    // "ESC [ M" and three bytes, each 32 more than the button and the cell; a release is
    // button 3.
    seq_[seqLen_++] = static_cast<char>(b);
    if (seqLen_ < 3) return true;
    state_ = State::kGround;
    const auto at = [this](int i) { return static_cast<std::uint8_t>(seq_[i]) - 32; };
    if (at(0) >= 0 && at(1) >= 1 && at(2) >= 1) AddMouse(at(0), at(1), at(2), out);
    return true;
  }
  if (state_ == State::kLinuxFn) {
    state_ = State::kGround;
    if (b >= 'A' && b <= 'E') {
      PutKey(static_cast<Key>(kF1 + (b - 'A')), 0, out);
      return true;
    }
    if (b >= 0x40 && b <= 0x7E) return true;  // unknown, swallowed
    return Ground(b, out);
  }
  if (b == '$' && state_ == State::kCsi && !seqOverflow_ && RxvtShiftForm(seq_, seqLen_)) {
    return Finish('$', out);
  }
  if (b >= 0x20 && b <= 0x3F) {
    if (seqLen_ < sizeof seq_) {
      seq_[seqLen_++] = static_cast<char>(b);
    } else {
      seqOverflow_ = true;
    }
    return true;
  }
  if (b >= 0x40 && b <= 0x7E) {
    if (state_ == State::kCsi && seqLen_ == 0 && b == '[') {
      state_ = State::kLinuxFn;  // "ESC [ [ A" is the Linux console's F1
      return true;
    }
    if (state_ == State::kCsi && seqLen_ == 0 && b == 'M') {
      state_ = State::kX10Mouse;  // three raw bytes follow, which must not become keys
      return true;
    }
    return Finish(static_cast<char>(b), out);
  }
  // A control byte cannot be part of a sequence: what came before it is dropped.
  state_ = State::kGround;
  return Ground(b, out);
}

void KeyDecoder::Mouse(char f, std::string& out) {
  int p[4];
  int count = 0;
  if (seqOverflow_ || !ParseParams(seq_ + 1, seqLen_ - 1, p, count) || count != 3 || p[0] < 0 ||
      p[1] < 1 || p[2] < 1 || f != 'M') {
    return;  // a release, or not a report: swallowed
  }
  AddMouse(p[0], p[1], p[2], out);
}

void KeyDecoder::AddMouse(int button, int col, int row, std::string& out) {
  // The low bits name the button, 32 marks motion, 64 the wheel; Shift, Alt and Ctrl (4, 8,
  // 16) do not change what a click or a turn of the wheel does.
  button &= ~(4 | 8 | 16);
  MouseEvent e;
  if (button == 0) {
    e.kind = MouseEvent::Kind::kPress;
  } else if (button == 64) {
    e.kind = MouseEvent::Kind::kWheelUp;
  } else if (button == 65) {
    e.kind = MouseEvent::Kind::kWheelDown;
  } else {
    return;
  }
  e.col = static_cast<std::uint16_t>(col > 65535 ? 65535 : col);
  e.row = static_cast<std::uint16_t>(row > 65535 ? 65535 : row);
  mouse_.push_back(e);
  PutScan(kMouseScan, out);
}

bool KeyDecoder::Finish(char f, std::string& out) {
  const bool csi = state_ == State::kCsi;
  state_ = State::kGround;
  if (csi && seqLen_ > 0 && seq_[0] == '<') {
    Mouse(f, out);
    return true;
  }
  int p[4];
  int count = 0;
  if (seqOverflow_ || !ParseParams(seq_, seqLen_, p, count)) return true;  // swallowed

  if (!csi) {
    // SS3: "ESC O P", or with a modifier "ESC O 1;2P" and the older "ESC O 2P".
    int mods = ModsOf(count >= 2 ? p[1] : p[0]);
    Key k = LetterKey(f);
    if (k != kNoKey) {
      PutKey(k, mods, out);
    } else if (RxvtArrow(f) != kNoKey && count == 0) {
      PutKey(RxvtArrow(f), kCtrl, out);
    }
    return true;
  }

  if (f == '~' || f == '^' || f == '$' || f == '@') {
    int mods = ModsOf(p[1]);
    if (f == '^' || f == '@') mods |= kCtrl;  // rxvt marks modifiers by the final byte
    if (f == '$' || f == '@') mods |= kShift;
    for (const TildeKey& t : kTildeKeys) {
      if (t.n == p[0]) {
        PutKey(t.key, t.shifted ? (mods | kShift) : mods, out);
        break;
      }
    }
    return true;
  }
  if (f == 'Z') {
    PutScan(kShiftTabScan, out);
    return true;
  }
  if (f == 'u' && p[0] >= 0) {
    // The kitty form: the key's code point and the modifier parameter.
    const std::uint32_t cp = static_cast<std::uint32_t>(p[0]);
    const int mods = ModsOf(p[1]);
    if (cp == 27 || cp == 13) {
      out += static_cast<char>(cp);
    } else if (cp == 9) {
      if (mods & kShift) PutScan(kShiftTabScan, out); else out += '\t';
    } else if (cp == 127 || cp == 8) {
      out += '\x08';
    } else if ((mods & kAlt) && AltScan(cp) != 0) {
      PutScan(AltScan(cp), out);
    } else if ((mods & kCtrl) && ((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'))) {
      if ((cp & 0x1F) == kCtrlC) return false;
      out += static_cast<char>(cp & 0x1F);
    } else {
      std::uint8_t pc = 0;
      if (UnicodeToCp437(cp, pc) && pc >= 0x20) out += static_cast<char>(pc);
    }
    return true;
  }
  Key k = LetterKey(f);
  if (k != kNoKey && (p[0] == -1 || p[0] == 1)) {
    PutKey(k, ModsOf(p[1]), out);
    return true;
  }
  if (RxvtArrow(f) != kNoKey && count == 0) PutKey(RxvtArrow(f), 0, out);
  return true;
}

void KeyDecoder::GiveUp(std::string& out) {
  const State s = state_;
  state_ = State::kGround;
  // A character's first bytes and nothing more in time: keys typed with Meta. Meta-Ctrl-C,
  // found only among them, is dropped rather than taken for an interrupt.
  if (s == State::kUtf8) {
    MetaPending(out);
    return;
  }
  // A mouse report cut short, in either form: dropped, none of its bytes is a key.
  if (s == State::kX10Mouse || (s == State::kCsi && seqLen_ > 0 && seq_[0] == '<')) return;
  if (s == State::kSs3 && seqLen_ == 0 && altCandidate_) {
    PutScan(AltScan('o'), out);
    return;
  }
  // 27, then the bytes after it as keys: they are all printable.
  out += static_cast<char>(kEsc);
  if (s == State::kEscape) return;
  out += s == State::kSs3 ? 'O' : '[';
  if (s == State::kLinuxFn) out += '[';
  out.append(seq_, seqLen_);
}

}  // namespace platform
