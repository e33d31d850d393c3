// The messages of the distribution functions, printed at the cursor.
#include "modules/serieschk/distribution.h"
#include "runtime/screen.h"

namespace serieschk {
namespace {

// Each text ends the row it is printed on; the new row is not part of it.
const char* const kProbErrorTexts[] = {
    "It must be 2.0E-307<p<=1-1.0E-15.",
    "The degrees of freedom must be positive.",
    "It must be 1.0E-6<=p<=1-1.0E-6.",
    "The parameters of beta distribution must be positive.",
    "It must be 1.0E-15<=rel_error<0.5.",
    "It must be 2<=s_digits<=14.",
    "The degrees of freedom must be >=0.5.",
};

}  // namespace

void prob_error_print(std::int16_t i) {
  if (i < 0 || i >= static_cast<std::int16_t>(sizeof kProbErrorTexts / sizeof kProbErrorTexts[0])) return;
  rt::screen_print(kProbErrorTexts[i], rt::AfterPrint::kNewRow);
}

}  // namespace serieschk
