// The help pages of SEARCH.
#include "modules/search/search.h"
#include "runtime/pager.h"

namespace search {

namespace {

// The first entry starts in lower case because it finishes the sentence that help_page opens with
// its heading.
constexpr const char* kPage1[] = {
    "helps you to find your files.",
    "It searches the files of a directory for the given character string and",
    "tells in which files and on which lines the string occurs. So you can find",
    "a file by the words it contains, also when you have forgotten the directory",
    "where it is kept: let SEARCH look through the subdirectories as well.",
    "The character string begins after the blank behind SEARCH and ends at the",
    "last non-blank character of the line.",
};

// These defaults follow the search code: line_search_part leaves a line after its first hit unless
// all_matches is set, and ESC at the prompt flips run_mode in search_pause.
constexpr const char* kPage2[] = {
    "Without specifications",
    "  - the files of the current working directory (the data path) are searched",
    "  - all files are searched (FILES=*.*)",
    "  - actual search is aimed at text files and Melta edit field files",
    "  - all columns of the lines are searched",
    "  - only the first match on a line is counted",
    "  - the search is case dependent",
    "  - SEARCH pauses after every match until ESC is pressed (run mode)",
    "  - SHOW commands of the matching lines are written from line CUR+1,",
    "    lines are inserted when there is no room for them.",
};

constexpr const char* kPage3[] = {
    "Specifications of SEARCH are:",
    "  FILES=<pathname>       ->  The files to be searched (wildcards allowed).",
    "FILES=*.EDT  FILES=D:\\WRK\\JOB*.TXT",
    "  SEARCH=DETAILED        ->  All matches on a line are counted.",
    "  SEARCH=SUBDIRS         ->  The subdirectories are searched as well.",
    "  SEARCH=NOCASE          ->  Upper and lower case are not distinguished.",
    "SEARCH=NOCASE  SEARCH=SUBDIRS,DETAILED",
    "  OUTFILE=<file>         ->  The SHOW commands are written into the file",
    "                             instead of the edit field.",
    "OUTFILE=NUL  OUTFILE=E:\\SEARCH.OUT",
};

// For COLS, line_search_begin takes columns as offsets from 0 and includes both ends: 0 and 0 give
// the range [0, 1), the first byte alone, and 3 and 5 give [3, 6).
constexpr const char* kPage4[] = {
    "  SHOW=0                 ->  The matching lines are written as they are.",
    "  SHOW=1                 ->  SHOW <file>,<line> / <text> (default).",
    "  SHOW=2                 ->  SHOW <pathname>,<line> / <text> (default with",
    "                             SEARCH=SUBDIRS or a pathname in FILES).",
    "  RUN=0                  ->  Stepwise search, a pause after every match",
    "                             (default).",
    "  RUN=1                  ->  Run mode, no pauses.",
    "  COLS=C1,C2           ->  The search is restricted to columns C1-C2. The",
    "                           default of C2 is C1. C1=0 is the control column",
    "                           of edit field files and the first column of",
    "                           text files.",
};

// Quitting works between hits too: search_edit_file looks for a waiting key before it reads each
// record.
constexpr const char* kPage5[] = {
    "  TUTSTACK=0             ->  Nothing is stacked (default).",
    "  TUTSTACK=1             ->  The number of strings found, files scanned and",
    "                             lines read are stacked as W1, W2 and W3.",
    "",
    "  You can quit SEARCH anytime by pressing either F8 (EXIT) or '.' (full stop).",
};

// Pages one help page after its heading lines; returns the pager's result.
template <std::size_t N>
int help_page(const char* const (&lines)[N], rt::PageEnd end) {
  // The heading is written here for every page, so the arrays leave it out and a page takes two
  // lines more than its array: kPage4, the longest, has 11 entries and fills 13.
  rt::pager_line("SEARCH <character string> ");
  rt::pager_line("");
  // N comes from the array's type, so adding a line to a page needs no count changed; the page is
  // not split here, however long it grows.
  for (const char* line : lines) rt::pager_line(line);
  return rt::pager_page_end(end);
}

}  // namespace

// pager_start comes before the first line, and kLast marks the final page alone: a page added
// behind kPage5 takes over kLast, and kPage5 then gets kMore.
void search_help() {
  rt::pager_start();
  help_page(kPage1, rt::PageEnd::kMore);
  help_page(kPage2, rt::PageEnd::kMore);
  help_page(kPage3, rt::PageEnd::kMore);
  help_page(kPage4, rt::PageEnd::kMore);
  help_page(kPage5, rt::PageEnd::kLast);
}

}  // namespace search
