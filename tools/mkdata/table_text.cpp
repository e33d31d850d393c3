/*
 * Turns the text of a readable table into the description of a data file or a matrix file.
 * table_split converts each line to CP437 and sorts it into text lines, header words and row
 * words; data_file_from_table or matrix_file_from_table then checks those words and fills the spec
 * that the writer turns into bytes. Helpers report a bare reason in err, and the callers that know
 * the line put it in front with at_line. The first fault ends the work, and the output may then be
 * partly filled.
 */
#include "tools/mkdata/table_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "host/utf8.h"
#include "platform/ascii.h"

namespace mkdata {
namespace {

constexpr std::size_t kNameMax = 8;         // a variable's name or a label
constexpr std::size_t kTextLineMax = 255;   // a data file's text line
constexpr std::size_t kTextRecord = 128;    // a matrix file's text record
constexpr int kTextFieldMax = 255;
constexpr int kRecordMax = 32767;           // bytes of one observation

std::string at_line(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits one line (CP437 bytes) into words. False with a reason for a
// quote that is not closed.
bool words_split(const std::string& s, std::vector<TableWord>& out, std::string& err) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (is_blank(s[i])) {
      ++i;
      continue;
    }
    TableWord w;
    if (s[i] == '"') {
      // There is no escape for a quote inside a quoted word. For "Ann Lee" at i = 0 the closing
      // quote is at 8, which gives the 7 characters between.
      const std::size_t end = s.find('"', i + 1);
      if (end == std::string::npos) {
        err = "the quote in column " + std::to_string(i + 1) + " is not closed";
        return false;
      }
      w.text = s.substr(i + 1, end - i - 1);
      w.quoted = true;
      // The next word may follow without a blank: "ab"cd gives the quoted word ab and the plain
      // word cd.
      i = end + 1;
    } else {
      const std::size_t start = i;
      while (i < s.size() && !is_blank(s[i])) ++i;
      w.text = s.substr(start, i - start);
    }
    out.push_back(std::move(w));
  }
  return true;
}

// A decimal number written out in full: sign, digits with at most one
// point, an optional exponent. Nothing else ("inf", "0x10", "1,5") is one.
bool number_read(const std::string& w, double& x) {
  // The form is checked by hand first because strtod alone would also take "inf" and "0x10", or
  // stop quietly at the comma of "1,5".
  std::size_t i = 0, digits = 0;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
  while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++digits;
  if (i < w.size() && w[i] == '.') {
    ++i;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++digits;
  }
  // A lone sign or point has no digit and ends here; this is also why an unquoted - is never a
  // number.
  if (digits == 0) return false;
  if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
    ++i;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != w.size()) return false;
  x = std::strtod(w.c_str(), nullptr);
  // The form does not limit the size: 1e999 is well formed but overflows to infinity and is
  // refused.
  return std::isfinite(x);
}

// A name or label of 1 to 8 characters. False with a reason.
bool short_name(const std::string& name, const char* what, std::string& err) {
  // In CP437 a character is one byte, so size() counts characters. Quoted header words can bring
  // in an empty name or one with blanks, hence both checks.
  if (name.empty() || name.size() > kNameMax || name.find_first_of(" \t") != std::string::npos) {
    err = std::string(what) + " '" + host::utf8_from_cp437(name) + "' must have 1 to 8 characters and no blank";
    return false;
  }
  return true;
}

// One header word NAME[:TYPE[:LENGTH]] of a data file. length stays 0 for a
// text variable whose length comes from its texts.
bool variable_read(const TableWord& w, da_test::FileVariable& v, std::string& err) {
  const std::string& t = w.text;
  const std::size_t c1 = t.find(':');
  // Without a first colon c2 is npos too. For SHOP:S:6, c1 is 4 and c2 is 6, so the type is the
  // one character between them.
  const std::size_t c2 = c1 == std::string::npos ? c1 : t.find(':', c1 + 1);
  v = da_test::FileVariable(t.substr(0, c1));
  if (!short_name(v.name, "the name", err)) return false;
  if (c1 == std::string::npos) return true;
  std::string type = t.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
  if (type.empty() || std::string("1248S").find(type[0]) == std::string::npos || type.size() > 4) {
    err = "the type of " + v.name + " must be 1, 2, 4, 8 or S, followed by at most three letters (activation, protection, scale)";
    return false;
  }
  // Appends the defaults for the letters left out: S becomes "SA- ", 1W becomes "1W- " and 8A-R
  // stays as it is. The length check above must come first, since substr throws for a type of more
  // than 4 characters.
  v.type = type + std::string("A- ").substr(type.size() - 1);
  if (c2 == std::string::npos) return true;
  double n = 0;
  if (v.type[0] != 'S') {
    err = "only a text variable (type S) takes a length: " + v.name;
    return false;
  }
  // number_read runs first because n means nothing until it succeeds. An empty length, as in A:S:,
  // fails there, while 1e1 passes as 10. The upper limit also keeps the cast below within 16 bits.
  if (!number_read(t.substr(c2 + 1), n) || n != std::floor(n) || n < 1 || n > kTextFieldMax) {
    err = "the length of " + v.name + " must be a whole number from 1 to 255";
    return false;
  }
  v.length = static_cast<std::int16_t>(n);
  return true;
}

// One value of a row for variable v. False with a reason.
bool cell_read(const TableWord& w, const da_test::FileVariable& v, da_test::Cell& out, std::string& err) {
  const char storage = v.type[0];
  // Only a bare - is missing. A quoted one is a dash in a text variable and an error in a numeric
  // one.
  if (!w.quoted && w.text == "-") {
    out = da_test::missing();
    return true;
  }
  if (storage == 'S') {
    // v.length must be settled by now; data_file_from_table sets it for every text variable before
    // it reads a cell.
    if (static_cast<int>(w.text.size()) > v.length) {
      err = "the text '" + host::utf8_from_cp437(w.text) + "' is longer than " + v.name + "'s " +
            std::to_string(v.length) + " characters";
      return false;
    }
    out = da_test::text(w.text);
    return true;
  }
  double x = 0;
  if (w.quoted || !number_read(w.text, x)) {
    err = v.name + " is a numeric variable: '" + host::utf8_from_cp437(w.text) + "' is not a number (- is missing)";
    return false;
  }
  const bool whole = x == std::floor(x);
  if ((storage == '1' && (!whole || x < 0 || x > 254)) || (storage == '2' && (!whole || x < -32768 || x > 32766)) ||
      (storage == '4' && std::fabs(x) > 1e37)) {
    static const char* const ranges[] = {"a whole number from 0 to 254", "a whole number from -32768 to 32766",
                                         "a number up to 1e37 in size"};
    // Type 8 never gets here, as number_read has already made sure of a finite value, so the last
    // index stands for type 4.
    const int k = storage == '1' ? 0 : storage == '2' ? 1 : 2;
    err = v.name + " (type " + std::string(1, storage) + ") takes " + ranges[k] + ", not " + w.text;
    return false;
  }
  out = da_test::num(x);
  return true;
}

// True when no text line is longer than max; else false with the complaint
// in err.
bool text_lines_fit(const std::vector<std::string>& lines, std::size_t max, const char* complaint, std::string& err) {
  for (const std::string& l : lines) {
    if (l.size() > max) {
      err = complaint;
      return false;
    }
  }
  return true;
}

}  // namespace

bool table_split(std::string_view text, Table& out, std::string& err) {
  out = Table{};
  int line = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // A last line without a line end still counts. pos then becomes size + 1, which ends the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // A byte order mark can only open the text. It is dropped before the conversion, so columns in
    // messages count from the first real character.
    if (line == 1 && raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    std::string s;
    std::size_t column = 0;
    if (host::cp437_from_utf8(raw, s, column) != host::Utf8Result::kOk) {
      err = at_line(line, "column " + std::to_string(column) + ": " + host::utf8_character_at(raw, column) +
                              " is not text the PC's code page 437 can hold");
      return false;
    }
    const std::size_t first = s.find_first_not_of(" \t");
    // A comment may be indented, but '>' marks a text line only in the first column; after blanks
    // it is read as an ordinary word.
    if (first == std::string::npos || s[first] == '#') continue;
    if (s[0] == '>') {
      // Takes off one blank at most, so further indentation is kept. A lone > gives an empty text
      // line.
      out.text_lines.push_back(s.substr(s.size() > 1 && s[1] == ' ' ? 2 : 1));
      continue;
    }
    std::vector<TableWord> words;
    if (!words_split(s, words, err)) {
      err = at_line(line, err);
      return false;
    }
    // Lines count from 1, so 0 means no header has been seen yet. The first line that is neither
    // blank, comment nor text line becomes the header.
    if (out.header_line == 0) {
      out.header = std::move(words);
      out.header_line = line;
    } else {
      out.rows.push_back(std::move(words));
      // Must grow together with rows: the later checks use the same index for a row and its line
      // number.
      out.row_lines.push_back(line);
    }
  }
  if (out.header_line == 0) {
    err = "no header line (the names of the variables or columns)";
    return false;
  }
  return true;
}

bool data_file_from_table(const Table& t, da_test::DataFileSpec& out, std::string& err) {
  out = da_test::DataFileSpec{};
  std::set<std::string> names;
  for (const TableWord& w : t.header) {
    da_test::FileVariable v;
    if (!variable_read(w, v, err)) {
      err = at_line(t.header_line, err);
      return false;
    }
    // Names are compared exactly, so names that differ only in case count as two.
    if (!names.insert(v.name).second) {
      err = at_line(t.header_line, "the name " + v.name + " stands twice");
      return false;
    }
    out.variables.push_back(v);
  }
  // A text variable without a length takes its longest text.
  for (std::size_t i = 0; i < out.variables.size(); ++i) {
    da_test::FileVariable& v = out.variables[i];
    if (v.type[0] != 'S' || v.length > 0) continue;
    // Starts at 1 so that a column of empty texts, or a table without rows, still gets a field.
    // The bare - of a missing value counts as one character and so never widens it.
    std::size_t longest = 1;
    for (const std::vector<TableWord>& row : t.rows) {
      // A short row is only passed over here; the count check further down reports it with its
      // line.
      if (i < row.size()) longest = std::max(longest, row[i].text.size());
    }
    // A text over 255 characters is not cut: the capped length makes cell_read refuse it with its
    // line number.
    v.length = static_cast<std::int16_t>(std::min<std::size_t>(longest, kTextFieldMax));
  }
  int record = 0;
  for (const da_test::FileVariable& v : out.variables) {
    // Text variables all have a length by now and numeric ones keep 0, so those fall through to
    // their storage size. Variables S:6, S:5, 2, 8 and 1 make 6 + 5 + 2 + 8 + 1 = 22 bytes.
    record += v.length > 0 ? v.length : v.type[0] == '1' ? 1 : v.type[0] == '2' ? 2 : v.type[0] == '4' ? 4 : 8;
  }
  if (record > kRecordMax) {
    err = at_line(t.header_line, "an observation would take " + std::to_string(record) + " bytes, more than 32767");
    return false;
  }
  for (std::size_t j = 0; j < t.rows.size(); ++j) {
    const std::vector<TableWord>& row = t.rows[j];
    // Has to come before the cells are read, because the loop below uses the row's index on
    // out.variables.
    if (row.size() != out.variables.size()) {
      err = at_line(t.row_lines[j], std::to_string(row.size()) + " values for " + std::to_string(out.variables.size()) +
                                        " variables");
      return false;
    }
    std::vector<da_test::Cell> cells(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!cell_read(row[i], out.variables[i], cells[i], err)) {
        err = at_line(t.row_lines[j], err);
        return false;
      }
    }
    out.rows.push_back(std::move(cells));
  }
  if (!text_lines_fit(t.text_lines, kTextLineMax, "a text line holds at most 255 characters", err)) return false;
  out.text_lines = t.text_lines;
  return true;
}

bool matrix_file_from_table(const Table& t, da_test::MatrixFileSpec& out, std::string& err) {
  out = da_test::MatrixFileSpec{};
  // table_split skips blank lines and so never leaves an empty header; this covers a Table filled
  // in some other way.
  if (t.header.empty()) {
    err = at_line(t.header_line, "a matrix needs at least one column");
    return false;
  }
  for (const TableWord& w : t.header) {
    if (!short_name(w.text, "the column label", err)) {
      err = at_line(t.header_line, err);
      return false;
    }
    out.columns.push_back(w.text);
  }
  for (std::size_t j = 0; j < t.rows.size(); ++j) {
    const std::vector<TableWord>& row = t.rows[j];
    if (row.size() != out.columns.size() + 1) {
      err = at_line(t.row_lines[j], "a row is its label and " + std::to_string(out.columns.size()) + " numbers, not " +
                                        std::to_string(row.size()) + " words");
      return false;
    }
    // Row labels are held to the length alone, so unlike a column label one may be empty or
    // contain a blank when quoted.
    if (row[0].text.size() > kNameMax) {
      err = at_line(t.row_lines[j], "the row label '" + host::utf8_from_cp437(row[0].text) + "' is longer than 8 characters");
      return false;
    }
    std::vector<double> values;
    for (std::size_t i = 1; i < row.size(); ++i) {
      double x = 0;
      if (row[i].quoted || !number_read(row[i].text, x)) {
        err = at_line(t.row_lines[j], "'" + host::utf8_from_cp437(row[i].text) +
                                          "' is not a number (a matrix file has no missing values)");
        return false;
      }
      values.push_back(x);
    }
    out.row_labels.push_back(row[0].text);
    out.rows.push_back(std::move(values));
  }
  if (!text_lines_fit(t.text_lines, kTextRecord, "a matrix file's text line holds at most 128 characters", err)) {
    return false;
  }
  out.texts = t.text_lines;
  // One record for each text line, which is why a line may not be longer than a record.
  out.text_records = static_cast<int>(t.text_lines.size());
  return true;
}

bool names_matrix_file(std::string_view path) {
  // Only the last component counts, so dir.m/SALES.DSF is no matrix file. The search accepts .M
  // anywhere in that name, as in x.mat.
  const std::size_t slash = path.rfind('/');
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (char& c : name) c = pc::ascii_upper(c);
  return name.find(".M") != std::string::npos;
}

}  // namespace mkdata
