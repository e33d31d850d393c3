#include "condeval/rewrite.h"

#include <vector>

namespace condeval {
namespace {

struct Literal {
  std::string_view name;
  bool negated = false;
};

// One AND group and the length of its text ("!A*B" is 4).
struct Group {
  std::vector<Literal> literals;
  std::size_t length = 0;
};

// An OR of AND groups and the length of its whole text.
struct Flat {
  std::vector<Group> groups;
  std::size_t length = 0;
};

struct Parser {
  std::string_view text;
  std::size_t pos = 0;
  int depth = 0;
};

// Deepest nesting of parentheses taken; the exchange buffer cannot hold more.
constexpr int kMaxDepth = static_cast<int>(kSelectTextMax);

bool name_char(unsigned char c) {
  return c > ' ' && c != 0x7F && c != '(' && c != ')' && c != '*' && c != '+' && c != '!';
}

int peek(const Parser& p) {
  return p.pos < p.text.size() ? static_cast<unsigned char>(p.text[p.pos]) : -1;
}

// a + b into a. Returns false when the text would grow too long.
bool flat_or(Flat& a, Flat&& b) {
  const std::size_t length = a.length + 1 + b.length;
  if (length > kSelectTextMax) return false;
  for (Group& g : b.groups) a.groups.push_back(std::move(g));
  a.length = length;
  return true;
}

// a * b into a, '*' distributed over '+': every group of a joined with every
// group of b, in that order. Returns false when the text would grow too long.
bool flat_and(Flat& a, const Flat& b) {
  const std::size_t na = a.groups.size(), nb = b.groups.size();
  std::size_t la = 0, lb = 0;
  for (const Group& g : a.groups) la += g.length;
  for (const Group& g : b.groups) lb += g.length;
  // Each pair is joined by '*', the pairs by '+'. Both operands are at most
  // kSelectTextMax long, so none of this overflows.
  const std::size_t length = nb * la + na * lb + na * nb + (na * nb - 1);
  if (length > kSelectTextMax) return false;
  Flat r;
  r.groups.reserve(na * nb);
  for (const Group& x : a.groups) {
    for (const Group& y : b.groups) {
      Group g = x;
      g.literals.insert(g.literals.end(), y.literals.begin(), y.literals.end());
      g.length = x.length + 1 + y.length;
      r.groups.push_back(std::move(g));
    }
  }
  r.length = length;
  a = std::move(r);
  return true;
}

bool parse_sum(Parser& p, bool negated, Flat& out);

// factor: '!' factor | '(' sum ')' | name. A negation is carried down to
// the names rather than kept.
bool parse_factor(Parser& p, bool negated, Flat& out) {
  while (peek(p) == '!') {
    negated = !negated;
    ++p.pos;
  }
  if (peek(p) == '(') {
    if (++p.depth > kMaxDepth) return false;
    ++p.pos;
    if (!parse_sum(p, negated, out) || peek(p) != ')') return false;
    ++p.pos;
    --p.depth;
    return true;
  }
  const std::size_t start = p.pos;
  while (peek(p) >= 0 && name_char(static_cast<unsigned char>(peek(p)))) ++p.pos;
  if (p.pos == start) return false;  // an empty name, or a character no name holds
  Group g;
  g.literals.push_back({p.text.substr(start, p.pos - start), negated});
  g.length = p.pos - start + (negated ? 1 : 0);
  if (g.length > kSelectTextMax) return false;
  out.groups.clear();
  out.length = g.length;
  out.groups.push_back(std::move(g));
  return true;
}

// product: factor ('*' factor)*. Negated, "!(A*B)" is "!A+!B".
bool parse_product(Parser& p, bool negated, Flat& out) {
  if (!parse_factor(p, negated, out)) return false;
  while (peek(p) == '*') {
    ++p.pos;
    Flat next;
    if (!parse_factor(p, negated, next)) return false;
    if (!(negated ? flat_or(out, std::move(next)) : flat_and(out, next))) return false;
  }
  return true;
}

// sum: product ('+' product)*. Negated, "!(A+B)" is "!A*!B".
bool parse_sum(Parser& p, bool negated, Flat& out) {
  if (!parse_product(p, negated, out)) return false;
  while (peek(p) == '+') {
    ++p.pos;
    Flat next;
    if (!parse_product(p, negated, next)) return false;
    if (!(negated ? flat_and(out, next) : flat_or(out, std::move(next)))) return false;
  }
  return true;
}

}  // namespace

bool select_rewrite(std::string_view expression, std::string& out) {
  out.clear();
  Parser p{expression};
  Flat flat;
  if (!parse_sum(p, false, flat) || p.pos != expression.size()) return false;
  out.reserve(flat.length);
  for (std::size_t i = 0; i < flat.groups.size(); ++i) {
    if (i > 0) out.push_back('+');
    const Group& g = flat.groups[i];
    for (std::size_t k = 0; k < g.literals.size(); ++k) {
      if (k > 0) out.push_back('*');
      if (g.literals[k].negated) out.push_back('!');
      out.append(g.literals[k].name);
    }
  }
  return true;
}

}  // namespace condeval
