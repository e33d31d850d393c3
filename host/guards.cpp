#include "host/guards.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/image.h"

namespace host {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
volatile std::sig_atomic_t g_stop = 0;
int g_stop_pipe[2] = {-1, -1};  // written by the handler, read by whoever polls

// Notes the signal and wakes a poll; the handler is reset, so a second one
// acts at once.
void on_stop(int sig) {
  g_stop = sig;
  const int saved = errno;
  const char byte = 1;
  if (g_stop_pipe[1] >= 0) [[maybe_unused]] const ssize_t n = write(g_stop_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

ImageGuard::~ImageGuard() { pc::image_release(); }

bool ImageGuard::create(std::string& err) { return pc::image_create(err); }

TempFolder::~TempFolder() {
  // Empty means create did not succeed, so there is nothing to remove.
  if (path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

bool TempFolder::create(std::string& err) {
  const char* root = std::getenv("TMPDIR");
  std::string tmpl = std::string(root && *root ? root : "/tmp") + "/melta-temp-XXXXXX";
  // mkdtemp writes the final name over the X's in tmpl, so path is set only after it succeeds.
  if (!mkdtemp(tmpl.data())) {
    err = "cannot make a temporary folder in " + tmpl.substr(0, tmpl.rfind('/')) + " (set TMPDIR to another folder)";
    return false;
  }
  path = tmpl;
  return true;
}

void stop_signals_catch() {
  if (g_stop_pipe[0] < 0 && pipe2(g_stop_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_stop_pipe[0] = g_stop_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = on_stop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kStopSignals) sigaction(sig, &sa, nullptr);
}

int stop_signal() { return g_stop; }

int stop_signal_fd() { return g_stop_pipe[0]; }

void stop_by_signal(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
  std::_Exit(128 + sig);
}

}  // namespace host
