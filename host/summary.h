// The one line melta writes on stderr after an interactive run.
#pragma once

#include <string>
#include <vector>

namespace host {

// The lines (from 1) that differ between before and after, as ranges:
// "3-5, 9"; "" when none does.
std::string changed_lines(const std::vector<std::string>& before, const std::vector<std::string>& after);
// "melta: CHARTAB ended with code 1; FIELD.TXT saved, lines 3-5 changed"
// (saved_to empty: the field was not saved).
std::string run_summary(const std::string& module, int code, const std::string& saved_to, const std::string& changed);

}  // namespace host
