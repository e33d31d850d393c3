/*
 * Turns the specifications IND, CASES and SELECT into condition slots of a data set and tests
 * observations against them. obs_conditions_init fills the slots: IND and CASES have one each, and
 * the terms of SELECT follow from CONDITION_SLOT_SELECT on, each with the operator in front of it.
 * A SELECT with parentheses first goes through CONDEVAL, so the slots hold only an OR of AND
 * groups. obs_rejected then reads the slots for one observation at a time; in the tests 0 means
 * that a condition holds and 1 that it fails.
 */
#include "data/conditions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "data/condeval_call.h"
#include "data/data_set_open.h"
#include "platform/ascii.h"
#include "platform/numconv.h"
#include "platform/process.h"
#include "runtime/edit_field.h"
#include "runtime/line_text.h"
#include "runtime/module.h"
#include "runtime/screen.h"
#include "runtime/specs.h"

namespace da {
namespace {

constexpr char kArea[] = "CONDITIONS";

// In this mode SELECT has a different length limit, parentheses are not rewritten and no negation
// array exists, so a '!' stays part of the name that is looked up.
bool flat_build() { return rt::settings.select_flat_only; }

// 1 when the word is ORDER in any case.
bool is_order(const char* word) { return pc::ascii_iequal(word, "ORDER"); }

// Reports "Variable %s not a string!": during kelmo playback as error tag 11,
// ending the module with exit code 1. Returns -2, the result of a faulty slot.
std::int16_t not_a_string_report(const char* variable) {
  char text[CONDITION_TEXT_SIZE + 32];
  std::snprintf(text, sizeof text, "Variable %s not a string!", variable);
  if (rt::host.kelmo_mode == 2) {
    error_tag_write(ERROR_CONDITIONS_STRING, kArea, text);
    pc::dos_exit(1);
  }
  rt::message_error("\n%s", text);
  // The callers treat -2 as a faulty slot and add their own specification report to this one.
  return -2;
}

template <typename T>
bool take(T*& array, std::int16_t count) {
  array = static_cast<T*>(std::calloc(static_cast<std::size_t>(count), sizeof(T)));
  return array != nullptr;
}

// The per-slot arrays of c for count slots. False when one cannot be had.
bool slots_allocate(OBS_CONDITIONS& c, std::int16_t count) {
  // Set before the arrays are taken, so that obs_conditions_free does not return early when only
  // some of them could be had.
  c.slot_count = count;
  bool ok = take(c.variable, count) && take(c.kind, count) && take(c.op, count) && take(c.low, count) &&
            take(c.up, count) && take(c.item_list, count) && take(c.last_item, count);
  if (ok && !flat_build()) ok = take(c.negation, count);
  return ok;
}

// Parses one SELECT term after another into the slots from 2 on. Returns 1,
// or -1 after the term's report.
std::int16_t select_terms_parse(DATA_SET* d, const char* select) {
  OBS_CONDITIONS& c = d->conditions;
  const char* p = select;
  // Each slot keeps the operator in front of its term, and the first counts as '*'. "A*B+C" gives
  // slots 2, 3 and 4 the operators '*', '*' and '+', so a '+' marks the start of a new AND group.
  char op = '*';
  for (std::int16_t i = CONDITION_SLOT_SELECT; i < c.slot_count; ++i) {
    const std::size_t length = std::strcspn(p, "*+");
    const std::string term(p, length);
    c.op[i] = op;
    // A name without a specification (-1) is an error here, while for IND and CASES it only means
    // absent.
    if (length >= CONDITION_TEXT_SIZE || condition_slot_parse(d, term.c_str(), i) < 0) {
      return static_cast<std::int16_t>(condition_spec_error(term.c_str()));
    }
    if (p[length] == 0) break;
    op = p[length];
    p += length + 1;
  }
  return 1;
}

}  // namespace

int condition_spec_error(const char* text) {
  char message[sizeof rt::message_buffer];
  std::snprintf(message, sizeof message, "Error in %s specification!", text);
  if (rt::host.kelmo_mode == 2) {
    error_tag_write(ERROR_CONDITIONS, kArea, message);
    pc::dos_exit(1);
  }
  return rt::message_error("\n%s", message);
}

std::int16_t obs_conditions_init(DATA_SET* d) {
  obs_conditions_free(d);
  const bool ind = rt::spec_value("IND", nullptr) != nullptr;
  const bool cases = rt::spec_value("CASES", nullptr) != nullptr;
  char select[SELECT_TEXT_SIZE] = "";
  std::int16_t terms = 0;
  if (const char* value = rt::spec_value("SELECT", nullptr)) {
    const std::size_t room = flat_build() ? SELECT_TEXT_SIZE_FLAT : SELECT_TEXT_SIZE;
    if (std::strlen(value) >= room) return static_cast<std::int16_t>(condition_spec_error("SELECT"));
    std::strcpy(select, value);
    if (!flat_build() && std::strchr(select, '(')) {
      const std::int16_t r = condeval_run(select);
      if (r == -1) return static_cast<std::int16_t>(condition_spec_error("SELECT (not enough memory)"));
      if (r < 0) return static_cast<std::int16_t>(condition_spec_error("SELECT"));
    }
    // Counted after the rewrite, which can add terms: "(A+B)*C" becomes "A*C+B*C", four terms and
    // so six slots.
    terms = 1;
    for (const char* p = select; *p; ++p) {
      if (*p == '*' || *p == '+') ++terms;
    }
  }
  // No slots are made, and obs_rejected accepts every observation while slot_count is 0.
  if (terms == 0 && !ind && !cases) return 1;
  OBS_CONDITIONS& c = d->conditions;
  if (!slots_allocate(c, static_cast<std::int16_t>(terms + 2))) return static_cast<std::int16_t>(data_nomem_report());
  for (std::int16_t k : {CONDITION_SLOT_IND, CONDITION_SLOT_CASES}) {
    // The zero left by calloc would pass for the index of a variable.
    c.variable[k] = CONDITION_ABSENT;
    if (c.negation) c.negation[k] = ' ';
  }
  // An absent IND or CASES (-1) stays skipped; a faulty one ends here.
  if (condition_slot_parse(d, "IND", CONDITION_SLOT_IND) == -2) {
    return static_cast<std::int16_t>(condition_spec_error("IND"));
  }
  if (condition_slot_parse(d, "CASES", CONDITION_SLOT_CASES) == -2) {
    return static_cast<std::int16_t>(condition_spec_error("CASES"));
  }
  if (c.slot_count == 2) return 1;
  return select_terms_parse(d, select);
}

void obs_conditions_free(DATA_SET* d) {
  OBS_CONDITIONS& c = d->conditions;
  if (c.slot_count == 0 && !c.variable) return;
  std::free(c.variable);
  std::free(c.kind);
  std::free(c.op);
  std::free(c.low);
  std::free(c.up);
  std::free(c.item_list);
  std::free(c.last_item);
  std::free(c.negation);
  // The item texts are not freed, as the slots only point into the specification values.
  c = OBS_CONDITIONS{};
}

// Fills slot k from the specification called name. Returns 1, -1 when there is no such
// specification, or -2 when its value is faulty.
std::int16_t condition_slot_parse(DATA_SET* d, const char* name, std::int16_t k) {
  OBS_CONDITIONS& c = d->conditions;
  if (c.negation) {
    c.negation[k] = ' ';
    if (name[0] == '!') {
      c.negation[k] = '!';
      ++name;
    }
  }
  const char* value = rt::spec_value(name, nullptr);
  if (!value) return -1;
  if (std::strlen(value) >= CONDITION_TEXT_SIZE) return -2;
  char work[CONDITION_TEXT_SIZE];
  std::strcpy(work, value);
  char* words[3];
  const std::int16_t count = rt::split_words(work, words, 3);
  if (count == 0) return -2;
  if (char* colon = std::strchr(words[0], ':')) {
    c.kind[k] = CONDITION_LIST;
    // The colon's offset in the copy is applied to the value itself, because work ends with this
    // call. The specification value must therefore outlive the slots.
    const char* items = value + (colon - work) + 1;
    const char* last_comma = std::strrchr(items, ',');
    c.item_list[k] = items;
    c.last_item[k] = last_comma ? last_comma + 1 : items;
    *colon = 0;
    const std::int16_t v = variable_find(d, words[0]);
    if (v < 0) return -2;
    if (d->type_strings[v][TYPE_STORAGE] != 'S') return not_a_string_report(words[0]);
    c.variable[k] = v;
    return 1;
  }
  c.kind[k] = CONDITION_RANGE;
  if (is_order(words[0])) {
    c.variable[k] = CONDITION_ORDER;
  } else {
    const std::int16_t v = variable_find(d, words[0]);
    if (v < 0) return -2;
    c.variable[k] = v;
  }
  // A name alone asks for the value 1, "X 5" for exactly 5, and "X 2 8" for 2 to 8 with both
  // limits included.
  c.low[k] = c.up[k] = 1;
  if (count >= 2) c.low[k] = c.up[k] = pc::dos_atof(words[1]);
  if (count >= 3) c.up[k] = pc::dos_atof(words[2]);
  return 1;
}

std::int16_t condition_slot_test(DATA_SET* d, std::int32_t j, std::int16_t k) {
  const OBS_CONDITIONS& c = d->conditions;
  std::int16_t failed;
  if (c.kind[k] == CONDITION_RANGE) {
    double x = MISSING_VALUE;
    if (c.variable[k] == CONDITION_ORDER) {
      x = static_cast<double>(j);
    } else {
      data_number_load(d, j, c.variable[k], &x);
    }
    failed = c.low[k] > x || c.up[k] < x;
  } else {
    rt::LineText buffer;
    data_alpha_load(d, j, c.variable[k], buffer);
    std::string_view text(buffer);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // The text is an item: the last one, the first one, or one between commas.
    const std::string_view items(c.item_list[k]);
    // The commas keep part of an item from matching: with "A,BC,D" the text "BC" is found as
    // ",BC,", but "B" is not. An empty list has an empty last item, which an all-blank string
    // matches.
    const std::string t(text);
    const bool held = t == c.last_item[k] || items.starts_with(t + ",") ||
                      items.find("," + t + ",") != std::string_view::npos;
    failed = !held;
  }
  return condition_negate(c, failed, k);
}

std::int16_t condition_negate(const OBS_CONDITIONS& c, std::int16_t r, std::int16_t k) {
  if (c.negation && c.negation[k] == '!') return static_cast<std::int16_t>(1 - r);
  return r;
}

// Returns 1 to reject observation j and 0 to take it. IND, CASES and SELECT must all hold where
// given.
std::int16_t obs_rejected(DATA_SET* d, std::int32_t j) {
  const OBS_CONDITIONS& c = d->conditions;
  if (c.slot_count == 0) return 0;
  for (std::int16_t k : {CONDITION_SLOT_IND, CONDITION_SLOT_CASES}) {
    if (c.variable[k] > CONDITION_ABSENT && condition_slot_test(d, j, k)) return 1;
  }
  bool group_holds = false;
  std::int16_t i = CONDITION_SLOT_SELECT;
  for (;;) {
    // Reached without SELECT terms, or when the last group held to its end.
    if (i >= c.slot_count) return 0;
    if (group_holds && c.op[i] == '+') return 0;
    if (!condition_slot_test(d, j, i)) {
      group_holds = true;
      ++i;
      continue;
    }
    // The rest of this AND group cannot help.
    for (++i; i < c.slot_count && c.op[i] == '*'; ++i) {
    }
    if (i >= c.slot_count) return 1;
    // Without this reset the '+' now at slot i would accept the group that just failed. In "A*B+C"
    // with B false, i moves to C, which alone decides.
    group_holds = false;
  }
}

}  // namespace da
