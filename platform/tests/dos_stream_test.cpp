// Streams: devices, read-only files, text and binary mode, open failures,
// same_file and close_all.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/tests/dos_fixture.h"

namespace {

// C: with a subfolder SUB.
struct DosStream : DosFixture {
  // The base set-up runs first because mkdir makes only the last part of a path: the folder named
  // by c has to exist before SUB can go into it.
  void SetUp() override {
    DosFixture::SetUp();
    ASSERT_EQ(mkdir((c + "/SUB").c_str(), 0755), 0);
  }
  // Everything fgetc gives until EOF.
  static std::string drain(dos::File* f) {
    std::string s;
    // ch is an int so that a byte of 0xFF stays distinct from EOF. The stream is left at its end,
    // which later feof checks rely on.
    for (int ch; (ch = dos::fgetc(f)) != EOF;) s.push_back(static_cast<char>(ch));
    return s;
  }
};

TEST_F(DosStream, NulIsASinkAnywhereOtherDevicesAreRefused) {
  // The spellings vary case, extension, a trailing dot, the slash and the folder, which need not
  // even exist.
  for (const char* name : {"NUL", "nul.txt", "C:\\SUB\\NUL.XYZ", "C:\\NOWHERE\\NUL", "sub\\..\\Nul.", "C:/nul"}) {
    for (const char* mode : {"w", "r", "a+b", "r+"}) {
      dos::File* f = dos::fopen(name, mode);
      ASSERT_NE(f, nullptr) << name << " " << mode;
      // Only plain "r" refuses the write and gives 0; "r+" has '+' at mode[1], so it takes all 3
      // bytes as "w" and "a+b" do.
      EXPECT_EQ(dos::fwrite("abc", 1, 3, f), mode[0] == 'r' && mode[1] != '+' ? 0u : 3u) << name << " " << mode;
      EXPECT_EQ(dos::fflush(f), 0);
      EXPECT_EQ(dos::fgetc(f), EOF);
      EXPECT_EQ(dos::fclose(f), 0);
    }
  }
  // Opening C:\SUB\NUL.XYZ for writing must not have left a real file in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(c + "/SUB"));
  for (const char* name : {"CON", "con.txt", "PRN", "AUX", "C:\\SUB\\COM1", "COM4.X", "LPT1", "lpt3"})
    for (const char* mode : {"r", "w"}) EXPECT_EQ(dos::fopen(name, mode), nullptr) << name << " " << mode;
  // Near misses are ordinary names.
  for (const char* name : {"COM5", "LPT4", "NULL", "CONX.TXT"}) {
    dos::File* f = dos::fopen(name, "w");
    EXPECT_NE(f, nullptr) << name;
    dos::fclose(f);
  }
}

TEST_F(DosStream, ReadOnlyRefusesWritingEvenForRoot) {
  // Root passes the host's permission bits, so a refusal seen as root must come from the dos layer
  // itself. Under another user the host could refuse the open and the test would prove nothing.
  ASSERT_EQ(geteuid(), 0u) << "this test is meant to run as root";
  put("ro.txt", "keep");
  ASSERT_EQ(chmod((c + "/ro.txt").c_str(), 0444), 0);
  for (const char* mode : {"w", "wb", "a", "r+", "w+", "a+t", "r+b"}) EXPECT_EQ(dos::fopen("RO.TXT", mode), nullptr) << mode;
  EXPECT_EQ(get("ro.txt"), "keep");  // "w" did not truncate it
  dos::File* f = dos::fopen("ro.txt", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(drain(f), "keep");
  dos::fclose(f);
}

TEST_F(DosStream, OpenFailures) {
  put("file.txt", "x");
  struct Case {
    const char* name;
    const char* mode;
  } cases[] = {
      {"missing.txt", "r"},  {"missing.txt", "r+"},  {"nodir\\x.txt", "w"}, {"file.txt\\x", "w"},
      {"a b.txt", "w"},      {"file.txt", "x"},      {"file.txt", ""},      {"E:\\x.txt", "w"},
      {"C:\\", "r"},         {"SUB", "r"},           {"SUB", "w"},          {"", "r"},
      {"C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\X", "w"},
  };
  // The last name is 67 characters long (3 + 7 * 9 + 1), but its folders are missing too, so that
  // case fixes the result and not which check gives it.
  for (const Case& k : cases) EXPECT_EQ(dos::fopen(k.name, k.mode), nullptr) << k.name << " " << k.mode;
  EXPECT_EQ(dos::fopen(nullptr, "r"), nullptr);
  EXPECT_EQ(dos::fopen("file.txt", nullptr), nullptr);
  EXPECT_EQ(get("file.txt"), "x");
}

TEST_F(DosStream, TextModeReading) {
  const std::string raw = std::string("a\r\nb\rc\r\r\nd\n") + '\x1a' + "tail\r\n";
  put("t.txt", raw);
  for (const char* mode : {"r", "rt"}) {
    dos::File* f = dos::fopen("t.txt", mode);
    ASSERT_NE(f, nullptr);
    // In "c\r\r\nd" the first CR is lone and stays, and the second pairs with the LF, leaving
    // "c\r\nd".
    EXPECT_EQ(drain(f), "a\nb\rc\r\nd\n") << mode;  // CR LF -> LF, lone CR kept, Ctrl-Z ends
    EXPECT_TRUE(dos::feof(f));
    EXPECT_EQ(dos::fgetc(f), EOF);  // the end sticks
    char buf[8];
    EXPECT_EQ(dos::fread(buf, 1, sizeof buf, f), 0u);
    // Rewinding has to lift the Ctrl-Z end as well as move the position, or the fread below would
    // still give 0.
    dos::rewind(f);
    EXPECT_FALSE(dos::feof(f));
    // The count is of translated characters: these 3 use up 4 bytes of the file, "a\r\nb".
    EXPECT_EQ(dos::fread(buf, 1, 3, f), 3u);
    EXPECT_EQ(std::string(buf, 3), "a\nb");
    dos::fclose(f);
  }
  dos::File* f = dos::fopen("t.txt", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(drain(f), raw);
  dos::fclose(f);
}

TEST_F(DosStream, TextModeLinesAndPositions) {
  put("lines.txt", "one\r\ntwo\r\nthree");
  dos::File* f = dos::fopen("lines.txt", "r");
  ASSERT_NE(f, nullptr);
  char line[16];
  ASSERT_NE(dos::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "one\n");
  // Four characters were read but five bytes of the file used, so the position must allow for the
  // dropped CR. The test seeks back to it and doesn't fix its value.
  long second = dos::ftell(f);
  ASSERT_NE(dos::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "two\n");
  // A size of 3 leaves room for two characters and the NUL; the next call goes on from the cut.
  ASSERT_NE(dos::fgets(line, 3, f), nullptr);  // cut to fit
  EXPECT_STREQ(line, "th");
  ASSERT_NE(dos::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "ree");
  EXPECT_EQ(dos::fgets(line, sizeof line, f), nullptr);
  // Seeking must work after the end was met, and the line read there must be the second one again.
  ASSERT_EQ(dos::fseek(f, second, SEEK_SET), 0);
  ASSERT_NE(dos::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "two\n");
  EXPECT_EQ(dos::ungetc('X', f), 'X');
  EXPECT_EQ(dos::fgetc(f), 'X');
  EXPECT_EQ(dos::fgetc(f), 't');
  dos::fclose(f);
}

TEST_F(DosStream, WritingPassesLfInBothModes) {
  put("OUT.TXT", std::string(100, 'x'));  // "w" cuts what was there
  for (const char* mode : {"w", "wt", "wb"}) {
    dos::File* f = dos::fopen("out.txt", mode);
    ASSERT_NE(f, nullptr);
    dos::fputs("a\nb", f);
    dos::fputc('\n', f);
    dos::fprintf(f, "%d\r\n%s", 42, "z");
    const char bytes[] = {'\x1a', '\n'};
    EXPECT_EQ(dos::fwrite(bytes, 1, 2, f), 2u);
    EXPECT_EQ(dos::fclose(f), 0);
    // Nothing is translated on writing: a bare LF gains no CR, the CR LF from fprintf stays one
    // pair, and Ctrl-Z is plain data. The result is 11 bytes, so leftovers of the first 100 would
    // show.
    EXPECT_EQ(get("OUT.TXT"), std::string("a\nb\n42\r\nz\x1a\n")) << mode;
  }
  dos::File* f = dos::fopen("out.txt", "a");  // append keeps, "w" truncated each time
  ASSERT_NE(f, nullptr);
  dos::fputs("+", f);
  dos::fclose(f);
  // The "+" lands after the Ctrl-Z and LF: appending goes to the real end of the file, not to the
  // text end that a reader would meet.
  EXPECT_EQ(get("OUT.TXT"), std::string("a\nb\n42\r\nz\x1a\n+"));
}

TEST_F(DosStream, SameFile) {
  put("A.TXT", "a");
  put("B.TXT", "b");
  dos::File* f = dos::fopen("a.txt", "r");
  ASSERT_NE(f, nullptr);
  // The match is on the file reached, not on the spelling, so case and a detour through SUB make
  // no difference.
  EXPECT_TRUE(dos::same_file(f, "A.TXT"));
  EXPECT_TRUE(dos::same_file(f, "C:\\SUB\\..\\a.txt"));
  EXPECT_FALSE(dos::same_file(f, "B.TXT"));
  EXPECT_FALSE(dos::same_file(f, "MISSING.TXT"));
  EXPECT_FALSE(dos::same_file(f, "SUB"));
  EXPECT_FALSE(dos::same_file(f, "NUL"));
  dos::File* nul = dos::fopen("NUL", "w");
  // NUL is no file, so even a stream open on it doesn't match its own name.
  EXPECT_FALSE(dos::same_file(nul, "NUL"));
  dos::fclose(f);
  dos::fclose(nul);
}

TEST_F(DosStream, CloseAllFlushesEveryStream) {
  put("old.txt", "old");
  dos::File* a = dos::fopen("a.txt", "w");
  dos::File* b = dos::fopen("sub\\b.txt", "wb");
  dos::File* u = dos::fopen("old.txt", "a");
  dos::File* r = dos::fopen("old.txt", "r");
  ASSERT_TRUE(a && b && u && r);
  dos::fputs("first", a);
  dos::fputs("second", b);
  dos::fputs("+", u);
  EXPECT_EQ(get("old.txt"), "old");  // still buffered
  // This closes the streams as well as flushing them, so a, b, u and r must not be used as open
  // streams afterwards.
  dos::close_all();
  EXPECT_EQ(get("A.TXT"), "first");
  EXPECT_EQ(get("SUB/B.TXT"), "second");
  EXPECT_EQ(get("old.txt"), "old+");
  EXPECT_EQ(dos::fclose(a), EOF);  // already closed: refused, not freed twice
}

TEST_F(DosStream, AStreamOpenedAfterOneClosedStartsAfresh) {
  // The record of a closed stream serves the next one opened: nothing of
  // the old stream's state may reach the new one.
  put("a.txt", "a\x1a" "after");
  put("b.txt", "bb\r\nb");
  dos::File* a = dos::fopen("a.txt", "r+");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(drain(a), "a");  // Ctrl-Z met
  EXPECT_EQ(dos::ungetc('q', a), 'q');
  EXPECT_EQ(dos::fwrite("zz", 1, 2, a), 2u);  // changed, not yet written
  EXPECT_EQ(dos::fclose(a), 0);
  // Reading stopped at offset 1, on the Ctrl-Z. The write drops the pushed-back 'q' and starts
  // there, so "zz" replaces the Ctrl-Z and the 'a' of "after".
  EXPECT_EQ(get("a.txt"), "azzfter");
  for (const char* mode : {"rb", "r"}) {
    dos::File* b = dos::fopen("b.txt", mode);
    ASSERT_NE(b, nullptr);
    // The old stream had met its end, held a pushed-back character and could write; each check
    // from here to the refused fwrite would catch one of these carried over.
    EXPECT_EQ(dos::feof(b), 0);
    EXPECT_EQ(dos::ferror(b), 0);
    EXPECT_EQ(dos::ftell(b), 0);
    EXPECT_EQ(drain(b), mode[1] == 'b' ? "bb\r\nb" : "bb\nb") << mode;
    EXPECT_EQ(dos::fwrite("x", 1, 1, b), 0u);  // read only
    EXPECT_EQ(dos::fclose(b), 0);
  }
  EXPECT_EQ(get("b.txt"), "bb\r\nb");
}

TEST_F(DosStream, NullStreamIsHarmless) {
  char buf[4];
  // Each call reports failure in its own way: EOF, a null pointer, a count of 0, or -1.
  EXPECT_EQ(dos::fgetc(nullptr), EOF);
  EXPECT_EQ(dos::fputc('a', nullptr), EOF);
  EXPECT_EQ(dos::fputs("a", nullptr), EOF);
  EXPECT_EQ(dos::fgets(buf, 4, nullptr), nullptr);
  EXPECT_EQ(dos::fread(buf, 1, 4, nullptr), 0u);
  EXPECT_EQ(dos::fwrite(buf, 1, 4, nullptr), 0u);
  EXPECT_EQ(dos::fprintf(nullptr, "%d", 1), -1);
  EXPECT_EQ(dos::fseek(nullptr, 0, SEEK_SET), -1);
  EXPECT_EQ(dos::ftell(nullptr), -1);
  EXPECT_EQ(dos::fclose(nullptr), EOF);
  EXPECT_FALSE(dos::same_file(nullptr, "X"));
}

}  // namespace
