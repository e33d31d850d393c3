// The record of one open data set, whatever its source, and what every
// source shares: type strings, the missing value, error tags for kelmo
// playback and the lookup of variables.
#pragma once

#include <cstdint>

#include "data/data_file.h"
#include "data/data_table.h"

namespace da {

constexpr std::int16_t DATA_KIND_TABLE = 1;   // DATA table in the edit field
constexpr std::int16_t DATA_KIND_FILE = 2;    // data file
constexpr std::int16_t DATA_KIND_VALUES = 3;  // value list in the edit field
constexpr std::int16_t DATA_KIND_MATRIX = 4;  // matrix file

// Every numeric load gives this for a missing value.
constexpr double MISSING_VALUE = 1e306;
// Writers store a storage type's missing code for magnitudes beyond this.
constexpr double MISSING_LIMIT = 1e303;

// Positions in a type string.
constexpr int TYPE_STORAGE = 0;     // '1', '2', '4', '8' or 'S'
constexpr int TYPE_ACTIVATION = 1;  // '-' not used, 'A' active, 'W' weight, other roles
constexpr int TYPE_PROTECTION = 2;  // 'P' protected against writing
constexpr int TYPE_SCALE = 3;       // measurement-scale letter

// Error tags written into the host's kelmo memory during playback.
constexpr std::int16_t ERROR_FILE_OPEN = 1;
constexpr std::int16_t ERROR_NOT_DATA_FILE = 2;
constexpr std::int16_t ERROR_VARFIND = 3;
constexpr std::int16_t ERROR_DATA_SAVE = 4;
constexpr std::int16_t ERROR_DATA_SAVE_TABLE = 5;
constexpr std::int16_t ERROR_CONDITIONS = 10;
constexpr std::int16_t ERROR_CONDITIONS_STRING = 11;

// The observation conditions of an open data set, which it owns (read by
// obs_conditions_init, data/conditions.h, whose constants the slots hold);
// per slot one entry of each array (std::calloc). MOMFREQ's build has no
// negation array.
struct OBS_CONDITIONS {
  std::int16_t slot_count = 0;         // 0: no condition given
  std::int16_t* variable = nullptr;    // index, CONDITION_ORDER or CONDITION_ABSENT
  char* kind = nullptr;                // CONDITION_RANGE or CONDITION_LIST
  char* op = nullptr;                  // '*' or '+' written before a SELECT term
  double* low = nullptr;
  double* up = nullptr;
  const char** item_list = nullptr;    // after the ':' in the specification's value
  const char** last_item = nullptr;    // after the last ',' of the item list
  char* negation = nullptr;            // '!' or ' '
};

// One open data set, owned by the caller. The arrays belong to the source
// reader; callers change only activation letters and the active list. The
// observation conditions set up for it are its own and go when it closes.
struct DATA_SET {
  MELTA_DATA_MATRIX table;    // kind 1
  DATA_FILE_DESC file;        // kind 2 (kind 4 uses its stream and two offsets)
  std::int16_t kind = 0;
  void* block = nullptr;      // the one block the record owns (std::malloc)
  std::int16_t variable_count = 0;     // m
  std::int32_t observation_count = 0;  // n
  std::int16_t active_count = 0;
  std::int32_t first_observation = 0;
  std::int32_t last_observation = 0;
  std::int16_t type_string_length = 0;
  std::int16_t* active_list = nullptr;     // variable indexes in use order
  char** names = nullptr;                  // at least 8 characters, blank-padded
  std::int16_t* field_lengths = nullptr;   // null for a table without a mask line
  char** type_strings = nullptr;
  std::int16_t* field_positions = nullptr; // kinds 1 with a mask line and 2
  OBS_CONDITIONS conditions;               // empty until obs_conditions_init
};

// What a source reader hands over once it has read its data set: its kind,
// its counts, the arrays of its variables (the reader's own, or in block)
// and, when the reader keeps one in its block, the active list.
struct DataSetParts {
  std::int16_t kind = 0;
  std::int16_t variable_count = 0;
  std::int32_t observation_count = 0;
  std::int16_t type_string_length = 4;
  char** names = nullptr;
  std::int16_t* field_lengths = nullptr;
  char** type_strings = nullptr;
  std::int16_t* field_positions = nullptr;
  void* block = nullptr;                // the data set's to free from now on
  std::int16_t* active_list = nullptr;  // in block; null: built from the activation letters
  std::int16_t active_count = 0;
};
// Makes the empty d the open data set of the parts, observations 1 to n:
// every reader fills the record through here, and then puts its source's own
// record in place (d->table, or the stream and offsets of d->file). Without
// an active list in the parts one is built, in a block of its own: every
// variable whose activation letter is not '-', in index order. Returns 1, or
// -1 after "Not enough memory!" when that block cannot be had; d is then
// still empty, and the source the caller's to release.
std::int16_t data_set_fill(DATA_SET* d, const DataSetParts& parts);

// Writes an error tag from the first byte of the host's kelmo memory: three
// bytes 0xFE, then "@code@area@message@" and a NUL, the message cut so that
// the tag fits. Returns -1, the failure value of its callers.
int error_tag_write(std::int16_t code, const char* area, const char* message);
// In kelmo playback writes the error tag; otherwise shows "\n", the message
// and "\nPress any key!" and waits for one key. Returns -1.
int data_error_report(std::int16_t code, const char* area, const char* message);

// Index of the first variable whose activation letter is letter, or -1;
// shows nothing.
std::int16_t variable_find_by_activation(const DATA_SET* d, char letter);
// Index of the variable of that name (#k: the k-th), or -1 after
// "\nIllegal var %s" or "Variable %.8s not found!" (error tag 3 in kelmo
// playback).
std::int16_t variable_find(const DATA_SET* d, const char* name);
// Index of the first variable whose name agrees with name in its first L
// characters (L: the smaller of 8 and name's length) and, for L below 8, has
// a blank or its end after them; -1 when none does. Shows nothing.
std::int16_t variable_find_by_name(const DATA_SET* d, const char* name);
// Shows "\nNot enough memory!" and waits for one key. Returns -1.
int data_nomem_report();

}  // namespace da
