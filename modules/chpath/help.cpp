// The help of CHPATH: two pages through the pager below the command line.
#include <cstdio>

#include "modules/chpath/chpath.h"
#include "runtime/pager.h"

namespace chpath {

namespace {

constexpr const char* kPage1[] = {
    "CHPATH <path> ",
    "changes the current Melta datapath in the same way as the DISK command ",
    "but it also changes the default drive and directory of the operating ",
    "system to the same place. Thus operating system commands can be given ",
    "from MELTA 77K without a drive or a directory for the files which are ",
    "in the current Melta datapath. For example: >COPY INDEX.EDT A: ",
};

// One row of the second help page. The paths are typed in by hand, not computed, so a change to
// what chpath_change accepts or stores must be repeated here.
struct Example {
  const char* command;
  // Ends in a backslash, as chpath_change stores the data path.
  const char* new_path;
};

// Each row starts from the path the row before it left.
constexpr Example kExamples[] = {
    {"CHPATH ..", "C:\\E\\"},
    {"CHPATH D:\\S\\INDEX", "D:\\S\\INDEX\\"},
    {"CHPATH ..", "D:\\S\\"},
    {"CHPATH C:Q", "C:\\E\\Q\\"},
    {"CHPATH ..\\S\\WORK", "C:\\E\\S\\WORK\\"},
    {"CHPATH D:", "D:\\S\\"},
    {"CHPATH \\DATA\\DATA2", "D:\\DATA\\DATA2\\"},
    {"CHPATH \\", "D:\\"},
    {"CHPATH S", "D:\\S\\"},
    {"CHPATH INDEX", "D:\\S\\INDEX\\"},
};

}  // namespace

void chpath_help() {
  rt::pager_start();
  // Closes the first page; the lines after it build the second one singly, because its example
  // rows are formatted at run time.
  rt::pager_page(kPage1, rt::PageEnd::kMore);
  rt::pager_line(" ");
  rt::pager_line("CHPATH accepts all kind of paths. Few examples: (assume that the current ");
  rt::pager_line("datapath is first C:\\E\\D\\ ) ");
  rt::pager_line("Given command:       New path: ");
  for (const Example& e : kExamples) {
    char row[64];
    // The 21-column command field puts the path under "New path:" in the heading; 21 + 25
    // characters and the terminator take 47 of the 64 bytes.
    std::snprintf(row, sizeof row, "%-21s%-25s", e.command, e.new_path);
    rt::pager_line(row);
  }
  rt::pager_line("CHPATH without a pathname changes to the default datapath which is ");
  rt::pager_line("given by the system parameter edisk in MELTA.APU. ");
  // Lines sent singly do not end their page, so it is closed here.
  rt::pager_page_end(rt::PageEnd::kLast);
}

}  // namespace chpath
