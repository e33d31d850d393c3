/*
 * Turns a description of variables, rows and text lines into the exact bytes of a data file or a
 * matrix file, and moves such bytes to and from host files. The small length helpers resolve the
 * zero defaults of a description; the offset functions and data_file_bytes share them, so header
 * fields, descriptors and records agree on the layout. data_file_bytes first sizes a zeroed block
 * up to the first record, overwrites parts of it in place, then appends the records. Nothing is
 * kept between calls.
 */
#include "data/testsupport/data_file_writer.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace da_test {
namespace {

// A given length wins over the type. Otherwise the first type character decides, and an empty type
// counts as 'S', which falls to the default of 8.
std::int16_t field_length(const FileVariable& v) {
  if (v.length > 0) return v.length;
  switch (v.type.empty() ? 'S' : v.type[0]) {
    case '1': return 1;
    case '2': return 2;
    case '4': return 4;
    default: return 8;
  }
}

// The 4 bytes are the two 16-bit numbers, field position and field length, that precede the type
// string in a descriptor.
std::int16_t information_length(const DataFileSpec& s) { return static_cast<std::int16_t>(s.type_length + 4); }

std::int16_t slots(const DataFileSpec& s) {
  return s.slots > 0 ? s.slots : static_cast<std::int16_t>(s.variables.size());
}

std::int16_t text_length(const DataFileSpec& s) {
  if (s.text_line_length > 0) return s.text_line_length;
  std::size_t longest = 0;
  for (const std::string& t : s.text_lines) longest = std::max(longest, t.size());
  return static_cast<std::int16_t>(longest);
}

std::int16_t record_length(const DataFileSpec& s) {
  int total = s.record_padding;
  for (const FileVariable& v : s.variables) total += field_length(v);
  return static_cast<std::int16_t>(total);
}

std::string padded(const std::string& t, std::size_t n, char fill = ' ') {
  std::string out = t.substr(0, std::min(t.size(), n));
  out.resize(n, fill);
  return out;
}

// The low byte goes first, and the 8 bytes at offset must already exist in the string.
void put64(std::string& bytes, std::size_t offset, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// The bytes of one field.
std::string cell_bytes(const FileVariable& v, const Cell& c) {
  const std::size_t n = static_cast<std::size_t>(field_length(v));
  const char type = v.type.empty() ? 'S' : v.type[0];
  std::string out(n, '\0');
  if (c.kind == Cell::kBytes) return padded(c.text, n, '\0');
  if (c.kind == Cell::kText || type == 'S') {
    if (c.kind == Cell::kMissing) return std::string(n, ' ');
    if (c.kind == Cell::kText) return padded(c.text, n);
    char number[64];
    // The field width is the print width, so 2.5 in a field of 8 becomes five blanks and "2.5".
    std::snprintf(number, sizeof number, "%*g", static_cast<int>(n), c.number);
    return padded(number, n);
  }
  const bool missing = c.kind == Cell::kMissing;
  switch (type) {
    case '1':
      out[0] = static_cast<char>(missing ? 255 : static_cast<int>(c.number));
      break;
    case '2':
      put16(out, 0, missing ? std::int16_t{32767} : static_cast<std::int16_t>(c.number));
      break;
    case '4':
      // The float's bit pattern is carried through the integer types, not its numeric value.
      put32(out, 0, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(missing ? 1e38f : static_cast<float>(c.number))));
      break;
    case '8':
      put64(out, 0, missing ? ~std::uint64_t{0} : std::bit_cast<std::uint64_t>(c.number));
      break;
    default:
      break;
  }
  return out;
}

}  // namespace

Cell num(double x) { return Cell{Cell::kNumber, x, {}}; }
Cell text(const std::string& t) { return Cell{Cell::kText, 0, t}; }
Cell missing() { return Cell{}; }
Cell bytes(const std::string& raw) { return Cell{Cell::kBytes, 0, raw}; }

// With no text lines and the default lengths a descriptor takes 4 + 4 + 16 = 24 bytes, so
// descriptor 1 begins at 64 + 24 = 88.
std::size_t descriptor_offset(const DataFileSpec& spec, std::size_t i) {
  const std::size_t first = 64 + spec.text_lines.size() * static_cast<std::size_t>(text_length(spec));
  return first + i * static_cast<std::size_t>(information_length(spec) + spec.name_field_length);
}

// The index one past the last slot gives the start of record 1. Two default variables give 64 + 2
// * 24 = 112, and record 2 follows 16 bytes later at 128.
std::size_t record_offset(const DataFileSpec& spec, std::size_t j) {
  return descriptor_offset(spec, static_cast<std::size_t>(slots(spec))) +
         (j - 1) * static_cast<std::size_t>(record_length(spec));
}

std::string data_file_bytes(const DataFileSpec& spec) {
  const std::size_t m = spec.variables.size();
  const std::int16_t tl = text_length(spec);
  // Slots beyond the described variables stay zero. A given slot count must cover the variables,
  // because put16 does not check its offset.
  std::string out(record_offset(spec, 1), '\0');
  out.replace(0, 14, "MELTA 77K DATA");
  put16(out, kRecordLengthAt, record_length(spec));
  put16(out, kSlotsAt, slots(spec));
  put16(out, kVariablesAt, static_cast<std::int16_t>(m));
  // A given count changes only the header; the records appended below still come from rows.
  put32(out, kObservationsAt, spec.observations >= 0 ? spec.observations : static_cast<std::int32_t>(spec.rows.size()));
  put16(out, kNameFieldLengthAt, spec.name_field_length);
  put16(out, kInformationLengthAt, information_length(spec));
  put16(out, kTextLineCountAt, static_cast<std::int16_t>(spec.text_lines.size()));
  put16(out, kTextLineLengthAt, tl);
  put32(out, kTextOffsetAt, 64);
  put32(out, kDescriptorOffsetAt, static_cast<std::int32_t>(descriptor_offset(spec, 0)));
  put32(out, kRecordOffsetAt, static_cast<std::int32_t>(record_offset(spec, 1)));
  for (std::size_t i = 0; i < spec.text_lines.size(); ++i) {
    // The replacement is exactly as long as what it replaces; any other length would shift the
    // descriptors away from their computed offsets.
    out.replace(64 + i * static_cast<std::size_t>(tl), static_cast<std::size_t>(tl), padded(spec.text_lines[i], static_cast<std::size_t>(tl)));
  }
  std::int16_t position = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const FileVariable& v = spec.variables[i];
    const std::size_t at = descriptor_offset(spec, i);
    put16(out, at, position);
    put16(out, at + 2, field_length(v));
    out.replace(at + 4, static_cast<std::size_t>(spec.type_length), padded(v.type, static_cast<std::size_t>(spec.type_length)));
    const std::size_t name_at = at + static_cast<std::size_t>(information_length(spec));
    const std::size_t nfl = static_cast<std::size_t>(spec.name_field_length);
    // The inner padding makes the label start at byte 8 even after a short name; the outer one
    // cuts or fills the whole to the name field.
    out.replace(name_at, nfl, padded(padded(v.name, 8) + v.label, nfl));
    // Field lengths of 8, 2 and 4 give positions 0, 8 and 10.
    position = static_cast<std::int16_t>(position + field_length(v));
  }
  for (const std::vector<Cell>& row : spec.rows) {
    std::string record;
    // Cells beyond the last variable are ignored.
    for (std::size_t i = 0; i < m; ++i) record += cell_bytes(spec.variables[i], i < row.size() ? row[i] : missing());
    record.append(static_cast<std::size_t>(spec.record_padding), '\0');
    out += record;
  }
  return out;
}

// Going through the unsigned type gives the two's complement bytes: -2 is stored as FE FF.
void put16(std::string& bytes, std::size_t offset, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  bytes[offset] = static_cast<char>(u & 0xFF);
  bytes[offset + 1] = static_cast<char>(u >> 8);
}

void put32(std::string& bytes, std::size_t offset, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(u >> (8 * i));
}

bool file_write(const std::string& host_path, const std::string& bytes) {
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  // Writing to a stream that failed to open leaves it failed, so the single test below covers
  // opening too.
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string file_read(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

DataFileSpec spec_from_rows(const std::vector<FileVariable>& variables,
                            const std::vector<std::vector<std::string>>& rows) {
  DataFileSpec spec;
  spec.variables = variables;
  for (const std::vector<std::string>& row : rows) {
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < row.size() && i < variables.size(); ++i) {
      // Tested before the type, so "?" cannot be stored as a text of an 'S' variable this way.
      if (row[i] == "?") cells.push_back(missing());
      else if (!variables[i].type.empty() && variables[i].type[0] == 'S') cells.push_back(text(row[i]));
      else cells.push_back(num(std::strtod(row[i].c_str(), nullptr)));
    }
    spec.rows.push_back(cells);
  }
  return spec;
}

// A given header is used as it stands, without comparing its words to the other fields. For two
// rows and three columns the default one is "MATRIX77D 2 3 0 8 8 0".
std::string matrix_file_bytes(const MatrixFileSpec& spec) {
  std::string b = spec.header;
  if (b.empty()) {
    b = "MATRIX77D " + std::to_string(spec.rows.size()) + " " + std::to_string(spec.columns.size()) + " " +
        std::to_string(spec.text_records) + " 8 " + std::to_string(spec.label_width) + " 0";
  }
  b.resize(128, ' ');
  for (int k = 0; k < spec.text_records; ++k) b += std::string(128, 'T');
  for (std::string c : spec.columns) {
    c.resize(static_cast<std::size_t>(spec.label_width), ' ');
    b += c;
  }
  for (std::size_t j = 0; j < spec.rows.size(); ++j) {
    // A row without a label gets a blank one, which keeps its values at the same distance from the
    // row's start.
    std::string label = j < spec.row_labels.size() ? spec.row_labels[j] : std::string();
    label.resize(8, ' ');
    b += label;
    // Values are copied in the host's own byte order, as many as the row holds, with no filling up
    // to the column count.
    for (double x : spec.rows[j]) b.append(reinterpret_cast<const char*>(&x), sizeof x);
  }
  return b;
}

std::string matrix_file_bytes(const std::vector<std::string>& columns, const std::vector<std::string>& row_labels,
                              const std::vector<std::vector<double>>& rows) {
  MatrixFileSpec spec;
  spec.columns = columns;
  spec.row_labels = row_labels;
  spec.rows = rows;
  return matrix_file_bytes(spec);
}

}  // namespace da_test
