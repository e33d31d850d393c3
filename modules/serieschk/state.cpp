// SERIESCHK's module state.
#include "modules/serieschk/state.h"

namespace serieschk {

State sc;

// Groups of 5 values need 5 entries over 3 classes, 8 over 8.
std::int16_t poker_table_size() { return sc.poker.classes > sc.poker_size ? sc.poker.classes : sc.poker_size; }

void state_clear() { sc = State{}; }

}  // namespace serieschk
