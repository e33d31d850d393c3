// What melta owns for a run and gives back on every way out: the memory
// image, the temporary folder, and the ending signals it turns into an
// orderly stop.
#pragma once

#include <string>

namespace host {

// The memory image of the session, released when the guard goes.
struct ImageGuard {
  ImageGuard() = default;
  ImageGuard(const ImageGuard&) = delete;
  ImageGuard& operator=(const ImageGuard&) = delete;
  ~ImageGuard();
  // Creates the image; false with a reason.
  bool create(std::string& err);
};

// A fresh folder under $TMPDIR (else /tmp), removed with all it holds when
// the guard goes.
struct TempFolder {
  std::string path;  // empty until made
  TempFolder() = default;
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  // Makes the folder; false with a reason.
  bool create(std::string& err);
};

// From now on SIGINT, SIGTERM, SIGHUP and SIGQUIT only note that melta is
// to stop; the steps look at stop_signal and wind down. A second such signal
// ends melta at once.
void stop_signals_catch();
// The ending signal that arrived, 0 while none did.
int stop_signal();
// A descriptor that becomes readable when an ending signal arrives (for a
// poll that must wake for it), or -1 before stop_signals_catch.
int stop_signal_fd();
// Ends melta by the signal that arrived, as its default action would.
[[noreturn]] void stop_by_signal(int sig);

}  // namespace host
