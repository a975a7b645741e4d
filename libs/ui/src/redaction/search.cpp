// Find text and redact: the terms or the pattern searched for, the hits of each page as
// glyph ranges, and the marks they make.

#include "folium/ui/redaction/search.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "folium/cos/utf8.hpp"
#include "folium/redact/patterns.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/queries.hpp"

namespace folium_ui::redact_ui {

namespace {

// Finds text on pages and turns each hit into a redaction mark, gathered into a single edit. Typed
// terms go to the text finder, while a pattern runs over a flat row of characters whose positions
// are mapped back to glyphs. Either way a hit ends as a glyph range, then as quads, then as a mark
// made from the settings. One collector does this for pages whose text is already at hand and for
// a document rendered page by page; it is fed each page and finished once.
std::u32string u32(std::string_view utf8) {
  std::u32string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    bool ok = true;
    out.push_back(folium_cos::utf8::next_utf8(utf8, i, ok));
  }
  return out;
}

std::string utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) folium_cos::utf8::append_utf8(out, c);
  return out;
}

// The page's characters in a row, a blank between words and lines, each character with the
// glyph it came from.
std::pair<std::u32string, std::vector<std::size_t>> character_row(const folium_render::text::PageText& text) {
  std::u32string row;
  std::vector<std::size_t> glyph_of;
  const auto glyphs = text.glyphs();
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // The first glyph is compared with its own line, which keeps the index from going below 0.
    const bool apart = text.space_before()[i] != 0 || text.lines()[i] != text.lines()[i - (i > 0)];
    if (i > 0 && (row.empty() || row.back() != U' ') && apart) {
      // The added blank takes the index of the glyph after it, so the row and glyph_of stay the
      // same length. Glyphs a, b, c, d with a gap before c give the row "ab cd" and the indexes 0,
      // 1, 2, 2, 3.
      row.push_back(U' ');
      glyph_of.push_back(i);
    }
    // A glyph may stand for several characters, such as a ligature; each repeats its index. A
    // glyph with no text adds nothing.
    for (char32_t c : u32(glyphs[i].text)) {
      // Every kind of white space becomes a plain blank, so patterns meet only one.
      row.push_back(u_isUWhiteSpace(static_cast<UChar32>(c)) ? U' ' : c);
      glyph_of.push_back(i);
    }
  }
  return {std::move(row), std::move(glyph_of)};
}

}  // namespace

std::size_t word_count(const std::string& words) {
  // Counts with the same splitter that the search uses, so the number agrees with the terms
  // searched for.
  return folium_redact::patterns::word_list(u32(words)).size();
}

std::string word_lines(const std::string& text) {
  std::string out;
  for (const auto& term : folium_redact::patterns::word_list(u32(text))) {
    if (!out.empty()) out += '\n';
    out += utf8(term);
  }
  return out;
}

std::vector<std::string> search_terms(const SearchDraft& draft) {
  std::vector<std::string> out;
  if (draft.mode == 0) {
    const std::u32string text = u32(draft.text);
    // True for an empty text as well. Otherwise the text is kept as typed, with its outer blanks.
    const bool blank = std::all_of(text.begin(), text.end(),
                                   [](char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); });
    if (!blank) out.push_back(draft.text);
  } else if (draft.mode == 1) {
    for (const auto& term : folium_redact::patterns::word_list(u32(draft.words))) out.push_back(utf8(term));
  }
  return out;
}

std::vector<folium_render::text::GlyphRange> page_hits(const SearchDraft& draft,
                                                       const std::vector<std::string>& terms,
                                                       const folium_render::text::PageText& text) {
  std::vector<folium_render::text::GlyphRange> hits;
  // Hits come grouped by term, not in page order, and hits of different terms may overlap: "art"
  // and "part" can both mark the same word.
  if (draft.mode != 2) {
    for (const std::string& term : terms) {
      auto found = folium_render::text::find_opts_limited(text, term, draft.case_sensitive,
                                                          draft.whole_words, SIZE_MAX);
      hits.insert(hits.end(), found.begin(), found.end());
    }
    return hits;
  }
  const auto [row, glyph_of] = character_row(text);
  for (const auto& [start, end] : folium_redact::patterns::find(draft.pattern, row))
    if (start < end && end <= row.size()) hits.push_back({glyph_of[start], glyph_of[end - 1] + 1});
  return hits;
}

namespace {

// The marks of a search gathered page by page, made into the one edit at the end.
class MarkCollector {
 public:
  MarkCollector(const SearchDraft& draft, const RedactPrefs& prefs, const std::string& author)
      : draft_(draft), prefs_(prefs), author_(author), terms_(search_terms(draft)) {}

  // Nothing is searched for: a blank text or an empty word list.
  bool idle() const { return draft_.mode != 2 && terms_.empty(); }

  void add(const SearchedPage& page) {
    if (page.text == nullptr) return;
    // Set before the checks below, so it is reported even when the page has no info or nothing is
    // searched for.
    if (page.text->textless() > 0) out_.unsearchable = true;
    if (page.info == nullptr || idle()) return;
    for (const auto& hit : page_hits(draft_, terms_, *page.text)) {
      std::vector<Quad> quads;
      // A hit that gives several rectangles, as when it runs over a line end, still makes one mark
      // holding all their quads.
      for (const auto& r : folium_render::text::line_rects(*page.text, hit.start, hit.end)) {
        const auto q = page.info->view_rect_to_quad(r.x0, r.y0, r.x1, r.y1);
        quads.push_back({q[0].first, q[0].second, q[1].first, q[1].second, q[2].first, q[2].second,
                         q[3].first, q[3].second});
      }
      // A hit without rectangles makes no mark and so is not counted.
      if (quads.empty()) continue;
      edits_.push_back(prefs_.mark(page.page, std::move(quads), author_));
    }
  }

  SearchMarks finish() && {
    // The count is taken before the edits are moved into the batch. With no marks, no edit is set.
    out_.count = edits_.size();
    if (!edits_.empty()) out_.edit = folium_engine::batch_of("Mark for redaction", std::move(edits_));
    return std::move(out_);
  }

 private:
  // These are references, so the draft, settings and author must outlive the collector.
  const SearchDraft& draft_;
  const RedactPrefs& prefs_;
  const std::string& author_;
  std::vector<std::string> terms_;
  std::vector<folium_engine::Edit> edits_;
  SearchMarks out_;
};

}  // namespace

SearchMarks search_marks(const SearchDraft& draft, const RedactPrefs& prefs,
                         const std::vector<SearchedPage>& pages, const std::string& author) {
  MarkCollector marks(draft, prefs, author);
  for (const SearchedPage& page : pages) marks.add(page);
  return std::move(marks).finish();
}

SearchMarks search_document(const folium_cos::bytes::Buffer& bytes,
                            const folium_render::raster::RenderConfig& render,
                            const std::vector<folium_render::inspect::PageInfo>& infos,
                            const SearchDraft& draft, const RedactPrefs& prefs,
                            const std::string& author) {
  MarkCollector marks(draft, prefs, author);
  // Leaves before a renderer is made; unsearchable pages are then not looked for.
  if (marks.idle()) return std::move(marks).finish();
  // One renderer reads the bytes once for every page's text.
  folium_render::raster::PageRenderer renderer(bytes, render);
  folium_render::raster::RenderRequest request;
  request.kind = folium_render::raster::RequestKind::Text;
  // The position in infos serves as the page number, so the list must follow the document's page
  // order.
  for (std::size_t i = 0; i < infos.size(); ++i) {
    request.page = i;
    const auto rendered = renderer.render(request);
    // The collector keeps no pointer to the text, which may go away with rendered after each turn.
    // Pages that yield no text are passed over.
    if (rendered.text) marks.add({i, rendered.text.get(), &infos[i]});
  }
  return std::move(marks).finish();
}

}  // namespace folium_ui::redact_ui
