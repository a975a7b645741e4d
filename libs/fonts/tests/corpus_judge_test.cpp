// On real files, the text our font metrics decode from each page's shown strings is
// compared with mutool's extraction, as multisets of characters (mutool also orders and
// spaces the text, which is no concern of the fonts). Pages drawn through forms, inline
// images or annotations are left out, and so are fonts without a ToUnicode map, whose
// text mutool takes from the embedded font program.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "folium/cos/document.hpp"
#include "folium/cos/parser.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/testing/tools.hpp"
#include "mutool_stext.hpp"

namespace fp = folium_fonts::pdf;
using folium_cos::document::Document;
using namespace folium_cos::object;

namespace {

struct PageText {
  bool usable = true;
  std::string text;
};

using Counts = std::map<std::uint32_t, int>;

void count_chars(std::string_view s, Counts& counts) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    std::uint32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    // White space, controls and U+FFFD are how the two sides differ in spacing and
    // in codes without text; they are not compared.
    if (c <= 0x20 || c == 0xA0 || c == 0xFFFD || (c >= 0x2000 && c <= 0x200B) || c == 0x3000)
      continue;
    ++counts[c];
  }
}

std::string decoded_stream(const Document& doc, const Object& obj) {
  const auto s = doc.resolve(obj);
  if (!s->as_stream()) return {};
  auto data = s->as_stream()->decoded();
  return data ? std::string(data->begin(), data->end()) : std::string();
}

// The page dictionaries in tree order with their inherited resources.
void walk(const Document& doc, const Object& node, const Dict& resources,
          std::set<std::uint32_t>& seen, std::vector<std::pair<Dict, Dict>>& out) {
  if (const auto r = node.as_ref()) {
    if (!seen.insert(r->num).second) return;
  }
  const auto obj = doc.resolve(node);
  const Dict* d = obj->as_dict();
  if (!d || out.size() > 2000) return;
  Dict res = resources;
  if (const auto* rv = d->get("Resources")) {
    if (auto rd = doc.dict(*rv)) res = *rd;
  }
  if (const auto* kids = d->get("Kids")) {
    const auto k = doc.resolve(*kids);
    if (const auto* arr = k->as_array()) {
      for (const auto& kid : *arr) walk(doc, kid, res, seen, out);
    }
    return;
  }
  out.emplace_back(*d, res);
}

PageText page_text(const Document& doc, const Dict& page, const Dict& resources,
                   std::map<std::string, fp::Metrics>& cache) {
  PageText out;
  if (page.get("Annots")) {
    out.usable = false;
    return out;
  }
  std::string content;
  if (const auto* c = page.get("Contents")) {
    const auto resolved = doc.resolve(*c);
    if (const auto* arr = resolved->as_array()) {
      for (const auto& part : *arr) content += decoded_stream(doc, part) + "\n";
    } else {
      content = decoded_stream(doc, *c);
    }
  }
  Dict fonts;
  if (const auto* f = resources.get("Font")) {
    if (auto fd = doc.dict(*f)) fonts = *fd;
  }
  const fp::Metrics* font = nullptr;
  folium_cos::parser::Lexer lx(content);
  std::vector<Object> operands;
  while (true) {
    lx.skip_ws();
    if (lx.at_end()) break;
    const std::size_t at = lx.pos;
    const auto b = content[at];
    const bool operand_start = b == '/' || b == '(' || b == '<' || b == '[' || b == '+' ||
                               b == '-' || b == '.' || (b >= '0' && b <= '9');
    if (operand_start) {
      auto o = lx.object();
      if (o) {
        operands.push_back(std::move(*o));
        continue;
      }
      out.usable = false;
      return out;
    }
    const std::string op(lx.token());
    if (op.empty()) {
      ++lx.pos;
      operands.clear();
      continue;
    }
    if (op == "Do" || op == "BI" || op == "ID") {
      out.usable = false;
      return out;
    }
    if (op == "Tf" && !operands.empty() && operands[0].as_name()) {
      const std::string name(*operands[0].as_name());
      font = nullptr;
      const auto* fv = fonts.get(name);
      const auto fd = fv ? doc.dict(*fv) : std::nullopt;
      // A /Differences array may name glyphs outside our name table that mutool knows.
      bool differences = false;
      if (fd) {
        if (auto enc = doc.dict(fd->get("Encoding") ? *fd->get("Encoding") : Object{}))
          differences = enc->get("Differences");
      }
      // Without a ToUnicode map only a simple font named to WinAnsiEncoding reads the
      // same way in both (mutool consults the font program in the other cases).
      const Object* enc_name = fd ? fd->get("Encoding") : nullptr;
      const Object* subtype = fd ? fd->get("Subtype") : nullptr;
      const bool win_ansi = enc_name && enc_name->as_name() == "WinAnsiEncoding" && subtype &&
                            subtype->as_name() != "Type0" && subtype->as_name() != "Type3";
      if (!fd || (!fd->get("ToUnicode") && !win_ansi) || differences) {
        out.usable = false;
        return out;
      }
      auto it = cache.find(name);
      if (it == cache.end()) it = cache.emplace(name, fp::Metrics::from_dict(doc, *fd)).first;
      font = &it->second;
    }
    auto show = [&](const Object& o) {
      if (font && o.as_string()) out.text += font->decode(o.as_string()->bytes);
    };
    if ((op == "Tj" || op == "'" || op == "\"") && !operands.empty()) show(operands.back());
    if (op == "TJ" && !operands.empty() && operands.back().as_array()) {
      for (const auto& e : *operands.back().as_array()) show(e);
    }
    operands.clear();
  }
  return out;
}

}  // namespace

TEST(FontCorpusJudge, PageTextMatchesMutool) {
  FOLIUM_REQUIRE_TOOL("mutool");
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  int compared = 0;
  for (const auto& path : files) {
    const std::string data = folium_testing::read_file(path);
    auto doc = Document::open(
        folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(data.begin(), data.end())));
    if (!doc || doc->security) continue;
    const auto root = doc->root();
    if (!root) continue;
    const auto catalog = doc->get(root->num);
    const auto* cat = catalog->as_dict();
    if (!cat || !cat->get("Pages")) continue;
    std::vector<std::pair<Dict, Dict>> pages;
    std::set<std::uint32_t> seen;
    walk(*doc, *cat->get("Pages"), Dict{}, seen, pages);
    // Only the usable pages go to mutool, which keeps the judge fast on large files.
    std::vector<std::pair<std::size_t, std::string>> ours;
    std::string list;
    for (std::size_t i = 0; i < pages.size() && ours.size() < 10; ++i) {
      std::map<std::string, fp::Metrics> cache;
      auto t = page_text(*doc, pages[i].first, pages[i].second, cache);
      if (!t.usable || t.text.empty()) continue;
      ours.emplace_back(i, std::move(t.text));
      list += (list.empty() ? "" : ",") + std::to_string(i + 1);
    }
    if (ours.empty()) continue;
    const auto run =
        folium_testing::run_tool({"mutool", "draw", "-F", "stext", "-o", "-", path.string(), list});
    if (run.exit_code != 0) continue;
    const auto theirs = mutool_stext::page_texts(run.out);
    if (theirs.size() != ours.size()) continue;
    for (std::size_t k = 0; k < ours.size(); ++k) {
      Counts a, b;
      count_chars(ours[k].second, a);
      count_chars(theirs[k], b);
      ++compared;
      EXPECT_EQ(a, b) << path.filename() << " page " << ours[k].first + 1;
    }
  }
  EXPECT_GT(compared, 5);
}
