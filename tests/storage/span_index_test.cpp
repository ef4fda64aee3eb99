// The free spans by start: after any mix of insertions, removals and moves, the span before a
// place and the lowest span are those an ordered map of starts gives, spans of equal start
// included, whether the spans crowd one page or lie pages apart.
#include "storage/span_index.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>
#include <vector>

namespace {

using storage::detail::SpanIndex;

// What the index must answer, on an ordered map of starts.
SpanIndex::Address Before(const std::multimap<SpanIndex::Pos, SpanIndex::Address>& m, SpanIndex::Pos at) {
  if (m.empty()) return 0;
  auto after = m.lower_bound(at);
  if (after == m.begin()) return std::prev(m.end())->second;
  return std::prev(after)->second;
}

TEST(SpanIndex, AnswersAsAnOrderedMapOfStarts) {
  struct Case {
    std::uint32_t area;  // bytes the starts lie in
    int pagesApart;      // starts only every so many pages
  };
  for (const Case c : {Case{3000, 1}, Case{16384 * 200, 1}, Case{16384 * 600, 70}}) {
    std::mt19937 rng(c.area);
    SpanIndex index;
    std::multimap<SpanIndex::Pos, SpanIndex::Address> model;
    std::vector<std::pair<SpanIndex::Pos, SpanIndex::Address>> spans;
    SpanIndex::Address next = 16;
    auto place = [&] {
      SpanIndex::Pos p = rng() % c.area;
      return p - p % (16384u * c.pagesApart) + p % 16384u;
    };
    for (int step = 0; step < 20000; ++step) {
      const unsigned op = rng() % 10;
      if (op < 4 || spans.empty()) {
        // Now and then at the start of one already there.
        const SpanIndex::Pos p = !spans.empty() && op == 0 ? spans[rng() % spans.size()].first : place();
        index.Insert(p, next);
        model.emplace(p, next);
        spans.emplace_back(p, next);
        next += 16;
      } else if (op < 6) {
        const std::size_t i = rng() % spans.size();
        index.Erase(spans[i].first, spans[i].second);
        for (auto [at, end] = model.equal_range(spans[i].first); at != end; ++at)
          if (at->second == spans[i].second) {
            model.erase(at);
            break;
          }
        spans[i] = spans.back();
        spans.pop_back();
      } else if (op < 7) {
        auto& s = spans[rng() % spans.size()];
        const SpanIndex::Pos to = place();
        index.Move(s.first, to, s.second);
        auto node = model.end();
        for (auto [at, end] = model.equal_range(s.first); at != end; ++at)
          if (at->second == s.second) node = at;
        auto moved = model.extract(node);
        moved.key() = to;
        model.insert(std::move(moved));
        s.first = to;
      } else {
        const SpanIndex::Pos at = rng() % (c.area + 20000);
        ASSERT_EQ(index.Before(at), Before(model, at)) << "area " << c.area << " step " << step << " at " << at;
        ASSERT_EQ(index.Lowest(), model.empty() ? 0 : model.begin()->second) << "step " << step;
      }
    }
  }
}

}  // namespace
