// Bit sets and the set-literal reader.
#include "text/sets.h"

#include "text/error_hooks.h"
#include "text/strings.h"

namespace text {

namespace {

// Keeps sets of small numbers as bits in 16-bit words and fills them from literals. AppendSet
// hands the text to a LiteralReader, which sets bits as it completes each item and returns an
// error number that AppendSet turns into a report. InitSets builds the two shared character sets
// this way; until it runs they are empty.
CharSet digitChars{};
CharSet printableChars{};

// The report may return, so callers must still leave the set's array untouched afterwards.
void ReportOutOfRange() { ReportError(CharsView("Set element out of range")); }

// Words past the end count as 0, which lets SetUnion and SetDifference combine sets of different
// widths.
std::uint16_t Word(SetView s, std::size_t i) { return i < s.size() ? s[i] : 0; }

// Reads one set literal. Characters past the end of the (at most 80-character) copy read as 0.
class LiteralReader {
 public:
  LiteralReader(SetRef set, CharsView literal) : set_(set) { Assign(literal, text_); }

  // Returns the error number, 0 when the literal was read whole.
  int Run() {
    SkipBlanks();
    if (ch_ != '{') return 1;
    Next();
    SkipBlanks();
    if (ch_ == '}') return 0;
    for (;;) {
      if (ch_ == '\'' || ch_ == '"') {
        const char quote = ch_;
        Next();
        // The cast keeps character codes above 127 in 128..255 where char is signed; a direct
        // widening would give elements far outside a character set.
        current_ = static_cast<unsigned char>(ch_);
        hasCurrent_ = true;
        Next();
        if (ch_ != quote) return 3;
        Next();
        SkipBlanks();
      } else if (ch_ >= '0' && ch_ <= '9') {
        ReadNumber();
      } else {
        return 4;
      }
      // The text ended after an item but before "}". The pending item is dropped: "{1, 2" adds 1
      // and returns 5.
      if (ch_ == 0) return 5;
      if (ch_ == ',') {
        AddItem();
        Next();
        SkipBlanks();
      } else if (ch_ == '.') {
        Next();
        if (ch_ != '.') return 2;
        // The value just read becomes the lower bound, and the loop then reads the upper one.
        // "315..324" leaves rangeStart_ 315 and current_ 324 for AddItem.
        rangeStart_ = current_;
        hasRangeStart_ = hasCurrent_;
        hasCurrent_ = false;
        Next();
        SkipBlanks();
      } else if (ch_ == '}') {
        AddItem();
        return 0;
      } else {
        return 4;
      }
    }
  }

 private:
  // pos_ advances even at the end of the text, so pos_ - 1 stays the index of ch_; ReadNumber
  // relies on this to find where its digits stop.
  void Next() {
    ch_ = pos_ < Length(text_) ? text_[pos_] : 0;
    ++pos_;
  }
  void SkipBlanks() {
    while (ch_ == ' ') Next();
  }

  void ReadNumber() {
    const std::size_t first = pos_ - 1;
    while (ch_ >= '0' && ch_ <= '9') Next();
    const std::size_t end = pos_ - 1;
    std::uint16_t base = 10;
    // The base is known only after the digits, so they are converted in a second pass: "33C" gives
    // 3 * 8 + 3 = 27.
    if (ch_ == 'C' || ch_ == 'c') {
      base = 8;
      Next();
    }
    std::uint16_t v = 0;
    for (std::size_t i = first; i < end; ++i)
      v = static_cast<std::uint16_t>(v * base + (text_[i] - '0'));
    current_ = v;
    hasCurrent_ = true;
    if (ch_ == ' ') SkipBlanks();
  }

  void AddItem() {
    if (hasCurrent_) {
      if (!hasRangeStart_) {
        // A single element beyond the set is reported by InclElement; reading then goes on.
        InclElement(set_, current_);
      } else if (rangeStart_ <= current_) {
        // A range reaching past the set is reported once, not once for every element.
        const std::size_t width = set_.size() * 16;
        const std::size_t hi = current_ < width ? current_ : width - 1;
        // For 250..300 in a 256-element set, hi is 255, so 250..255 are added and one report
        // follows. With an empty set width - 1 wraps, and n < width is what stops the loop. A
        // range whose start exceeds its end adds nothing.
        for (std::size_t n = rangeStart_; n <= hi && n < width; ++n)
          set_[n / 16] = static_cast<std::uint16_t>(set_[n / 16] | (1u << (n % 16)));
        if (current_ >= width) ReportOutOfRange();
      }
    }
    hasCurrent_ = hasRangeStart_ = false;
  }

  SetRef set_;
  Chars<80> text_;
  std::size_t pos_ = 0;
  char ch_ = ' ';
  std::uint16_t current_ = 0, rangeStart_ = 0;
  bool hasCurrent_ = false, hasRangeStart_ = false;
};

}  // namespace

void InitSets() {
  ClearSet(digitChars);
  AppendSet(digitChars, "{'0'..'9'}");
  ClearSet(printableChars);
  AppendSet(printableChars, "{' '..'~'}");
}

const CharSet& DigitChars() { return digitChars; }
const CharSet& PrintableChars() { return printableChars; }

void ClearSet(SetRef s) {
  for (auto& w : s) w = 0;
}

void InclElement(SetRef s, std::uint16_t n) {
  if (n / 16u >= s.size()) {
    ReportOutOfRange();
    return;
  }
  // Element 27 is bit 11 of word 1.
  s[n / 16] = static_cast<std::uint16_t>(s[n / 16] | (1u << (n % 16)));
}

bool InSet(SetView s, std::uint16_t n) {
  if (n / 16u >= s.size()) {
    ReportOutOfRange();
    return false;
  }
  return (s[n / 16] >> (n % 16)) & 1u;
}

void AppendSet(SetRef s, CharsView literal) {
  const int error = LiteralReader(s, literal).Run();
  if (error == 0) return;
  Chars<40> message("Programmer error #");
  // One digit is enough because Run returns 0 to 5.
  const char digit[2] = {static_cast<char>('0' + error), 0};
  Append(message, digit);
  Append(message, "in AppendSet.");
  ReportError(message);
}

void SetUnion(SetView a, SetView b, SetRef r) {
  // Each word is read before it is written, so r may be the same array as a or b.
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = Word(a, i) | Word(b, i);
}

void SetDifference(SetView a, SetView b, SetRef r) {
  for (std::size_t i = 0; i < r.size(); ++i)
    r[i] = static_cast<std::uint16_t>(Word(a, i) & ~Word(b, i));
}

}  // namespace text
