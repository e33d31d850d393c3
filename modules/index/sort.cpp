// Ordering the files array: directories first and the rest in search order,
// then the rest by the SORT specification. Both sorts are stable, so
// records that compare equal (the directories among themselves, entries
// with the same key) keep the order of the directory search.
#include <algorithm>
#include <cstring>

#include "modules/index/index.h"
#include "runtime/specs.h"
#include "screenlib/error_wait.h"

namespace idx {
namespace {

using Compare = int (*)(const Files&, const Files&);

struct SortOption {
  const char* value;
  Compare compare;
};

constexpr SortOption kSortOptions[] = {
    {"-DOS", order_compare_desc}, {"DATE", date_time_compare},  {"TIME", date_time_compare},
    {"-DATE", date_time_compare_desc}, {"-TIME", date_time_compare_desc}, {"SIZE", size_compare},
    {"-SIZE", size_compare_desc}, {"NAME", name_compare},       {"-NAME", name_compare_desc},
    {"TYPE", type_compare},       {"-TYPE", type_compare_desc},
};

// -1, 0 or 1 as a is below, equal to or above b.
template <typename T>
int three_way(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// strcmp of byte values, as -1, 0 or 1.
int text_compare(const char* a, const char* b) {
  const int c = std::strcmp(a, b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Sorts n records from first by the comparison.
void records_sort(Files* first, std::int32_t n, Compare compare) {
  if (n < 2) return;
  std::stable_sort(first, first + n, [compare](const Files& a, const Files& b) { return compare(a, b) < 0; });
}

}  // namespace

int order_compare(const Files& a, const Files& b) { return three_way(a.order, b.order); }
int order_compare_desc(const Files& a, const Files& b) { return -order_compare(a, b); }

int date_time_compare(const Files& a, const Files& b) {
  const std::int16_t Files::*fields[] = {&Files::year, &Files::month, &Files::day,
                                         &Files::hour, &Files::minute, &Files::second};
  for (auto field : fields) {
    const int c = three_way(static_cast<std::uint16_t>(a.*field), static_cast<std::uint16_t>(b.*field));
    if (c != 0) return c;
  }
  return 0;
}
int date_time_compare_desc(const Files& a, const Files& b) { return -date_time_compare(a, b); }

int size_compare(const Files& a, const Files& b) { return three_way(a.size, b.size); }
int size_compare_desc(const Files& a, const Files& b) { return -size_compare(a, b); }

int name_compare(const Files& a, const Files& b) { return text_compare(a.name, b.name); }
int name_compare_desc(const Files& a, const Files& b) { return -name_compare(a, b); }

int type_compare(const Files& a, const Files& b) { return text_compare(a.type, b.type); }
int type_compare_desc(const Files& a, const Files& b) { return -type_compare(a, b); }

std::int16_t files_sort(std::int16_t count) {
  if (ix.display_on) sl::message_printf("\nchecking order of files...");
  records_sort(ix.files, count, order_compare);
  Files* rest = ix.files + ix.directory_count;
  const std::int32_t rest_count = count - ix.directory_count;

  const char* value = rt::spec_value("SORT", nullptr);
  if (!value) return 1;
  if (ix.display_on) sl::message_printf("\nsorting files according to %s...", value);
  if (std::strcmp(value, "DOS") == 0) return 1;
  for (const SortOption& option : kSortOptions) {
    if (std::strcmp(option.value, value) == 0) {
      records_sort(rest, rest_count, option.compare);
      return 1;
    }
  }
  sl::error_wait("Sorting option %s is unknown!", value);
  return -1;
}

}  // namespace idx
