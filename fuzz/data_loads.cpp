#include "fuzz/data_loads.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "data/data_set_open.h"
#include "fuzz/harness.h"

namespace fz {
namespace {

// Observations tried at most, so that a huge count costs no time.
constexpr std::int64_t kFirstFew = 40;
constexpr std::size_t kTextSize = 256;  // what data_alpha_load may fill

}  // namespace

std::vector<std::int32_t> observations_to_try(const da::DATA_SET& d, std::int64_t held) {
  std::vector<std::int64_t> js = {INT32_MIN, -1, 0, INT32_MAX, d.first_observation, d.last_observation,
                                  d.last_observation + 1, d.observation_count, d.observation_count + 1};
  const std::int64_t few = std::min<std::int64_t>({kFirstFew, held + 2, static_cast<std::int64_t>(d.last_observation)});
  for (std::int64_t j = d.first_observation; j <= d.first_observation + few; ++j) js.push_back(j);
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
  for (std::int16_t v = 0; v < d->variable_count; ++v) {
    FUZZ_CHECK(d->names[v] != nullptr && d->type_strings[v] != nullptr);
    FUZZ_CHECK(std::strlen(d->names[v]) < kTextSize && std::strlen(d->type_strings[v]) < kTextSize);
    FUZZ_CHECK(d->type_string_length >= 4);
    // A variable is found by its own name, or by an earlier one of the same
    // first eight characters.
    if (d->names[v][0] != '#') {
      const std::int16_t found = da::variable_find(d, d->names[v]);
      FUZZ_CHECK(found >= 0 && found <= v);
    }
  }
  for (std::int32_t v = -1; v <= d->variable_count; ++v) {
    const auto var = static_cast<std::int16_t>(v);
    bool numbers = true, texts = true;
    for (std::int32_t j : observations) {
      if (numbers) {
        double x = 0;
        numbers = da::data_number_load(d, j, var, &x) >= 0;
      }
      if (texts) {
        GuardedBuffer text(kTextSize);
        texts = da::data_alpha_load(d, j, var, text.data()) >= 0;
        FUZZ_CHECK(text.holds_text());
      }
      if (!numbers && !texts) break;
    }
  }
}

}  // namespace fz
