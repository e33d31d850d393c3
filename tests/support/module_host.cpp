// The host the libraries' unit tests bind their module to
// (runtime/tests/fixture.h): melta's own host table, built in the image.
#include <cstddef>

#include "host/table.h"
#include "runtime/tests/fixture.h"

namespace rt_test {

bool test_host_build(const std::vector<std::string>& lines, int current, int width, int edit_lines,
                     const std::map<std::string, int>& values, TestHostLayout& out, std::string& err) {
  host::EditFieldDoc doc;
  doc.line_width = width;
  for (std::string l : lines) {
    l.resize(static_cast<std::size_t>(width), ' ');
    doc.lines.push_back(l);
  }
  host::HostSettings settings;
  settings.edit_lines = edit_lines;
  settings.current_line = current;
  settings.data_path = "C:\\";
  settings.values = values;
  host::HostLayout layout;
  if (!host::host_table_build(doc, settings, layout, err)) return false;
  out = {.table = layout.table,
         .edit_text = layout.edit_text,
         .shadow_index = layout.shadow_index,
         .line_width = layout.line_width,
         .window_rows = layout.window_rows,
         .window_columns = layout.window_columns};
  return true;
}

}  // namespace rt_test
