#include "fuzz/harness.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "host/table.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/host_objects.h"
#include "platform/image.h"
#include "platform/keyboard.h"
#include "platform/state.h"
#include "platform/video.h"
#include "runtime/specs.h"

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_ASAN 1
#endif
#endif
#ifdef FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace fz {
namespace {

constexpr int kProgramDrive = 25;  // Z:, melta's program drive
constexpr char kClockStart[] = "1996-10-30 12:00:00";
// Every reading of the fixed clock moves it on by a day, so that a wait of
// any length ends after a few readings.
constexpr std::uint32_t kClockStepMs = 86400000;
constexpr std::size_t kPatternBytes = 32;
// What guard bytes and fresh specification blocks hold.
constexpr unsigned char kPatternByte = 0xA5;

std::string g_root;
std::int64_t g_clock_start_ms = 0;
std::atomic<std::uint16_t> g_answer_key{'x'};
// Blocks handed to specification collections during the current input.
std::vector<void*> g_spec_blocks;

// A block of the far heap: like DOS memory, it holds what it held before,
// here a pattern that makes any use of a part never written show.
void* spec_block_take(std::size_t bytes) {
  void* p = std::malloc(bytes);
  if (!p) return nullptr;
  std::memset(p, kPatternByte, bytes);
  g_spec_blocks.push_back(p);
  return p;
}

void spec_blocks_free() {
  for (void* p : g_spec_blocks) std::free(p);
  g_spec_blocks.clear();
}

void scratch_remove() {
  std::error_code ec;
  if (!g_root.empty()) std::filesystem::remove_all(g_root, ec);
}

// Answers every request for a key made after the first `answered` ones with
// one key, the way melta feeds keys in batch use, so no wait of a reader
// lasts.
void key_feeder(std::uint32_t answered) {
  std::atomic_ref<std::uint32_t> requests(pc::platform_state().key_requests);
  const timespec pause{0, 200000};  // as often as a waiting program looks
  for (;;) {
    const std::uint32_t now = requests.load(std::memory_order_acquire);
    while (answered != now) {
      pc::kbd_push(g_answer_key.load(std::memory_order_relaxed));
      ++answered;
    }
    nanosleep(&pause, nullptr);
  }
}

[[noreturn]] void setup_failed(const std::string& what) {
  std::fprintf(stderr, "fuzz harness: %s\n", what.c_str());
  std::abort();
}

// The image, the scratch folder as C:, the clock, the specification blocks
// and the key feeder, once per process.
void start_once() {
  static bool started = false;
  if (started) return;
  started = true;
  setenv("TZ", "UTC", 1);
  tzset();
  std::string err;
  if (!pc::image_create(err)) setup_failed(err);
  pc::PlatformState& st = pc::platform_state();
  st.host_pid = 0;  // no host process to watch

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/melta-fuzz-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) setup_failed("cannot make the scratch folder " + pattern);
  g_root = name.data();
  std::atexit(scratch_remove);
  std::filesystem::create_directory(g_root + "/c");
  if (!dos::map_drive(2, g_root + "/c", err)) setup_failed(err);

  if (!pc::clock_fix(kClockStart)) setup_failed("cannot fix the clock");
  g_clock_start_ms = st.fixed_clock_ms;
  st.clock_step_ms = kClockStepMs;

  rt::spec_allocate = spec_block_take;
  std::thread(key_feeder, std::atomic_ref<std::uint32_t>(st.key_requests).load()).detach();
}

}  // namespace

const std::string& scratch_root() {
  start_once();
  return g_root;
}

std::string scratch_file(std::string_view name) { return scratch_root() + "/c/" + std::string(name); }

bool scratch_write(std::string_view name, std::string_view bytes) {
  std::ofstream f(scratch_file(name), std::ios::binary | std::ios::trunc);
  return f && f.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && f.flush();
}

std::string scratch_read(std::string_view name) {
  std::ifstream f(scratch_file(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void scratch_clear() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(scratch_root() + "/c", ec)) {
    std::filesystem::remove_all(e.path(), ec);
  }
}

bool host_bind(const std::vector<std::string>& lines, const HostOptions& o) {
  start_once();
  dos::close_all();
  spec_blocks_free();
  pc::PlatformState& st = pc::platform_state();
  std::atomic_ref<std::int64_t>(st.fixed_clock_ms).store(g_clock_start_ms, std::memory_order_release);
  st.shared_arena_next = 0;
  pc::kbd_reset();
  pc::video_reset();
  dos::set_drive(2);
  dos::chdir("C:\\");

  host::EditFieldDoc doc;
  std::size_t width = o.width > 0 ? static_cast<std::size_t>(o.width) : 81;
  if (o.width <= 0) {
    for (const std::string& l : lines) width = std::max(width, l.size());
  }
  width = std::min<std::size_t>(width, pc::kMaxLineWidth);
  doc.line_width = static_cast<int>(width);
  for (std::string l : lines) {
    l.resize(width, ' ');
    doc.lines.push_back(l);
  }
  if (doc.lines.empty()) doc.lines.push_back(std::string(width, ' '));
  host::HostSettings hs;
  hs.edit_lines = o.edit_lines > 0 ? o.edit_lines : static_cast<int>(doc.lines.size()) + 20;
  hs.current_line = std::clamp(o.current_line, 1, std::max(hs.edit_lines, static_cast<int>(doc.lines.size())));
  hs.data_path = o.data_path;
  hs.system_directory = o.system_directory;
  hs.values = o.values;
  host::HostLayout layout;
  std::string err;
  if (!host::host_table_build(doc, hs, layout, err)) return false;
  char argument[16];
  std::snprintf(argument, sizeof argument, "%u", static_cast<unsigned>(layout.table));
  rt::module_start(argument, o.settings);
  rt::host_text_store(rt::host.kelmo_file_name, pc::kKelmoFileNameSize, o.kelmo_file_name.c_str());
  if (o.keys_ahead) {
    while (pc::kbd_push(g_answer_key.load(std::memory_order_relaxed))) {
    }
  }
  return true;
}

void program_drive_map(const std::string& host_dir) {
  start_once();
  static bool mapped = false;
  if (mapped) return;
  mapped = true;
  std::string err;
  if (!dos::map_drive(kProgramDrive, host_dir, err, dos::DriveAccess::kReadOnly)) setup_failed(err);
  if (!dos::set_program_folder(host_dir)) setup_failed("cannot use the program folder " + host_dir);
  // The program's exit code is all its caller sees: a leak check of a
  // sanitizer build at its exit would only cost time.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
}

std::vector<std::string> text_lines(std::string_view text, std::size_t max_lines) {
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < max_lines) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

void answer_key_set(std::uint16_t word) { g_answer_key.store(word, std::memory_order_relaxed); }

void oracle_failed(const char* file, int line, const char* what) {
  std::fprintf(stderr, "\n==fuzz oracle== %s:%d: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

GuardedBuffer::GuardedBuffer(std::size_t n) : bytes(new char[n + kPatternBytes]), size(n) {
  std::memset(bytes, 0, n);
  std::memset(bytes + n, kPatternByte, kPatternBytes);
#ifdef FUZZ_ASAN
  ASAN_POISON_MEMORY_REGION(bytes + n, kPatternBytes);
#endif
}

GuardedBuffer::~GuardedBuffer() {
  FUZZ_CHECK(guard_intact());
  delete[] bytes;
}

bool GuardedBuffer::guard_intact() const {
#ifdef FUZZ_ASAN
  ASAN_UNPOISON_MEMORY_REGION(bytes + size, kPatternBytes);
#endif
  bool intact = true;
  for (std::size_t i = 0; i < kPatternBytes; ++i) intact = intact && static_cast<unsigned char>(bytes[size + i]) == kPatternByte;
#ifdef FUZZ_ASAN
  ASAN_POISON_MEMORY_REGION(bytes + size, kPatternBytes);
#endif
  return intact;
}

bool GuardedBuffer::holds_text() const { return guard_intact() && std::memchr(bytes, 0, size) != nullptr; }

}  // namespace fz
