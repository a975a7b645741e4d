#pragma once
// qpdf as the outside judge of what we read: its cross-reference listing and its
// view of each object (parsed back with our lexer) and of each decoded stream.

#include <gtest/gtest.h>

#include <folium/cos/document.hpp>
#include <folium/cos/parser.hpp>
#include <folium/testing/tools.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace doc_judge {

using folium_cos::object::Dict;
using folium_cos::object::Object;

inline folium_cos::bytes::Buffer buffer_of(const std::string& s) {
  return folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(s.begin(), s.end()));
}

// The object numbers qpdf lists in its cross-reference view (free entries left out).
inline std::vector<std::uint32_t> qpdf_numbers(const std::filesystem::path& file,
                                               const std::string& password = "") {
  std::vector<std::string> argv{"qpdf", "--show-xref"};
  if (!password.empty()) argv.push_back("--password=" + password);
  argv.push_back(file.string());
  auto r = folium_testing::run_tool(argv);
  std::vector<std::uint32_t> out;
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    auto slash = line.find('/');
    if (slash == std::string::npos || line.find("compressed") == std::string::npos) continue;
    out.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(0, slash))));
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Equal up to what qpdf's printing changes: dictionary key order, the string form, the
// number form and the /Length of a stream dictionary.
inline bool loose_equal(const Object& a, const Object& b, bool stream_dict = false);

inline bool loose_dict_equal(const Dict& a, const Dict& b, bool stream_dict) {
  auto keys = [&](const Dict& d) {
    std::vector<std::string> k;
    for (const auto& [key, v] : d)
      if (!(stream_dict && key == "Length")) k.push_back(key);
    std::sort(k.begin(), k.end());
    return k;
  };
  if (keys(a) != keys(b)) return false;
  for (const auto& [key, v] : a) {
    if (stream_dict && key == "Length") continue;
    if (!loose_equal(v, *b.get(key))) return false;
  }
  return true;
}

inline bool loose_equal(const Object& a, const Object& b, bool stream_dict) {
  auto na = a.as_f64(), nb = b.as_f64();
  if (na && nb) return std::fabs(*na - *nb) < 1e-6;
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Object::Kind::String:
      return a.as_string()->bytes == b.as_string()->bytes;
    case Object::Kind::Array: {
      const auto& x = *a.as_array();
      const auto& y = *b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!loose_equal(x[i], y[i])) return false;
      return true;
    }
    case Object::Kind::Dictionary:
      return loose_dict_equal(*a.as_dict(), *b.as_dict(), stream_dict);
    default:
      return a == b;
  }
}

// Compares every object of `doc` with qpdf's view of `file`: the same numbers, equal
// objects (stream dictionaries included) and equal decoded stream data.
inline void expect_matches_qpdf(const folium_cos::document::Document& doc,
                                const std::filesystem::path& file, const std::string& password = "",
                                const std::string& label = "") {
  auto numbers = qpdf_numbers(file, password);
  ASSERT_FALSE(numbers.empty()) << label;
  EXPECT_EQ(doc.object_numbers(), numbers) << label;
  for (std::uint32_t n : numbers) {
    std::vector<std::string> argv{"qpdf"};
    if (!password.empty()) argv.push_back("--password=" + password);
    argv.push_back("--show-object=" + std::to_string(n));
    auto shown = folium_testing::run_tool([&] {
      auto a = argv;
      a.push_back(file.string());
      return a;
    }());
    ASSERT_EQ(shown.exit_code, 0) << label << " object " << n << ": " << shown.err;
    // A stream is shown as a sentence followed by its dictionary.
    std::size_t start = shown.out.rfind("Object is stream.", 0) == 0 ? shown.out.find("<<") : 0;
    folium_cos::parser::Lexer lx(std::string_view(shown.out), start);
    auto theirs = lx.object();
    ASSERT_TRUE(theirs.has_value()) << label << " object " << n << ": " << shown.out;
    auto ours = doc.try_get(n);
    ASSERT_TRUE(ours.has_value()) << label << " object " << n << ": " << ours.error().message();
    if (const auto* s = (*ours)->as_stream()) {
      ASSERT_NE(theirs->as_dict(), nullptr) << label << " object " << n;
      EXPECT_TRUE(loose_dict_equal(s->dict, *theirs->as_dict(), true))
          << label << " stream dictionary " << n << ": " << shown.out;
      auto a2 = argv;
      a2.push_back("--filtered-stream-data");
      a2.push_back(file.string());
      auto data = folium_testing::run_tool(a2);
      ASSERT_EQ(data.exit_code, 0) << label << " object " << n << ": " << data.err;
      auto decoded = s->decoded_within(doc.decode_limit);
      ASSERT_TRUE(decoded.has_value())
          << label << " object " << n << ": " << decoded.error().message();
      EXPECT_EQ(std::string(decoded->begin(), decoded->end()), data.out)
          << label << " stream " << n;
    } else {
      EXPECT_TRUE(loose_equal(**ours, *theirs)) << label << " object " << n << ": " << shown.out;
    }
  }
}

}  // namespace doc_judge
