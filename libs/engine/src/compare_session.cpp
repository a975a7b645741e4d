// The web and mail addresses in a document's text that no link covers yet, and the
// synchronous page renders for a page's text that it, comparison and field detection use.

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "folium/engine/page_words.hpp"
#include "folium/annot/links.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/queries.hpp"
#include "page_render_text.hpp"
#include "folium/engine/queries.hpp"

namespace folium_engine {
namespace {

using detail::page_text;
using detail::renderer_for;
using namespace folium_render::raster;

// The bounding box in user space of a rectangle of the displayed page.
std::array<double, 4> user_box(const folium_render::inspect::PageInfo& page,
                               const folium_render::text::Rect& r) {
  const auto quad = page.view_rect_to_quad(r.x0, r.y0, r.x1, r.y1);
  std::array<double, 4> box{quad[0].first, quad[0].second, quad[0].first, quad[0].second};
  for (const auto& [x, y] : quad) {
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
  }
  return box;
}

}  // namespace

namespace detail {

PageRenderer renderer_for(const Document& doc) {
  folium_render::raster::RenderConfig config;
  if (doc.password) config.password = std::make_shared<const std::string>(*doc.password);
  // The document's own bytes, which the rasteriser may refuse although the object layer
  // read them: then it reads the same rewrite the pages are drawn from.
  config.refused = doc.render.refused;
  return PageRenderer(doc.bytes, std::move(config));
}

PageRenderer renderer_for(const Snapshot& doc) {
  RenderConfig config;
  if (doc.password) config.password = std::make_shared<const std::string>(*doc.password);
  config.refused = doc.refused;
  return PageRenderer(doc.bytes, std::move(config));
}

folium_render::text::SharedPageText page_text(PageRenderer& renderer, std::size_t page) {
  RenderRequest request;
  request.page = page;
  request.kind = RequestKind::Text;
  request.scale = 1.0F;
  auto rendered = renderer.render(request);
  if (rendered.error || !rendered.text || rendered.text->empty()) return nullptr;
  return rendered.text;
}

}  // namespace detail

std::vector<folium_annot::links::UrlMatch> standard_urls(const std::u32string& text) {
  return folium_annot::links::find_urls(text);
}

std::vector<FoundUrl> find_urls(const Snapshot& doc, const UrlFinder& finder) {
  std::vector<FoundUrl> out;
  // The addresses are those no link covers yet, read from the snapshot's own store: the
  // document's list may still be being read.
  const auto links = doc.store ? folium_annot::links::list(*doc.store)
                               : std::vector<folium_annot::links::LinkItem>{};
  const auto& pages = doc.summary->pages;
  PageRenderer renderer = renderer_for(doc);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const auto text = page_text(renderer, p);
    if (!text) continue;
    const auto glyphs = text->glyphs();
    const auto lines = text->lines();
    const auto spaces = text->space_before();
    std::u32string chars;
    std::vector<std::size_t> unit_of;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      if (i > 0 && (spaces[i] || lines[i] != lines[i - 1]) && !chars.empty() &&
          chars.back() != U' ') {
        chars.push_back(U' ');
        unit_of.push_back(i);
      }
      const icu::UnicodeString u = icu::UnicodeString::fromUTF8(glyphs[i].text);
      for (std::int32_t k = 0; k < u.length(); k = u.moveIndex32(k, 1)) {
        const UChar32 c = u.char32At(k);
        chars.push_back(u_isUWhiteSpace(c) ? U' ' : static_cast<char32_t>(c));
        unit_of.push_back(i);
      }
    }
    for (const auto& match : finder(chars)) {
      if (match.start >= match.end || match.end > unit_of.size()) continue;
      const std::size_t first = unit_of[match.start];
      const std::size_t last = unit_of[match.end - 1];
      FoundUrl found{{}, p, match.address};
      for (const auto& line : folium_render::text::line_rects(*text, first, last + 1)) {
        const auto box = user_box(pages[p], line);
        const bool covered =
            std::any_of(links.begin(), links.end(), [&](const auto& link) {
              return link.page_index == p && box[0] < link.rect[2] && link.rect[0] < box[2] &&
                     box[1] < link.rect[3] && link.rect[1] < box[3];
            });
        if (!covered) found.rects.push_back(box);
      }
      if (!found.rects.empty()) out.push_back(std::move(found));
    }
  }
  return out;
}

}  // namespace folium_engine
