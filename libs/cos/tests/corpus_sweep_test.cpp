// Every real-world file read object by object from each "N G obj" header it holds.
#include <gtest/gtest.h>

#include "folium/cos/parser.hpp"
#include "folium/testing/tools.hpp"

using namespace folium_cos;

namespace {

bool is_white_or_gt(std::uint8_t b) {
  return b == 0 || b == 9 || b == 10 || b == 12 || b == 13 || b == 32 || b == '>';
}

bool all_digits(std::string_view t) {
  return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

// Positions that look like an object header: at the start or after white space or '>',
// a run of digits, another run of digits, then the keyword obj.
std::vector<std::size_t> header_positions(std::span<const std::uint8_t> file) {
  std::vector<std::size_t> out;
  for (std::size_t p = 0; p < file.size(); ++p) {
    if (file[p] < '0' || file[p] > '9') continue;
    if (p > 0 && !is_white_or_gt(file[p - 1])) continue;
    parser::Lexer lx(file, p);
    if (!all_digits(lx.token())) continue;
    lx.skip_ws();
    if (!all_digits(lx.token())) continue;
    if (!lx.eat_keyword("obj")) continue;
    out.push_back(p);
    p = lx.pos - 1;
  }
  return out;
}

}  // namespace

TEST(CorpusSweep, EveryObjectHeaderReadsWithoutFault) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t headers = 0, parsed = 0, streams = 0, members = 0;
  for (const auto& path : files) {
    const std::string text = folium_testing::read_file(path);
    const auto buf = bytes::make_buffer(std::vector<std::uint8_t>(text.begin(), text.end()));
    const auto positions = header_positions(*buf);
    headers += positions.size();
    std::size_t ok_here = 0;
    for (const std::size_t p : positions) {
      const auto r = parser::parse_indirect_in(*buf, buf, p, parser::no_lengths);
      if (!r) {
        EXPECT_EQ(r.error().kind(), CosError::Kind::Syntax) << path;
        if (std::getenv("FOLIUM_SWEEP_VERBOSE"))
          std::cout << path.filename() << " @" << p << ": " << r.error().message() << "\n";
        continue;
      }
      ++ok_here;
      if (const auto* s = r->object.as_stream()) {
        ++streams;
        // Stream data points into the file and the dictionary states its true length.
        EXPECT_EQ(s->data.buf, buf) << path << " @" << p;
        EXPECT_LE(s->data.end, buf->size()) << path << " @" << p;
        EXPECT_EQ(s->dict.integer("Length"), static_cast<std::int64_t>(s->data.size()))
            << path << " @" << p;
        const auto data = s->decoded_within(1 << 22);
        // Objects packed in an object stream go through the same lexer.
        if (data && s->dict.name("Type") == "ObjStm") {
          parser::Lexer lx(*data);
          for (int i = 0; i < 100000 && !lx.at_end(); ++i) {
            const std::size_t before = lx.pos;
            if (!lx.object()) lx.pos = before + 1;
            ++members;
          }
        }
      }
    }
    parsed += ok_here;
    // A file that has headers at all keeps most of them readable; a lexer fault shows
    // as a file where almost nothing parses.
    if (positions.size() >= 4) {
      EXPECT_GE(ok_here * 2, positions.size())
          << path << ": " << ok_here << " of " << positions.size();
    }
  }
  EXPECT_GT(parsed, headers * 9 / 10);
  std::cout << files.size() << " files, " << headers << " headers, " << parsed << " parsed, "
            << streams << " streams, " << members << " packed values\n";
}
