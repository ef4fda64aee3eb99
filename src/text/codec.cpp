// The value codec: decimal text of whole numbers, reals and clock times, and back.
#include "text/codec.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "text/error_hooks.h"
#include "text/strings.h"

namespace text {

namespace {

// Turns numbers and clock times into decimal text and reads numbers back out of text. The writers
// collect characters in local buffers or compute them one by one, then send them through Out,
// which cuts at the destination's capacity. The readers skip leading text and return false when no
// number starts before the end. RealToText passes through a scientific form whose exponent it
// reads back with TextToInt. InitCodec fills the two power tables; LongToText and TextToReal call
// it themselves while their table is still zero.
std::int32_t longPowers[10];  // 10^9 .. 10^0
// Nine entries reach 10^256, enough to compose exponents up to 307.
double realPowers[9];         // 10^(2^k)

// Writes a result into a string, cutting at its capacity.
class Out {
 public:
  explicit Out(CharsRef s, std::size_t from = 0) : s_(s), n_(from) {}
  void Put(char c) {
    if (n_ < s_.cap) s_.data[n_] = c;
    ++n_;
  }
  void Put(const char* p, std::size_t k) {
    for (std::size_t i = 0; i < k && n_ < s_.cap; ++i) s_.data[n_++] = p[i];
  }
  void Repeat(char c, std::size_t k) {
    for (std::size_t i = 0; i < k && n_ < s_.cap; ++i) s_.data[n_++] = c;
  }
  // A result that fills the capacity exactly gets no 0 byte, which Len accepts as a full string.
  void End() {
    if (n_ < s_.cap) s_.data[n_] = 0;
  }

 private:
  CharsRef s_;
  std::size_t n_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits of n, most significant first; returns their count.
std::size_t Digits(std::uint32_t n, char (&buf)[10]) {
  char rev[10];
  std::size_t k = 0;
  // The test comes last so that 0 still yields one digit. Ten places hold the largest 32-bit
  // value, 4294967295.
  do {
    rev[k++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  for (std::size_t i = 0; i < k; ++i) buf[i] = rev[k - 1 - i];
  return k;
}

// The skipping and reading shared by the three whole-number readers. Counts the "-" skipped.
bool ReadDigits(CharsView s, std::size_t start, std::uint32_t& n, int& minuses,
                std::uint32_t mask) {
  // The mask is applied after each digit, so large input wraps instead of failing: "70000" under
  // 0xFFFF gives 4464. When no digit is found, n stays 0.
  const std::size_t len = s.Len();
  std::size_t i = start;
  minuses = 0;
  n = 0;
  while (i < len && !IsDigit(s.data[i])) minuses += s.data[i++] == '-';
  if (i >= len) return false;
  while (i < len && IsDigit(s.data[i]))
    n = (n * 10 + static_cast<std::uint32_t>(s.data[i++] - '0')) & mask;
  return true;
}

}  // namespace

void InitCodec() {
  std::int32_t p = 1;
  for (int i = 9; i >= 0; --i) {
    longPowers[i] = p;
    // Skipped on the last pass, because 10^10 does not fit in 32 bits.
    if (i > 0) p *= 10;
  }
  double r = 10.0;
  for (double& q : realPowers) {
    q = r;
    r *= r;
  }
}

void CardToText(std::uint16_t n, std::uint16_t width, CharsRef s) {
  char d[10];
  const std::size_t k = Digits(n, d);
  Out out(s);
  // The width is a minimum: a longer number is written in full, cut only by the capacity of s.
  if (k < width) out.Repeat(' ', width - k);
  out.Put(d, k);
  out.End();
}

void IntToText(std::int16_t n, std::uint16_t width, CharsRef s) {
  // Widening before the negation lets -32768 become 32768, which fits the unsigned type.
  const auto magnitude = static_cast<std::uint16_t>(n < 0 ? -static_cast<std::int32_t>(n) : n);
  char d[10];
  const std::size_t k = Digits(magnitude, d);
  const std::size_t blanks = k < width ? width - k : 0;
  Out out(s);
  // The sign uses up one of the blanks: -5 in width 4 is two blanks and "-5". Without a blank to
  // spare the sign widens the field, so width 1 still gives "-5".
  if (n < 0 && blanks > 0) {
    out.Repeat(' ', blanks - 1);
    out.Put('-');
  } else {
    out.Repeat(' ', blanks);
    if (n < 0) out.Put('-');
  }
  out.Put(d, k);
  out.End();
}

void LongToText(std::int32_t n, std::uint16_t width, CharsRef s) {
  if (longPowers[0] == 0) InitCodec();
  // Negating as unsigned is defined for the smallest value too, whose magnitude 2147483648 has no
  // signed 32-bit form.
  std::uint32_t rest = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  char text[11];
  std::size_t k = 0;
  if (n < 0) text[k++] = '-';
  bool leading = true;
  for (std::int32_t p : longPowers) {
    char digit = '0';
    const auto up = static_cast<std::uint32_t>(p);
    // The digit is the number of times the power can be subtracted; what is left is below that
    // power, so later digits stay at 9 or less.
    while (rest >= up) {
      rest -= up;
      ++digit;
    }
    // The units place always ends the run of leading zeros, so that 0 prints as "0".
    if (digit != '0' || p == 1) leading = false;
    if (!leading) text[k++] = digit;
  }
  Out out(s);
  if (k < width) out.Repeat(' ', width - k);
  out.Put(text, k);
  out.End();
}

void RealToText(double x, std::int16_t decimals, std::uint16_t width, CharsRef s) {
  // Here, and after a reported "Invalid real", s keeps its old contents.
  if (decimals < 0) return;
  if (!std::isfinite(x)) {
    ReportError(CharsView("Invalid real"));
    return;
  }
  // The scientific form: sign, one digit, the point, 15 digits, "E", exponent.
  char sci[32];
  std::size_t k = 0;
  const bool negative = x < 0;
  if (negative) {
    sci[k++] = '-';
    x = -x;
  }
  std::int16_t e = 0;
  // Zero never reaches 1.0 by multiplication, so it must bypass the scaling loop; its exponent
  // stays 0.
  if (x != 0) {
    while (x >= 10.0 || x < 1.0) {
      if (x >= 10.0) {
        x /= 10.0;
        ++e;
      } else {
        x *= 10.0;
        --e;
      }
    }
  }
  for (int i = 0; i < 16; ++i) {
    if (i == 1) sci[k++] = '.';
    int digit = static_cast<int>(x);
    if (digit > 9) digit = 9;
    sci[k++] = static_cast<char>('0' + digit);
    x = (x - digit) * 10.0;
  }
  sci[k++] = 'E';
  char exponent[8];
  IntToText(e, 0, exponent);
  const std::size_t elen = Length(exponent);
  std::memcpy(sci + k, exponent, elen);
  k += elen;

  // Read back: the exponent after "E", the sixteen digits without the point.
  std::size_t ePos = 0;
  while (ePos < k && sci[ePos] != 'E') ++ePos;
  std::int16_t readBack = 0;
  // The search starts at the "E", which is skipped like other text, so a "-" behind it counts as
  // the exponent's sign.
  if (ePos == k || !TextToInt(CharsView(sci, k), ePos, readBack)) {
    ReportError(CharsView("Invalid real"));
    return;
  }
  e = readBack;
  const std::size_t signLen = negative ? 1 : 0;
  char digits[16];
  std::size_t nd = 0;
  for (std::size_t i = signLen; i < ePos; ++i)
    if (sci[i] != '.') digits[nd++] = sci[i];

  // The fixed form, held virtually: sign, -e zeros for a negative exponent, the digits.
  const std::size_t zeros = e < 0 ? static_cast<std::size_t>(-e) : 0;
  const std::size_t total = signLen + zeros + nd;
  auto at = [&](std::size_t i) -> char {
    if (i < signLen) return '-';
    i -= signLen;
    if (i < zeros) return '0';
    i -= zeros;
    return i < nd ? digits[i] : '0';  // zeros appended when fewer digits than needed
  };
  // Index of the first character behind the decimal point, counting the sign; keep is the number
  // of characters printed apart from the point. 123.4 with one decimal has point 3 and keep 4.
  const std::size_t point = e >= 0 ? signLen + 1 + static_cast<std::size_t>(e) : signLen + 1;
  const std::size_t keep = point + static_cast<std::size_t>(decimals);

  // Rounding touches only the kept characters, and happens only when digits were dropped, so
  // they fit a buffer of the longest fixed form.
  char kept[352];
  bool rounded = false;
  if (total > keep && at(keep) >= '5') {
    bool allNines = true;
    for (std::size_t i = signLen; i < keep; ++i) allNines = allNines && at(i) == '9';
    if (!allNines) {
      for (std::size_t i = 0; i < keep; ++i) kept[i] = at(i);
      // The carry runs left over nines and stops at the first lower digit: 1.96 with one decimal
      // keeps "19", which becomes "20" and prints as 2.0. The test before guarantees that such a
      // digit exists.
      for (std::size_t i = keep; i-- > signLen;) {
        if (kept[i] == '9') {
          kept[i] = '0';
        } else {
          ++kept[i];
          break;
        }
      }
      rounded = true;
    }
  }
  Out out(s);
  const std::size_t w = width < 80 ? width : 80;
  // The extra 1 is the point: 3.5 with two decimals in width 8 has keep 3, so four blanks precede
  // "3.50".
  if (keep + 1 < w) out.Repeat(' ', w - keep - 1);
  for (std::size_t i = 0; i < keep; ++i) {
    if (i == point) out.Put('.');
    out.Put(rounded ? kept[i] : at(i));
  }
  // With no decimals the loop ends before reaching the point, so it is added here: 3.7 prints as
  // "4.".
  if (keep == point) out.Put('.');
  out.End();
}

bool TextToCard(CharsView s, std::size_t start, std::uint16_t& n) {
  std::uint32_t v = 0;
  int minuses = 0;
  // The count of minus signs is dropped: "-5" reads as 5.
  const bool ok = ReadDigits(s, start, v, minuses, 0xFFFFu);
  n = static_cast<std::uint16_t>(v);
  return ok;
}

bool TextToInt(CharsView s, std::size_t start, std::int16_t& n) {
  std::uint32_t v = 0;
  int minuses = 0;
  const bool ok = ReadDigits(s, start, v, minuses, 0xFFFFu);
  // Every "-" in the skipped text counts, so "--5" is 5. The result wraps to 16 bits: "40000"
  // gives -25536.
  if (minuses % 2 == 1) v = (0u - v) & 0xFFFFu;
  n = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
  return ok;
}

bool TextToLong(CharsView s, std::size_t start, std::int32_t& n) {
  std::uint32_t v = 0;
  int minuses = 0;
  const bool ok = ReadDigits(s, start, v, minuses, 0xFFFFFFFFu);
  // One or more minus signs negate here, whatever their number.
  if (minuses > 0) v = 0u - v;
  n = static_cast<std::int32_t>(v);
  return ok;
}

bool TextToReal(CharsView s, std::size_t start, double& x) {
  if (realPowers[0] == 0) InitCodec();
  const std::size_t len = s.Len();
  x = 0.0;
  std::size_t i = start;
  bool negative = false;
  while (i < len && !IsDigit(s.data[i]) && s.data[i] != '.') {
    // Each "-" flips the sign and a "+" clears it, so "-+5" reads as 5.
    if (s.data[i] == '-') negative = !negative;
    if (s.data[i] == '+') negative = false;
    ++i;
  }
  if (i >= len) return false;
  int taken = 0;
  std::int64_t v = 0;
  // taken also counts the fraction's digits, so both parts share a limit of sixteen; v and f stay
  // below 10^16, well inside 64 bits.
  while (i < len && IsDigit(s.data[i]) && taken < 16) {
    v = v * 10 + (s.data[i++] - '0');
    ++taken;
  }
  x = negative ? -static_cast<double>(v) : static_cast<double>(v);
  if (i >= len || (s.data[i] != '.' && s.data[i] != 'E')) return true;
  if (s.data[i] == '.') {
    ++i;
    std::int64_t f = 0;
    double scale = 1.0;
    while (i < len && IsDigit(s.data[i]) && taken < 16) {
      f = f * 10 + (s.data[i++] - '0');
      scale *= 10.0;
      ++taken;
    }
    // The fraction is gathered as a whole number and divided once: ".25" gives f = 25 and scale =
    // 100. Digits past the limit are skipped up to an "E".
    x += (negative ? -static_cast<double>(f) : static_cast<double>(f)) / scale;
    while (i < len && s.data[i] != 'E') ++i;
  }
  if (i >= len) return true;
  std::int16_t e = 0;
  // An "E" without digits fails, though x already holds the mantissa.
  if (!TextToInt(s, i + 1, e)) return false;
  if (e == 0) return true;
  const std::int32_t magnitude = e < 0 ? -static_cast<std::int32_t>(e) : e;
  if (magnitude > 307) return false;
  if (x == 0.0) return true;
  // Each set bit of the exponent selects one table entry: 5 is binary 101, so 10^1 and 10^4 are
  // applied.
  for (int k = 0; k < 9; ++k) {
    if ((magnitude >> k) & 1) {
      if (e > 0)
        x *= realPowers[k];
      else
        x /= realPowers[k];
    }
  }
  return std::isfinite(x);  // a scaling that overflows gives no number
}

void AppendDecoded(CharsRef dst, char esc, CharsView src) {
  const std::size_t len = src.Len();
  // Writing starts at the old end of dst, so its present text is kept.
  Out out(dst, dst.Len());
  std::size_t i = 0;
  while (i < len) {
    const void* hit = std::memchr(src.data + i, esc, len - i);
    const std::size_t at =
        hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - src.data) : len;
    out.Put(src.data + i, at - i);
    if (at == len) break;
    // Exactly the three digits of the escape count: a digit written after it stays text.
    std::size_t j = at + 1;
    // One or two digits are accepted too if a non-digit follows. The code is reduced to a byte, so
    // 321 gives the same character as 065.
    unsigned code = 0;
    while (j < len && j < at + 4 && IsDigit(src.data[j])) code = code * 10 + (src.data[j++] - '0');
    // When the report returns, the lone escape character is dropped and the text behind it is
    // decoded as usual.
    if (j == at + 1) {
      ReportError(CharsView("Invalid string in AppendDecoded"));
      i = at + 1;
      continue;
    }
    out.Put(static_cast<char>(code & 0xFF));
    i = j;
  }
  out.End();
}

void TimeToText(std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                std::uint16_t hundredths, CharsRef s) {
  // Taken before the hour is reduced, or 15 would count as morning. Hours 0 and 12 are not
  // changed: 15, 4, 5, 6 becomes " 3:04:05:06p".
  const bool afternoon = hour >= 12;
  if (hour > 12) hour = static_cast<std::uint16_t>(hour - 12);
  char t[40];
  CardToText(hour, 2, t);
  for (std::uint16_t part : {minute, second, hundredths}) {
    char two[8];
    CardToText(part, 2, two);
    // CardToText pads with a blank, which must become a zero in the parts after the hour.
    if (two[0] == ' ') two[0] = '0';
    Append(t, ":");
    Append(t, two);
  }
  Append(t, afternoon ? "p" : "a");
  Out out(s);
  out.Put(t, Length(t));
  out.End();
}

}  // namespace text
