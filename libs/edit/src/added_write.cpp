// Writing an added item: its checks, its drawing in the page's view space, its fonts and
// picture in the page's resources, and its tagged stream on top of the page or in place of
// the item it replaces.

#include <algorithm>
#include <cmath>

#include "cos_names.hpp"
#include "added_shaped.hpp"
#include "src/fill.hpp"
#include "store.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/added.hpp"
#include "folium/edit/tagged.hpp"
#include "folium/fonts/shaping.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/model/pages.hpp"

namespace folium_edit::added {

using folium_content::Matrix;

namespace {

using detail::resolved_dict;

bool blank(std::string_view text) {
  return std::ranges::all_of(code_points_of(text), [](char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' ||
           c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A);
  });
}

std::string rgb_of(const std::array<double, 3>& c) {
  return n(unit_clamped(c[0])) + " " + n(unit_clamped(c[1])) + " " + n(unit_clamped(c[2]));
}

Array reals(std::initializer_list<double> values) {
  Array out;
  for (const double v : values) out.emplace_back(v);
  return out;
}

std::expected<void, EditError> validate(const Content& content) {
  const auto& rect = std::visit([](const auto& f) -> const std::array<double, 4>& { return f.rect; },
                                content.form);
  if (!std::ranges::all_of(rect, [](double v) { return std::isfinite(v); }))
    return std::unexpected(EditError::refused(EditError::Kind::InvalidPosition));
  if (const auto* pic = std::get_if<PictureContent>(&content.form)) {
    if (std::fabs(pic->rect[2] - pic->rect[0]) < 1 || std::fabs(pic->rect[3] - pic->rect[1]) < 1)
      return std::unexpected(EditError::refused(EditError::Kind::ImageTooSmall));
    return {};
  }
  const auto& text = std::get<TextContent>(content.form);
  if (blank(text.text)) return std::unexpected(EditError::refused(EditError::Kind::NoText));
  if (!(text.font_size >= 1 && text.font_size <= 500))
    return std::unexpected(EditError::refused(EditError::Kind::FontSizeRange));
  if (std::fabs(text.rect[2] - text.rect[0]) < 1)
    return std::unexpected(EditError::refused(EditError::Kind::TextBoxTooNarrow));
  const auto chars = code_points_of(text.text);
  const bool thai = std::ranges::any_of(chars, is_thai);
  if (thai && folium_fonts::shaping::face::get(folium_fonts::shaping::ShapedScript::Thai) == nullptr)
    return std::unexpected(thai_error(0, text.text));
  std::optional<char32_t> bad;
  if (thai || std::ranges::any_of(chars, is_arabic_letter)) {
    for (const char32_t c : chars)
      if (c != U'\n' && c != U'\t' && !is_arabic_letter(c) && !is_thai(c) && !folium_fonts::win_ansi_byte(c)) {
        bad = c;
        break;
      }
  } else {
    bad = first_undrawable(text);
  }
  if (bad) return std::unexpected(undrawable(*bad));
  return {};
}

// The standard font of the text's family and style, as the item's resources hold it.
Dict standard_font_dict(const TextContent& text, std::string_view base) {
  Dict font;
  font.set("Type", Object::name("Font"));
  font.set("Subtype", Object::name("Type1"));
  font.set("BaseFont", Object::name(base));
  const bool ascii = std::ranges::all_of(
      text.text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (text.family != 2 || !ascii) font.set("Encoding", Object::name("WinAnsiEncoding"));
  return font;
}

std::string plain_text(const TextContent& text, std::string_view font_name) {
  std::string out = detail::fill("BT /{} {} Tf {} rg\n",
                                 {font_name, n(text.font_size), rgb_of(text.color)});
  const double left = std::min(text.rect[0], text.rect[2]);
  const double right = std::max(text.rect[0], text.rect[2]);
  const double top = std::max(text.rect[1], text.rect[3]);
  const double width = right - left;
  const auto all = lines(text);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string& line = all[i];
    const double w = standard_width(text, line);
    double x = left;
    if (text.alignment == 1) x = left + (width - w) * 0.5;
    if (text.alignment == 2) x = right - w;
    const double y = top - (0.95 + 1.2 * static_cast<double>(i)) * text.font_size;
    double tw = 0;
    const auto spaces = std::ranges::count(line, ' ');
    if (text.alignment == 3 && i + 1 < all.size() && spaces > 0)
      tw = std::max(0.0, width - w) / static_cast<double>(spaces);
    out += detail::fill("1 0 0 1 {} {} Tm {} Tw {} Tj\n",
                        {n(x), n(y), n(tw),
                         folium_fonts::literal(folium_fonts::win_ansi(line))});
  }
  out += "ET\n";
  return out;
}

// The picture's unit square stretched over the kept part, mirrored, turned and put in
// its box.
Matrix placement(const PictureContent& pic) {
  const auto cut = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 0.45) : 0.0; };
  const double cl = cut(pic.crop[0]), cb = cut(pic.crop[1]), cr = cut(pic.crop[2]),
               ct = cut(pic.crop[3]);
  const double vx = std::max(1 - cl - cr, 0.05), vy = std::max(1 - cb - ct, 0.05);
  Matrix m{1 / vx, 0, 0, 1 / vy, -cl / vx, -cb / vy};
  if (pic.flip_h) m = m.then(Matrix{-1, 0, 0, 1, 1, 0});
  if (pic.flip_v) m = m.then(Matrix{1, 0, 0, -1, 0, 1});
  for (int t = 0; t < (pic.quarter_turns & 3); ++t) m = m.then(Matrix{0, 1, -1, 0, 1, 0});
  const double left = std::min(pic.rect[0], pic.rect[2]);
  const double bottom = std::min(pic.rect[1], pic.rect[3]);
  const double width = std::fabs(pic.rect[2] - pic.rect[0]);
  const double height = std::fabs(pic.rect[3] - pic.rect[1]);
  return m.then(Matrix{width, 0, 0, height, left, bottom});
}

Dict properties(const Content& content, std::size_t line_count, double user_unit) {
  Dict p;
  if (const auto* text = std::get_if<TextContent>(&content.form)) {
    p.set("Kind", Object::name("Text"));
    p.set("Text", Object(PdfString::text(text->text)));
    p.set("Font", Object::name(base_font(static_cast<Family>(std::min<std::uint8_t>(text->family, 2)),
                                         text->bold, text->italic)));
    p.set("Size", Object(text->font_size));
    p.set("Color", Object(reals({text->color[0], text->color[1], text->color[2]})));
    p.set("Align", Object(static_cast<std::int64_t>(std::min<std::uint8_t>(text->alignment, 3))));
    const double top = std::max(text->rect[1], text->rect[3]);
    const double lines = static_cast<double>(std::max<std::size_t>(1, line_count));
    p.set("Rect", Object(reals({std::min(text->rect[0], text->rect[2]),
                                top - 1.2 * text->font_size * lines,
                                std::max(text->rect[0], text->rect[2]), top})));
  } else {
    const auto& pic = std::get<PictureContent>(content.form);
    p.set("Kind", Object::name("Image"));
    p.set("Image", Object(pic.image));
    p.set("Rect", Object(reals({std::min(pic.rect[0], pic.rect[2]), std::min(pic.rect[1], pic.rect[3]),
                                std::max(pic.rect[0], pic.rect[2]),
                                std::max(pic.rect[1], pic.rect[3])})));
    if ((pic.quarter_turns & 3) != 0)
      p.set("Rotate", Object(static_cast<std::int64_t>((pic.quarter_turns & 3) * 90)));
    if (pic.flip_h) p.set("FlipH", Object(true));
    if (pic.flip_v) p.set("FlipV", Object(true));
    if (std::ranges::any_of(pic.crop, [](double v) { return v != 0; }))
      p.set("Crop", Object(reals({pic.crop[0], pic.crop[1], pic.crop[2], pic.crop[3]})));
  }
  if (user_unit != 1) p.set("UserUnit", Object(user_unit));
  return p;
}

}  // namespace

Content with_rect(const Content& content, double x0, double y0, double x1, double y1) {
  Content out = content;
  std::visit([&](auto& form) { form.rect = {x0, y0, x1, y1}; }, out.form);
  return out;
}

std::expected<ObjRef, EditError> write(Document& doc, std::size_t page_index,
                                       const Content& content, std::optional<ObjRef> replace) {
  if (auto ok = validate(content); !ok) return std::unexpected(ok.error());
  const auto pages = folium_model::page_list(doc);
  if (page_index >= pages->size()) return std::unexpected(EditError::no_page(page_index));
  const folium_model::Page& page = (*pages)[page_index];
  const Matrix view = page.view_matrix(doc);
  const double user_unit = page.user_unit(doc);

  Dict resources = resolved_dict(doc, page.dict.get("Resources"));
  if (replace) drop_fonts(doc, resources, own_fonts(doc, replace->num));
  const Dict page_fonts = resolved_dict(doc, resources.get("Font"));

  std::string data = detail::fill("q {} {} {} {} {} {} cm\n", {n(view.a), n(view.b), n(view.c),
                                                               n(view.d), n(view.e), n(view.f)});
  Dict item_fonts;
  Dict item_xobjects;
  std::size_t line_count = 1;
  if (const auto* text = std::get_if<TextContent>(&content.form)) {
    const std::string base(base_font(static_cast<Family>(std::min<std::uint8_t>(text->family, 2)),
                                     text->bold, text->italic));
    std::string name = "FL" + std::string("F") + base;
    std::erase(name, '-');
    item_fonts.set(name, Object(standard_font_dict(*text, base)));
    const auto chars = code_points_of(text->text);
    if (std::ranges::any_of(chars, is_arabic_range) || std::ranges::any_of(chars, is_thai)) {
      std::vector<LaidLine> laid;
      for (auto& line : wrapped(*text)) {
        auto layout = shaped_layout(*text, line.text, line.right_to_left);
        if (!layout) return std::unexpected(layout.error());
        laid.push_back({std::move(line.text), line.right_to_left, std::move(layout->pieces),
                        layout->width});
      }
      line_count = laid.size();
      if (auto drawn = draw_laid_shaped(doc, *text, laid, page_fonts, item_fonts, data); !drawn)
        return std::unexpected(drawn.error());
    } else {
      line_count = lines(*text).size();
      data += plain_text(*text, name);
    }
  } else {
    const auto& pic = std::get<PictureContent>(content.form);
    const auto image = doc.get(pic.image.num);
    const Stream* stream = image->as_stream();
    if (!stream || stream->dict.name("Subtype") != std::optional<std::string_view>("Image"))
      return std::unexpected(EditError::refused(EditError::Kind::NotAnImage));
    const std::string name = "FLImg" + std::to_string(pic.image.num);
    item_xobjects.set(name, Object(pic.image));
    const Matrix m = placement(pic);
    const double left = std::min(pic.rect[0], pic.rect[2]);
    const double bottom = std::min(pic.rect[1], pic.rect[3]);
    data += detail::fill("{} {} {} {} re W n {} {} {} {} {} {} cm /{} Do\n",
                         {n(left), n(bottom), n(std::fabs(pic.rect[2] - pic.rect[0])),
                          n(std::fabs(pic.rect[3] - pic.rect[1])), n(m.a), n(m.b), n(m.c),
                          n(m.d), n(m.e), n(m.f), name});
  }
  data += "Q\n";

  const auto merge = [&](std::string_view category, const Dict& items) {
    if (items.size() == 0) return;
    Dict merged = resolved_dict(doc, resources.get(category));
    for (const auto& [key, value] : items) merged.set(key, value);
    resources.set(category, Object(std::move(merged)));
  };
  merge("Font", item_fonts);
  merge("XObject", item_xobjects);
  if (auto stored = detail::set_entry(doc, page.reference, "Resources", Object(std::move(resources))); !stored)
    return std::unexpected(stored.error());

  Dict stream_dict = tagged("Added");
  stream_dict.set("FLAdded", Object(properties(content, line_count, user_unit)));
  Object stream(Stream::flate(std::move(stream_dict), data));
  if (replace) {
    doc.set(replace->num, replace->gen, std::move(stream));
    return *replace;
  }
  if (auto placed = place_tagged(doc, page.reference, "Added", data, false); !placed)
    return std::unexpected(placed.error());
  const auto list = contents(doc, page.reference.num);
  if (list.empty() || !list.back().as_ref())
    return std::unexpected(EditError::refused(EditError::Kind::ContentNotAdded));
  const ObjRef ref = *list.back().as_ref();
  doc.set(ref.num, ref.gen, std::move(stream));
  return ref;
}

}  // namespace folium_edit::added
