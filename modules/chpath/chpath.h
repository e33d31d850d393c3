// CHPATH: the data path and the current drive and directory changed together.
#pragma once

#include <cstdint>

namespace chpath {

// Room for a path text: a command word, the host's data path or the edisk
// value, whichever is longest (the DOS layer refuses paths it cannot hold).
constexpr int kTextSize = 256;

// Shows the two help pages when the second command word is "?". Returns -1
// after the help, else 1.
std::int16_t chpath_help_check();
// Changes the current drive and directory and sets the host's data path.
// Returns 1, or -1 after an error has been shown (the data path unchanged).
std::int16_t chpath_change();
// Makes the drive named by the path's first letter the current one. Returns
// 0, or -1 after "Can't change to drive %c:!".
std::int16_t drive_change(const char* path);
// Makes the path the current directory of its drive. Returns 0, or -1 after
// "Can't change to directory %s!".
std::int16_t directory_change(const char* path);
// Upper-cases the path and removes a final '\' from a path longer than three
// characters (D:\ and \ keep theirs).
void path_backslash_cut(char* path);
// Pages the help; the pager may end the module.
void chpath_help();

}  // namespace chpath
