/*
 * Checks select_rewrite against exact results, at its length limit, and on random input, then
 * checks far_address_parse. For random expressions no expected text exists, so a small evaluator
 * compares the truth of input and output under all 16 assignments of A to D. The random engines
 * have fixed seeds, so a failure can be repeated.
 */
#include "condeval/rewrite.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "condeval/far_address.h"

namespace {

using condeval::select_rewrite;

struct Case {
  std::string in;
  std::string out;  // empty: refused
};

TEST(SelectRewrite, FlattensExpressions) {
  const Case cases[] = {
      {"A", "A"},
      {"A*B+C", "A*B+C"},
      {"!A", "!A"},
      {"(A+B)*C", "A*C+B*C"},
      {"C*(A+B)", "C*A+C*B"},
      {"(A+B)*(C+D)", "A*C+A*D+B*C+B*D"},
      {"!(A+B)", "!A*!B"},
      {"!(A*B)", "!A+!B"},
      {"!(A*B)+C", "!A+!B+C"},
      {"((A))", "A"},
      {"!(!A)", "A"},
      {"!!A", "A"},
      {"!(A*(B+!C))", "!A+!B*C"},
      {"!(A+B)*C", "!A*!B*C"},
      {"(IND1+IND2)*!(SEX)", "IND1*!SEX+IND2*!SEX"},
      {"X#1*Y=2", "X#1*Y=2"},
      // Syntax errors.
      {"", ""},
      {"(A", ""},
      {"A)", ""},
      {"()", ""},
      {"A+", ""},
      {"*A", ""},
      {"A**B", ""},
      {"!", ""},
      {"A!B", ""},
      {"A B", ""},
      {"(A)(B)", ""},
      {"A\tB", ""},
  };
  for (const Case& c : cases) {
    // The stale value proves that a refusal empties out instead of leaving it alone.
    std::string out = "stale";
    EXPECT_EQ(select_rewrite(c.in, out), !c.out.empty()) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(SelectRewrite, ResultsLongerThanTheBufferAreRefused) {
  std::string out;
  // 767 characters in, the same out: fits exactly.
  const std::string longest = std::string(383, 'A') + "+" + std::string(383, 'B');
  ASSERT_EQ(longest.size(), condeval::kSelectTextMax);
  EXPECT_TRUE(select_rewrite(longest, out));
  EXPECT_EQ(out, longest);
  EXPECT_FALSE(select_rewrite(longest + "C", out));
  EXPECT_EQ(out, "");
  // Distribution that grows past the buffer, and nesting that shrinks to fit.
  std::string product;
  // Six factors give 64 groups of 11 characters and 63 '+', 767 in all, which still fits. The
  // seventh would need 1791, so the refusal comes long before 4096 groups are built.
  for (int i = 0; i < 12; ++i) product += "(A+B)*";
  product += "C";
  EXPECT_FALSE(select_rewrite(product, out));
  EXPECT_EQ(out, "");
  // The limit applies to the result, not the input: these 1001 characters shrink to one, and 500
  // levels stay below the depth limit of 767.
  EXPECT_TRUE(select_rewrite(std::string(500, '(') + "A" + std::string(500, ')'), out));
  EXPECT_EQ(out, "A");
}

// Truth of a parenthesised expression over names A-D (bit i of v is the
// truth of the i-th letter), read by the grammar directly.
struct Eval {
  // Held by reference, so the string must outlive the evaluator. Its syntax is not checked; only
  // valid expressions may be passed.
  const std::string& s;
  std::size_t p = 0;
  unsigned v;
  bool factor() {
    if (s[p] == '!') { ++p; return !factor(); }
    if (s[p] == '(') { ++p; bool r = sum(); ++p; return r; }
    // For 'C' the shift is 2, so bit 2 of v decides.
    return (v >> (s[p++] - 'A')) & 1;
  }
  bool product() {
    bool r = factor();
    // factor() stands on the left so that it runs even when r is already false; otherwise the
    // operand would be skipped and p left in front of it. sum() does the same with product().
    while (p < s.size() && s[p] == '*') { ++p; r = factor() && r; }
    return r;
  }
  bool sum() {
    bool r = product();
    while (p < s.size() && s[p] == '+') { ++p; r = product() || r; }
    return r;
  }
};

bool truth(const std::string& s, unsigned v) {
  Eval e{s, 0, v};
  return e.sum();
}

// A random valid expression over A-D.
std::string random_expression(std::mt19937& rng, int depth) {
  std::uniform_int_distribution<int> pick(0, 9);
  std::string s;
  // Below the third nested level only single names are made, which ends the recursion.
  const int kind = depth > 3 ? 0 : pick(rng) % 4;
  if (pick(rng) < 3) s += '!';
  if (kind == 0) return s + static_cast<char>('A' + pick(rng) % 4);
  s += '(' + random_expression(rng, depth + 1);
  // The loop runs n + 1 times, so one to three operands follow the first.
  for (int n = pick(rng) % 3; n >= 0; --n) s += (pick(rng) < 5 ? "*" : "+") + random_expression(rng, depth + 1);
  return s + ')';
}

TEST(SelectRewrite, KeepsTheMeaningOfValidExpressions) {
  std::mt19937 rng(77);
  int rewritten = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string in = random_expression(rng, 0);
    std::string out;
    if (!select_rewrite(in, out)) continue;  // too long once flattened
    ++rewritten;
    EXPECT_EQ(out.find_first_of("()"), std::string::npos) << in;
    EXPECT_EQ(out.find("!!"), std::string::npos) << in;
    for (unsigned v = 0; v < 16; ++v) EXPECT_EQ(truth(in, v), truth(out, v)) << in << " -> " << out;
  }
  // Keeps the test from passing with nearly every expression skipped as too long.
  EXPECT_GT(rewritten, 200);
}

TEST(SelectRewrite, SurvivesRandomBytes) {
  std::mt19937 rng(1977);
  const std::string alphabet = "()*+!AB";
  for (int i = 0; i < 3000; ++i) {
    std::string in(rng() % 900, '\0');
    const bool bytes = i % 2 == 0;
    // Even rounds use any byte; odd rounds use only grammar characters and two names, which get
    // further into the parser.
    for (char& c : in) c = bytes ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
    std::string out;
    if (select_rewrite(in, out)) {
      EXPECT_LE(out.size(), condeval::kSelectTextMax);
      EXPECT_EQ(out.find_first_of("() "), std::string::npos);
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

TEST(FarAddress, ReadsTheFormThatPercentPWrites) {
  pc::FarPtr p = 0;
  EXPECT_TRUE(condeval::far_address_parse("C000:0010", p));
  EXPECT_EQ(p, pc::far_ptr(0xC000, 0x0010));
  EXPECT_TRUE(condeval::far_address_parse("ffff:000a", p));
  EXPECT_EQ(p, pc::far_ptr(0xFFFF, 0x000A));
  // In order: empty, too short, wrong separator, no separator, too long, a digit that is not
  // hexadecimal, a leading blank, and a plain number.
  for (const char* bad : {"", "C000:001", "C000-0010", "C0000010", "C000:00100", "G000:0010", " C00:0010", "786432"})
    EXPECT_FALSE(condeval::far_address_parse(bad, p)) << bad;
}

}  // namespace
