// Element data copied with their marker bytes escaped, wherever the markers stand: at the
// first or last byte of a 32-byte part, in runs, at the end, or none at all.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "files/escaped_copy.h"
#include "files/record_codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The notation itself: every 0FDh followed by "R", every other byte as it is.
Bytes Escaped(const Bytes& in) {
  Bytes out;
  for (std::uint8_t b : in) {
    out.push_back(b);
    if (b == files::kMarkerLead) out.push_back(files::kEscapeTag);
  }
  return out;
}

// The copy of in, with guard bytes behind room for every byte escaped: none may change.
void ExpectCopied(const Bytes& in) {
  Bytes out(2 * in.size() + 64, 0xA5);
  std::uint8_t* end = files::CopyEscaped(out.data(), in.data(), in.size());
  const Bytes want = Escaped(in);
  ASSERT_EQ(static_cast<std::size_t>(end - out.data()), want.size()) << in.size() << " bytes";
  EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin())) << in.size() << " bytes";
  for (std::size_t i = want.size(); i < out.size(); ++i)
    ASSERT_EQ(out[i], 0xA5) << "written past the end at " << i;
}

TEST(EscapedCopy, EveryMarkerIsEscapedWhereverItStands) {
  for (std::size_t n : {0u, 1u, 31u, 32u, 33u, 63u, 64u, 65u, 100u}) {
    ExpectCopied(Bytes(n, 'a'));
    ExpectCopied(Bytes(n, files::kMarkerLead));
    for (std::size_t at = 0; at < n; ++at) {
      Bytes one(n, 'a');
      one[at] = files::kMarkerLead;
      ExpectCopied(one);
      if (at + 1 < n) {
        one[at + 1] = files::kMarkerLead;  // a pair, also across two parts
        ExpectCopied(one);
      }
    }
  }
}

TEST(EscapedCopy, RandomDataAsRecordsHoldThem) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    Bytes in(rng() % 3001);
    // Some rounds with markers far more often than in random bytes.
    const bool dense = round % 3 == 0;
    for (std::uint8_t& b : in)
      b = dense && rng() % 4 == 0 ? files::kMarkerLead : static_cast<std::uint8_t>(rng());
    ExpectCopied(in);
  }
}

}  // namespace
