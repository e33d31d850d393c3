// Observation conditions: IND, CASES and SELECT. Each condition is a
// specification in range form (variable[,low[,up]], ORDER for the
// observation number) or list form (variable:item,item,... on a string
// variable); SELECT joins further conditions, named as specifications, with
// '*' (and), '+' (or) and a '!' prefix (not). A SELECT text with parentheses
// is first rewritten by CONDEVAL. An observation is accepted when IND and
// CASES hold and the SELECT expression is true; a condition not given holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/data_set.h"

namespace da {

// Slots 0 and 1 are IND and CASES, the SELECT terms follow in the order
// written.
constexpr std::int16_t CONDITION_SLOT_IND = 0;
constexpr std::int16_t CONDITION_SLOT_CASES = 1;
constexpr std::int16_t CONDITION_SLOT_SELECT = 2;
// Variable of a slot: the observation number, or an absent IND or CASES.
constexpr std::int16_t CONDITION_ORDER = -1;
constexpr std::int16_t CONDITION_ABSENT = -2;
// Kind of a slot.
constexpr char CONDITION_RANGE = '0';
constexpr char CONDITION_LIST = '1';
// Work buffers: the SELECT text (MOMFREQ's build 256 bytes), a term name and
// a condition value.
constexpr std::size_t SELECT_TEXT_SIZE = 768;
constexpr std::size_t SELECT_TEXT_SIZE_FLAT = 256;
constexpr std::size_t CONDITION_TEXT_SIZE = 256;

// Reads IND, CASES and SELECT into the conditions of the open data set d,
// replacing those it had. Returns 1 (also when none is given: then nothing
// is allocated), or -1 after the error has been reported (during kelmo
// playback the module has ended with exit code 1); what was taken stays
// with d until it is closed.
std::int16_t obs_conditions_init(DATA_SET* d);
// 1 when observation j is rejected by d's conditions, 0 when it is accepted.
std::int16_t obs_rejected(DATA_SET* d, std::int32_t j);
// Releases the arrays of d's conditions and empties them; nothing when
// empty. data_set_close calls it.
void obs_conditions_free(DATA_SET* d);
// Parses the specification called name (a leading '!' marks negation, except
// in MOMFREQ's build) into slot k of d's conditions. Returns 1; -1 when no specification has
// that name; -2 when it is empty, too long (more than 255 characters), names
// a variable that does not exist (reported), or is of list form on a
// variable that is not a string (reported).
std::int16_t condition_slot_parse(DATA_SET* d, const char* name, std::int16_t k);
// 1 when slot k of d's conditions fails for observation j, 0 when it holds,
// after negation.
std::int16_t condition_slot_test(DATA_SET* d, std::int32_t j, std::int16_t k);
// 1 - r when slot k of c carries '!', else r.
std::int16_t condition_negate(const OBS_CONDITIONS& c, std::int16_t r, std::int16_t k);
// Reports "Error in %s specification!" with text: during kelmo playback as
// error tag 10 (CONDITIONS), ending the module with exit code 1; otherwise
// shown after a new line, with "\nPress any key!" and a key. Returns -1.
int condition_spec_error(const char* text);

}  // namespace da
