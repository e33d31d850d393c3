// The class limits of the LIMITS specification.
#include <cstring>

#include "modules/momfreq/momfreq.h"
#include "platform/numconv.h"
#include "runtime/edit_field.h"
#include "runtime/line_text.h"
#include "runtime/screen.h"
#include "runtime/specs.h"

namespace momfreq {
namespace {

constexpr double kDefaultLimits[] = {0, 1, 2, 3, 4, 5};

// Shows the refusal of the LIMITS value and waits for a key; returns -1.
int limits_refused() { return rt::message_error("%s", "\nError in LIMITS specification!"); }

}  // namespace

int limits_read() {
  const char* value = rt::spec_value("LIMITS", nullptr);
  if (!value) {
    std::memcpy(mf.limits, kDefaultLimits, sizeof kDefaultLimits);
    mf.class_count = sizeof kDefaultLimits / sizeof kDefaultLimits[0] - 1;
    return 1;
  }
  // The value is split in a line-sized copy; a longer one is refused rather
  // than cut, and so is a value without two limits (no class at all).
  rt::LineText copy;
  const std::size_t length = std::strlen(value);
  if (length >= sizeof copy) return limits_refused();
  std::memcpy(copy, value, length + 1);
  char* words[kMaxLimits];
  const std::int16_t count = rt::split_words(copy, words, kMaxLimits);
  if (count < 2) return limits_refused();
  for (int k = 0; k < count; ++k) mf.limits[k] = pc::dos_atof(words[k]);
  mf.class_count = static_cast<std::uint16_t>(count - 1);
  return 1;
}

}  // namespace momfreq
