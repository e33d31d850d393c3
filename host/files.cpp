/*
 * Moves whole files between disk and memory as raw bytes; a write goes to a temporary neighbour
 * first and is then renamed over the target.
 */
#include "host/files.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace host {

bool file_read(const std::string& path, std::string& data, std::string& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err = "cannot read " + path;
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  data = ss.str();
  return true;
}

bool file_replace(const std::string& path, const std::string& text, std::string& err) {
  const std::string tmp = path + ".tmp~";
  {
    // The block closes the stream before the rename below, and the flush brings out a buffered
    // write error while the old file is still untouched.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(text.data(), static_cast<std::streamsize>(text.size())) || !f.flush()) {
      std::remove(tmp.c_str());
      err = "cannot write " + path;
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    err = "cannot replace " + path;
    return false;
  }
  return true;
}

}  // namespace host
