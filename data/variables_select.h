// The active variables of an open data set, chosen for one command by VAR,
// VARS or MASK, and the measurement-scale checks of the statistics modules.
#pragma once

#include <cstdint>

#include "data/data_set.h"

namespace da {

// Scale letters the callers accept: a weight variable, variables whose means
// and standard deviations are computed, MOMENTL's order statistics. Each set
// begins with a blank, so a variable without a stated scale passes.
constexpr char SCALES_WEIGHT[] = " RrF";
constexpr char SCALES_MOMENTS[] = " DSsIiRrF";
constexpr char SCALES_ORDER[] = " DOoSsIiRrF";

// Words of a VAR or VARS list read; further words are ignored.
constexpr std::int16_t VARIABLE_LIST_MAX = 100;

// Applies VAR, else VARS, else MASK and rebuilds the active list: after a
// list of names it holds them in the order written (duplicates kept), else
// every variable whose activation letter is not '-', in index order. Returns
// 1 (also when none of the three is given: d is then unchanged), or -1 after
// the error has been shown (d is then partly rewritten).
std::int16_t variables_select(DATA_SET* d);
// 1 when the scale letter of variable v is one of letters; a '-' (not a
// statistical variable) is never accepted, any other letter always while the
// host's scale_check_mode is 0. 0 also for a variable outside the data set.
std::int16_t scale_letter_accepted(const DATA_SET* d, std::int16_t v, const char* letters);
// Takes the variables whose scale letter is '-' out of the active list
// (their activation letter becomes '-'), keeping the order of the others.
// Returns the new active count.
std::int16_t active_drop_unscaled(DATA_SET* d);
// Whether a lookup that finds nothing says so.
enum class LookupReport : std::uint8_t { kSilent, kShown };
// The lookup of variable_find: with LookupReport::kSilent nothing is shown
// and no error tag written (a #k out of range is then compared as a name);
// with kShown exactly variable_find. Returns the index or -1.
std::int16_t variable_find_flagged(const DATA_SET* d, const char* name, LookupReport report);

}  // namespace da
