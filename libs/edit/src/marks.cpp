// Watermarks, backgrounds, headers and footers: tagged streams drawn in the page's display
// space, found again and removed by their tag.

#include "folium/edit/marks.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "cos_names.hpp"
#include "src/fill.hpp"
#include "store.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/model/pages.hpp"

namespace folium_edit {


namespace {

// Run before anything is changed, so one bad index refuses the whole request while the document is
// still as it was.
std::expected<void, EditError> check_pages(const folium_model::PageList& list,
                                           const std::vector<std::size_t>& pages) {
  for (const std::size_t p : pages)
    if (p >= list.size()) return std::unexpected(EditError::no_page(p));
  return {};
}

using folium_fonts::split_lines;

// Tested line by line, so the line breaks themselves are not reported as characters that cannot be
// drawn.
std::optional<char32_t> first_undrawable_line(std::string_view text) {
  for (const auto line : split_lines(text))
    if (auto c = first_undrawable(line)) return c;
  return std::nullopt;
}

// std::clamp lets NaN through, and percent_of casts the result to int, so callers make sure that
// the opacity is finite beforehand.
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Whole percents: 0.3 and 0.304 both give 30, and the operators then name the graphics state
// FLGS30.
std::string percent_of(double opacity) {
  return std::to_string(static_cast<int>(std::round(clamp01(opacity) * 100.0)));
}

// Draws one mark per listed page: `content` builds the page's operators.
template <class Build>
std::expected<void, EditError> draw_each(Document& doc, const std::vector<std::size_t>& pages,
                                         std::string_view tag, std::optional<double> opacity,
                                         const std::optional<Picture>& picture, bool behind,
                                         Build&& content) {
  // One walk serves every page: marking a page changes only its own object, and a page
  // listed twice is given the same resources again.
  const auto list = folium_model::page_list(doc);
  for (const std::size_t index : pages) {
    if (index >= list->size()) return std::unexpected(EditError::no_page(index));
    const folium_model::Page& page = (*list)[index];
    const std::string ops = content(page);
    const auto reference = page.reference;
    // The resources go in before the stream that names them. A failure returns at once, and pages
    // handled before it keep their marks.
    if (auto done = add_resources(doc, page, opacity, std::nullopt); !done) return done;
    if (picture)
      if (auto done = add_picture_resource(doc, reference, *picture); !done) return done;
    if (auto done = place_tagged(doc, reference, tag, ops, behind); !done) return done;
  }
  return {};
}

}  // namespace

std::expected<void, EditError> add_watermark(Document& doc, const std::vector<std::size_t>& pages,
                                             const Watermark& w, bool replace) {
  const auto list = folium_model::page_list(doc);
  if (auto ok = check_pages(*list, pages); !ok) return ok;
  const std::string_view trimmed = folium_cos::utf8::trim_white_space(w.text);
  // Text is required just when there is no picture; with a picture it is not drawn, so it is not
  // checked for undrawable characters either.
  if (!w.picture && trimmed.empty())
    return std::unexpected(EditError::refused(EditError::Kind::NoWatermarkText));
  if (!w.picture)
    if (auto c = first_undrawable_line(trimmed)) return std::unexpected(undrawable(*c));
  // Zero asks for a size fitted to the page; other sizes must be finite and positive.
  const bool size_ok = w.font_size == 0.0 || (std::isfinite(w.font_size) && w.font_size > 0);
  if (!std::isfinite(w.opacity) || !std::isfinite(w.rotation) || !std::isfinite(w.x) ||
      !std::isfinite(w.y) || !size_ok)
    return std::unexpected(EditError::refused(EditError::Kind::WatermarkSettings));
  // Comes after the checks above, so refused settings leave the old watermark in place.
  if (replace)
    if (auto removed = remove_marks(doc, pages, MarkKind::Watermark); !removed)
      return std::unexpected(removed.error());

  const double opacity = clamp01(w.opacity);
  const std::string percent = percent_of(opacity);
  const double r = w.rotation * std::numbers::pi / 180.0;
  const std::vector<std::string_view> lines = split_lines(trimmed);
  // Widths are measured at size 1, so they grow in step with the font size. The floor of 0.01
  // keeps the division below from dividing by zero when the lines have no width.
  double widest = 0.01;
  for (const auto& line : lines) widest = std::max(widest, folium_fonts::standard_text_width("Helvetica", line, 1));

  const auto content = [&](const folium_model::Page& page) {
    const auto size = page.display_size(doc);
    std::string ops = begin(MarkKind::Watermark, "Watermark", page.view_matrix(doc));
    ops += "/FLGS" + percent + " gs\n";
    if (w.picture) {
      ops += picture(*w.picture, size.width, size.height, w.scale, w.rotation, w.x, w.y);
    } else {
      double font = w.font_size;
      if (!(font > 0))
        font = std::clamp(std::hypot(size.width, size.height) * 0.5 / widest, 6.0, 300.0);
      // Moves the origin to the page centre plus the offset and turns anticlockwise about it, so
      // the line positions below are measured from that centre.
      ops += detail::fill("{} {} {} {} {} {} cm\nBT\n/FLHelv {} Tf\n{}\n",
                          {n(std::cos(r)), n(std::sin(r)), n(-std::sin(r)), n(std::cos(r)),
                           n(0.5 * size.width + w.x), n(0.5 * size.height + w.y), n(font),
                           rgb(w.colour)});
      const double line_height = 1.15 * font;
      const double count = static_cast<double>(lines.size());
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const double x = -0.5 * folium_fonts::standard_text_width("Helvetica", lines[i], font);
        // Centres the block of lines on the origin, then lowers the baselines by 0.35 of the font
        // size so that the letters, not their baselines, sit in the middle. Two lines at size 10
        // are 11.5 apart and land at 2.25 and -9.25.
        const double y = 0.5 * (count - 1) * line_height -
                         static_cast<double>(i) * line_height - 0.35 * font;
        ops += text_op(x, y, lines[i]);
      }
      ops += "ET\n";
    }
    ops += "EMC\nQ\n";
    return ops;
  };
  // The tag must agree with mark_name for this kind, because remove_marks finds the stream by it.
  return draw_each(doc, pages, "Watermark", opacity, w.picture, w.behind, content);
}

std::expected<void, EditError> add_background(Document& doc, const std::vector<std::size_t>& pages,
                                              const Background& b, bool replace) {
  const auto list = folium_model::page_list(doc);
  if (auto ok = check_pages(*list, pages); !ok) return ok;
  if (replace)
    if (auto removed = remove_marks(doc, pages, MarkKind::Background); !removed)
      return std::unexpected(removed.error());
  // An opacity that is not finite counts as opaque here, where a watermark would be refused.
  const double opacity = std::isfinite(b.opacity) ? clamp01(b.opacity) : 1.0;
  const std::string percent = percent_of(opacity);
  const auto content = [&](const folium_model::Page& page) {
    const auto size = page.display_size(doc);
    std::string ops = begin(MarkKind::Background, "Background", page.view_matrix(doc));
    ops += "/FLGS" + percent + " gs\n";
    if (b.picture)
      ops += picture(*b.picture, size.width, size.height, b.scale, 0, 0, 0);
    else
      ops += detail::fill("{}\n0 0 {} {} re f\n", {rgb(b.colour), n(size.width), n(size.height)});
    ops += "EMC\nQ\n";
    return ops;
  };
  // Placed behind, so the page's own content is drawn over it.
  return draw_each(doc, pages, "Background", opacity, b.picture, true, content);
}

// Returns the number of streams taken out. A page listed twice adds nothing the second time, since
// its contents are read afresh on each pass.
std::expected<std::size_t, EditError> remove_marks(Document& doc,
                                                   const std::vector<std::size_t>& pages,
                                                   MarkKind kind) {
  const auto list = folium_model::page_list(doc);
  if (auto ok = check_pages(*list, pages); !ok) return std::unexpected(ok.error());
  const std::string_view name = mark_name(kind);
  std::size_t count = 0;
  for (const std::size_t index : pages) {
    const auto reference = (*list)[index].reference;
    const std::vector<Object> before = contents(doc, reference.num);
    std::vector<Object> kept;
    // Runs parallel to `kept`: both grow together, so one index serves the two lists.
    std::vector<std::optional<std::string>> tags;
    for (const Object& item : before) {
      auto tag = stream_tag(doc, item);
      if (tag && *tag == name) {
        ++count;
        continue;
      }
      kept.push_back(item);
      tags.push_back(std::move(tag));
    }
    // The page's own content stays wrapped while something is still drawn over it.
    std::optional<std::size_t> last_wrap;
    // Tagged streams after the last Wrap are the ones drawn over the page. From Wrap, page, Wrap,
    // Watermark, removing the watermark leaves nothing tagged after the last Wrap, so both wraps
    // go; with another mark behind it they stay. Untagged streams there do not count.
    for (std::size_t i = 0; i < tags.size(); ++i)
      if (tags[i] && *tags[i] == "Wrap") last_wrap = i;
    bool overlay_after = false;
    if (last_wrap)
      for (std::size_t i = *last_wrap + 1; i < tags.size(); ++i)
        overlay_after = overlay_after || (tags[i] && *tags[i] != "Wrap");
    if (last_wrap && !overlay_after) {
      std::vector<Object> unwrapped;
      for (std::size_t i = 0; i < kept.size(); ++i)
        if (!(tags[i] && *tags[i] == "Wrap")) unwrapped.push_back(kept[i]);
      kept = std::move(unwrapped);
    }
    // Items are only ever left out, so an equal size means that nothing changed and the page is
    // not written. Idle wraps can go even where no mark was found; they do not raise the count.
    if (kept.size() == before.size()) continue;
    const Object page_object = *doc.get(reference.num);
    // The dictionary is copied, changed and stored back whole. A page object that is a stream
    // keeps its data and has just its dictionary exchanged.
    folium_cos::object::Dict dict;
    if (const auto* d = page_object.as_dict())
      dict = *d;
    else if (const auto* s = page_object.as_stream())
      dict = s->dict;
    else
      return std::unexpected(
          EditError::of_cos(folium_cos::CosError::not_dictionary(reference)));
    // Written as an array even when one stream or none is left.
    dict.set("Contents", Object(Array(std::move(kept))));
    if (const auto* s = page_object.as_stream()) {
      auto stream = *s;
      stream.dict = std::move(dict);
      doc.set(reference.num, reference.gen, Object(std::move(stream)));
    } else {
      doc.set(reference.num, reference.gen, Object(std::move(dict)));
    }
  }
  return count;
}

}  // namespace folium_edit
