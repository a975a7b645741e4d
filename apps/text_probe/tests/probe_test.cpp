// The text probe run as a program: each command prints its ordering of the argument.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/testing/tools.hpp"

namespace {

TEST(TextProbe, CommandsPrintTheOrderedText) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"bidi", "logical", "\u05DD\u05D5\u05DC\u05E9 2024"}, "2024 \u05E9\u05DC\u05D5\u05DD\n"},
      {{"bidi", "visual", "\u05E9\u05DC\u05D5\u05DD (2024)"}, "(2024) \u05DD\u05D5\u05DC\u05E9\n"},
      {{"bidi", "logical", "plain (text) 12"}, "plain (text) 12\n"},
      {{"indic", "logical", "\u093F\u0915"}, "\u0915\u093F\n"},
      {{"indic", "visual", "\u0915\u094D\u0937\u093F"}, "\u093F\u0915\u094D\u0937\n"},
      {{"indic", "visual", "bad \xFF"}, "bad \uFFFD\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {TEXT_PROBE_EXE};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto run = folium_testing::run_tool(argv);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << c.args[0] << " " << c.args[1];
  }
}

TEST(TextProbe, UnknownCommandsPrintTheUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"bidi", "logical"}, {"bidi", "sideways", "x"}, {"arabic", "visual", "x"},
        {"bidi", "visual", "x", "y"}}) {
    std::vector<std::string> argv = {TEXT_PROBE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto run = folium_testing::run_tool(argv);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("usage: quire_text_probe"), std::string::npos);
  }
}

}  // namespace
