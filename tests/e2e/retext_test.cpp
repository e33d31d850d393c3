/*
 * Runs RETEXT inside melta on small edit fields and checks the bytes of the file it writes, the
 * message it shows and the files it leaves behind. A test builds its field from a command and a
 * conversion list, puts the input into a scratch folder, starts melta there and then compares
 * files and screen rows. Expected results are written out by hand, taken from the help text, or
 * computed by a second, plain converter. The write-failure test also changes a limit and a signal
 * setting of the test process itself, which the programs it starts inherit, so both have to be put
 * back.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::Scratch;
using e2e::screen_row;

// Field lines of a command followed by lines below it (control column
// blank).
std::vector<std::string> field(const std::string& command, const std::vector<std::string>& below) {
  std::vector<std::string> lines = {" " + command};
  for (const std::string& l : below) lines.push_back(" " + l);
  return lines;
}

// The list lines for entries, with header and END.
std::vector<std::string> list(const std::vector<std::string>& entries) {
  // The header adds one line in front of the entries, so entries[i] lands on edit line i + 3 when
  // field() puts the list under a command.
  std::vector<std::string> lines = {"CONVERSIONS"};
  lines.insert(lines.end(), entries.begin(), entries.end());
  lines.push_back("END");
  return lines;
}

// Host files of the scratch folder's top level, without the run's own.
std::vector<std::string> files_in(const Scratch& s) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(s.dir)) {
    const std::string n = e.path().filename().string();
    // Names with a leading dot and FIELD.TXT belong to the run. Folders are kept in the result, so
    // a test that creates one has to expect its name too.
    if (n[0] != '.' && n != "FIELD.TXT") names.push_back(n);
  }
  // The directory iterator gives no fixed order; sorted names can be compared with a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

// Started directly instead of by melta, the program prints its notice and still ends with code 0.
TEST(Retext, RefusesToRunWithoutTheHost) {
  Scratch s;
  e2e::Run r = e2e::run_program(s, "retext", {});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "This program can be used as a MELTA 77K module only.\n");
}

TEST(Retext, TheHelpsExampleConvertsAsItShows) {
  Scratch s;
  e2e::Run help = e2e::run_melta(s, {" RETEXT TXT1.TXT"}, {"--keys", "{ENTER}"});
  EXPECT_EQ(help.code, 0) << help.err;
  EXPECT_EQ(screen_row(help.screen, 3), "RETEXT <ascii_file>,<converted_file>");
  // The second page loaded into the edit field is the example to run.
  e2e::Run load = e2e::run_melta(s, {" RETEXT"}, {"--keys", " +"});
  EXPECT_EQ(load.code, 0) << load.err;
  std::vector<std::string> lines;
  for (int j = 2; j < 40; ++j) {
    const std::string l = e2e::field_line(load.field, j);
    lines.push_back(l.empty() ? l : l.substr(1));
  }
  // Gives the index of the first line that equals the text exactly, or lines.size() when there is
  // none.
  const auto at = [&](const std::string& text) {
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), text) - lines.begin());
  };
  const std::size_t exp = at("EXPLINES CUR+1,CUR+3,TXT1.TXT"), cmd = at("RETEXT TXT1.TXT,TXT2.TXT"),
                    end = at("END"), imp = at("IMPLINES TXT2.TXT");
  ASSERT_LT(imp + 3, lines.size() + 1);
  // Stands in for the EXPLINES step of the example: the three lines after that command become the
  // input file.
  s.write("TXT1.TXT", lines[exp + 1] + "\n" + lines[exp + 2] + "\n" + lines[exp + 3] + "\n");
  // Takes the lines from the RETEXT command through END; the + 1 is there because the end iterator
  // is exclusive. Each line then gets its blank control column back.
  std::vector<std::string> example(lines.begin() + static_cast<long>(cmd), lines.begin() + static_cast<long>(end) + 1);
  for (std::string& l : example) l = " " + l;
  e2e::Run run = e2e::run_melta(s, example);
  EXPECT_EQ(run.code, 0) << run.err;
  // The help prints the expected result itself, as the three lines below IMPLINES.
  EXPECT_EQ(s.read("TXT2.TXT"), lines[imp + 1] + "\n" + lines[imp + 2] + "\n" + lines[imp + 3] + "\n");
  EXPECT_EQ(lines[imp + 2], "three three three three 112222222222222::::::::::");
  // Nothing is written into the edit field, nothing shown.
  EXPECT_EQ(run.field, e2e::field_text(example));
  EXPECT_EQ(screen_row(run.screen, 3), "    2   CONVERSIONS:");
}

TEST(Retext, ConversionsApplyInListOrderToEveryByte) {
  struct Case {
    const char* what;
    std::vector<std::string> below;
    // Strings with a length, not C strings, because some cases hold NUL bytes that would cut a C
    // string short.
    std::string in, out;
  };
  // At each input position the first matching entry in list order applies, and its output is not
  // converted again: with A to B and B to C, AB gives BC, not CC. The order also beats length:
  // with "ab" listed before "abc", abcab gives XcX. Character codes keep their low 8 bits, so
  // char(300) is 300 - 256 = 44, the comma.
  const Case cases[] = {
      {"empty input", list({"R a b"}), "", ""},
      {"first entry wins, once", list({"R A B", "R B C"}), "AB", "BC"},
      {"shorter text first", list({"T \"ab\" \"X\"", "T \"abc\" \"Y\""}), "abcab", "XcX"},
      {"text running into the end", list({"T \"abc\" \"X\"", "R b B"}), "xab", "xaB"},
      {"text after a failed text", list({"T \"aab\" \"X\"", "T \"ab\" \"Y\""}), "aab aac ab", "X aac Y"},
      {"national letters", list({"T \"\x84x\" \"ae\"", "R \x94 o"}), "\x84x\x84\x94", "ae\x84o"},
      {"control characters", list({"D char(13)", "R char(9) char(32)"}), "a\tb\r\nc\r\n", "a b\nc\n"},
      {"char( low 8 bits, no parenthesis", list({"R char(300) ;", "R char(59 :"}), "a,b;", "a;b:"},
      {"all 256 bytes", list({"R char(255) char(0)", "R char(0) char(255)"}), std::string("\xFF\0x", 3),
       std::string("\0\xFFx", 3)},
      {"lower-case t and d replace", list({"t x y", "d q r"}), "xqt", "yrt"},
      {"empty replacement text", list({"T \"--\" \"\"", "D -"}), "a---b", "ab"},
      {"empty text matches nothing", list({"T \"\" \"Z\""}), std::string("a\0b", 3), std::string("a\0b", 3)},
      {"header with a colon", {"CONVERSIONS:", "R a b"}, "a", "b"},
      {"words before the header", {"text above", "", "CONVERSIONS", "R a b", "END", "R b c"}, "ab", "bb"},
      {"an empty line ends the list", {"CONVERSIONS", "R a b", "", "R c d"}, "ac", "bc"},
      {"texts with blanks", list({"T \"a b\"ignored\"c  d\"", "R , ;"}), "a b,", "c  d;"},
      {"TEXTLIMIT=*", {"TEXTLIMIT=*", "CONVERSIONS", "T *say \"hi\"* *\"* *more*", "END"}, "say \"hi\"!", "\"!"},
      {"empty TEXTLIMIT is a blank", {"TEXTLIMIT=", "CONVERSIONS", "T abc  XY ", "END"}, "abcabd", "XYabd"},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.write("IN.TXT", c.in);
    e2e::Run r = e2e::run_melta(s, field("RETEXT IN.TXT,OUT.TXT", c.below), {"--cp437"});
    EXPECT_EQ(r.code, 0) << c.what << r.err;
    EXPECT_EQ(s.read("OUT.TXT"), c.out) << c.what;
    EXPECT_EQ(s.read("IN.TXT"), c.in) << c.what;
  }
}

TEST(Retext, CharacterListsConvertEveryByteOfLongInputs) {
  // Lists without text entries convert many bytes at a time: inputs of
  // lengths about the steps of that and of the input's blocks (64 KB), of
  // bytes of every value, give what converting byte after byte gives, with
  // and without deletions and with a text entry in the list.
  struct Case {
    const char* what;
    std::vector<std::string> entries;
  };
  // The order matters: convert() below picks its rules by the index into this array. The lists
  // feed one entry's output to another on purpose. In the first, 0 becomes 255, 255 becomes z and
  // z becomes 0; in the second, 255 becomes b although b itself is deleted. A byte converted twice
  // would show up.
  const Case cases[] = {
      {"replacements", {"R a A", "R char(0) char(255)", "R char(255) z", "R z char(0)"}},
      {"replacements and deletions", {"R a A", "D char(0)", "D b", "R char(255) b"}},
      {"with a text entry", {"R a A", "T \"xy\" \"\"", "R char(255) char(0)"}},
  };
  // What the three lists make of a byte (x followed by y is the text).
  const auto convert = [](int which, const std::string& in) {
    std::string out;
    for (std::size_t k = 0; k < in.size(); ++k) {
      const unsigned char c = static_cast<unsigned char>(in[k]);
      // An x as the last byte has no y after it and is kept. On a match, this ++k and the loop's
      // own step past both bytes.
      if (which == 2 && c == 'x' && k + 1 < in.size() && in[k + 1] == 'y') {
        ++k;
        continue;
      }
      if (c == 'a') out += 'A';
      else if (which == 0 && c == 0) out += '\xFF';
      else if (which == 0 && c == 0xFF) out += 'z';
      else if (which == 0 && c == 'z') out += '\0';
      else if (which == 1 && (c == 0 || c == 'b')) continue;
      else if (which == 1 && c == 0xFF) out += 'b';
      else if (which == 2 && c == 0xFF) out += '\0';
      else out += static_cast<char>(c);
    }
    return out;
  };
  // A generator with a fixed seed, so every run tests the same bytes. The unsigned state wraps at
  // 32 bits, and the top 8 bits are taken because the low bits of such a generator repeat after
  // short periods. The first state is 3429651764, which gives the byte 204. The 196628 bytes made
  // are enough for the longest input, 196627.
  std::string bytes;
  for (std::uint32_t state = 7; bytes.size() < 3 * 65536 + 20;) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 24);
  }
  for (int which = 0; which < 3; ++which) {
    // The lengths lie on and beside 8 and 65536. The last one is three whole blocks and 19 bytes,
    // so it also ends off a step of 8. With three lists this makes 27 runs, each on a prefix of
    // the same bytes.
    for (std::size_t length : {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9}, std::size_t{17},
                               std::size_t{65535}, std::size_t{65536}, std::size_t{65537}, 3 * std::size_t{65536} + 19}) {
      Scratch s;
      const std::string in = bytes.substr(0, length);
      s.write("IN.TXT", in);
      e2e::Run r = e2e::run_melta(s, field("RETEXT IN.TXT,OUT.TXT", list(cases[which].entries)), {"--cp437"});
      EXPECT_EQ(r.code, 0) << cases[which].what << r.err;
      EXPECT_EQ(s.read("OUT.TXT"), convert(which, in)) << cases[which].what << " " << length;
    }
  }
}

TEST(Retext, ErrorsAreShownAndNothingIsConverted) {
  struct Case {
    const char* what;
    std::string command;
    std::vector<std::string> below;
    std::string message;
  };
  const Case cases[] = {
      {"no list", "RETEXT IN.TXT,OUT.TXT", {"R a b", "END"}, "CONVERSIONS list not found!"},
      {"lower-case header", "RETEXT IN.TXT,OUT.TXT", {"conversions", "R a b"}, "CONVERSIONS list not found!"},
      {"list above the command", "RETEXT IN.TXT,OUT.TXT", {}, "CONVERSIONS list not found!"},
      {"missing limiter", "RETEXT IN.TXT,OUT.TXT", list({"R a b", "T \"a\" \"b"}),
       "Text limit character `\"' missing on edit line 4!"},
      {"missing other limiter", "RETEXT IN.TXT,OUT.TXT TEXTLIMIT=#", list({"T \"a\" \"b\""}),
       "Text limit character `#' missing on edit line 3!"},
      {"replacement without its character", "RETEXT IN.TXT,OUT.TXT", list({"R a"}),
       "Conversion incomplete on edit line 3!"},
      {"deletion without its character", "RETEXT IN.TXT,OUT.TXT", list({"D"}), "Conversion incomplete on edit line 3!"},
      {"missing input", "RETEXT NOSUCH.TXT,OUT.TXT", list({"R a b"}), "Cannot open text file C:\\NOSUCH.TXT!"},
      {"input as output", "RETEXT IN.TXT,.\\in.txt", list({"R a b"}), "Cannot convert .\\in.txt onto itself!"},
      {"read-only output", "RETEXT IN.TXT,RO.TXT", list({"R a b"}), "Cannot open text file C:\\RO.TXT!"},
      {"directory as output", "RETEXT IN.TXT,SUB", list({"R a b"}), "Cannot open text file C:\\SUB!"},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.write("IN.TXT", "abc");
    // Known contents in both possible targets show whether a refused command touched them.
    s.write("OUT.TXT", "keep");
    s.write("RO.TXT", "protected");
    chmod(s.path("RO.TXT").c_str(), 0444);
    std::filesystem::create_directory(s.path("SUB"));
    std::vector<std::string> lines = field(c.command, c.below);
    if (std::string(c.what) == "list above the command") lines = {" CONVERSIONS", " R a b", " END", " " + c.command};
    e2e::Run r = e2e::run_melta(s, lines, {"--keys", "x"});
    EXPECT_EQ(r.code, 0) << c.what << r.err;
    const int row = std::string(c.what) == "list above the command" ? 6 : 3;
    // The rows are written over the window's lines, not cleared.
    EXPECT_EQ(screen_row(r.screen, row).substr(0, c.message.size()), c.message) << c.what;
    EXPECT_EQ(screen_row(r.screen, row + 1).substr(0, 14), "Press any key!") << c.what;
    EXPECT_EQ(s.read("IN.TXT"), "abc") << c.what;
    EXPECT_EQ(s.read("OUT.TXT"), "keep") << c.what;
    EXPECT_EQ(s.read("RO.TXT"), "protected") << c.what;
    // The complete list of names also shows that no temporary file stays behind and that
    // NOSUCH.TXT was not created.
    EXPECT_EQ(files_in(s), (std::vector<std::string>{"IN.TXT", "OUT.TXT", "RO.TXT", "SUB"})) << c.what;
  }
}

TEST(Retext, TheListStaysWithinItsLimits) {
  std::vector<std::string> many = {"CONVERSIONS"}, long_texts = {"CONVERSIONS"};
  for (int i = 0; i < 501; ++i) many.push_back("R a b");
  // 320 entries of 2 x 99 characters and their NULs hold 64000 bytes; the
  // next one does not fit.
  for (int i = 0; i < 321; ++i) long_texts.push_back("T \"" + std::string(99, 'x') + "\" \"" + std::string(99, 'y') + "\"");
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {many, "More than 500 conversions on edit line 503!"},
      {long_texts, "Conversion texts too long on edit line 323!"},
  };
  for (const auto& [below, message] : cases) {
    Scratch s;
    s.write("IN.TXT", "abc");
    std::vector<std::string> lines = field("RETEXT IN.TXT,OUT.TXT", below);
    e2e::Run r = e2e::run_melta(s, lines, {"--keys", "x"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(screen_row(r.screen, 3), message);
    // OUT.TXT must not exist yet, or the check after the second run would prove nothing.
    EXPECT_FALSE(s.exists("OUT.TXT"));
    // One entry fewer is a whole list.
    lines.pop_back();
    // END takes the place of the entry that was too many, which leaves exactly 500 short entries
    // or 320 long ones.
    lines.push_back(" END");
    r = e2e::run_melta(s, lines);
    EXPECT_EQ(r.code, 0) << message << r.err;
    EXPECT_TRUE(s.exists("OUT.TXT")) << message;
  }
}

TEST(Retext, TheListEndsAtTheEditLineLimit) {
  Scratch s;
  s.write("IN.TXT", "abc");
  // The limit line is read as an entry; nothing below it is.
  e2e::Run r = e2e::run_melta(s, field("RETEXT IN.TXT,OUT.TXT", {"CONVERSIONS", "R a x", "R b y", "R c z"}),
                              {"--host", "edit_line_limit=4"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.read("OUT.TXT"), "xyc");
  // A header on the limit line is no header.
  r = e2e::run_melta(s, field("RETEXT IN.TXT,OUT.TXT", {"text", "CONVERSIONS", "R a x"}),
                     {"--host", "edit_line_limit=3", "--keys", "x"});
  EXPECT_EQ(screen_row(r.screen, 3), "CONVERSIONS list not found!");
}

TEST(Retext, AnExistingFileIsReplacedOnlyByAWholeConversion) {
  Scratch s;
  // Longer than the new contents, so that old bytes left after "Short" would be noticed.
  s.write("OUT.TXT", "old contents");
  s.write("IN.TXT", "short");
  e2e::Run r = e2e::run_melta(s, field("RETEXT IN.TXT,OUT.TXT", list({"R s S"})));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(s.read("OUT.TXT"), "Short");
  EXPECT_EQ(files_in(s), (std::vector<std::string>{"IN.TXT", "OUT.TXT"}));

  // A write that fails half way (the file size limit) leaves the old file.
  const std::string big(3 << 20, 'a');
  s.write("IN.TXT", big);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without privileges.
  small.rlim_cur = 2 << 20;
  // By default this signal ends a process that writes past the limit. When it is ignored, the
  // write fails with an error instead, which the module can report. Programs started from here
  // inherit both the ignored signal and the limit.
  signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  r = e2e::run_melta(s, field("RETEXT IN.TXT,OUT.TXT", list({"R a b"})), {"--keys", "x"});
  // Restored before the checks, so that the rest of the test process works under its usual limit.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(screen_row(r.screen, 3), "Write error on C:\\OUT.TXT!") << r.err;
  // The contents from the first conversion above, not from the start of the test.
  EXPECT_EQ(s.read("OUT.TXT"), "Short");
  EXPECT_EQ(files_in(s), (std::vector<std::string>{"IN.TXT", "OUT.TXT"}));
  // A new file that fails is not left behind.
  setrlimit(RLIMIT_FSIZE, &small);
  signal(SIGXFSZ, SIG_IGN);
  r = e2e::run_melta(s, field("RETEXT IN.TXT,NEW.TXT", list({"R a b"})), {"--keys", "x"});
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(screen_row(r.screen, 3), "Write error on C:\\NEW.TXT!") << r.err;
  EXPECT_EQ(files_in(s), (std::vector<std::string>{"IN.TXT", "OUT.TXT"}));
}

TEST(Retext, PlainNamesAreTakenInTheDataPath) {
  Scratch s;
  std::filesystem::create_directories(s.path("c/SUB"));
  std::filesystem::create_directories(s.path("a"));
  s.write("c/SUB/IN.TXT", "x1");
  s.write("c/TOP.TXT", "x2");
  s.write("a/X.TXT", "x3");
  // C: and A: are separate host folders and the data path is C:\SUB\, so a name looked up in the
  // wrong place finds no input.
  const std::vector<std::string> drives = {"--drive", "C=" + s.path("c"), "--drive", "A=" + s.path("a"), "--path",
                                           "C:\\SUB\\"};
  struct Case {
    const char* command;
    const char* out_file;
    const char* out;
  };
  const Case cases[] = {
      {"RETEXT IN.TXT,OUT.TXT", "c/SUB/OUT.TXT", "X1"},
      {"RETEXT \\TOP.TXT,..\\OUT2.TXT", "c/OUT2.TXT", "X2"},
      {"RETEXT A:X.TXT,A:Y.TXT", "a/Y.TXT", "X3"},
  };
  for (const Case& c : cases) {
    // The cases share one scratch folder; each writes an output name of its own, so no case can
    // pass on the file of another.
    e2e::Run r = e2e::run_melta(s, field(c.command, list({"R x X"})), drives);
    EXPECT_EQ(r.code, 0) << c.command << r.err;
    EXPECT_EQ(s.read(c.out_file), c.out) << c.command;
  }
}

}  // namespace
