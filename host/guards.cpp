/*
 * Ties the memory image and the temporary folder to object lifetimes, so that leaving a scope
 * releases them, and turns ending signals into a number the run polls. Since a signal's default
 * action skips destructors, stop_by_signal belongs after the guards are gone.
 */
#include "host/guards.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/image.h"

namespace host {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
volatile std::sig_atomic_t g_stop = 0;

// Notes the signal; the handler is reset, so a second one acts at once.
void on_stop(int sig) { g_stop = sig; }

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
  struct sigaction sa {};
  sa.sa_handler = on_stop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kStopSignals) sigaction(sig, &sa, nullptr);
}

int stop_signal() { return g_stop; }

void stop_by_signal(int sig) {
  signal(sig, SIG_DFL);
  raise(sig);
  std::_Exit(128 + sig);
}

}  // namespace host
