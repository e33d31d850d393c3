// The limit of open files of the test process lowered for a while (and so
// for the programs it starts), and raised again when it goes out of scope.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

struct DescriptorLimit {
  rlimit old {};
  explicit DescriptorLimit(rlim_t soft) {
    getrlimit(RLIMIT_NOFILE, &old);
    rlimit low = old;
    low.rlim_cur = soft;
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &old); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;
};
