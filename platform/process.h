// Ending a program the way the C run time of DOS does.
#pragma once

namespace pc {

// Flushes and closes every open stream, then ends the program with code.
[[noreturn]] void dos_exit(int code);

}  // namespace pc
