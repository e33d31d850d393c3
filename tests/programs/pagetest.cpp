// PAGETEST: a module built only for the tests. It pages a short help text of
// two pages through the pager and returns 0. With a second word
// LONG its first page has 30 lines, more than the window holds below the
// command line.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/module.h"
#include "runtime/pager.h"

int main(int argc, char** argv) {
  if (!rt::module_begin(argc, argv, rt::kRefusalCanBeUsed)) return 0;
  const bool long_page = rt::command_word_count > 1 && std::strcmp(rt::command_words[1], "LONG") == 0;
  rt::pager_start();
  rt::pager_line("PAGETEST pages this text.");
  if (long_page) {
    for (int i = 2; i <= 30; ++i) rt::pager_line(("Long page line " + std::to_string(i)).c_str());
  } else {
    rt::pager_line("Page one, line two");
    rt::pager_line("Page one, line three");
  }
  rt::pager_page_end(rt::PageEnd::kMore);
  rt::pager_line("Page two, line one");
  rt::pager_line("Page two, line two");
  rt::pager_page_end(rt::PageEnd::kLast);
  return 0;
}
