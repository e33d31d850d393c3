// CONDEVAL SSSS:OOOO: rewrites the SELECT expression in the 768-byte buffer
// at that far address of the shared memory image, in place, into an OR of
// AND groups of condition names without parentheses. A text it cannot
// rewrite becomes the empty text, which tells the caller it failed.
//
// Exit codes: 0 rewritten, 1 the empty text was written, 2 no buffer was
// reached (a bad argument or no image); nothing was written then.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "condeval/far_address.h"
#include "condeval/rewrite.h"
#include "platform/image.h"

int main(int argc, char** argv) {
  pc::FarPtr address = 0;
  if (argc != 2 || !condeval::far_address_parse(argv[1], address)) {
    std::fputs("Usage: CONDEVAL SSSS:OOOO (the far address of the expression)\n", stderr);
    return 2;
  }
  std::string err;
  if (!pc::image_attach(err)) {
    std::fprintf(stderr, "CONDEVAL: %s\n", err.c_str());
    return 2;
  }
  std::uint8_t* buffer = pc::image_far(address, condeval::kSelectBufferSize);
  if (!buffer) {
    std::fputs("CONDEVAL: the buffer lies outside the memory image\n", stderr);
    return 2;
  }
  // The text ends at its NUL or after the last character the buffer holds.
  const void* nul = std::memchr(buffer, 0, condeval::kSelectTextMax);
  const std::size_t length =
      nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - buffer) : condeval::kSelectTextMax;
  const std::string expression(reinterpret_cast<const char*>(buffer), length);
  std::string flat;
  const bool ok = condeval::select_rewrite(expression, flat);
  std::memcpy(buffer, flat.data(), flat.size());  // at most kSelectTextMax characters
  buffer[flat.size()] = 0;
  return ok ? 0 : 1;
}
