// The rewrite at the heart of CONDEVAL: a SELECT expression of condition
// names joined by '*' (and), '+' (or), '!' (not) and parentheses becomes an
// OR of AND groups of names without parentheses, each name with at most one
// '!' in front of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace condeval {

// The exchange buffer the caller hands over: a NUL-terminated text of at
// most kSelectTextMax characters, rewritten in place.
constexpr std::size_t kSelectBufferSize = 768;
constexpr std::size_t kSelectTextMax = kSelectBufferSize - 1;

// Rewrites expression into out: negations are pushed down to the names
// ("!(A+B)" gives "!A*!B", a double '!' cancels) and '*' is distributed over
// '+' ("(A+B)*C" gives "A*C+B*C"); names keep the order in which they were
// written and nothing is merged. A name is a run of printable characters
// other than ( ) * + !. Returns true with the flat text in out; false with
// out empty for a syntax error (unbalanced parentheses, an empty name, an
// operator at an end, any other character) or a result longer than
// kSelectTextMax characters.
bool select_rewrite(std::string_view expression, std::string& out);

}  // namespace condeval
