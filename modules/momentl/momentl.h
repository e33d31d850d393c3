// MOMENTL <data>[,<output line>[,STATUS]]: basic statistics of the active
// variables of a data set, with 32-bit frequencies, distinct-value tables,
// histograms, fractiles and moment means. These are the steps from the
// command line to the end of the scan; the report follows in report.h.
#pragma once

#include <cstdint>

namespace momentl {

// The module's entry: returns the program's exit code (0 after a report, a
// STATUS display or the help, 1 when an error ended the run; its message has
// been shown).
int momentl_main(int argc, char** argv);

// The help page: the usage lines through the pager.
void help();
// Drops the variables without a scale from the active list and checks the
// scale of the weight variable. Returns 1, or -1 when the module must end
// (the complaint has been shown).
int weight_scale_check();
// Sets classmax from the observation range and CLASSMAX, and the module's
// results_level from RESULTS.
void classmax_results_read();
// Checks the table limit and allocates the per-variable arrays and the value
// tables. Returns 1, or -1 after "\nToo many (%d) active variables
// (max=%d)!" or momentl_nomem_report (each with its key).
int momentl_tables_alloc();
// Reads MEANS and allocates the moment-mean arrays. Returns 1, or -1 after
// momentl_nomem_report.
int means_spec_read();
// Marks the string variables and allocates their string tables. Returns 1,
// or -1 after momentl_nomem_report.
int string_tables_alloc();
// Shows "\nNot enough memory! (MOMENTS)" and "\nPress any key!" and waits for
// a key. Returns -1.
int momentl_nomem_report();
// The STATUS display: counts of variables, active variables, observations,
// and the #MASK line.
void data_status_show();

// The pass over the observations. Returns 1, or -1 after a MEANS error.
int momentl_scan();
// Adds one value to the moment-mean sums of position i. Returns 1, or -1
// after showing that the value is not positive.
int moment_means_add(std::int16_t i, double x, double w);
// Adds one text to string table s.
void string_frequency_add(std::int16_t s, const char* text);

}  // namespace momentl
