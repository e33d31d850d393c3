// HANGTEST: a module built only for the tests. It binds to the host and
// then runs until it is ended, the way a module busy with a long job does.
#include <unistd.h>

#include <cstdio>

#include "runtime/module.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::puts("This program can be used as a MELTA 77K module only.");
    return 0;
  }
  rt::module_start(argv[1]);
  for (;;) pause();
}
