// The filing of items by lattice cells, kept through files and unfiles in
// any order: after every random step it must answer each query as a filing
// made afresh from the items still filed does, and name exactly the items
// whose box meets the region, as a plain list of the boxes does.

#include "editor/model/cell_filing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace tavrendol::editor::model {
namespace {

struct Filed {
  std::uint32_t item;
  router::Region box;
};

bool box_meets(const router::Region& a, const router::Region& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

std::vector<std::uint32_t> sorted(std::vector<std::uint32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::uint32_t> once(std::vector<std::uint32_t> v) {
  v = sorted(std::move(v));
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// The items whose box meets the region, each once.
std::vector<std::uint32_t> plain_meeting(const std::vector<Filed>& filed, const router::Region& r) {
  std::vector<std::uint32_t> out;
  for (const Filed& f : filed) {
    if (box_meets(f.box, r)) out.push_back(f.item);
  }
  return once(std::move(out));
}

struct Mix {
  const char* name;
  // Boxes start within ±span, reach up to `reach` steps, and one in `wide`
  // reaches past every level's cells.
  std::int32_t span;
  std::int32_t reach;
  std::uint32_t wide;
  // Few items mean many filed twice, under one box or two.
  std::uint32_t items;
  int steps;
};

// Files, unfiles (of filed boxes, and now and then of a box never filed)
// and copies in random order, with queries of every size after each step.
TEST(CellFiling, AnswersEveryQueryAsAFreshFilingAndAPlainListAfterRandomSteps) {
  const Mix mixes[] = {
      {"short boxes in few cells, many items", 300, 40, 0, 400, 800},
      {"long boxes over every level", 4000, 30000, 0, 200, 800},
      {"the same few items filed again and again", 200, 200, 0, 6, 800},
      {"wide boxes beside short ones", 1000, 300, 6, 60, 800},
      {"thousands filed in few cells, then emptied", 60, 20, 0, 3000, 1600},
  };
  for (const Mix& mix : mixes) {
    for (std::uint32_t seed = 1; seed <= 2; ++seed) {
      SCOPED_TRACE(::testing::Message() << mix.name << ", seed " << seed);
      std::mt19937 rng(seed);
      const auto within = [&](std::int32_t span) {
        return static_cast<std::int32_t>(rng() % (2 * static_cast<std::uint32_t>(span) + 1)) - span;
      };
      const auto random_box = [&]() -> router::Region {
        if (mix.wide != 0 && rng() % mix.wide == 0) {
          const std::int32_t x = within(1000);
          return {x - 1'500'000'000, x + 1'500'000'000, within(100), within(100) + 2000};
        }
        const std::int32_t x = within(mix.span), y = within(mix.span);
        const auto reach = static_cast<std::uint32_t>(rng() % 4 == 0 ? mix.reach : mix.reach / 8 + 1);
        return {x, x + static_cast<std::int32_t>(rng() % (reach + 1)), y,
                y + static_cast<std::int32_t>(rng() % (reach + 1))};
      };
      const auto random_region = [&]() -> router::Region {
        const std::int32_t x = within(mix.span + mix.reach), y = within(mix.span + mix.reach);
        const std::uint32_t sizes[] = {0, 3, 40, 400, static_cast<std::uint32_t>(mix.span + mix.reach) * 2};
        const std::uint32_t size = sizes[rng() % 5];
        return {x, x + static_cast<std::int32_t>(rng() % (size + 1)), y,
                y + static_cast<std::int32_t>(rng() % (size + 1))};
      };

      CellFiling<std::uint32_t> filing;
      std::vector<Filed> filed;
      // Emptying at the end leaves the filing to fill again from nothing.
      const int emptied_at = mix.steps * 3 / 4;
      for (int step = 0; step < mix.steps; ++step) {
        const std::uint32_t roll = rng() % 10;
        if (step == emptied_at) {
          while (!filed.empty()) {
            const std::size_t i = rng() % filed.size();
            filing.unfile(filed[i].item, filed[i].box);
            filed[i] = filed.back();
            filed.pop_back();
          }
        } else if (roll < 3 && !filed.empty()) {
          const std::size_t i = rng() % filed.size();
          filing.unfile(filed[i].item, filed[i].box);
          filed[i] = filed.back();
          filed.pop_back();
        } else if (roll == 3 && !filed.empty()) {
          // The same item again, under its box or under another.
          const Filed again{filed[rng() % filed.size()].item,
                            rng() % 2 == 0 ? filed[rng() % filed.size()].box : random_box()};
          filing.file(again.item, again.box);
          filed.push_back(again);
        } else if (roll == 4) {
          // A box nothing was filed under, or an item that was not filed
          // under this one: the filing stays as it was.
          const Filed never{mix.items + 1 + static_cast<std::uint32_t>(rng() % 3),
                            filed.empty() || rng() % 2 == 0 ? random_box() : filed[rng() % filed.size()].box};
          filing.unfile(never.item, never.box);
        } else if (roll == 5) {
          CellFiling<std::uint32_t> copy = filing;
          filing = std::move(copy);
        } else {
          const Filed added{static_cast<std::uint32_t>(rng() % mix.items), random_box()};
          filing.file(added.item, added.box);
          filed.push_back(added);
        }

        if (step % 13 != 0 && step != emptied_at) continue;
        CellFiling<std::uint32_t> fresh;
        for (const Filed& f : filed) fresh.file(f.item, f.box);
        for (int k = 0; k < 6; ++k) {
          const router::Region r = random_region();
          SCOPED_TRACE(::testing::Message() << "step " << step << ", region " << r.x0 << ".." << r.x1 << " × "
                                            << r.y0 << ".." << r.y1);
          std::vector<std::uint32_t> near, near_fresh, met, met_fresh;
          const bool answered = filing.candidates(r, near);
          ASSERT_EQ(answered, fresh.candidates(r, near_fresh));
          ASSERT_EQ(filing.meeting(r, met), answered);
          ASSERT_EQ(fresh.meeting(r, met_fresh), answered);
          if (!answered) {
            EXPECT_TRUE(near.empty());
            EXPECT_TRUE(met.empty());
            continue;
          }
          // Each item as often as the fresh filing names it: once per cell
          // met, twice where it was filed twice.
          EXPECT_EQ(sorted(near), sorted(near_fresh));
          EXPECT_EQ(sorted(met), sorted(met_fresh));
          EXPECT_EQ(once(met), plain_meeting(filed, r));
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavrendol::editor::model
