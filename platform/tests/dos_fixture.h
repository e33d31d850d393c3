// The DOS layer's test beds: a fresh private image and an empty host folder
// <top>; DosFixture also maps C: to <top>/c and makes it current, <top>
// itself being on no drive.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos.h"
#include "platform/state.h"

// The image, cleared platform state and <top> (its real path), all gone
// again after the test.
struct DosImage : ::testing::Test {
  std::string top;
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(pc::image_create_private(err)) << err;
    std::memset(&pc::platform_state(), 0, sizeof(pc::PlatformState));
    char tmpl[] = "/tmp/dostestXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    top = std::filesystem::canonical(tmpl).string();
  }
  void TearDown() override {
    dos::close_all();
    std::filesystem::remove_all(top);
    pc::image_release();
  }
};

struct DosFixture : DosImage {
  std::string c;
  void SetUp() override {
    DosImage::SetUp();
    c = top + "/c";
    ASSERT_EQ(mkdir(c.c_str(), 0755), 0);
    std::string err;
    ASSERT_TRUE(dos::map_drive(2, c, err)) << err;
    ASSERT_TRUE(dos::set_drive(2));
  }
  // Writes and reads host files by their paths below C:'s folder.
  void put(const std::string& rel, const std::string& data = "x") const {
    std::ofstream(c + "/" + rel, std::ios::binary) << data;
  }
  std::string get(const std::string& rel) const {
    std::ifstream in(c + "/" + rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};
