// Where the index's names stood when last seen, found through a hash of the 20-byte key: an
// exact lookup of a stored name touches one hint and one slot instead of a search's path.
// A hint also carries what the lookup reaches for next (the entry's node and bytes and its
// record's place in the file), so that those are fetched while the slot is compared, not
// after it.
//
// A hint is only a guess. The caller believes its position only when the slot at that
// position holds the key, so edits that move entries (which the hints do not follow) cost a
// fresh search, never a wrong answer; what it carries is only fetched ahead, never believed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/memory.h"

namespace files {

class PositionHints {
 public:
  // What a lookup that finds its name reaches for next: the entry's node and its bytes (0
  // where they have no address), and its record's position and used length in the file.
  struct Ahead {
    platform::Address node = 0;
    platform::Address entry = 0;
    std::int32_t record = 0;
    std::uint16_t used = 0;
  };

  // The hash of a zero-padded 20-byte key.
  static std::uint32_t Hash(const char* key);

  // No hints, with room for about expected names before the table is full.
  void Reset(std::uint32_t expected);
  // A hint for a table just reset: the names are distinct, so nothing is looked up.
  void Add(std::uint32_t hash, std::uint32_t pos, const Ahead& ahead);
  // The first hinted position for hash at which holds(pos) answers TRUE; 0 when there is none.
  // fetch(ahead) is called with each such hint's Ahead before holds is asked.
  template <typename Holds, typename Fetch>
  std::uint32_t Lookup(std::uint32_t hash, Holds holds, Fetch fetch) const;
  // Puts pos for hash in place of a hint for hash that no longer holds (holds(pos) FALSE),
  // or beside the others. FALSE when the table is full: the caller resets and refills it.
  template <typename Holds>
  bool Remember(std::uint32_t hash, std::uint32_t pos, const Ahead& ahead, Holds holds);

 private:
  // 20 bytes: an index holds at most 0FFFFh entries.
  struct Hint {
    std::uint32_t hash;
    std::uint16_t pos;  // 0: an empty place
    std::uint16_t used;
    platform::Address node;
    platform::Address entry;
    std::int32_t record;
  };
  static Hint Make(std::uint32_t hash, std::uint32_t pos, const Ahead& a) {
    return Hint{hash, static_cast<std::uint16_t>(pos), a.used, a.node, a.entry, a.record};
  }
  std::uint32_t Home(std::uint32_t hash) const { return hash & mask_; }

  std::vector<Hint> table_;
  std::uint32_t mask_ = 0;
  std::uint32_t used_ = 0;
};

template <typename Holds, typename Fetch>
std::uint32_t PositionHints::Lookup(std::uint32_t hash, Holds holds, Fetch fetch) const {
  if (table_.empty()) return 0;
  for (std::uint32_t i = Home(hash);; i = (i + 1) & mask_) {
    const Hint& h = table_[i];
    if (h.pos == 0) return 0;
    if (h.hash != hash) continue;
    fetch(Ahead{h.node, h.entry, h.record, h.used});
    if (holds(h.pos)) return h.pos;
  }
}

template <typename Holds>
bool PositionHints::Remember(std::uint32_t hash, std::uint32_t pos, const Ahead& ahead,
                             Holds holds) {
  if (table_.empty()) return false;
  for (std::uint32_t i = Home(hash);; i = (i + 1) & mask_) {
    Hint& h = table_[i];
    const bool stale = h.pos != 0 && h.hash == hash && !holds(h.pos);
    if (h.pos != 0 && !stale) continue;
    if (h.pos == 0) {
      if (2 * (used_ + 1) > table_.size()) return false;
      ++used_;
    }
    h = Make(hash, pos, ahead);
    return true;
  }
}

}  // namespace files
