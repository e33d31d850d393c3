#include "host/field.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/host_objects.h"

namespace host {
namespace {

constexpr char kMagic[] = "MELTA77ED";

bool read_all(const std::string& path, std::string& data, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "cannot read the edit field " + path;
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  data = ss.str();
  return true;
}

bool load_records(const std::string& data, EditFieldDoc& doc, std::string& err) {
  unsigned long width = 0, count = 0;
  char head[19] = {};
  std::memcpy(head, data.data(), 18);
  char magic[10] = {};
  if (std::sscanf(head, "%9s %lu %lu", magic, &width, &count) != 3 || width < 2 ||
      width > static_cast<unsigned long>(pc::kMaxLineWidth)) {
    err = "the edit-field file header is not valid";
    return false;
  }
  if (data.size() < (count + 1) * width) {
    err = "the edit-field file is shorter than its header says";
    return false;
  }
  doc.record_format = true;
  doc.line_width = static_cast<int>(width);
  doc.lines.clear();
  for (unsigned long j = 1; j <= count; ++j) doc.lines.push_back(data.substr(j * width, width));
  return true;
}

}  // namespace

bool field_load(const std::string& path, int min_width, EditFieldDoc& doc, std::string& err) {
  std::string data;
  if (!read_all(path, data, err)) return false;
  if (data.size() >= 18 && data.compare(0, 9, kMagic) == 0) return load_records(data, doc, err);
  doc = EditFieldDoc{};
  std::vector<std::string> raw;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t nl = data.find('\n', start);
    std::size_t end = nl == std::string::npos ? data.size() : nl;
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    raw.push_back(line);
    start = end + 1;
  }
  int width = min_width;
  for (const std::string& l : raw) width = std::max<int>(width, static_cast<int>(l.size()));
  if (width > pc::kMaxLineWidth) {
    err = "a line of the edit field is longer than 255 characters";
    return false;
  }
  doc.line_width = width;
  for (std::string& l : raw) {
    if (l.empty()) l = " ";
    l.resize(static_cast<std::size_t>(width), ' ');
    doc.lines.push_back(l);
  }
  return true;
}

bool field_save(const std::string& path, const EditFieldDoc& doc, std::string& err) {
  std::string out;
  if (doc.record_format) {
    std::string header = std::string(kMagic) + " " + std::to_string(doc.line_width) + " " + std::to_string(doc.lines.size());
    header.resize(static_cast<std::size_t>(doc.line_width), ' ');
    out = header;
    for (const std::string& l : doc.lines) out += l;
  } else {
    std::size_t last = 0;
    std::vector<std::string> text;
    for (const std::string& l : doc.lines) {
      std::string t = l;
      while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
      text.push_back(t);
      if (!t.empty()) last = text.size();
    }
    for (std::size_t i = 0; i < last; ++i) out += text[i] + "\n";
  }
  const std::string tmp = path + ".tmp~";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(out.data(), static_cast<std::streamsize>(out.size())) || !f.flush()) {
      std::remove(tmp.c_str());
      err = "cannot write the edit field " + path;
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    err = "cannot replace the edit field " + path;
    return false;
  }
  return true;
}

}  // namespace host
