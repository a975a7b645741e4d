// A document's exports: the source an export worker takes along, and the office formats,
// built from the page model of reading-order text blocks and pictures laid out on the
// displayed pages.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <map>
#include <optional>
#include <string_view>

#include "folium/cos/ascii.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/create/extract.hpp"
#include "folium/edit/images.hpp"
#include "folium/edit/text.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/exporting.hpp"
#include "folium/engine/session.hpp"
#include "folium/export/export.hpp"
#include "folium/export/model.hpp"
#include "page_render_text.hpp"

// The words of an exported page are read as the page's own text layer reads them: the
// paragraphs the editor finds give each block its look (size, colour, weight, slant), the
// text layer gives it its words (gaps drawn by positioning become spaces, ligatures their
// letters), and only what lies on the displayed page is taken.
namespace folium_engine::export_text {

// The text with each ligature character written as the letters it joins (U+FB00 to U+FB06).
std::string unligated(std::string_view text) {
  static constexpr std::string_view kLetters[] = {"ff", "fi", "fl", "ffi", "ffl", "st", "st"};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    const char32_t c = folium_cos::utf8::next_char(text, i);
    if (c >= 0xFB00 && c <= 0xFB06)
      out += kLetters[c - 0xFB00];
    else
      out.append(text.substr(at, i - at));
  }
  return out;
}

namespace {

// One glyph of the layer in the export frame.
struct FrameGlyph {
  double cx = 0, cy = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double size = 0;
  double angle = 0;
};

FrameGlyph frame_glyph(const folium_render::text::TextGlyph& g, double height) {
  FrameGlyph out;
  out.x0 = g.rect.x0, out.x1 = g.rect.x1;
  out.y0 = height - g.rect.y1, out.y1 = height - g.rect.y0;
  out.cx = (out.x0 + out.x1) / 2;
  out.cy = (out.y0 + out.y1) / 2;
  out.size = std::hypot(g.quad[3].x - g.quad[0].x, g.quad[3].y - g.quad[0].y);
  // Page space runs y down; the export frame turns counter-clockwise positive.
  out.angle = std::atan2(-static_cast<double>(g.dir.y), g.dir.x) * 180.0 / std::numbers::pi;
  return out;
}

bool on_page(const FrameGlyph& g, double width, double height) {
  constexpr double kSlack = 0.5;
  return std::isfinite(g.cx) && std::isfinite(g.cy) && g.cx >= -kSlack &&
         g.cx <= width + kSlack && g.cy >= -kSlack && g.cy <= height + kSlack;
}

// Whether the block's box, widened by `across` ems to the sides and a quarter em above and
// below, holds the glyph's centre.
bool holds(const folium_export::Block& b, const FrameGlyph& g, double across) {
  const double em = std::isfinite(b.size) ? std::max(b.size, 0.0) : 0.0;
  const double side = std::max(1.0, across * em), upright = std::max(1.0, 0.25 * em);
  return g.cx >= b.x0 - side && g.cx <= b.x1 + side && g.cy >= b.y0 - upright &&
         g.cy <= b.y1 + upright;
}

// The block a glyph goes to: the first whose box holds it; else the block of the glyph
// before it when both are of one word (a word is never split between blocks); else the first
// whose box, an em wider at each side, holds it.
std::optional<std::size_t> owner_of(const std::vector<folium_export::Block>& blocks,
                                    const FrameGlyph& g, bool joins_previous,
                                    std::optional<std::size_t> previous) {
  for (std::size_t b = 0; b < blocks.size(); ++b)
    if (holds(blocks[b], g, 0.25)) return b;
  if (joins_previous && previous) return previous;
  for (std::size_t b = 0; b < blocks.size(); ++b)
    if (holds(blocks[b], g, 1.0)) return b;
  return std::nullopt;
}

// The text of the glyphs `chosen` (ascending reading-order indices): a new line of the layer
// starts a new line, a word break anywhere since the previous chosen glyph gives one space.
std::string text_of(const folium_render::text::PageText& layer,
                    const std::vector<std::size_t>& chosen) {
  const auto glyphs = layer.glyphs();
  const auto lines = layer.lines();
  const auto spaces = layer.space_before();
  std::string out;
  for (std::size_t n = 0; n < chosen.size(); ++n) {
    const std::size_t k = chosen[n];
    if (n > 0) {
      const std::size_t prev = chosen[n - 1];
      if (lines[k] != lines[prev]) {
        out += '\n';
      } else {
        bool gap = false;
        for (std::size_t j = prev + 1; j <= k && !gap; ++j) gap = spaces[j] != 0;
        if (gap) out += ' ';
      }
    }
    out += unligated(glyphs[k].text);
  }
  return out;
}

// The box of the chosen glyphs, joined to the block's own box when `keep` (the writers that
// place text at its position size it by that box), held to the page.
void fit_box(folium_export::Block& b, const std::vector<FrameGlyph>& frame,
             const std::vector<std::size_t>& chosen, double width, double height, bool keep) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  if (keep) x0 = b.x0, y0 = b.y0, x1 = b.x1, y1 = b.y1;
  for (const std::size_t k : chosen) {
    x0 = std::min(x0, frame[k].x0), y0 = std::min(y0, frame[k].y0);
    x1 = std::max(x1, frame[k].x1), y1 = std::max(y1, frame[k].y1);
  }
  b.x0 = std::clamp(x0, 0.0, width), b.x1 = std::clamp(x1, b.x0, width);
  b.y0 = std::clamp(y0, 0.0, height), b.y1 = std::clamp(y1, b.y0, height);
}

// One block of the model as the layer reads it: glyphs in reading order and the paragraph
// that gives them their look, when one holds them.
struct Piece {
  std::optional<std::size_t> owner;
  std::vector<std::size_t> glyphs;
};

// The owner of every glyph, a whole word at a time: a word goes to the paragraph that holds
// most of its glyphs, so that a word is never split between blocks.
std::vector<std::optional<std::size_t>> word_owners(
    const folium_render::text::PageText& layer, const std::vector<FrameGlyph>& frame,
    const std::vector<folium_export::Block>& blocks, const std::vector<bool>& shown) {
  const auto lines = layer.lines();
  const auto spaces = layer.space_before();
  std::vector<std::optional<std::size_t>> owners(frame.size());
  std::optional<std::size_t> previous;
  for (std::size_t k = 0; k < frame.size(); ++k) {
    if (!shown[k]) {
      previous.reset();
      continue;
    }
    const bool joins = k > 0 && lines[k] == lines[k - 1] && spaces[k] == 0;
    owners[k] = previous = owner_of(blocks, frame[k], joins, previous);
  }
  for (std::size_t start = 0; start < frame.size();) {
    std::size_t end = start + 1;
    while (end < frame.size() && lines[end] == lines[start] && spaces[end] == 0) ++end;
    std::map<std::size_t, std::size_t> votes;
    std::optional<std::size_t> best;
    for (std::size_t k = start; k < end; ++k)
      if (owners[k] && ++votes[*owners[k]] > (best ? votes[*best] : 0)) best = owners[k];
    for (std::size_t k = start; k < end; ++k)
      if (shown[k]) owners[k] = best;
    start = end;
  }
  return owners;
}

// The layer's glyphs into pieces: a piece goes on along a line unless a wide gap parts two
// paragraphs there (table cells, columns), and onto the next line while the paragraph
// stays the same, or, for glyphs no paragraph holds, while the next line sits just below.
std::vector<Piece> pieces_of(const folium_render::text::PageText& layer,
                             const std::vector<FrameGlyph>& frame,
                             const std::vector<std::optional<std::size_t>>& owners,
                             const std::vector<bool>& shown) {
  const auto lines = layer.lines();
  const auto spaces = layer.space_before();
  std::vector<Piece> pieces;
  double left = 0, right = 0;
  std::optional<std::size_t> last;
  for (std::size_t k = 0; k < frame.size(); ++k) {
    if (!shown[k]) continue;
    const FrameGlyph& g = frame[k];
    bool joins = false;
    if (last && !pieces.empty()) {
      const FrameGlyph& p = frame[*last];
      const double em = std::max({g.size, p.size, 1.0});
      const bool same_owner = owners[k] == pieces.back().owner;
      if (lines[k] == lines[*last]) {
        const double gap = std::max({g.x0 - p.x1, p.x0 - g.x1, g.y0 - p.y1, p.y0 - g.y1, 0.0});
        joins = spaces[k] == 0 || same_owner || gap < em;
      } else if (owners[k]) {
        joins = same_owner;
      } else {
        joins = same_owner && p.cy - g.cy > 0 && p.cy - g.cy < 2 * em && g.x0 < right + em &&
                g.x1 > left - em;
      }
    }
    if (!joins) {
      pieces.push_back({owners[k], {}});
      left = g.x0, right = g.x1;
    }
    pieces.back().glyphs.push_back(k);
    left = std::min(left, g.x0), right = std::max(right, g.x1);
    last = k;
  }
  return pieces;
}

void keep_on_page(std::vector<folium_export::Block>& blocks, double width, double height) {
  std::erase_if(blocks, [&](const folium_export::Block& b) {
    const FrameGlyph centre{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    return !on_page(centre, width, height);
  });
  for (auto& b : blocks) b.text = unligated(b.text);
}

}  // namespace

// Gives `blocks` (boxes in the export frame: origin at the displayed page's lower-left corner,
// y up) the text of `layer` (page space: origin at its top-left corner, y down) on a displayed
// page of `width` x `height` points. Every glyph whose centre lies on the page goes to the
// first block whose box holds it; a block that gets no glyph is dropped, and glyphs that no
// block holds become blocks of their own, so that every word the layer reads reaches the
// model. Without a layer (nothing readable) the blocks keep their own text, less the blocks
// that lie off the page.
void take_layer_text(std::vector<folium_export::Block>& blocks,
                     const folium_render::text::PageText* layer, double width, double height) {
  if (!layer || layer->empty()) {
    keep_on_page(blocks, width, height);
    return;
  }
  const auto glyphs = layer->glyphs();
  std::vector<FrameGlyph> frame;
  std::vector<bool> shown;
  frame.reserve(glyphs.size());
  for (const auto& g : glyphs) {
    frame.push_back(frame_glyph(g, height));
    shown.push_back(on_page(frame.back(), width, height));
  }
  const auto owners = word_owners(*layer, frame, blocks, shown);
  const auto pieces = pieces_of(*layer, frame, owners, shown);
  std::vector<std::size_t> pieces_per_owner(blocks.size());
  for (const auto& piece : pieces)
    if (piece.owner) ++pieces_per_owner[*piece.owner];

  std::vector<folium_export::Block> out;
  out.reserve(pieces.size());
  for (const auto& piece : pieces) {
    folium_export::Block block;
    if (piece.owner) {
      block = blocks[*piece.owner];
    } else {
      std::vector<double> sizes;
      for (const std::size_t k : piece.glyphs) sizes.push_back(frame[k].size);
      std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
      block.size = std::isfinite(sizes[sizes.size() / 2]) ? sizes[sizes.size() / 2] : 0;
      block.angle = frame[piece.glyphs.front()].angle;
    }
    block.text = text_of(*layer, piece.glyphs);
    // A paragraph read whole keeps its own box, which the writers that place text where it
    // stands size it by; a part of one takes the box of its glyphs.
    fit_box(block, frame, piece.glyphs, width, height,
            piece.owner && pieces_per_owner[*piece.owner] == 1);
    out.push_back(std::move(block));
  }
  blocks = std::move(out);
}

}  // namespace folium_engine::export_text

namespace folium_engine {

namespace {

// Maps points of a page's visible box (user space) onto its displayed page, origin at the
// displayed page's lower-left corner.
struct PageFrame {
  double x0 = 0, y1 = 0, w = 1, h = 1;
  double width = 612, height = 792;
  unsigned rotation = 0;
  double ratio = 1;

  explicit PageFrame(const folium_render::inspect::PageInfo& page) {
    const auto& box = page.visible_box;
    x0 = box[0];
    y1 = box[3];
    w = std::max(static_cast<double>(box[2]) - box[0], 0.001);
    h = std::max(static_cast<double>(box[3]) - box[1], 0.001);
    width = page.size[0];
    height = page.size[1];
    rotation = page.rotation;
    const double box_width = static_cast<double>(box[2]) - box[0];
    const double shown = rotation == 90 || rotation == 270 ? height : width;
    ratio = box_width > 0 ? shown / box_width : 1;
    if (!std::isfinite(ratio)) ratio = 1;
  }

  std::pair<double, double> map(double x, double y) const {
    const double u = (x - x0) / w;
    const double t = (y1 - y) / h;
    double across = u, down = t;
    switch (rotation) {
      case 90: across = 1 - t, down = u; break;
      case 180: across = 1 - u, down = 1 - t; break;
      case 270: across = t, down = 1 - u; break;
      default: break;
    }
    return {across * width, height - down * height};
  }

  // The rectangle's corners mapped, ordered left ≤ right and bottom ≤ top.
  std::array<double, 4> rect(double rx0, double ry0, double rx1, double ry1) const {
    const auto [ax, ay] = map(rx0, ry0);
    const auto [bx, by] = map(rx1, ry1);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
  }
};

bool only_white_space(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

bool holds_any(const std::string& text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return text.find(w) != std::string::npos; });
}

double export_degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

folium_export::Page export_page(const Store& store, const folium_render::inspect::PageInfo& info,
                                std::size_t index, const folium_render::text::PageText* layer) {
  const PageFrame frame(info);
  folium_export::Page page;
  page.width = frame.width;
  page.height = frame.height;
  if (auto blocks = folium_edit::text::reading_blocks(store, index)) {
    for (auto& block : *blocks) {
      if (only_white_space(block.text)) continue;
      folium_export::Block out;
      out.text = std::move(block.text);
      const auto r = frame.rect(block.bbox[0], block.bbox[1], block.bbox[2], block.bbox[3]);
      out.x0 = r[0], out.y0 = r[1], out.x1 = r[2], out.y1 = r[3];
      out.size = block.size * frame.ratio;
      out.color = block.color;
      out.angle = block.angle - frame.rotation;
      const std::string font = folium_cos::ascii::ascii_lower(block.base_font);
      out.bold = holds_any(font, {"bold", "black", "heavy"});
      out.italic = holds_any(font, {"italic", "oblique"});
      page.blocks.push_back(std::move(out));
    }
  }
  export_text::take_layer_text(page.blocks, layer, page.width, page.height);
  std::erase_if(page.blocks, [](const folium_export::Block& b) { return only_white_space(b.text); });
  if (auto images = folium_edit::images::reading_images(store, index)) {
    for (const auto& image : *images) {
      // Inline images have no object of their own.
      if (image.form || !image.object) continue;
      auto file = folium_create::extract::image_file(store, *image.object);
      if (!file) continue;
      folium_export::Image out;
      out.ext = file->extension == "jpg" ? "jpg" : "png";
      out.data = std::move(file->bytes);
      const auto& b = image.bounds;
      const auto r = frame.rect(b.x0, b.y0, b.x1, b.y1);
      out.x0 = r[0], out.y0 = r[1], out.x1 = r[2], out.y1 = r[3];
      const auto& m = image.matrix;
      out.width = std::hypot(m.a, m.b) * frame.ratio;
      out.height = std::hypot(m.c, m.d) * frame.ratio;
      out.angle = export_degrees(std::atan2(m.b, m.a)) - frame.rotation;
      page.images.push_back(std::move(out));
    }
  }
  return page;
}

// The name without every trailing ".pdf" (lower case only).
std::string title_from_name(std::string name) {
  while (name.size() >= 4 && name.ends_with(".pdf")) name.resize(name.size() - 4);
  return name;
}

}  // namespace

exporting::ExportSource Document::export_source() const {
  exporting::ExportSource source;
  source.page_sizes.reserve(info.pages.size());
  for (const auto& page : info.pages) source.page_sizes.push_back(page.size);
  source.render = render;
  source.bytes = display_bytes ? display_bytes : bytes;
  source.page_count = info.pages.size();
  return source;
}

std::vector<folium_export::Page> Document::export_pages() const {
  std::vector<folium_export::Page> pages;
  if (!editor) return pages;
  pages.reserve(info.pages.size());
  // The words come from the page's text layer, read from the same bytes the pages are drawn
  // from.
  auto renderer = detail::renderer_for(*this);
  for (std::size_t p = 0; p < info.pages.size(); ++p) {
    const auto layer = detail::page_text(renderer, p);
    pages.push_back(export_page(editor->store, info.pages[p], p, layer.get()));
  }
  return pages;
}

std::expected<std::vector<std::uint8_t>, EditError> Document::export_office(
    std::uint8_t format) const {
  auto built = guard([&] {
    const std::vector<folium_export::Page> pages = export_pages();
    const std::string title =
        info.title && !info.title->empty() ? *info.title : title_from_name(name);
    switch (format) {
      case 1: return folium_export::pptx::pptx(pages, title);
      case 2: return folium_export::html(pages, title);
      case 3: return folium_export::rtf(pages);
      default: return folium_export::docx(pages, title);
    }
  });
  if (!built) return std::unexpected(EditError::failed(Reason::faulted(Label::of("Export"), built.error())));
  return std::move(*built);
}

}  // namespace folium_engine
