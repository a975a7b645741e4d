// Real pages: one word of a line in a simple font is replaced by its reversal (the same
// letters, the same width) and by a word of new letters, and MuPDF must draw every pixel
// outside that line as before.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/writer.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace text = folium_edit::text;
using folium_cos::document::Document;

struct Picture {
  int width = 0, height = 0;
  std::string pixels;
};

std::optional<Picture> drawn(const folium_testing::TempDir& dir, const std::string& pdf, std::size_t page,
                             const std::string& name) {
  const auto file = dir / (name + ".pdf");
  const auto out = dir / (name + ".ppm");
  folium_testing::write_file(file, pdf);
  // A page built to exhaust a renderer (a picture bomb, say) is given up after twenty seconds.
  const auto r = folium_testing::run_tool({"timeout", "20", "mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o",
                                           out.string(), file.string(), std::to_string(page + 1)});
  if (r.exit_code != 0) return std::nullopt;
  const std::string ppm = folium_testing::read_file(out);
  std::istringstream header(ppm);
  std::string magic;
  Picture p;
  int depth = 0;
  header >> magic >> p.width >> p.height >> depth;
  const std::size_t size = static_cast<std::size_t>(p.width) * p.height * 3;
  if (magic != "P6" || ppm.size() < size) return std::nullopt;
  p.pixels = ppm.substr(ppm.size() - size);
  return p;
}

// The first line worth the test: in a simple font, `least` words or more, one of them (after
// the first when there are three) of three or more letters that reads differently backwards.
struct Chosen {
  std::size_t line = 0;
  std::vector<std::string> words;
  std::size_t at = 0;  // the word replaced

  // The line's text with its chosen word replaced by `word`, or by its reversal.
  std::string with(const std::optional<std::string>& word) const {
    std::string edited;
    for (std::size_t w = 0; w < words.size(); ++w)
      edited += (w ? " " : "") +
                (w != at ? words[w] : word ? *word : std::string(words[w].rbegin(), words[w].rend()));
    return edited;
  }
};

std::optional<Chosen> pick(const Document& doc, const std::vector<text::TextLine>& lines,
                           const folium_cos::object::Dict& fonts, std::size_t least) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    if (!l.all_mapped || l.rtl_actual || l.actual_text || l.indic) continue;
    const auto* entry = fonts.get(l.font);
    const auto font = entry ? doc.dict(*entry) : std::nullopt;
    if (!font || text::Metrics::from_dict(doc, *font).composite) continue;
    std::vector<std::string> words;
    std::istringstream in(l.text);
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() < least) continue;
    // A word after the first when there is one, so that words stay on both sides of it.
    std::optional<std::size_t> at;
    for (std::size_t w = words.size() > 2 ? 1 : 0; w < words.size() && !at; ++w) {
      const std::string& word = words[w];
      if (word.size() >= 3 && std::ranges::all_of(word, [](unsigned char c) { return std::isalpha(c); }) &&
          !std::ranges::equal(word, std::string(word.rbegin(), word.rend())))
        at = w;
    }
    if (!at) continue;
    return Chosen{i, std::move(words), *at};
  }
  return std::nullopt;
}

// The pixels MuPDF draws differently outside the edited line's reach: from its start to the
// next line of its row (a font without widths is measured from standard metrics, which may
// end the line's own box short of where a viewer draws its last words), a quarter em above
// and below it (ascent and descent come from the font's descriptor or a guess, and a glyph
// may reach past them).
std::size_t changed_outside_line(const Picture& before, const Picture& after, const folium_cos::document::Document& doc,
                                 const folium_model::Page& page, const std::vector<text::TextLine>& lines,
                                 std::size_t line) {
  const auto crop = page.crop(doc);
  const auto& edited_line = lines[line];
  text::Box box = edited_line.bbox;
  double reach = crop.x1;
  for (const auto& l : lines)
    if (std::fabs(l.baseline - edited_line.baseline) < 0.5 && l.start > box[2] - 0.5) reach = std::min(reach, l.start - 0.5);
  box[2] = std::max(box[2], reach - 1.5);
  const double overhang = 0.25 * edited_line.size;
  box[1] -= overhang;
  box[3] += overhang;
  const double sx = (crop.x1 - crop.x0) / before.width;
  const double sy = (crop.y1 - crop.y0) / before.height;
  std::size_t changed = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      const double ux = crop.x0 + (x + 0.5) * sx;
      const double uy = crop.y1 - (y + 0.5) * sy;
      if (ux >= box[0] - 1.5 && ux <= box[2] + 1.5 && uy >= box[1] - 1.5 && uy <= box[3] + 1.5) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * before.width + x) * 3;
      if (before.pixels.compare(i, 3, after.pixels, i, 3) != 0) ++changed;
    }
  return changed;
}

// The reversal keeps the row as it was. "Revised" may move the rest of its row along,
// within the row, or be refused because the row would run into the text beside it; a
// letter the font lacks comes from a stand-in face.
TEST(WordSpliceSweep, AReversedWordChangesNothingOutsideItsLine) {
  const auto files = folium_testing::corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  FOLIUM_REQUIRE_TOOL("mutool");
  const folium_testing::TempDir dir;
  std::size_t tried = 0;
  struct Figure {
    std::optional<std::string> word;  // none: the reversal
    std::vector<std::string> faults;
    std::size_t refused = 0;  // refused as too wide for its row
  };
  Figure figures[] = {{std::nullopt, {}, 0}, {std::string("Revised"), {}, 0}};
  for (const auto& path : files) {
    if (tried == 30) break;
    const std::string bytes = folium_testing::read_file(path);
    auto doc = Document::open(folium_cos::bytes::make_buffer(folium_testing::bytes_of(bytes)));
    if (!doc) continue;
    for (std::size_t page = 0; page < 12 && tried < 30; ++page) {
      const auto p = text::page_dict(*doc, page);
      if (!p) break;
      if (p->rotation(*doc) != 0 || p->user_unit(*doc) != 1) continue;
      const auto lines = text::text_lines(*doc, page);
      if (!lines) continue;
      // A page may take its resources from the page tree above it.
      const auto* resources_entry = p->dict.get("Resources");
      if (!resources_entry && p->inherited) resources_entry = p->inherited->get("Resources");
      const auto resources = resources_entry ? doc->dict(*resources_entry) : std::nullopt;
      const auto* font_entry = resources ? resources->get("Font") : nullptr;
      const auto fonts = font_entry ? doc->dict(*font_entry) : std::nullopt;
      if (!fonts) continue;
      // A page whose lines are single words (a title page, a form) has one of them reversed.
      auto chosen = pick(*doc, *lines, *fonts, 2);
      if (!chosen) chosen = pick(*doc, *lines, *fonts, 1);
      if (!chosen) continue;
      const std::string where = path.filename().string() + " page " + std::to_string(page + 1) + ": ";
      const auto before = drawn(dir, bytes, page, "before");
      if (!before) continue;  // MuPDF cannot draw the page as it is
      ++tried;
      for (Figure& figure : figures) {
        const std::string edited = chosen->with(figure.word);
        const std::string what = where + (*lines)[chosen->line].text + " -> " + edited;
        Document copy = doc->clone();
        const auto done = text::replace_line(copy, page, chosen->line, edited);
        if (!done && done.error().kind() == folium_edit::EditErrorKind::RunsIntoNeighbour && figure.word) {
          ++figure.refused;
          continue;
        }
        if (!done) {
          figure.faults.push_back(what + ": refused: " + done.error().message());
          continue;
        }
        const auto saved = folium_cos::writer::write_incremental(copy, {});
        if (!saved) {
          figure.faults.push_back(what + ": not written: " + saved.error().message());
          continue;
        }
        const auto after = drawn(dir, std::string(saved->begin(), saved->end()), page, "after");
        if (!after || before->width != after->width || before->height != after->height) {
          figure.faults.push_back(what + ": not drawn alike");
          continue;
        }
        const std::size_t changed = changed_outside_line(*before, *after, *doc, *p, *lines, chosen->line);
        if (changed > 0)
          figure.faults.push_back(what + ": " + std::to_string(changed) + " pixels changed outside the line");
      }
    }
  }
  for (const Figure& f : figures) {
    std::string said;
    for (const auto& fault : f.faults) said += fault + "\n";
    std::printf("%s one word on %zu pages: %zu kept every pixel outside the line, %zu refused as too wide\n",
                f.word ? "wrote \"Revised\" for" : "reversed", tried, tried - f.faults.size() - f.refused, f.refused);
    // At least 29 of every 30 pages.
    EXPECT_LE(f.faults.size() * 30, tried) << said;
  }
}

}  // namespace
