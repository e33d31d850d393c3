// Kelmo playback and recording: the host's key macro file, read or written
// byte for byte at host.kelmo_file_position. Changes of kelmo_mode,
// kelmo_delay, kelmo_display_mode, kelmo_status and kelmo_file_position are
// to the module's copies while it runs.
//
// The stream is opened when a key first needs it and stays open for the
// run; a recorded key is on the file as soon as it is written. After every
// key played or recorded, and when the program ends, the position reached
// and the other kelmo entries are handed back to the host
// (rt::host_kelmo_write_back), so that the next module of the session goes
// on where this one stopped, even when this one was ended: with the rest of
// the playback, after the keys recorded, or without a kelmo once playback
// has ended.
#pragma once

#include <cstdint>

namespace sl {

constexpr int kKelmoArgumentMax = 100;  // an argument buffer holds 101 bytes
constexpr int kKeyNameMax = 15;          // a key name buffer holds 16 bytes
constexpr int kSpecialKeyNameSize = 9;   // a special name buffer holds 10 bytes

// Turns the space break off and, with kelmo_mode 1 or 2 and no stream open,
// opens the kelmo file for update or for reading at kelmo_file_position
// (and arranges the hand-back at the end of the program). Shows nothing; a
// file that cannot be opened leaves playback ended and recording off.
void kelmo_file_open();
// With kelmo_mode not 0 and the stream open: stores the stream's position
// into kelmo_file_position and closes the stream.
void kelmo_file_close();
// kelmo_file_open, the first time a key needs the stream in this run.
void kelmo_stream_ensure();
// True while the kelmo stream is open.
bool kelmo_stream_open();
// The next played key; 255 when the bytes read gave no key (a reset or a
// code: read again); 0 when playback has ended (end of file, the position
// 2147483647, the '.' key) or no stream is open. Obeys '+', '-', '.', F1 and pause keys pressed
// meanwhile, waits and shows the key as the display mode asks.
std::int16_t kelmo_next_key();
// Writes the key's code as one byte into the kelmo stream (nothing when no
// stream is open). A byte that cannot be written, or would lie past the
// position 2147483647, closes the stream and sets kelmo_mode to 0 (handed
// back), then shows "\nWrite error on <name>! The kelmo recording stops."
// and "\nPress any key!" and waits for a key: the recording stops and keys
// come from the keyboard.
void kelmo_record_key(std::int16_t key);
// Reads and executes one code after a code mark (D, M, W, s, t; any other
// letter shows "\nTUT CODE: %d" and waits for a key). The speed of an s code
// is kept to 1 .. 20, the range the keyboard's '+' and '-' keep to.
void kelmo_code_run();
// Reads raw bytes up to '@' (dropped) into out, at most 100 of them, and
// terminates it. Without '@' within 100 bytes, or at the end of the file,
// shows "\nError in tutor! (missing @)" and "\nPress any key!" and waits
// for a key.
void kelmo_argument_read(char* out);
// The step-mode confirmation of the played key: waits (10 s at most, status
// line redrawn) for that key, Backspace/Left or F1 (display mode 0); other
// keys ring the bell. With kelmo_delay below 2 only redraws the status line.
void kelmo_step_wait(std::int16_t key);
// Copies the host's display name of the key (at most 15 characters) into out
// (16 bytes); a leading blank of the name stands for the key's own
// character. A key outside 0 .. 255 has the empty name.
void key_name_get(std::int16_t key, char* out);
// Copies the special-key name of entry index (9 bytes) into out (10 bytes),
// or "???" for an index outside 0 .. 39.
void special_key_name_get(std::int16_t index, char* out);

}  // namespace sl
