// What melta writes on stderr after an interactive run: the summary line,
// the lines the module changed, and where the data path and the current
// directory went.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The lines (from 1) that differ between before and after, as ranges:
// "3-5, 9"; "" when none does.
std::string changed_lines(const std::vector<std::string>& before, const std::vector<std::string>& after);
// "melta: CHARTAB ended with code 1; FIELD.TXT saved, lines 3-5 changed"
// (saved_to empty: the field was not saved).
std::string run_summary(const std::string& module, int code, const std::string& saved_to, const std::string& changed);
// The lines that differ between before and after, at most `most` of them,
// each as "   NNN  text": its number, then the line as the field file holds
// it (control column first, without its trailing blanks), every byte shown
// as its CP437 glyph in UTF-8 (raw_cp437: the bytes as they are, control
// bytes as glyphs), so that nothing in a line can steer the terminal. After
// them "   ... and N more changed lines" when there were more.
std::vector<std::string> changed_line_texts(const std::vector<std::string>& before,
                                            const std::vector<std::string>& after, std::size_t most,
                                            bool raw_cp437);

// Where the run left the data path and the current directory (DOS texts).
struct Places {
  std::string data_path, directory;
};
// "melta: the data path is now D:\S\ (it was C:\E\D\), the current directory
// D:\S (it was C:\E\D); ..." and whether the next run finds them: kept in the
// session file, or only with --session. Empty when neither changed.
std::string places_summary(const Places& before, const Places& after, const std::string& session);

// "melta: 814 names were passed over: their DOS paths would be longer than
// 63 characters (the first: C:\...)" for the names the DOS layer refused
// during the run for the longest path (first as UTF-8); empty for none.
std::string long_names_summary(std::uint32_t count, const std::string& first);

}  // namespace host
