// Formatted messages and the error wait of the library.
#pragma once

namespace sl {

// Formats into rt::message_buffer (cut to its 256 bytes) and shows it at the
// cursor with rt::message_show.
void message_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 512-byte buffer, shows "\n", the text (its first 255
// characters) and "\nPress any key!", and waits for one key. Returns that
// key as rt::key_read gives it (256 + scan code for an extended key).
int error_wait(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace sl
