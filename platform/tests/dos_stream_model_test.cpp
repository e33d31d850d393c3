// The layer's streams against glibc's stdio on the same bytes: every open
// mode, text and binary, reads, writes, seeks (also past the end), ungetc
// and Ctrl-Z, around the ends of the layer's blocks and of glibc's, in files
// of every size up to past 64 KiB, with two streams on one file and with
// other programs cutting, lengthening, appending to and changing the file
// meanwhile. The model is glibc with the text rules put on top (CR LF reads
// as LF, Ctrl-Z ends a text read, writing passes LF as it is), and with a
// seek that drops what glibc read ahead (its fflush of a reading stream),
// so that after a seek both sides read what the file holds then. A seek
// that leaves the layer's stream where it stands keeps what it read ahead
// (for reading a matrix value by value), so after someone else changed the
// file the steps here move each stream before it reads on.
//
// One copy of the bytes is read through the layer (C:\OURS.DAT), the other
// through glibc (beside it, outside the drive); what happens "from outside"
// happens to both copies alike, and at the end both copies must be the same.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/tests/dos_fixture.h"

namespace {

constexpr int kCtrlZ = 0x1A;

// A glibc stream read by the text rules when text is set.
struct Model {
  std::FILE* fp = nullptr;
  bool text = false;
  bool ctrl_z = false;  // a text read met Ctrl-Z: reads give EOF until a seek
};

int model_getc(Model& m) {
  if (!m.text) return std::getc(m.fp);
  if (m.ctrl_z) return EOF;
  const int c = std::getc(m.fp);
  if (c == kCtrlZ) {
    std::ungetc(c, m.fp);  // stays unread
    m.ctrl_z = true;
    return EOF;
  }
  if (c == '\r') {
    const int d = std::getc(m.fp);
    if (d == '\n') return d;
    if (d != EOF) std::ungetc(d, m.fp);
  }
  return c;
}

char* model_gets(Model& m, char* buf, int n) {
  int i = 0;
  while (i < n - 1) {
    const int c = model_getc(m);
    if (c == EOF) break;
    buf[i++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buf[i] = '\0';
  return i == 0 && n > 1 ? nullptr : buf;
}

std::size_t model_read(Model& m, char* buf, std::size_t size, std::size_t n) {
  if (!m.text) return std::fread(buf, size, n, m.fp);
  std::size_t got = 0;
  for (int c; got < size * n && (c = model_getc(m)) != EOF;) buf[got++] = static_cast<char>(c);
  return got / size;
}

// A seek after which the next read asks the file: glibc's fflush drops
// what a reading stream holds read ahead (and writes what a writing one
// holds).
int model_seek(Model& m, long offset, int whence) {
  if (whence == SEEK_CUR) {
    offset += std::ftell(m.fp);
    whence = SEEK_SET;
  }
  if (offset < 0 && whence == SEEK_SET) return -1;
  if (std::fflush(m.fp) != 0 || std::fseek(m.fp, offset, whence) != 0) return -1;
  m.ctrl_z = false;
  return 0;
}

int model_ungetc(Model& m, int c) {
  const int r = std::ungetc(c, m.fp);
  if (r != EOF) m.ctrl_z = false;
  return r;
}

bool model_eof(const Model& m) { return m.ctrl_z || std::feof(m.fp); }

// What a step does; kOut* steps are other programs working on the file.
enum class Do : std::uint8_t {
  kGetc, kGets, kRead, kWrite, kPutc, kPuts, kSeek, kUngetc, kFlush,
  kOutWrite, kOutAppend, kOutCut,
};

struct Step {
  Do what;
  int stream = 0;       // 0 or 1
  long n = 0;           // bytes to read, the buffer of fgets, a seek's offset, where an outside write goes, a cut's size
  int whence = SEEK_SET;
  std::string bytes;    // what is written; for kUngetc its first byte
};

std::string show(const Step& s) {
  static const char* const kNames[] = {"getc", "gets", "read", "write", "putc", "puts", "seek", "ungetc", "flush",
                                       "outside-write", "outside-append", "outside-cut"};
  std::string t = kNames[static_cast<int>(s.what)];
  if (s.what < Do::kOutWrite) t += " #" + std::to_string(s.stream);
  t += " n=" + std::to_string(s.n);
  if (s.what == Do::kSeek) t += s.whence == SEEK_SET ? " set" : s.whence == SEEK_CUR ? " cur" : " end";
  if (!s.bytes.empty()) t += " bytes=" + std::to_string(s.bytes.size());
  return t;
}

// The glibc mode of a layer mode: glibc knows no 't', and every read of the
// model is binary beneath the text rules.
std::string glibc_mode(const std::string& mode) {
  std::string m(1, mode[0]);
  if (mode.find('+') != std::string::npos) m += '+';
  return m + 'b';
}

bool text_mode(const std::string& mode) { return mode.find('b') == std::string::npos; }

// Both copies of one file with up to two streams on each, stepped alike.
struct Bed : DosFixture {
  std::string ours_path, model_path;
  dos::File* ours[2] = {};
  Model model[2];
  int streams = 0;
  std::vector<std::string> trace;

  void start(const std::string& bytes, const std::vector<std::string>& modes) {
    for (int i = 0; i < streams; ++i) finish_stream(i);
    streams = 0;
    trace.clear();
    ours_path = c + "/OURS.DAT";
    model_path = top + "/model.dat";
    put("OURS.DAT", bytes);
    std::ofstream(model_path, std::ios::binary) << bytes;
    for (const std::string& mode : modes) {
      dos::File* f = dos::fopen("C:\\OURS.DAT", mode.c_str());
      std::FILE* g = std::fopen(model_path.c_str(), glibc_mode(mode).c_str());
      ASSERT_NE(f, nullptr) << mode;
      ASSERT_NE(g, nullptr) << mode;
      ours[streams] = f;
      model[streams] = Model{g, text_mode(mode), false};
      ++streams;
      trace.push_back("open #" + std::to_string(streams - 1) + " " + mode);
    }
  }
  void finish_stream(int i) {
    if (ours[i]) dos::fclose(ours[i]);
    if (model[i].fp) std::fclose(model[i].fp);
    ours[i] = nullptr;
    model[i] = Model{};
  }
  void TearDown() override {
    for (int i = 0; i < streams; ++i) finish_stream(i);
    DosFixture::TearDown();
  }

  std::string where() const {
    std::string t = "steps so far:";
    const std::size_t from = trace.size() > 40 ? trace.size() - 40 : 0;
    for (std::size_t i = from; i < trace.size(); ++i) t += "\n  " + trace[i];
    return t;
  }

  // What another program does to both copies.
  static void outside(const std::string& path, const Step& s) {
    if (s.what == Do::kOutCut) {
      ASSERT_EQ(truncate(path.c_str(), s.n), 0);
      return;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | (s.what == Do::kOutAppend ? O_APPEND : 0));
    ASSERT_GE(fd, 0);
    const ssize_t w = s.what == Do::kOutAppend ? ::write(fd, s.bytes.data(), s.bytes.size())
                                               : ::pwrite(fd, s.bytes.data(), s.bytes.size(), s.n);
    EXPECT_EQ(w, static_cast<ssize_t>(s.bytes.size()));
    ::close(fd);
  }

  // Does the step on both sides; false (with the failure told) when they
  // differ.
  bool step(const Step& s) {
    trace.push_back(show(s));
    if (s.what >= Do::kOutWrite) {
      outside(ours_path, s);
      outside(model_path, s);
      return !HasFatalFailure();
    }
    dos::File* f = ours[s.stream];
    Model& m = model[s.stream];
    bool read = false;
    switch (s.what) {
      case Do::kGetc: {
        const int a = dos::fgetc(f), b = model_getc(m);
        if (a != b) return differ("fgetc", std::to_string(a), std::to_string(b));
        read = true;
        break;
      }
      case Do::kGets: {
        std::string a(static_cast<std::size_t>(s.n), '\0'), b = a;
        const char* ra = dos::fgets(a.data(), static_cast<int>(s.n), f);
        const char* rb = model_gets(m, b.data(), static_cast<int>(s.n));
        if ((ra == nullptr) != (rb == nullptr)) return differ("fgets result", ra ? "text" : "null", rb ? "text" : "null");
        if (ra && std::string(ra) != std::string(rb)) return differ("fgets text", ra, rb);
        read = true;
        break;
      }
      case Do::kRead: {
        const std::size_t size = s.n % 3 == 2 ? 3 : 1, count = static_cast<std::size_t>(s.n) / size;
        std::string a(static_cast<std::size_t>(s.n), '\0'), b = a;
        const std::size_t na = dos::fread(a.data(), size, count, f), nb = model_read(m, b.data(), size, count);
        if (na != nb) return differ("fread count", std::to_string(na), std::to_string(nb));
        if (a.compare(0, na * size, b, 0, nb * size) != 0) return differ("fread bytes", "", "");
        read = true;
        break;
      }
      case Do::kWrite: {
        const std::size_t a = dos::fwrite(s.bytes.data(), 1, s.bytes.size(), f);
        const std::size_t b = std::fwrite(s.bytes.data(), 1, s.bytes.size(), m.fp);
        if (a != b) return differ("fwrite", std::to_string(a), std::to_string(b));
        break;
      }
      case Do::kPutc: {
        const int a = dos::fputc(s.bytes[0], f), b = std::fputc(s.bytes[0], m.fp);
        if (a != b) return differ("fputc", std::to_string(a), std::to_string(b));
        break;
      }
      case Do::kPuts: {
        const int a = dos::fputs(s.bytes.c_str(), f), b = std::fputs(s.bytes.c_str(), m.fp);
        if ((a < 0) != (b < 0)) return differ("fputs", std::to_string(a), std::to_string(b));
        break;
      }
      case Do::kSeek: {
        const int a = dos::fseek(f, s.n, s.whence), b = model_seek(m, s.n, s.whence);
        if (a != b) return differ("fseek", std::to_string(a), std::to_string(b));
        break;
      }
      case Do::kUngetc: {
        // Before the first byte the position a pushed-back byte leaves is
        // not defined.
        if (std::ftell(m.fp) <= 0) break;
        const int ch = static_cast<unsigned char>(s.bytes[0]);
        const int a = dos::ungetc(ch, f), b = model_ungetc(m, ch);
        if (a != b) return differ("ungetc", std::to_string(a), std::to_string(b));
        break;
      }
      case Do::kFlush: {
        const int a = dos::fflush(f), b = std::fflush(m.fp);
        if (a != b) return differ("fflush", std::to_string(a), std::to_string(b));
        break;
      }
      default:
        break;
    }
    const long ta = dos::ftell(f), tb = std::ftell(m.fp);
    if (ta != tb) return differ("ftell", std::to_string(ta), std::to_string(tb));
    if (read && (dos::feof(f) != 0) != model_eof(m))
      return differ("feof", std::to_string(dos::feof(f)), std::to_string(model_eof(m)));
    if ((dos::ferror(f) != 0) != (std::ferror(m.fp) != 0))
      return differ("ferror", std::to_string(dos::ferror(f)), std::to_string(std::ferror(m.fp)));
    return true;
  }
  bool differ(const char* what, const std::string& ours_says, const std::string& glibc_says) {
    ADD_FAILURE() << what << ": the layer gives " << ours_says << ", glibc " << glibc_says << "\n" << where();
    return false;
  }
  // Closes every stream on both sides; the two copies must then be alike.
  void finish() {
    for (int i = 0; i < streams; ++i) {
      const int a = dos::fclose(ours[i]), b = std::fclose(model[i].fp);
      ours[i] = nullptr;
      model[i] = Model{};
      EXPECT_EQ(a, b) << "fclose #" << i << "\n" << where();
    }
    streams = 0;
    std::ifstream in(model_path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string want = ss.str(), got = get("OURS.DAT");
    EXPECT_EQ(got.size(), want.size()) << where();
    EXPECT_TRUE(got == want) << "the files differ\n" << where();
  }
};

// ---- the faults found before, each as the steps that show it ----

Step seek_to(long n, int whence = SEEK_SET, int stream = 0) { return {Do::kSeek, stream, n, whence, {}}; }
Step read_n(long n, int stream = 0) { return {Do::kRead, stream, n, SEEK_SET, {}}; }
Step get_c(int stream = 0) { return {Do::kGetc, stream, 0, SEEK_SET, {}}; }
Step get_line(long n, int stream = 0) { return {Do::kGets, stream, n, SEEK_SET, {}}; }
Step put_s(const std::string& s, int stream = 0) { return {Do::kPuts, stream, 0, SEEK_SET, s}; }
Step put_c(char c, int stream = 0) { return {Do::kPutc, stream, 0, SEEK_SET, std::string(1, c)}; }
Step unget_c(char c, int stream = 0) { return {Do::kUngetc, stream, 0, SEEK_SET, std::string(1, c)}; }
Step flush_of(int stream = 0) { return {Do::kFlush, stream, 0, SEEK_SET, {}}; }
Step out_write(long at, const std::string& s) { return {Do::kOutWrite, 0, at, SEEK_SET, s}; }
Step out_append(const std::string& s) { return {Do::kOutAppend, 0, 0, SEEK_SET, s}; }
Step out_cut(long size) { return {Do::kOutCut, 0, size, SEEK_SET, {}}; }

std::string digits(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('0' + i % 10);
  return s;
}

struct Script {
  const char* name;
  std::vector<std::string> modes;
  std::string bytes;
  std::vector<Step> steps;
};

TEST_F(Bed, ScriptedCasesMatchGlibc) {
  const Script scripts[] = {
      // The end counts from the file's size, not from where the stream was.
      {"SEEK_END after a seek past the end", {"rb"}, digits(10), {seek_to(100), seek_to(-1, SEEK_END), read_n(5)}},
      {"writing at the end after a seek past it", {"r+b"}, digits(10),
       {seek_to(100), read_n(1), seek_to(0, SEEK_END), put_s("END")}},
      {"SEEK_END of a file cut by another program", {"rb"}, digits(5000),
       {read_n(10), out_cut(10), seek_to(0, SEEK_END), seek_to(-3, SEEK_END), read_n(10)}},
      {"SEEK_END of a file lengthened by another program", {"r+b"}, digits(5000),
       {read_n(4999), out_append(digits(70000)), seek_to(0, SEEK_END), put_s("x"), seek_to(-70002, SEEK_END), read_n(70010)}},
      // A seek makes the next read ask the file.
      {"appended data read after SEEK_CUR 0", {"rb"}, "abc",
       {read_n(10), read_n(10), out_append("de"), seek_to(0, SEEK_CUR), read_n(10)}},
      {"appended data read in text mode after a line without its end", {"r"}, "line\r\nhalf",
       {get_line(80), get_line(80), get_line(80), out_append(" more\r\nnext\r\n"), seek_to(0, SEEK_CUR), get_line(80), get_line(80)}},
      {"a byte changed outside, then a seek to it", {"rb"}, digits(100), {read_n(10), out_write(50, "B"), seek_to(50), get_c()}},
      {"a byte changed outside, then a seek back over it", {"rb"}, digits(100),
       {read_n(100), out_write(50, "B"), seek_to(40), read_n(20)}},
      {"a byte changed through another stream, then a seek to it", {"rb", "r+b"}, digits(100),
       {read_n(10), seek_to(50, SEEK_SET, 1), put_c('B', 1), flush_of(1), seek_to(50), get_c()}},
      // Only the bytes a stream changed are written back.
      {"two changes around another stream's", {"r+b", "r+b"}, digits(300),
       {read_n(300), seek_to(10), put_c('x'), seek_to(100, SEEK_SET, 1), put_c('y', 1), flush_of(1), seek_to(200), put_c('z')}},
      {"two changes around another stream's, without a seek between", {"r+b", "r+b"}, digits(300),
       {read_n(10), put_c('x'), seek_to(100, SEEK_SET, 1), put_c('y', 1), flush_of(1), read_n(189), put_c('z')}},
      // Ctrl-Z and pushed-back bytes in text mode.
      {"Ctrl-Z ends a text read until a seek", {"r"}, std::string("ab\x1a" "cd\r\nef"),
       {get_c(), get_c(), get_c(), get_c(), unget_c('b'), get_c(), get_c(), seek_to(0, SEEK_CUR), get_c(), seek_to(3),
        get_line(10), get_line(10)}},
      {"CR LF on the ends of blocks", {"r"}, std::string(4095, 'a') + "\r\n" + std::string(61438, 'b') + "\r\nc\r",
       {read_n(4095), get_c(), unget_c('\n'), get_c(), read_n(61438), get_line(5), get_line(5), get_c(), get_c()}},
      {"ungetc of another byte, then a seek", {"rb"}, digits(20),
       {get_c(), unget_c('Q'), get_c(), unget_c('R'), seek_to(0, SEEK_CUR), get_c()}},
  };
  for (const Script& k : scripts) {
    SCOPED_TRACE(k.name);
    start(k.bytes, k.modes);
    for (const Step& s : k.steps)
      if (!step(s)) break;
    finish();
  }
}

// ---- random steps on files of every size, in every mode ----

// Bytes of every kind, with CR LF across the ends of the blocks of both
// sides and, for text, no Ctrl-Z but near the end (else text reads would
// stop at once).
std::string file_bytes(std::size_t n, std::mt19937& rng, bool text) {
  static const char kText[] = "abcdefghij klmnop\n\n\r";
  std::string s(n, '\0');
  for (char& ch : s) ch = text ? kText[rng() % (sizeof kText - 1)] : static_cast<char>(rng() % 256);
  for (std::size_t edge : {4095u, 8191u, 65535u}) {
    if (edge + 1 < n) {
      s[edge] = '\r';
      s[edge + 1] = '\n';
    }
  }
  if (text && n > 100 && rng() % 2) s[n - 1 - rng() % 50] = '\x1a';
  return s;
}

long pick_offset(std::mt19937& rng, long size, const std::vector<long>& known) {
  static const long kEdges[] = {0, 1, 4095, 4096, 4097, 8191, 8192, 32768, 65535, 65536, 65537, 131072};
  switch (rng() % 4) {
    case 0: return kEdges[rng() % std::size(kEdges)] + static_cast<long>(rng() % 3) - 1;
    case 1: return known.empty() ? 0 : known[rng() % known.size()];
    case 2: return size + static_cast<long>(rng() % 200) - 100;
    default: return static_cast<long>(rng() % static_cast<unsigned long>(size + 300));
  }
}

long pick_length(std::mt19937& rng) {
  static const long kLengths[] = {1, 2, 17, 255, 4095, 4096, 4097, 32767, 32768, 65536, 70000};
  return rng() % 3 ? static_cast<long>(1 + rng() % 300) : kLengths[rng() % std::size(kLengths)];
}

// Steps chosen at random, kept to the rules of C: a seek between reading and
// writing, a stream flushed before another one or another program goes on,
// and a seek that moves the stream (to 1, then to 0: one of the two moves
// it) before it reads what someone else may have changed.
struct Walker {
  std::mt19937 rng;
  long size = 0;  // about the file's size, for choosing offsets
  bool outside_allowed = true;
  int streams = 1;
  int last = 0;
  bool wrote[2] = {}, reading[2] = {}, must_seek[2] = {};
  std::vector<long> known;

  std::vector<Step> next() {
    std::vector<Step> out;
    const unsigned r = rng() % 100;
    if (outside_allowed && r < 6) {
      for (int i = 0; i < streams; ++i) out.push_back(flush_of(i));
      Step s = r < 2   ? out_write(std::max(0L, pick_offset(rng, size, known)), std::string(1 + rng() % 40, 'O'))
               : r < 4 ? out_append(std::string(1 + rng() % 5000, 'A'))
                       : out_cut(static_cast<long>(rng() % static_cast<unsigned long>(size + 1)));
      if (s.what == Do::kOutAppend) size += static_cast<long>(s.bytes.size());
      if (s.what == Do::kOutCut) size = s.n;
      out.push_back(s);
      for (int i = 0; i < streams; ++i) must_seek[i] = true;
      return out;
    }
    const int k = streams == 2 && rng() % 4 == 0 ? 1 - last : last;
    if (k != last) {
      out.push_back(flush_of(last));  // what it wrote is in the file for the other
      must_seek[k] = true;
      last = k;
    }
    const unsigned op = rng() % 100;
    const bool writing = op >= 62 && op < 85;
    if (must_seek[k]) {
      out.push_back(seek_to(1, SEEK_SET, k));
      out.push_back(seek_to(0, SEEK_SET, k));
      must_seek[k] = wrote[k] = reading[k] = false;
    } else if ((writing && reading[k]) || (!writing && op < 62 && wrote[k])) {
      out.push_back(seek_to(0, SEEK_CUR, k));
      wrote[k] = reading[k] = false;
    }
    if (op < 62) {
      reading[k] = true;
      switch (op % 4) {
        case 0: out.push_back(get_c(k)); break;
        case 1: out.push_back(get_line(1 + static_cast<long>(rng() % 300), k)); break;
        default: out.push_back(read_n(pick_length(rng), k)); break;
      }
    } else if (writing) {
      wrote[k] = true;
      const long n = pick_length(rng);
      Step s = op % 3 == 0 ? put_c(static_cast<char>('a' + rng() % 26), k)
               : op % 3 == 1 ? put_s(std::string(static_cast<std::size_t>(std::min(n, 300L)), 'w') + "\n", k)
                             : Step{Do::kWrite, k, 0, SEEK_SET, std::string(static_cast<std::size_t>(n), 'W')};
      size += static_cast<long>(s.bytes.size());
      out.push_back(s);
    } else if (op < 95) {
      static const int kWhence[] = {SEEK_SET, SEEK_SET, SEEK_CUR, SEEK_END};
      const int whence = kWhence[rng() % 4];
      long n = whence == SEEK_SET ? pick_offset(rng, size, known)
               : whence == SEEK_CUR ? static_cast<long>(rng() % 200) - 100
                                    : -static_cast<long>(rng() % 100);
      out.push_back(seek_to(n, whence, k));
      // Only a seek that cannot fail counts as one between reading and
      // writing.
      if (whence == SEEK_SET && n >= 0) wrote[k] = reading[k] = false;
    } else if (reading[k]) {
      out.push_back(get_c(k));
      out.push_back(unget_c(rng() % 2 ? 'U' : '\n', k));
    } else {
      out.push_back(flush_of(k));
    }
    return out;
  }
};

TEST_F(Bed, RandomStepsMatchGlibcInEveryModeAndSize) {
  const std::size_t sizes[] = {0, 10, 4095, 4096, 4097, 65535, 65536, 65537, 140000};
  // Modes that change the file in place; "w" and a new file appear whole
  // only when closed, so they go alone and nobody else works on the file.
  struct Case {
    std::vector<std::string> modes;
    bool in_place;
  } cases[] = {
      {{"r"}, true},         {{"rb"}, true},          {{"r+"}, true},          {{"r+b"}, true},
      {{"a"}, true},         {{"ab"}, true},          {{"a+"}, true},          {{"a+b"}, true},
      {{"w"}, false},        {{"wb"}, false},         {{"w+"}, false},         {{"w+b"}, false},
      {{"rt"}, true},        {{"r+b", "r+b"}, true},  {{"r", "r+"}, true},     {{"rb", "ab"}, true},
      {{"a+b", "r+b"}, true}, {{"r+t", "rb"}, true},
  };
  unsigned seed = 1;
  for (const Case& k : cases) {
    for (std::size_t size : sizes) {
      std::string label = std::to_string(size) + " bytes,";
      for (const std::string& m : k.modes) label += " " + m;
      SCOPED_TRACE(label);
      Walker w;
      w.rng.seed(seed++);
      w.size = static_cast<long>(size);
      w.outside_allowed = k.in_place;
      w.streams = static_cast<int>(k.modes.size());
      start(file_bytes(size, w.rng, text_mode(k.modes[0])), k.modes);
      if (HasFatalFailure()) return;
      bool same = true;
      // "a+" starts reading where glibc does not say: both go to the start.
      for (int i = 0; i < streams; ++i)
        if (k.modes[static_cast<std::size_t>(i)][0] == 'a') same = same && step(seek_to(0, SEEK_SET, i));
      for (int n = 0; same && n < 250; ++n) {
        for (const Step& s : w.next()) {
          if (!(same = step(s))) break;
          if (s.what == Do::kSeek || s.what == Do::kGetc || s.what == Do::kGets) w.known.push_back(dos::ftell(ours[s.stream]));
        }
      }
      finish();
      if (!same) return;  // one told mismatch is enough to go by
    }
  }
}

}  // namespace
