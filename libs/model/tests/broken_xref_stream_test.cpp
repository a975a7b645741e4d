// Files whose cross-reference stream cannot be decoded whole: the pages must still be
// found, through the rebuild from object headers, while a stream that is merely untidy
// (no end marker, bytes after its rows) reads as it always did.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "../../cos/tests/document_fixtures.hpp"
#include "folium/cos/document.hpp"
#include "folium/filters/filters.hpp"
#include "folium/model/pages.hpp"
#include "folium/testing/mutool_info.hpp"
#include "folium/testing/tools.hpp"

namespace {

using doc_fixtures::Obj;
using folium_cos::document::Document;

std::string a85(const std::string& in) {
  std::string out;
  for (std::size_t at = 0; at < in.size(); at += 4) {
    const std::size_t n = std::min<std::size_t>(4, in.size() - at);
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
      v = v << 8 | (i < n ? static_cast<std::uint8_t>(in[at + i]) : 0u);
    char group[5];
    for (int i = 4; i >= 0; --i) group[i] = static_cast<char>('!' + v % 85), v /= 85;
    out.append(group, n + 1);
  }
  return out;
}

std::string flate(const std::string& in) {
  const auto z = folium_filters::encode_flate(
      std::span(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()));
  return std::string(z.begin(), z.end());
}

// A zlib stream of one stored block that never says it is the last: every byte is there,
// the end of the Deflate data is not.
std::string flate_unterminated(const std::string& in) {
  const auto n = static_cast<std::uint16_t>(in.size());
  std::string out = "\x78\x01";
  out += '\0';
  for (std::uint16_t v : {n, static_cast<std::uint16_t>(~n)})
    out += static_cast<char>(v & 255), out += static_cast<char>(v >> 8);
  return out + in;
}

// How a section's rows are stored: the /Filter entry (empty for none) and the data.
struct Coding {
  std::string filter;
  std::string (*encode)(const std::string&);
};

std::string raw(const std::string& in) { return in; }
std::string a85_cut(const std::string& in) { return a85(in).substr(0, 14); }
std::string a85_unmarked(const std::string& in) { return a85(in); }
std::string a85_marked(const std::string& in) { return a85(in) + "~>"; }
// Complete groups, then bytes that are no ASCII85 at all: the decoder fails after every row.
std::string a85_then_junk(const std::string& in) { return a85(in) + "{junk}"; }
std::string flate_cut(const std::string& in) {
  const std::string z = flate(in);
  return z.substr(0, z.size() / 2);
}
std::string raw_cut(const std::string& in) { return in.substr(0, 12); }
std::string raw_then_junk(const std::string& in) { return in + std::string(12, '\x01'); }

std::string row(int type, std::uint64_t f2, int f3) {
  return {static_cast<char>(type), static_cast<char>(f2 >> 8 & 255), static_cast<char>(f2 & 255),
          static_cast<char>(f3)};
}

// Appends `objs` and a cross-reference stream (number `xref_num`, /W [1 2 1]) over them,
// with the free entry 0 when `with_zero`; gives the stream's offset.
std::uint64_t put_stream_section(std::string& out, const std::vector<Obj>& objs,
                                 std::uint32_t xref_num, bool with_zero, const Coding& coding,
                                 const std::string& dict_extra) {
  auto offs = doc_fixtures::put_objects(out, objs);
  const std::uint64_t at = out.size();
  offs[xref_num] = {at, 0};
  std::string rows, index;
  if (with_zero) rows += row(0, 0, 255), index += "0 1 ";
  for (const auto& [num, og] : offs)
    rows += row(1, og.first, 0), index += std::to_string(num) + " 1 ";
  const std::string filter = coding.filter.empty() ? "" : " /Filter /" + coding.filter;
  out += std::to_string(xref_num) + " 0 obj\n" +
         doc_fixtures::stream_body("/Type /XRef /W [1 2 1] /Size " + std::to_string(xref_num + 1) +
                                       " /Index [" + index + "]" + filter + " " + dict_extra,
                                   coding.encode(rows)) +
         "\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  return at;
}

const std::vector<Obj> ONE_PAGE = {
    {1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
    {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
    {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"},
    {4, 0, doc_fixtures::stream_body("", "0 0 m 100 100 l S")},
};

std::string one_page_file(const Coding& coding) {
  std::string out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  put_stream_section(out, ONE_PAGE, 5, true, coding, "/Root 1 0 R");
  return out;
}

Document open(const std::string& bytes) {
  auto doc = Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
  EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
  return doc ? std::move(*doc) : Document::new_empty();
}

TEST(BrokenXrefStream, OneSectionFilesReadOrRebuild) {
  const std::string rebuilt = "rebuilt cross-reference index from 5 object headers";
  struct Case {
    const char* name;
    Coding coding;
    // The cause named by the rebuild note, or empty when the table reads whole.
    std::string cause;
  } cases[] = {
      {"ASCII85 cut inside its data", {"ASCII85Decode", a85_cut}, "ends after 2 of 6 rows"},
      {"Flate cut short", {"FlateDecode", flate_cut}, "of 6 rows"},
      {"rows cut short without a filter", {"", raw_cut}, "ends after 3 of 6 rows"},
      {"ASCII85 without its end marker", {"ASCII85Decode", a85_unmarked}, ""},
      {"ASCII85 with its end marker", {"ASCII85Decode", a85_marked}, ""},
      {"ASCII85 failing after its last row", {"ASCII85Decode", a85_then_junk}, ""},
      {"Flate whose end is missing after every row", {"FlateDecode", flate_unterminated}, ""},
      {"rows beyond the ones the index names", {"", raw_then_junk}, ""},
  };
  const bool judge = folium_testing::have_tool("mutool");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = one_page_file(c.coding);
    const Document doc = open(bytes);
    const auto pages = folium_model::pages(doc);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].reference.num, 3u);
    EXPECT_NE(doc.resolve(*pages[0].dict.get("Contents"))->as_stream(), nullptr);
    if (c.cause.empty()) {
      EXPECT_TRUE(doc.repairs().empty());
      EXPECT_EQ(doc.revisions().size(), 1u);
    } else {
      ASSERT_EQ(doc.repairs().size(), 2u);
      const std::string& note = doc.repairs()[0];
      EXPECT_TRUE(note.starts_with("cross-reference data unreadable (syntax error at byte "))
          << note;
      EXPECT_NE(note.find(c.cause), std::string::npos) << note;
      EXPECT_TRUE(note.ends_with("); rebuilding from object headers")) << note;
      EXPECT_EQ(doc.repairs()[1], rebuilt);
      EXPECT_TRUE(doc.revisions().empty());
    }
    if (judge) {
      EXPECT_EQ(folium_testing::mutool_info(bytes).pages, 1);
    }
  }
}

// An incremental update whose older section is broken: the update is kept and the chain
// stops with a note, whether the older section is a stream or a classic table.
TEST(BrokenXrefStream, BrokenOlderSectionKeepsTheNewerOne) {
  const std::vector<Obj> update = {
      {1, 0, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, 0, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Rotate 90 >>"},
  };
  struct Case {
    const char* name;
    bool older_is_stream;
    std::string cause;
  } cases[] = {
      {"older stream cut inside its data", true, "xref stream data ends after 2 of 6 rows"},
      {"older table cut inside its entries", false, "bad xref entry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
    std::uint64_t older;
    if (c.older_is_stream) {
      older = put_stream_section(out, ONE_PAGE, 5, true, {"ASCII85Decode", a85_cut}, "/Root 1 0 R");
    } else {
      doc_fixtures::put_classic_section(out, ONE_PAGE, true, "/Root 1 0 R");
      older = doc_fixtures::startxref_of(out);
      // The table keeps the first three of its five entries (20 bytes each) and its trailer.
      const std::size_t entries = older + std::string("xref\n0 5\n").size();
      ASSERT_EQ(out.substr(older, entries - older), "xref\n0 5\n");
      const std::size_t cut = entries + 3 * 20;
      out.erase(cut, out.find("trailer", cut) - cut);
    }
    put_stream_section(out, update, 6, false, {"", raw},
                       "/Root 1 0 R /Prev " + std::to_string(older));
    const Document doc = open(out);
    ASSERT_EQ(doc.repairs().size(), 1u);
    const std::string& note = doc.repairs()[0];
    EXPECT_TRUE(note.starts_with("older cross-reference section at " + std::to_string(older) +
                                 " is unreadable: "))
        << note;
    EXPECT_NE(note.find(c.cause), std::string::npos) << note;
    ASSERT_EQ(doc.revisions().size(), 1u);
    EXPECT_TRUE(doc.revisions()[0].is_stream);
    const auto pages = folium_model::pages(doc);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].dict.integer("Rotate"), 90);
    // Only the update's numbers are indexed: nothing of the broken section is guessed at.
    std::vector<std::uint32_t> numbers;
    for (const auto& [num, entry] : doc.xref()) numbers.push_back(num);
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2, 3, 6}));
  }
}

}  // namespace
