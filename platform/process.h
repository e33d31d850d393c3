// Ending a program the way the C run time of DOS does, and with its host.
#pragma once

namespace pc {

// Flushes and closes every open stream, then ends the program with code.
[[noreturn]] void dos_exit(int code);

// Binds a module's life to the host that started it: the system ends it
// (SIGKILL) once the host ends, and when its parent is no longer the host
// (which has gone already) it ends at once, with a line on stderr and code
// 3. The image must be mapped; a state without a host process id (in-process
// tests) binds nothing.
void die_with_host();

}  // namespace pc
