// Frequency tables of the active variables: distinct values with exact
// counts in ascending order, turned into classmax equal-width classes with
// round limits when one distinct value too many arrives. Class k is the
// interval (L + k*w, L + (k+1)*w].
#pragma once

#include <cstdint>

namespace momentl {

// Values beyond this magnitude stop the classes of their variable.
constexpr double kClassValueLimit = 1e8;

// Adds value x of active position i (its extremes already include x).
void value_frequency_add(std::int16_t i, double x);
// Turns the full distinct-value table of i into classes and adds x.
void classes_switch(std::int16_t i, double x);
// Adds x to the classes of i, widening them when x lies outside.
void class_frequency_add(std::int16_t i, double x);
// Doubles the class width of i until x and both extremes fit, re-counts the
// old classes into the new ones and adds x.
void classes_widen(std::int16_t i, double x);
// The roundest decimal number between a and b (in either order).
double round_number_between(double a, double b);
// The class index of x in the grid (lower, width), as a double: below 0 or
// above classmax - 1 (or not a number) it lies outside the classes.
double class_index(double x, double lower, double width);

}  // namespace momentl
