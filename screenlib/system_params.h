// The host's system parameters: lines name=value at host.system_parameters.
#pragma once

#include <cstddef>

namespace sl {

// Finds the first place in the parameter text where name followed by '='
// occurs (also inside a longer name, so "xalarm=" answers a lookup of
// "alarm") and copies what follows, up to the next '\n' or the end of the
// text, into value (at most cap - 1 characters, then a NUL). A name of any
// length is looked up whole. Returns 1, or 0 with value empty when the name
// does not occur. Shows nothing.
int system_parameter_get(const char* name, char* value, std::size_t cap);
// The same into a character array, bounded by its size.
template <std::size_t N>
int system_parameter_get(const char* name, char (&value)[N]) {
  return system_parameter_get(name, value, N);
}

}  // namespace sl
