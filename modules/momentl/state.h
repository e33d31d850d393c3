// MOMENTL's run state: the open data set, the table sizes, the accumulators
// that the scan fills and the report reads, the value tables, the string
// tables and the moment-mean sums. One instance lives for the module's run;
// every table is allocated once, before the scan.
#pragma once

#include <cstdint>

#include "data/data_set.h"

namespace momentl {

// Every value table and string table has classmax entries; variable_count x
// classmax may not exceed this.
constexpr std::int32_t kTableLimit = 8192;
// Texts of a string table are cut after this many characters.
constexpr int kStringTextLength = 8;

struct MOMENTL_STATE {
  da::DATA_SET data_set;
  std::int16_t classmax = 30;        // entries of every value and string table (at least 2)
  std::int16_t weight_var = -1;      // index of the weight variable, -1 for none
  std::int16_t variable_count = 0;   // active variables after the scale step
  std::int32_t used_obs = 0;         // observations the scan has used
  std::int16_t string_var_count = 0; // active variables of storage type 'S'
  std::uint16_t show_numbers = 1;    // 1 while the scan shows each observation number

  // Value tables (VALUE_TABLE), all variables in one block each: the entries
  // of position i are i * classmax .. i * classmax + classmax - 1.
  std::int32_t* table_counts = nullptr;
  std::int32_t* recount = nullptr;   // classmax counts, shared
  double* table_values = nullptr;
  std::int16_t* table_size = nullptr;  // -1 once the classification has stopped
  double* class_width = nullptr;       // 0 in distinct-value mode
  double* class_lower = nullptr;
  double* class_origin = nullptr;

  // Per active position i.
  std::int16_t* is_string = nullptr;
  std::int32_t* valid_count = nullptr;
  double* min_value = nullptr;
  double* max_value = nullptr;
  // The power sums are taken about shift[i], the first value the variable
  // used: sum_wx = sum of w*(x - shift), and so on up to the fourth power.
  // Far from zero the plain sums would cancel every digit of the moments.
  double* sum_wx = nullptr;
  double* sum_wx2 = nullptr;
  double* sum_wx3 = nullptr;
  double* sum_wx4 = nullptr;
  double* weight_sum = nullptr;
  std::int32_t* min_obs = nullptr;
  std::int32_t* max_obs = nullptr;
  // The lag-1 line works on unweighted sums about the same shift: sum_x and
  // sum_x2 of (x - shift), lag_sum of (x - shift) times the previous
  // (x - shift), previous_value the last (x - shift), 0 before the first.
  double* previous_value = nullptr;
  double* lag_sum = nullptr;
  double* shift = nullptr;
  double* sum_x = nullptr;
  double* sum_x2 = nullptr;

  // String tables (STRING_TABLE) of the string variables s = 0, 1, ...
  char* string_store = nullptr;      // string_var_count * classmax * 9 bytes
  char* string_store_end = nullptr;  // next free byte of string_store
  std::int16_t* string_table_size = nullptr;  // -1 once counting has stopped
  char** string_texts = nullptr;     // classmax per table, ascending
  std::int32_t* string_counts = nullptr;

  // Moment means.
  std::int16_t means_count = 0;
  double* means_exponents = nullptr;
  double* means_sums = nullptr;      // variable_count * means_count
};

extern MOMENTL_STATE mo;

// The classmax values and counts of position i's value table.
inline double* values_of(std::int16_t i) { return mo.table_values + static_cast<std::int32_t>(i) * mo.classmax; }
inline std::int32_t* counts_of(std::int16_t i) { return mo.table_counts + static_cast<std::int32_t>(i) * mo.classmax; }
// The classmax text pointers and counts of string table s.
inline char** texts_of(std::int16_t s) { return mo.string_texts + static_cast<std::int32_t>(s) * mo.classmax; }
inline std::int32_t* string_counts_of(std::int16_t s) {
  return mo.string_counts + static_cast<std::int32_t>(s) * mo.classmax;
}
// The variable of active position i.
inline std::int16_t variable_at(std::int16_t i) { return mo.data_set.active_list[i]; }
// Character k of variable v's type string; a blank past a short one.
inline char type_char(std::int16_t v, int k) {
  return k < mo.data_set.type_string_length ? mo.data_set.type_strings[v][k] : ' ';
}

}  // namespace momentl
