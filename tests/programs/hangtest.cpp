// HANGTEST: a module built only for the tests. It binds to the host and
// then runs until it is ended, the way a module busy with a long job does.
#include <unistd.h>

#include <cstdio>

#include "runtime/module.h"

int main(int argc, char** argv) {
  if (!rt::module_begin(argc, argv, rt::kRefusalCanBeUsed)) return 0;
  for (;;) pause();
}
