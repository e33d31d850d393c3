// The input and the new file. The new file never takes the place of a good
// one half-written: an existing file is replaced only after the whole
// conversion went into a temporary file beside it.
#include <cstdio>
#include <cstring>
#include <string>

#include "modules/retext/retext.h"
#include "platform/host_objects.h"
#include "runtime/module.h"
#include "runtime/screen.h"

namespace retext {

namespace {

constexpr int kTempTries = 100;

// Shows the open failure of the full name; returns -1.
int open_failed(const char* full) { return rt::message_error("\nCannot open text file %s!", full); }

// A free name for a temporary file in the directory of the full name, into
// temp. Returns false when none is found.
bool temp_name_find(const char* full, char* temp, std::size_t cap) {
  std::string canonical;
  if (!dos::canonicalize(full, canonical)) return false;
  const std::string dir = canonical.substr(0, canonical.rfind('\\') + 1);
  for (int n = 0; n < kTempTries; ++n) {
    std::snprintf(temp, cap, "%sRETEXT%02d.$$$", dir.c_str(), n);
    if (dos::get_attributes(temp) < 0) return true;
  }
  return false;
}

// Puts the finished temporary file in the place of the file it replaces, in
// one step. Returns false when it could not.
bool replace_by_temp(const Output* out) { return dos::replace(out->temp_name, out->name) == 0; }

}  // namespace

void full_name(const char* name, char* full, std::size_t cap) {
  if (std::strchr(name, ':') || std::strchr(name, '\\')) {
    std::snprintf(full, cap, "%s", name);
    return;
  }
  char path[pc::kDataPathSize];
  rt::host_text_copy(rt::host.data_path, path, sizeof path);
  std::snprintf(full, cap, "%s%s", path, name);
}

int retext_open_text_file(const char* name, dos::OwnedFile& stream, const char* mode) {
  char full[kFileNameMax];
  full_name(name, full, sizeof full);
  stream.reset(dos::fopen(full, mode));
  return stream ? 1 : open_failed(full);
}

int output_open(const char* name, dos::File* in, Output* out) {
  *out = Output{};
  full_name(name, out->name, sizeof out->name);
  std::string host;
  // A device, or a name that leads nowhere: opened as it is.
  const bool existing = dos::host_path(out->name, true, host);
  if (!existing) {
    out->stream.reset(dos::fopen(out->name, "wb"));
    return out->stream ? 1 : open_failed(out->name);
  }
  if (dos::same_file(in, out->name)) return rt::message_error("\nCannot convert %s onto itself!", out->name);
  // Only a file that could be written is replaced (not one that is
  // read-only, nor a directory).
  if (!dos::OwnedFile(dos::fopen(out->name, "ab"))) return open_failed(out->name);
  if (!temp_name_find(out->name, out->temp_name, sizeof out->temp_name)) return open_failed(out->name);
  out->stream.reset(dos::fopen(out->temp_name, "wb"));
  return out->stream ? 1 : open_failed(out->name);
}

int output_finish(Output* out, int converted) {
  const bool closed = dos::fclose(out->stream.release()) == 0;
  const char* written = out->temp_name[0] ? out->temp_name : out->name;
  if (converted > 0 && closed && (!out->temp_name[0] || replace_by_temp(out))) return 1;
  dos::remove(written);
  if (converted == kConvertReadFailed) return rt::message_error("\nRead error: %s not written!", out->name);
  return rt::message_error("\nWrite error on %s!", out->name);
}

}  // namespace retext
