#pragma once
// A test that needs a process of its own (another library first on the loader's path, say)
// is written as a DISABLED_ test, kept out of the ordinary run, and run here: the test
// binary starts itself again for that one test, never through a shell.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folium/testing/tools.hpp"

namespace folium_testing {

// Runs the test `name` ("Suite.DISABLED_Case") of this binary in a child process with the
// `env` entries ("NAME=value") added, and expects exactly it to have run and passed.
inline void expect_own_test_passes(const std::string& name, const std::vector<std::string>& env) {
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  const auto r = run_tool(
      {self.string(), "--gtest_also_run_disabled_tests", "--gtest_filter=" + name}, {}, env);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

}  // namespace folium_testing
