#include "fuzz/data_loads.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "data/data_set_open.h"
#include "fuzz/harness.h"

namespace fz {
namespace {

// Observations and variables tried from the first on, so that a huge count
// costs no time.
constexpr std::int32_t kFirstFew = 40;
constexpr std::size_t kTextSize = sizeof(rt::LineText);  // what data_alpha_load may fill

}  // namespace

std::vector<std::int32_t> variables_to_try(std::int32_t count) {
  std::vector<std::int32_t> vs;
  for (std::int32_t v = -1; v <= count && v < kFirstFew; ++v) vs.push_back(v);
  if (count >= kFirstFew) vs.insert(vs.end(), {count - 1, count});
  return vs;
}

std::vector<std::int32_t> observations_to_try(const da::DATA_SET& d, std::int64_t held) {
  const std::int64_t first = d.first_observation, last = d.last_observation, n = d.observation_count;
  std::vector<std::int64_t> js = {INT32_MIN, -1, 0, INT32_MAX, first, last, last + 1, n, n + 1};
  const std::int64_t few = std::min<std::int64_t>({std::int64_t{kFirstFew}, held + 2, last});
  for (std::int64_t j = first; j <= first + few; ++j) js.push_back(j);
  std::vector<std::int32_t> out;
  for (std::int64_t j : js) {
    if (j >= INT32_MIN && j <= INT32_MAX) out.push_back(static_cast<std::int32_t>(j));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void data_set_check_loads(da::DATA_SET* d, const std::vector<std::int32_t>& observations) {
  // A VAR list may name a variable more than once: the active list may be
  // longer than the variables.
  FUZZ_CHECK(d->variable_count >= 0 && d->active_count >= 0);
  for (std::int16_t i = 0; i < d->active_count; ++i) {
    FUZZ_CHECK(d->active_list[i] >= 0 && d->active_list[i] < d->variable_count);
  }
  FUZZ_CHECK(d->type_string_length >= 4);
  const std::vector<std::int32_t> variables = variables_to_try(d->variable_count);
  for (std::int32_t v : variables) {
    if (v < 0 || v >= d->variable_count) continue;
    FUZZ_CHECK(d->names[v] != nullptr && d->type_strings[v] != nullptr);
    FUZZ_CHECK(std::strlen(d->names[v]) < kTextSize && std::strlen(d->type_strings[v]) < kTextSize);
    // A variable is found by its own name, or by an earlier one of the same
    // first eight characters.
    if (d->names[v][0] != '#') {
      const std::int16_t found = da::variable_find(d, d->names[v]);
      FUZZ_CHECK(found >= 0 && found <= v);
    }
  }
  for (std::int32_t v : variables) {
    const auto var = static_cast<std::int16_t>(v);
    bool numbers = true, texts = true;
    for (std::int32_t j : observations) {
      if (numbers) {
        double x = 0;
        numbers = da::data_number_load(d, j, var, &x) >= 0;
      }
      if (texts) {
        GuardedBuffer text(kTextSize);
        texts = da::data_alpha_load(d, j, var, *reinterpret_cast<rt::LineText*>(text.data())) >= 0;
        FUZZ_CHECK(text.holds_text());
      }
      if (!numbers && !texts) break;
    }
  }
}

}  // namespace fz
