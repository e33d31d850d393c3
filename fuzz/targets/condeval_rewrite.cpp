// CONDEVAL's rewriter: the input is a SELECT expression (its first nine
// bytes are also read as a far address, which must give them back).
//
// Oracles: a rewrite is flat (what the data library accepts back from
// CONDEVAL), fits the exchange buffer and rewrites to itself; it is true
// for exactly the same truth values of the names as the expression; a
// failure leaves the empty text.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "condeval/far_address.h"
#include "condeval/rewrite.h"
#include "data/condeval_call.h"
#include "fuzz/harness.h"
#include "platform/ascii.h"

namespace {

constexpr std::size_t kLongest = 2 * condeval::kSelectBufferSize;
constexpr int kTrials = 8;

// The truth value trial t gives a name.
bool truth(std::string_view name, int t) { return (std::hash<std::string_view>{}(name) >> t) & 1; }

// Evaluates the expression the rewriter accepted: '!' binds closest, then
// '*', then '+'.
struct Evaluator {
  std::string_view text;
  std::size_t pos = 0;
  int trial = 0;

  bool at(char c) const { return pos < text.size() && text[pos] == c; }
  bool factor() {
    if (at('!')) {
      ++pos;
      return !factor();
    }
    if (at('(')) {
      ++pos;
      const bool v = sum();
      ++pos;  // ')'
      return v;
    }
    const std::size_t start = pos;
    while (pos < text.size() && std::string_view("()*+!").find(text[pos]) == std::string_view::npos) ++pos;
    return truth(text.substr(start, pos - start), trial);
  }
  bool product() {
    bool v = factor();
    while (at('*')) {
      ++pos;
      v = factor() && v;
    }
    return v;
  }
  bool sum() {
    bool v = product();
    while (at('+')) {
      ++pos;
      v = product() || v;
    }
    return v;
  }
};

bool evaluate(std::string_view text, int trial) {
  Evaluator e{text, 0, trial};
  return e.sum();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view expression(reinterpret_cast<const char*>(data), std::min(size, kLongest));
  pc::FarPtr address;
  if (condeval::far_address_parse(expression.substr(0, 9), address)) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", pc::far_seg(address), pc::far_off(address));
    FUZZ_CHECK(pc::ascii_iequal(std::string_view(text, 9), expression.substr(0, 9)));
  }
  std::string flat;
  if (!condeval::select_rewrite(expression, flat)) {
    FUZZ_CHECK(flat.empty());
    return 0;
  }
  FUZZ_CHECK(flat.size() <= condeval::kSelectTextMax);
  FUZZ_CHECK(da::select_text_is_flat(flat.c_str()) == 1);
  std::string again;
  FUZZ_CHECK(condeval::select_rewrite(flat, again) && again == flat);
  for (int t = 0; t < kTrials; ++t) FUZZ_CHECK(evaluate(expression, t) == evaluate(flat, t));
  return 0;
}

std::vector<std::string> fuzz_seeds() {
  return {
      "(A+B)*C",
      "!(A+B)*!!C+!(D*!E)",
      "((((X))))",
      "A*(B+C)*(D+E+F)*(G+H)",
      "0000:1234",
      "A+",
      "(A",
      "A B",
      std::string(300, '(') + "Q" + std::string(300, ')'),
  };
}
