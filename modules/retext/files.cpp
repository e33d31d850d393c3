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
int retext_open_failed(const char* full) { return rt::message_error("\nCannot open text file %s!", full); }

// A free name for a temporary file in the directory of the full name, into
// temp. Returns false when none is found.
bool retext_temp_name(const char* full, char* temp, std::size_t cap) {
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
bool retext_replace(const RETEXT_OUTPUT* out) { return dos::replace(out->temp_name, out->name) == 0; }

}  // namespace

void retext_file_name(const char* name, char* full, std::size_t cap) {
  if (std::strchr(name, ':') || std::strchr(name, '\\')) {
    std::snprintf(full, cap, "%s", name);
    return;
  }
  char path[pc::kDataPathSize];
  rt::host_text_copy(rt::host.data_path, path, sizeof path);
  std::snprintf(full, cap, "%s%s", path, name);
}

int retext_open_text_file(const char* name, dos::File** stream, const char* mode) {
  char full[kFileNameMax];
  retext_file_name(name, full, sizeof full);
  *stream = dos::fopen(full, mode);
  return *stream ? 1 : retext_open_failed(full);
}

int retext_output_open(const char* name, dos::File* in, RETEXT_OUTPUT* out) {
  *out = RETEXT_OUTPUT{};
  retext_file_name(name, out->name, sizeof out->name);
  std::string host;
  // A device, or a name that leads nowhere: opened as it is.
  const bool existing = dos::host_path(out->name, true, host);
  if (!existing) {
    out->stream = dos::fopen(out->name, "wb");
    return out->stream ? 1 : retext_open_failed(out->name);
  }
  if (dos::same_file(in, out->name)) return rt::message_error("\nCannot convert %s onto itself!", out->name);
  // Only a file that could be written is replaced (not one that is
  // read-only, nor a directory).
  dos::File* probe = dos::fopen(out->name, "ab");
  if (!probe) return retext_open_failed(out->name);
  dos::fclose(probe);
  if (!retext_temp_name(out->name, out->temp_name, sizeof out->temp_name)) return retext_open_failed(out->name);
  out->stream = dos::fopen(out->temp_name, "wb");
  return out->stream ? 1 : retext_open_failed(out->name);
}

int retext_output_finish(RETEXT_OUTPUT* out, int converted) {
  const bool closed = dos::fclose(out->stream) == 0;
  out->stream = nullptr;
  const char* written = out->temp_name[0] ? out->temp_name : out->name;
  if (converted > 0 && closed && (!out->temp_name[0] || retext_replace(out))) return 1;
  dos::remove(written);
  if (converted == kConvertReadFailed) return rt::message_error("\nRead error: %s not written!", out->name);
  return rt::message_error("\nWrite error on %s!", out->name);
}

}  // namespace retext
