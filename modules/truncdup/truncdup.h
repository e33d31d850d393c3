// TRUNCDUP <file>,<new_file>,N: a copy of the first N bytes of a file.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace truncdup {

// The whole module: the refusal without the host argument, else the copy
// (the usage text when a word is missing). Returns 0 always; every failure
// has been shown, and an old file of the new file's name is left as it was
// unless the copy was written whole.
int truncdup_main(int argc, char** argv);

// Copies at most n bytes from in to out, stopping at the end of the input.
// Returns false when a byte could not be written (nothing shown).
bool copy_bytes(dos::File* in, dos::File* out, std::int32_t n);

}  // namespace truncdup
