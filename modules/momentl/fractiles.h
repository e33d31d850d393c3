// The last lines of a variable's block: the quartiles and the FRACTILES
// lines, and the frequency table of distinct values, classes or texts with
// bars of '*' scaled to the window width.
#pragma once

#include <cstdint>

namespace momentl {

// Prepares the bar text: window_columns bar characters.
void bar_text_prepare();
// The rows of position i's value table (class mode: their upper limits),
// then the fractile lines when no row holds 70 % of the values, and the
// frequency table when results_level is above 30.
void value_table_report(std::int16_t i);
// Writes the quartile line and the FRACTILES lines of position i.
void fractiles_report(std::int16_t i);
// The fractile of order p (0 <= p <= 1) of position i.
double fractile_value(double p, std::int16_t i);
// 1 when the distinct values of position i are equally spaced, else 0.
std::int16_t values_equidistant(std::int16_t i);
// The row label of x formatted like the reference text (its width and
// decimals), trailing decimal zeros as blanks. out: rt::kNumberTextSize
// bytes. Returns out.
char* class_limit_format(double x, const char* reference, char* out);
// The frequency table of string table s at position i.
void string_frequencies_report(std::int16_t i, std::int16_t s);

}  // namespace momentl
