#pragma once
// Runs scripts the way the session does (its loop and recursion limits) for the tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/js/run.hpp"

namespace js_test {

inline constexpr std::uint64_t kLoopLimit = 1'000'000;
inline constexpr std::uint64_t kRecursionLimit = 256;

inline folium_js::FieldState text_field(std::string name, std::string value = {}) {
  folium_js::FieldState f;
  f.name = std::move(name);
  if (!value.empty()) f.values = {std::move(value)};
  return f;
}

inline folium_js::Outcome run_script(
    const std::string& source, const std::vector<folium_js::FieldState>& fields = {},
    const folium_js::Event& event = folium_js::Event::doc("Console"),
    const std::vector<std::string>& doc_scripts = {}, folium_js::DocInfo doc = {}) {
  return folium_js::run(source, event, doc, fields, doc_scripts, kLoopLimit, kRecursionLimit);
}

// The completion value's text, or the error text when the run failed.
inline std::string result_of(const std::string& source,
                             const std::vector<folium_js::FieldState>& fields = {}) {
  const folium_js::Outcome out = run_script(source, fields);
  if (out.error) return "error: " + *out.error;
  return out.result.value_or("<none>");
}

// A script and the text `result_of` gives for it.
struct ResultCase {
  std::string source;
  std::string result;
};

// Every script of `cases` run over `fields` gives its result (a miss names the script).
inline void expect_results(const std::vector<ResultCase>& cases,
                           const std::vector<folium_js::FieldState>& fields = {}) {
  for (const ResultCase& c : cases) EXPECT_EQ(result_of(c.source, fields), c.result) << c.source;
}

}  // namespace js_test
