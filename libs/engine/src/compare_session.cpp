// Comparing two open documents: their words, a report of the differences as a new PDF,
// the regions of their pages that look different, and the differences marked as comments
// on the newer one. Also the words of a document and the web addresses in its text.

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "folium/engine/compare_marks.hpp"
#include "folium/engine/page_words.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/queries.hpp"
#include "page_render_text.hpp"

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

std::expected<std::pair<const Document*, const Document*>, EditError> both(const Session& s,
                                                                           DocId old_id,
                                                                           DocId new_id) {
  const Document* old_doc = s.get(old_id);
  if (!old_doc) return std::unexpected(EditError::no_such_document());
  const Document* new_doc = s.get(new_id);
  if (!new_doc) return std::unexpected(EditError::no_such_document());
  return std::pair(old_doc, new_doc);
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

std::vector<folium_compare::Word> Document::words() const {
  std::vector<folium_compare::Word> out;
  PageRenderer renderer = renderer_for(*this);
  for (std::size_t p = 0; p < info.pages.size(); ++p) {
    const auto text = page_text(renderer, p);
    if (!text) continue;
    for (auto& w : js::page_words(*text, info.pages[p]))
      out.push_back({std::move(w.text), static_cast<std::uint32_t>(p),
                     {w.rect[0], w.rect[1], w.rect[2], w.rect[3]}});
  }
  return out;
}

std::expected<folium_compare::Comparison, EditError> Session::compare(DocId old_id,
                                                                      DocId new_id) const {
  auto docs = both(*this, old_id, new_id);
  if (!docs) return std::unexpected(docs.error());
  const auto old_words = docs->first->words();
  const auto new_words = docs->second->words();
  return folium_compare::compare(old_words, new_words);
}

std::expected<Buffer, EditError> Session::compare_report(DocId old_id, DocId new_id) const {
  auto comparison = compare(old_id, new_id);
  if (!comparison) return std::unexpected(comparison.error());
  const std::string text =
      folium_compare::report(*comparison, get(old_id)->name, get(new_id)->name);
  auto store = queries.from_text_escaped(text, TextPageSetup{"Compare Report", 612, 792, 11});
  if (!store) return std::unexpected(EditError::Create{std::move(store.error())});
  return write_new(*store);
}

double visual_scale(float dpi) {
  // A resolution that is not a number is taken as the largest one.
  const double d = std::isnan(dpi) ? 150.0 : std::clamp(static_cast<double>(dpi), 18.0, 150.0);
  return d / 72.0;
}

std::array<double, 4> region_to_user(const folium_render::inspect::PageInfo& page,
                                     std::uint32_t image_width, const folium_compare::Region& r) {
  const double dw = std::max<double>(page.size[0], 0.001);
  const double dh = std::max<double>(page.size[1], 0.001);
  const double ppp = std::max(image_width / dw, 0.001);
  const double bx0 = page.visible_box[0], by1 = page.visible_box[3];
  const double bw = static_cast<double>(page.visible_box[2]) - page.visible_box[0];
  const double bh = static_cast<double>(page.visible_box[3]) - page.visible_box[1];
  const auto map = [&](double px, double py) {
    const auto [u, t] = folium_render::inspect::unturned_fraction(px / ppp / dw, py / ppp / dh,
                                                                   page.rotation);
    return std::pair(bx0 + u * bw, by1 - t * bh);
  };
  const auto [xa, ya] = map(r.x0, r.y0);
  const auto [xb, yb] = map(r.x1, r.y1);
  return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

std::expected<std::vector<VisualDifference>, EditError> Session::compare_visual(DocId old_id,
                                                                                DocId new_id,
                                                                                float dpi) const {
  auto docs = both(*this, old_id, new_id);
  if (!docs) return std::unexpected(docs.error());
  const Document& old_doc = *docs->first;
  const Document& new_doc = *docs->second;
  PageRenderer old_renderer = renderer_for(old_doc);
  PageRenderer new_renderer = renderer_for(new_doc);
  const auto scale = static_cast<float>(visual_scale(dpi));
  const std::size_t pages = std::min(old_doc.info.pages.size(), new_doc.info.pages.size());
  std::vector<VisualDifference> out;
  for (std::size_t p = 0; p < pages; ++p) {
    RenderRequest request;
    request.page = p;
    request.kind = RequestKind::Raster;
    request.scale = scale;
    auto old_page = old_renderer.render(request);
    auto new_page = new_renderer.render(request);
    if (old_page.error || new_page.error || old_page.width == 0 || new_page.width == 0) continue;
    const folium_compare::Image a{new_page.width, new_page.height, new_page.pixels.bytes()};
    const folium_compare::Image b{old_page.width, old_page.height, old_page.pixels.bytes()};
    for (const auto& region : folium_compare::visual_regions(a, b, 24))
      out.push_back({p, region_to_user(new_doc.info.pages[p], new_page.width, region)});
  }
  return out;
}

std::vector<Edit> difference_marks(const folium_compare::Comparison& comparison) {
  using folium_annot::NewAnnotation;
  using folium_compare::ChangeKind;
  std::vector<Edit> marks;
  for (const auto& change : comparison.changes) {
    const auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
    NewAnnotation note;
    switch (change.kind) {
      case ChangeKind::Inserted:
        note.contents = "Inserted: " + quoted(change.new_side.text);
        note.color = {0.2, 0.75, 0.3};
        break;
      case ChangeKind::Deleted:
        note.contents = "Deleted: " + quoted(change.old_side.text);
        note.color = {0.9, 0.25, 0.25};
        break;
      case ChangeKind::Replaced:
        note.contents =
            "Replaced: " + quoted(change.old_side.text) + " with " + quoted(change.new_side.text);
        note.color = {0.2, 0.45, 0.95};
        break;
    }
    const auto& side = change.new_side;
    if (!side.rects.empty()) {
      folium_annot::Shape::TextMarkup markup;
      markup.kind = folium_annot::MarkupKind::Highlight;
      for (const auto& r : side.rects)
        markup.quads.push_back({r.x0, r.y1, r.x1, r.y1, r.x0, r.y0, r.x1, r.y0});
      note.shape = std::move(markup);
    } else if (side.anchor) {
      // A text annotation without an icon name shows the "Note" icon.
      note.shape = folium_annot::Shape::Note{folium_annot::NoteIcon::Note,
                                             {side.anchor->x0, side.anchor->y1}};
    } else {
      continue;
    }
    note.page = side.page;
    note.author = "Compare";
    note.opacity = 1.0;
    note.width = 1.0;
    marks.emplace_back(Edit::AddAnnotation{std::move(note)});
  }
  return marks;
}

std::vector<FoundUrl> Session::find_urls(DocId id) const {
  std::vector<FoundUrl> out;
  const Document* doc = get(id);
  if (!doc) return out;
  // The addresses are those no link covers yet: the links are waited for. Every document is
  // the session's own, held without const.
  await_reads(const_cast<Document&>(*doc));
  PageRenderer renderer = renderer_for(*doc);
  for (std::size_t p = 0; p < doc->info.pages.size(); ++p) {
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
    for (const auto& match : queries.find_urls(chars)) {
      if (match.start >= match.end || match.end > unit_of.size()) continue;
      const std::size_t first = unit_of[match.start];
      const std::size_t last = unit_of[match.end - 1];
      FoundUrl found{{}, p, match.address};
      for (const auto& line : folium_render::text::line_rects(*text, first, last + 1)) {
        const auto box = user_box(doc->info.pages[p], line);
        const bool covered =
            std::any_of(doc->links.begin(), doc->links.end(), [&](const auto& link) {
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
