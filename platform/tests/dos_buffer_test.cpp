// Buffered streams: the text rules across buffer boundaries, positions, and
// mixed reading, writing and seeking checked against a plain model of the
// file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>

#include "platform/tests/dos_fixture.h"

namespace {

using DosBuffer = DosFixture;

// What text mode makes of raw bytes: CR LF as LF, the end at Ctrl-Z.
std::string text_of(const std::string& raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\x1a') break;
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out.push_back(raw[i]);
  }
  return out;
}

// Lines of CR LF, lone CRs and LFs, with CRs at every offset around the
// first blocks' ends (4096 and the reads after it), and a Ctrl-Z far on.
std::string awkward_text() {
  std::string raw;
  std::mt19937 rng(7);
  while (raw.size() < 200000) {
    const int k = static_cast<int>(rng() % 90);
    raw.append(static_cast<std::size_t>(k), static_cast<char>('a' + rng() % 26));
    raw += (rng() % 5 == 0) ? "\r" : (rng() % 2 ? "\r\n" : "\n");
  }
  for (std::size_t at : {4095u, 4096u, 12287u, 28671u, 61439u, 126975u}) {
    raw[at] = '\r';
    raw[at + 1] = '\n';
  }
  raw[150001] = '\x1a';
  return raw;
}

TEST_F(DosBuffer, TextRulesHoldAcrossBlocksWhateverTheReadingCall) {
  const std::string raw = awkward_text();
  put("t.txt", raw);
  const std::string want = text_of(raw);
  // fgetc, fgets of several widths, fread of several sizes, and all mixed.
  for (int way = 0; way < 4; ++way) {
    dos::File* f = dos::fopen("T.TXT", "r");
    ASSERT_NE(f, nullptr);
    std::string got;
    std::mt19937 rng(static_cast<unsigned>(way));
    for (;;) {
      const int pick = way < 3 ? way : static_cast<int>(rng() % 3);
      if (pick == 0) {
        const int ch = dos::fgetc(f);
        if (ch == EOF) break;
        got.push_back(static_cast<char>(ch));
      } else if (pick == 1) {
        char line[300];
        if (!dos::fgets(line, 2 + static_cast<int>(rng() % 298), f)) break;
        got += line;
      } else {
        char block[9000];
        const std::size_t n = dos::fread(block, 1, 1 + rng() % sizeof block, f);
        if (n == 0) break;
        got.append(block, n);
      }
    }
    EXPECT_TRUE(dos::feof(f)) << way;
    EXPECT_EQ(dos::ftell(f), 150001) << way;  // at the Ctrl-Z, which stays unread
    EXPECT_EQ(got.size(), want.size()) << way;
    EXPECT_TRUE(got == want) << way;
    dos::fclose(f);
  }
}

TEST_F(DosBuffer, TextPositionsFromFtellLeadBackToTheSameLine) {
  const std::string raw = awkward_text();
  put("t.txt", raw);
  dos::File* f = dos::fopen("T.TXT", "rt");
  ASSERT_NE(f, nullptr);
  std::vector<std::pair<long, std::string>> lines;
  char line[256];
  for (long at = dos::ftell(f); dos::fgets(line, sizeof line, f); at = dos::ftell(f)) lines.emplace_back(at, line);
  ASSERT_GT(lines.size(), 1000u);
  std::mt19937 rng(3);
  for (int k = 0; k < 300; ++k) {
    const auto& [at, text] = lines[rng() % lines.size()];
    ASSERT_EQ(dos::fseek(f, at, SEEK_SET), 0);
    ASSERT_NE(dos::fgets(line, sizeof line, f), nullptr);
    EXPECT_EQ(line, text) << at;
  }
  dos::fclose(f);
}

TEST_F(DosBuffer, MixedReadsWritesAndSeeksMatchAPlainModel) {
  // Binary update and append streams against a string that does the same.
  for (const char* mode : {"r+b", "w+b", "a+b"}) {
    SCOPED_TRACE(mode);
    std::string model(300000, '\0');
    for (std::size_t i = 0; i < model.size(); ++i) model[i] = static_cast<char>(i * 31 % 251);
    put("m.dat", model);
    dos::File* f = dos::fopen("M.DAT", mode);
    ASSERT_NE(f, nullptr);
    const bool append = mode[0] == 'a';
    if (mode[0] == 'w') model.clear();
    long at = append ? static_cast<long>(model.size()) : 0;
    std::mt19937 rng(11);
    for (int step = 0; step < 3000; ++step) {
      const unsigned op = rng() % 6;
      if (op == 0) {  // seek somewhere, also past the buffer and the end
        const long to = static_cast<long>(rng() % (model.size() + 100000));
        ASSERT_EQ(dos::fseek(f, to, SEEK_SET), 0);
        at = to;
      } else if (op == 1) {  // a short hop back, as after a failed match
        const long back = std::min<long>(at, static_cast<long>(rng() % 20));
        ASSERT_EQ(dos::fseek(f, -back, SEEK_CUR), 0);
        at -= back;
      } else if (op <= 3) {  // read
        std::string block(op == 2 ? 1 + rng() % 16 : 1 + rng() % 100000, '\0');
        const std::size_t n = dos::fread(block.data(), 1, block.size(), f);
        const std::size_t have = at < static_cast<long>(model.size()) ? model.size() - static_cast<std::size_t>(at) : 0;
        ASSERT_EQ(n, std::min(block.size(), have)) << step;
        ASSERT_TRUE(n == 0 || block.compare(0, n, model, static_cast<std::size_t>(at), n) == 0) << step;
        at += static_cast<long>(n);
      } else {  // write
        std::string block(op == 4 ? 1 + rng() % 16 : 1 + rng() % 70000, static_cast<char>('A' + step % 26));
        if (op == 4 && rng() % 2) {
          ASSERT_EQ(dos::fputc(block[0], f), block[0]);
          block.resize(1);
        } else {
          ASSERT_EQ(dos::fwrite(block.data(), 1, block.size(), f), block.size());
        }
        if (append) at = static_cast<long>(model.size());
        if (static_cast<std::size_t>(at) > model.size()) model.resize(static_cast<std::size_t>(at), '\0');
        model.replace(static_cast<std::size_t>(at), std::min(block.size(), model.size() - static_cast<std::size_t>(at)),
                      block);
        at += static_cast<long>(block.size());
      }
      ASSERT_EQ(dos::ftell(f), at) << step;
    }
    ASSERT_EQ(dos::fclose(f), 0);
    const std::string file = get("m.dat");
    EXPECT_EQ(file.size(), model.size());
    EXPECT_TRUE(file == model);
  }
}

TEST_F(DosBuffer, PushedBackBytesAndTheEndOfTheFile) {
  put("p.txt", "ab\r\ncd");
  dos::File* f = dos::fopen("P.TXT", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dos::fgetc(f), 'a');
  EXPECT_EQ(dos::ungetc('a', f), 'a');  // the byte read last
  EXPECT_EQ(dos::ftell(f), 0);
  char line[8];
  ASSERT_NE(dos::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "ab\n");
  EXPECT_EQ(dos::ungetc('Q', f), 'Q');  // another byte: read next, then the rest
  EXPECT_EQ(dos::ftell(f), 3);
  char rest[8] = {};
  EXPECT_EQ(dos::fread(rest, 1, sizeof rest, f), 3u);
  EXPECT_STREQ(rest, "Qcd");
  EXPECT_TRUE(dos::feof(f));
  EXPECT_EQ(dos::fgetc(f), EOF);
  EXPECT_FALSE(dos::ferror(f));
  // Reading a stream opened only for writing is an error, not a crash.
  dos::File* w = dos::fopen("W.TXT", "w");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(dos::fgetc(w), EOF);
  EXPECT_TRUE(dos::ferror(w));
  EXPECT_EQ(dos::fputs("x", w), 0);
  EXPECT_EQ(dos::fclose(w), 0);
  EXPECT_EQ(get("W.TXT"), "x");
  dos::fclose(f);
}

// A read that came back short marks the end of the file: reading on there
// asks nothing more of the file, but a write of this process (through any
// stream) and a seek away from the bytes read bring back what the file holds.
TEST_F(DosBuffer, TheEndAShortReadFoundGivesWayToWritesAndSeeks) {
  put("e.dat", "abc");
  dos::File* f = dos::fopen("E.DAT", "rb");
  ASSERT_NE(f, nullptr);
  char got[16] = {};
  EXPECT_EQ(dos::fread(got, 1, 10, f), 3u);
  EXPECT_TRUE(dos::feof(f));
  EXPECT_EQ(dos::fread(got, 1, 10, f), 0u);
  // Another stream appends: the first reads on from where it stood.
  dos::File* g = dos::fopen("E.DAT", "ab");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(dos::fputs("de", g), 0);
  EXPECT_EQ(dos::fclose(g), 0);
  ASSERT_EQ(dos::fseek(f, 0, SEEK_CUR), 0);
  EXPECT_EQ(dos::fread(got, 1, 10, f), 2u);
  EXPECT_EQ(std::string(got, 2), "de");
  // The stream itself writes past the end it found, then reads it back.
  dos::File* u = dos::fopen("E.DAT", "r+b");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(dos::fread(got, 1, 10, u), 5u);
  ASSERT_EQ(dos::fseek(u, 0, SEEK_CUR), 0);
  EXPECT_EQ(dos::fwrite("fg", 1, 2, u), 2u);
  ASSERT_EQ(dos::fseek(u, 3, SEEK_SET), 0);
  EXPECT_EQ(dos::fread(got, 1, 10, u), 4u);
  EXPECT_EQ(std::string(got, 4), "defg");
  EXPECT_EQ(dos::fclose(u), 0);
  // Changed from outside, the file is read again after a seek away.
  put("e.dat", std::string(70000, 'z'));
  ASSERT_EQ(dos::fseek(f, 0, SEEK_SET), 0);
  std::string all(80000, '\0');
  EXPECT_EQ(dos::fread(all.data(), 1, all.size(), f), 70000u);
  EXPECT_EQ(all.substr(0, 70000), std::string(70000, 'z'));
  EXPECT_TRUE(dos::feof(f));
  dos::fclose(f);
}

// A seek that leaves the stream where it stands keeps the bytes read
// ahead (a matrix is read value by value, each with a seek to where the
// last one ended); any other seek reads what the file holds now, and after
// either the stream reads on past its end when the file grew.
TEST_F(DosBuffer, OnlyASeekToWhereTheStreamStandsKeepsWhatWasReadAhead) {
  put("k.dat", std::string(100, 'a'));
  dos::File* f = dos::fopen("K.DAT", "rb");
  ASSERT_NE(f, nullptr);
  char got[200] = {};
  ASSERT_EQ(dos::fread(got, 1, 10, f), 10u);
  put("k.dat", std::string(50, 'a') + std::string(50, 'b'));  // another program changes it
  ASSERT_EQ(dos::fseek(f, 10, SEEK_SET), 0);
  ASSERT_EQ(dos::fread(got, 1, 50, f), 50u);
  EXPECT_EQ(std::string(got, 50), std::string(50, 'a'));  // as read ahead
  ASSERT_EQ(dos::fseek(f, 50, SEEK_SET), 0);
  EXPECT_EQ(dos::fgetc(f), 'b');  // moved: read afresh
  ASSERT_EQ(dos::fseek(f, 0, SEEK_END), 0);
  EXPECT_EQ(dos::fgetc(f), EOF);
  std::ofstream(c + "/k.dat", std::ios::binary | std::ios::app) << "cd";
  ASSERT_EQ(dos::fseek(f, 0, SEEK_CUR), 0);
  EXPECT_EQ(dos::fread(got, 1, sizeof got, f), 2u);
  EXPECT_EQ(std::string(got, 2), "cd");
  dos::fclose(f);
}

}  // namespace
