// Loading and saving one field of one observation of a data file, with the
// missing codes of each storage type, and loading one variable's fields of a
// run of observations.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "data/data_file.h"
#include "data/data_set.h"
#include "data/little_endian.h"
#include "platform/numconv.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace da {
namespace {

// The value stored in a '4' field for a missing or unstorable value.
constexpr float kFloatMissing = 1e38f;
// Loads treat a '4' value above this as missing.
constexpr double kFloatMissingAbove = 1e37;
// Loads treat an '8' value not above this (and a NaN) as missing.
constexpr double kDoubleMissingAbove = -0x1p1023;

// True for a variable of the file while its stream is open.
bool variable_ok(const DATA_FILE_DESC* desc, std::int16_t v) {
  return desc->stream && v >= 0 && v < desc->variable_count && desc->field_positions && desc->field_lengths && desc->type_strings;
}

// File position of the record of observation j; -1 when it lies outside
// the 32-bit range.
std::int32_t record_at(const DATA_FILE_DESC* desc, std::int32_t j) {
  const std::int64_t p =
      static_cast<std::int64_t>(desc->first_record_offset) + (static_cast<std::int64_t>(j) - 1) * desc->record_length;
  return p < 0 || p > INT32_MAX ? -1 : static_cast<std::int32_t>(p);
}

// File position of the field of variable v in observation j; -1 (read as
// bytes past the end, never written) when it lies outside the 32-bit range.
std::int32_t field_at(const DATA_FILE_DESC* desc, std::int32_t j, std::int16_t v) {
  const std::int64_t p = static_cast<std::int64_t>(desc->first_record_offset) +
                         (static_cast<std::int64_t>(j) - 1) * desc->record_length + desc->field_positions[v];
  if (p < 0 || p + desc->field_lengths[v] > INT32_MAX) return -1;
  return static_cast<std::int32_t>(p);
}

// The bytes of the field of variable v in observation j (spare: 256 bytes).
const std::uint8_t* field_bytes(DATA_FILE_DESC* desc, std::int32_t j, std::int16_t v, std::uint8_t* spare) {
  return datafile_record_bytes(desc, desc->field_lengths[v], field_at(desc, j, v), record_at(desc, j), spare);
}

// Copies text into field, cut to length or padded with blanks (blanks alone
// for a null text).
void text_field(std::uint8_t* field, std::int16_t length, const char* text) {
  const std::size_t n = text ? strnlen(text, static_cast<std::size_t>(length)) : 0;
  if (n > 0) std::memcpy(field, text, n);
  std::memset(field + n, ' ', static_cast<std::size_t>(length) - n);
}

// The value a load gives for the field at field of storage type kStorage
// and length bytes: MISSING_VALUE for the type's missing code and for a
// value that is no number.
template <char kStorage>
double field_value(const std::uint8_t* field, std::int16_t length) {
  if constexpr (kStorage == '1') {
    return field[0] != 255 ? field[0] : MISSING_VALUE;
  } else if constexpr (kStorage == '2') {
    const std::int16_t k = get_le16(field);
    return k != 32767 ? k : MISSING_VALUE;
  } else if constexpr (kStorage == '4') {
    if (float_is_missing(field)) return MISSING_VALUE;
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(get_le32(field)));
    // A NaN is no value either.
    return !(static_cast<double>(f) > kFloatMissingAbove) && !std::isnan(f) ? f : MISSING_VALUE;
  } else if constexpr (kStorage == '8') {
    // The missing codes (byte 7 0xFF, byte 6 at least 0xE0: the top eleven
    // bits set) are the doubles from -2^1023 down to minus infinity and the
    // NaNs with the sign set; with the other NaNs they are the doubles not
    // above -2^1023, told by one comparison.
    const double x = std::bit_cast<double>(static_cast<std::uint64_t>(get_le64(field)));
    return x > kDoubleMissingAbove ? x : MISSING_VALUE;
  } else {
    static_assert(kStorage == 'S');
    if (std::memcmp(field, rt::blank_line, static_cast<std::size_t>(length)) == 0) return MISSING_VALUE;
    return pc::dos_atof(std::string_view(reinterpret_cast<const char*>(field), static_cast<std::size_t>(length)));
  }
}

template <char kStorage>
void fields_decode_as(const std::uint8_t* field, std::int32_t stride, std::int32_t count, std::int16_t length,
                      double* x) {
  // Numbers one after the other (a file of one variable) in a loop of their
  // own, which the compiler vectorises.
  constexpr std::int32_t kBytes = kStorage == '1' ? 1 : kStorage == '2' ? 2 : kStorage == '4' ? 4 : kStorage == '8' ? 8 : 0;
  if (kBytes != 0 && stride == kBytes) {
    for (std::int32_t i = 0; i < count; ++i) x[i] = field_value<kStorage>(field + i * kBytes, length);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i, field += stride) x[i] = field_value<kStorage>(field, length);
}

// x[i] = the value of the field at field + i * stride for i < count, by
// storage type (MISSING_VALUE for an unknown one).
void fields_decode(char storage, const std::uint8_t* field, std::int32_t stride, std::int32_t count,
                   std::int16_t length, double* x) {
  switch (storage) {
    case '1': fields_decode_as<'1'>(field, stride, count, length, x); break;
    case '2': fields_decode_as<'2'>(field, stride, count, length, x); break;
    case '4': fields_decode_as<'4'>(field, stride, count, length, x); break;
    case '8': fields_decode_as<'8'>(field, stride, count, length, x); break;
    case 'S': fields_decode_as<'S'>(field, stride, count, length, x); break;
    default: std::fill_n(x, count, MISSING_VALUE); break;
  }
}

}  // namespace

void datafile_number_load(DATA_FILE_DESC* desc, std::int32_t j, std::int16_t v, double* x) {
  *x = MISSING_VALUE;
  if (!variable_ok(desc, v)) return;
  std::uint8_t spare[256];
  fields_decode(desc->type_strings[v][TYPE_STORAGE], field_bytes(desc, j, v, spare), 0, 1, desc->field_lengths[v], x);
}

std::int32_t datafile_numbers_load_held(DATA_FILE_DESC* desc, std::int32_t first, std::int32_t count, std::int16_t v,
                                        double* x) {
  if (count <= 0) return 0;
  if (!variable_ok(desc, v)) {
    std::fill_n(x, count, MISSING_VALUE);
    return count;
  }
  const std::int16_t length = desc->field_lengths[v];
  const std::int32_t stride = desc->record_length;
  std::uint8_t spare[256];
  // The field of this observation as its own load reads it; the fields of
  // the observations after it that the block holds as well come with it.
  const std::uint8_t* field = field_bytes(desc, first, v, spare);
  std::int32_t run = 1;
  if (field != spare) {
    const std::int64_t room = desc->block_length - (field - desc->record_block) - length;
    run = static_cast<std::int32_t>(std::min<std::int64_t>(room / stride + 1, count));
  }
  fields_decode(desc->type_strings[v][TYPE_STORAGE], field, stride, run, length, x);
  return run;
}

void datafile_numbers_load(DATA_FILE_DESC* desc, std::int32_t first, std::int32_t count, std::int16_t v, double* x) {
  for (std::int32_t i = 0; i < count;) i += datafile_numbers_load_held(desc, first + i, count - i, v, x + i);
}

std::int16_t datafile_number_save(DATA_FILE_DESC* desc, std::int32_t j, std::int16_t v, double x, const char* text) {
  if (j < 1) {
    rt::message_show("MELTA 77K saving error!");
    rt::key_read();
    return -1;
  }
  if (!variable_ok(desc, v)) return -1;
  const std::int16_t length = desc->field_lengths[v];
  std::uint8_t field[256];
  std::int32_t count = 0;
  switch (desc->type_strings[v][TYPE_STORAGE]) {
    case '1':
      field[0] = std::isnan(x) || x < 0 || x > 255 ? 255 : static_cast<std::uint8_t>(x);
      count = 1;
      break;
    case '2':
      put_le16(field, std::isnan(x) || x < -32768 || x > 32767 ? std::int16_t{32767} : static_cast<std::int16_t>(x));
      count = 2;
      break;
    case '4': {
      const float f = std::isfinite(x) && std::fabs(x) <= FLT_MAX ? static_cast<float>(x) : kFloatMissing;
      put_le32(field, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(f)));
      count = 4;
      break;
    }
    case '8':
      // The missing code: byte 7 0xFF and byte 6 at least 0xE0.
      put_le64(field, std::isfinite(x) ? std::bit_cast<std::uint64_t>(x) : ~std::uint64_t{0});
      count = 8;
      break;
    case 'S':
      text_field(field, length, text);
      count = length;
      break;
    default:
      return -1;
  }
  return datafile_bytes_write(desc, field, count, field_at(desc, j, v)) == count ? 1 : -1;
}

std::int16_t datafile_field_read(DATA_FILE_DESC* desc, std::int32_t j, std::int16_t v, char* text) {
  if (!variable_ok(desc, v)) {
    text[0] = 0;
    return -1;
  }
  const std::int16_t length = desc->field_lengths[v];
  const std::uint8_t* field = field_bytes(desc, j, v, reinterpret_cast<std::uint8_t*>(text));
  std::memmove(text, field, static_cast<std::size_t>(length));
  text[length] = 0;
  return 1;
}

std::int16_t datafile_field_write(DATA_FILE_DESC* desc, std::int32_t j, std::int16_t v, const char* text) {
  if (!variable_ok(desc, v)) return -1;
  const std::int16_t length = desc->field_lengths[v];
  std::uint8_t field[256];
  text_field(field, length, text);
  return datafile_bytes_write(desc, field, length, field_at(desc, j, v)) == length ? 1 : -1;
}

}  // namespace da
