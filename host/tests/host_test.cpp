// Key notation, edit-field files and the host table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "host/field.h"
#include "host/keyspec.h"
#include "host/table.h"
#include "platform/host_objects.h"
#include "platform/image.h"
#include "platform/keyboard.h"

namespace {

TEST(KeyNotation, NamedAndPlainKeys) {
  std::vector<std::uint16_t> k;
  std::string err;
  ASSERT_TRUE(host::keys_parse("a {ENTER}{F10}{CODE 0}{CODE 255}{UP}", k, err)) << err;
  const std::vector<std::uint16_t> expected = {
      pc::key_word('a', 0), pc::key_word(' ', pc::scan::kSpace), pc::key_word(13, pc::scan::kEnter),
      pc::key_word(0, pc::scan::kF10), pc::key_word(0, 0), pc::key_word(255, 0), pc::key_word(0, pc::scan::kUp)};
  EXPECT_EQ(k, expected);
  for (const char* bad : {"{F11}", "{CODE 256}", "{enter}", "{ENTER", "{}", "{CODE -1}"}) {
    std::vector<std::uint16_t> out;
    EXPECT_FALSE(host::keys_parse(bad, out, err)) << bad;
  }
}

std::string temp_file(const std::string& contents) {
  char name[] = "/tmp/melta-field-XXXXXX";
  int fd = mkstemp(name);
  close(fd);
  std::ofstream(name, std::ios::binary) << contents;
  return name;
}

TEST(EditFieldFile, PlainTextGrowsToItsLongestLine) {
  const std::string path = temp_file("A first\r\n\n" + std::string(100, 'x') + "\n");
  host::EditFieldDoc doc;
  std::string err;
  ASSERT_TRUE(host::field_load(path, 81, doc, err)) << err;
  EXPECT_FALSE(doc.record_format);
  EXPECT_EQ(doc.line_width, 100);
  ASSERT_EQ(doc.lines.size(), 3u);
  EXPECT_EQ(doc.lines[0].substr(0, 8), "A first ");
  EXPECT_EQ(doc.lines[1], std::string(100, ' '));
  std::remove(path.c_str());
  const std::string wide = temp_file(std::string(256, 'y'));
  EXPECT_FALSE(host::field_load(wide, 81, doc, err));
  std::remove(wide.c_str());
}

TEST(EditFieldFile, RecordHeadersAreChecked) {
  for (const std::string& bad : {std::string("MELTA77ED 300 1") + std::string(300, ' '),
                                 std::string("MELTA77ED 20 5   ") + std::string(23, ' '),
                                 std::string("MELTA77ED x y") + std::string(20, ' ')}) {
    const std::string path = temp_file(bad);
    host::EditFieldDoc doc;
    std::string err;
    EXPECT_FALSE(host::field_load(path, 81, doc, err)) << bad.substr(0, 18);
    std::remove(path.c_str());
  }
}

TEST(HostTable, EveryEntryResolvesAndNamesItsObject) {
  std::string err;
  ASSERT_TRUE(pc::image_create_private(err));
  host::EditFieldDoc doc;
  doc.line_width = 81;
  doc.lines = {std::string(81, ' ')};
  host::HostSettings s;
  s.edit_lines = 100;
  s.current_line = 1;
  s.data_path = "C:\\DATA\\";
  s.values = {{"accuracy", 10}};
  host::HostLayout l;
  ASSERT_TRUE(host::host_table_build(doc, s, l, err)) << err;
  for (int i = 0; i < pc::kHostTableEntries; ++i) {
    pc::FarPtr p;
    std::memcpy(&p, pc::image_far(l.table, static_cast<std::uint32_t>(i) * 4, 4), 4);
    EXPECT_NE(pc::image_far(p, 2), nullptr) << "entry " << i;
  }
  pc::FarPtr accuracy, path, screen;
  std::memcpy(&accuracy, pc::image_far(l.table, 35 * 4, 4), 4);
  std::memcpy(&path, pc::image_far(l.table, 11 * 4, 4), 4);
  std::memcpy(&screen, pc::image_far(l.table, 38 * 4, 4), 4);
  std::int16_t a;
  std::memcpy(&a, pc::image_far(accuracy, 2), 2);
  EXPECT_EQ(a, 10);
  EXPECT_STREQ(reinterpret_cast<const char*>(pc::image_far(path, 9)), "C:\\DATA\\");
  EXPECT_EQ(screen, pc::far_ptr(0xB800, 0));
  // Key names for kelmo playback, by host key code.
  pc::FarPtr names;
  std::memcpy(&names, pc::image_far(l.table, 27 * 4, 4), 4);
  auto name_of = [&](int code) {
    pc::FarPtr p;
    std::memcpy(&p, pc::image_far(names, static_cast<std::uint32_t>(code) * 4, 4), 4);
    return std::string(reinterpret_cast<const char*>(pc::image_far(p, 1)));
  };
  EXPECT_EQ(name_of(128), "ESC");
  EXPECT_EQ(name_of(178), "EXIT");
  EXPECT_EQ(name_of('a'), " ");
  EXPECT_EQ(name_of(3), "CTRL-C");
  // A field that cannot fit into the host arena is refused, not cut.
  s.edit_lines = 32000;
  doc.line_width = 255;
  doc.lines = {std::string(255, ' ')};
  EXPECT_FALSE(host::host_table_build(doc, s, l, err));
  pc::image_release();
}

TEST(HostTable, DumpShadowsAreUnambiguous) {
  std::uint8_t t[256];
  host::default_shadow_attributes(t);
  for (int c : std::string(" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
    EXPECT_EQ(host::shadow_of_attribute(t, t[c]), c);
  }
  EXPECT_EQ(host::shadow_of_attribute(t, 0xFF), '?');
}

}  // namespace
