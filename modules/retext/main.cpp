// RETEXT: the command and the order of the work.
#include <cstdio>

#include "modules/retext/retext.h"
#include "runtime/module.h"
#include "runtime/screen.h"
#include "runtime/specs.h"

namespace retext {

State rx{};

namespace {

// Sets text_limiter from TEXTLIMIT: its value's first character, a blank
// for an empty value, the double quote when TEXTLIMIT is not given.
void limiter_read() {
  const char* value = rt::spec_value("TEXTLIMIT", "\"");
  rx.text_limiter = value[0] ? value[0] : ' ';
}

// The command after binding. Returns the exit code; every failure has been
// shown where it happened.
int run() {
  using namespace rt;
  if (command_word_count < 3) {
    help();
    return 0;
  }
  if (specs_load(static_cast<std::uint16_t>(current_line())) < 0) return 0;
  limiter_read();
  if (retext_read_conversions() < 0) return 0;
  dos::OwnedFile in;
  if (retext_open_text_file(command_words[1], in, "rb") < 0) return 0;
  Output out{};
  if (output_open(command_words[2], in.get(), &out) < 0) return 0;
  const int converted = retext_convert(in.get(), out.stream.get());
  output_finish(&out, converted);
  return 0;
}

}  // namespace

int retext_main(int argc, char** argv) {
  if (!rt::module_begin(argc, argv, rt::kRefusalCanBeUsed)) return 0;
  return run();
}

}  // namespace retext

int main(int argc, char** argv) { return retext::retext_main(argc, argv); }
