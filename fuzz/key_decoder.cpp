// Fuzz target: terminal input of any shape, split into reads at any times, through the key
// decoder. Every extended key it delivers must be whole (0 and a scan code), and nothing may be
// read or written outside its buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::KeyDecoder decoder;
  std::string out;
  std::uint64_t now = 0;
  std::size_t i = 0;
  while (i < size) {
    // A control byte: the length of the next read and the time since the last one.
    const std::uint8_t c = data[i++];
    const std::size_t n = std::min<std::size_t>(c & 0x0F, size - i);
    now += (c >> 4) * 8u;
    if (decoder.WaitMs(now) == 0) decoder.Expire(now, out);
    if (!decoder.Feed(data + i, n, now, out)) decoder.Reset();  // Ctrl-C
    i += n;
  }
  decoder.Expire(now + 1000, out);
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (out[k] == 0 && ++k >= out.size()) __builtin_trap();
  }
  if (decoder.WaitMs(now + 1000) != -1) __builtin_trap();
  return 0;
}
