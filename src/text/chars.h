// Fixed-capacity strings: a char array whose capacity is part of its behaviour.
//
// A string's length is the index of its first 0 byte, or the capacity when it has none.
// Operations take a CharsRef (writable) or a CharsView (read-only); both are built implicitly
// from a char array, so `char name[21]` and the literal "MENU" can be passed alike.
#pragma once

#include <cstddef>
#include <cstring>

namespace text {

struct CharsView {
  const char* data;
  std::size_t cap;

  constexpr CharsView(const char* d, std::size_t c) : data(d), cap(c) {}
  template <std::size_t N>
  constexpr CharsView(const char (&a)[N]) : data(a), cap(N) {}  // NOLINT: implicit by design

  constexpr char operator[](std::size_t i) const { return i < cap ? data[i] : '\0'; }
  std::size_t Len() const {
    const void* z = std::memchr(data, 0, cap);
    return z ? static_cast<std::size_t>(static_cast<const char*>(z) - data) : cap;
  }
};

struct CharsRef {
  char* data;
  std::size_t cap;

  constexpr CharsRef(char* d, std::size_t c) : data(d), cap(c) {}
  template <std::size_t N>
  constexpr CharsRef(char (&a)[N]) : data(a), cap(N) {}  // NOLINT: implicit by design

  constexpr operator CharsView() const { return CharsView(data, cap); }  // NOLINT
  char& operator[](std::size_t i) const { return data[i]; }
  std::size_t Len() const { return CharsView(*this).Len(); }
};

// An owned fixed-capacity string of N characters.
template <std::size_t N>
struct Chars {
  char s[N] = {};

  Chars() = default;
  Chars(CharsView v) {  // NOLINT: implicit, copies with the truncation rule of assignment
    std::size_t n = v.Len() < N ? v.Len() : N;
    std::memcpy(s, v.data, n);
    if (n < N) s[n] = 0;
  }
  operator CharsRef() { return CharsRef(s, N); }             // NOLINT
  operator CharsView() const { return CharsView(s, N); }     // NOLINT
  CharsRef Ref() { return CharsRef(s, N); }
  CharsView View() const { return CharsView(s, N); }
  char& operator[](std::size_t i) { return s[i]; }
  char operator[](std::size_t i) const { return s[i]; }
  std::size_t Len() const { return View().Len(); }
  static constexpr std::size_t kCapacity = N;
};

}  // namespace text
