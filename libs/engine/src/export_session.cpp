// A document's exports: the source an export worker takes along, and the office formats,
// built from the page model of reading-order text blocks and pictures laid out on the
// displayed pages.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string_view>

#include "folium/create/extract.hpp"
#include "folium/edit/images.hpp"
#include "folium/edit/text.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/exporting.hpp"
#include "folium/engine/session.hpp"
#include "folium/export/export.hpp"
#include "folium/export/model.hpp"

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

std::string font_name_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool holds_any(const std::string& text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return text.find(w) != std::string::npos; });
}

double export_degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

folium_export::Page export_page(const Store& store, const folium_render::inspect::PageInfo& info,
                                std::size_t index) {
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
      const std::string font = font_name_lower(block.base_font);
      out.bold = holds_any(font, {"bold", "black", "heavy"});
      out.italic = holds_any(font, {"italic", "oblique"});
      page.blocks.push_back(std::move(out));
    }
  }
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
  for (std::size_t p = 0; p < info.pages.size(); ++p)
    pages.push_back(export_page(editor->store, info.pages[p], p));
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
