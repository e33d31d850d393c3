// The one door to the four sources of data: a name is a matrix file when it
// holds ".M", else a DATA table or value list when a DATA line of the edit
// field names it, else a data file. Loads and closing work alike for all.
#pragma once

#include <cstdint>

#include "data/data_set.h"
#include "runtime/line_text.h"

namespace da {

// Opens the data set called name ("*": the host's active data name) into d,
// which is empty (never opened, or closed). The options matter only for a
// data file. Opening a data file makes its name the host's active data name;
// a DATA table, a value list or a matrix file empties it. Returns 1, or -1
// after the failure has been reported; d is then empty again, and closing it
// is harmless.
std::int16_t data_set_open_full(const char* name, DATA_SET* d, DataOpenOptions options);
// data_set_open_full for update, without further options.
std::int16_t data_set_open_update(const char* name, DATA_SET* d);
// data_set_open_full for reading, without further options.
std::int16_t data_set_open_read(const char* name, DATA_SET* d);

// An observation bound of "DATA name IN file,first,last": a word beginning
// with END (any case) is n, plus the number after END when the word is longer
// than 4 characters (END-5 is n - 5); any other word its leading decimal
// number (0 without one). Saturates at the 32-bit limits.
std::int32_t obs_bound_parse(const char* word, std::int32_t n);

// The kind-specific openers of DATA tables (kind 1) and data files (kind 2):
// the active list holds every variable whose activation letter is not '-'.
// Return 1, or -1 after a report; d, empty before, is then empty still.
std::int16_t data_set_from_table(const char* name, DATA_SET* d, std::int16_t line);
std::int16_t data_set_from_file(const char* name, DATA_SET* d, DataOpenOptions options);

// Releases everything of d: the observation conditions, the block and the
// source (file, table or matrix file). d is empty afterwards; closing an
// empty data set (never opened, failed to open, or closed) does nothing.
void data_set_close(DATA_SET* d);
// For a data file closes it and opens it again for writing (1, or -1 after a
// report); 1 at once for the other kinds.
std::int16_t data_set_reopen_write(const char* name, DATA_SET* d);

// x = the value of variable v in observation j (MISSING_VALUE when missing,
// and for a variable or, in the edit field and matrix files, an observation
// outside the data set). Returns 1, or -1 after a DATA table's report.
std::int16_t data_number_load(DATA_SET* d, std::int32_t j, std::int16_t v, double* x);
// For a data file read without observation conditions, where every
// observation is accepted and no load shows anything: x[i] = the value of
// variable v in observation first + i for i < count (first >= 1, first +
// count - 1 at most INT32_MAX), as data_number_load gives each, straight from
// the records; returns count. For any other data set loads nothing and
// returns 0: its observations are then tested and loaded one by one.
std::int32_t data_run_load(DATA_SET* d, std::int32_t first, std::int32_t count, std::int16_t v, double* x);
// For a data file, whatever the observation conditions: x[k][i] = the value
// of variable vars[k] in observation first + i (k < n; first >= 1, first +
// count - 1 at most INT32_MAX), as data_number_load gives each, for the
// observations that come with the first one in one read of the records: at
// least one, at most count. Returns how many; shows nothing. For any other
// data set loads nothing and returns 0.
std::int32_t data_columns_load(DATA_SET* d, std::int32_t first, std::int32_t count, const std::int16_t* vars, int n,
                               double* const* x);
// Copies the text of variable v in observation j into text.
// Returns 1, or -1 with the empty text after a report: "\ndata_alpha_load not
// in samples!" (no key awaited) for a value list, the reader's report for the
// others.
std::int16_t data_alpha_load(DATA_SET* d, std::int32_t j, std::int16_t v, rt::LineText& text);

}  // namespace da
