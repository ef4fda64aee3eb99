// Where the index's names stood when last seen, found through a hash of the 20-byte key: an
// exact lookup of a stored name touches one hint and one slot instead of a search's path.
//
// A hint is only a guess. The caller believes it only when the slot at that position holds
// the key, so edits that move entries (which the hints do not follow) cost a fresh search,
// never a wrong answer.
#pragma once

#include <cstdint>
#include <vector>

namespace files {

class PositionHints {
 public:
  // The hash of a zero-padded 20-byte key.
  static std::uint32_t Hash(const char* key);

  // No hints, with room for about expected names before the table is full.
  void Reset(std::uint32_t expected);
  // A hint for a table just reset: the names are distinct, so nothing is looked up.
  void Add(std::uint32_t hash, std::uint32_t pos);
  // The first hinted position for hash at which holds(pos) answers TRUE; 0 when there is none.
  template <typename Holds>
  std::uint32_t Lookup(std::uint32_t hash, Holds holds) const;
  // Puts pos for hash in place of a hint for hash that no longer holds (holds(pos) FALSE),
  // or beside the others. FALSE when the table is full: the caller resets and refills it.
  template <typename Holds>
  bool Remember(std::uint32_t hash, std::uint32_t pos, Holds holds);

 private:
  struct Hint {
    std::uint32_t hash;
    std::uint32_t pos;  // 0: an empty place
  };
  std::uint32_t Home(std::uint32_t hash) const { return hash & mask_; }

  std::vector<Hint> table_;
  std::uint32_t mask_ = 0;
  std::uint32_t used_ = 0;
};

template <typename Holds>
std::uint32_t PositionHints::Lookup(std::uint32_t hash, Holds holds) const {
  if (table_.empty()) return 0;
  for (std::uint32_t i = Home(hash);; i = (i + 1) & mask_) {
    const Hint& h = table_[i];
    if (h.pos == 0) return 0;
    if (h.hash == hash && holds(h.pos)) return h.pos;
  }
}

template <typename Holds>
bool PositionHints::Remember(std::uint32_t hash, std::uint32_t pos, Holds holds) {
  if (table_.empty()) return false;
  for (std::uint32_t i = Home(hash);; i = (i + 1) & mask_) {
    Hint& h = table_[i];
    const bool stale = h.pos != 0 && h.hash == hash && !holds(h.pos);
    if (h.pos != 0 && !stale) continue;
    if (h.pos == 0) {
      if (2 * (used_ + 1) > table_.size()) return false;
      ++used_;
    }
    h = Hint{hash, pos};
    return true;
  }
}

}  // namespace files
