// Finding the content this program added: the page marks by their tags, the added items by
// their FLAdded dictionaries.

#include "folium/edit/added.hpp"

#include <algorithm>
#include <cmath>

#include "cos_names.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/model/contents.hpp"
#include "folium/model/pages.hpp"
#include "store.hpp"

namespace folium_edit::added {


namespace {

// An absent entry and one without a numeric reading give the same fallback, so callers need not
// tell the two apart.
double number_or(const Object* value, double fallback) {
  if (!value) return fallback;
  return value->as_f64().value_or(fallback);
}

}  // namespace

// The cast goes by value, so Family and folium_fonts::StandardFamily have to list their families
// in the same order; reordering either one would silently pick the wrong font.
std::string_view base_font(Family family, bool bold, bool italic) {
  return folium_fonts::standard_font_name(static_cast<folium_fonts::StandardFamily>(family), bold, italic);
}

// Reads the style back out of a base font name: the family by prefix, weight and slant by a word
// anywhere in the name. "Times-BoldItalic" gives Times, bold and italic; "Courier-Oblique" gives
// Courier and italic. A name with neither prefix keeps the default family of FamilyStyle.
FamilyStyle from_base(std::string_view name) {
  const std::string text = folium_cos::utf8::lossy_utf8(name);
  FamilyStyle out;
  if (text.starts_with("Times"))
    out.family = Family::Times;
  else if (text.starts_with("Courier"))
    out.family = Family::Courier;
  out.bold = text.find("Bold") != std::string::npos;
  out.italic =
      text.find("Italic") != std::string::npos || text.find("Oblique") != std::string::npos;
  return out;
}

// Items that are not direct numbers are skipped, not refused, and references inside the array are
// not followed. Callers therefore check the size of the result: [0 0 /X 10] gives three numbers,
// which parse does not accept as a Rect. A null value or something other than an array gives an
// empty list.
std::vector<double> nums(const Document& store, const Object* value) {
  if (!value) return {};
  const auto resolved = store.resolve(*value);
  const Array* array = resolved->as_array();
  if (!array) return {};
  std::vector<double> out;
  for (const Object& item : *array)
    if (item.kind() == Object::Kind::Integer || item.kind() == Object::Kind::Real)
      out.push_back(*item.as_f64());
  return out;
}

// Turns an FLAdded dictionary into content. An unknown Kind, a Rect without four numbers or a
// picture without an image reference gives nothing, and scan_markers then passes the item over.
// Every other entry is optional and falls back to a default when it is missing or malformed.
std::optional<Content> parse(const Document& store, const Dict& p) {
  const auto kind = p.name("Kind");
  if (!kind || (*kind != "Text" && *kind != "Image")) return std::nullopt;
  const auto rect = nums(store, p.get("Rect"));
  if (rect.size() != 4) return std::nullopt;
  const std::array<double, 4> box{rect[0], rect[1], rect[2], rect[3]};
  if (*kind == "Image") {
    const Object* image = p.get("Image");
    // The picture is kept as the number of its image object, so an image written directly into the
    // dictionary cannot be represented.
    if (!image || !image->as_ref()) return std::nullopt;
    PictureContent pic;
    pic.rect = box;
    pic.image = *image->as_ref();
    if (const Object* r = p.get("Rotate"))
      if (auto degrees = r->as_int()) {
        // The second remainder brings negative angles into 0 to 359: -90 becomes 270 and so 3
        // quarter turns, 450 becomes 90 and so 1. An angle between quarter turns is rounded down,
        // so 100 gives 1.
        const std::int64_t turn = ((*degrees % 360) + 360) % 360;
        pic.quarter_turns = static_cast<std::uint8_t>(turn / 90);
      }
    const auto flag = [&](std::string_view key) {
      const Object* v = p.get(key);
      return v && v->as_bool().value_or(false);
    };
    pic.flip_h = flag("FlipH");
    pic.flip_v = flag("FlipV");
    if (const auto crop = nums(store, p.get("Crop")); crop.size() == 4)
      pic.crop = {crop[0], crop[1], crop[2], crop[3]};
    return Content{pic};
  }
  TextContent text;
  text.rect = box;
  if (const Object* t = p.get("Text")) {
    const auto resolved = store.resolve(*t);
    if (const auto* s = resolved->as_string()) text.text = s->to_text();
  }
  if (const auto font = p.name("Font")) {
    const FamilyStyle style = from_base(*font);
    text.family = static_cast<std::uint8_t>(style.family);
    text.bold = style.bold;
    text.italic = style.italic;
  }
  // A text item without a usable Size is read as 12 units.
  text.font_size = number_or(p.get("Size"), 12.0);
  if (const auto colour = nums(store, p.get("Color")); colour.size() == 3)
    text.color = {colour[0], colour[1], colour[2]};
  if (const Object* a = p.get("Align"))
    if (auto align = a->as_int(); align && *align >= 0 && *align <= 3)
      text.alignment = static_cast<std::uint8_t>(*align);
  return Content{text};
}

// One walk over the pages collects both results, with added items in page order and, within a
// page, in content order. That order is what list_added hands out and what find counts by, so
// changing it changes which item an index means.
std::expected<Markers, EditError> scan_markers(const Document& store) {
  Markers out;
  const auto pages = folium_model::page_list(store);
  for (std::size_t index = 0; index < pages->size(); ++index) {
    const folium_model::Page& page = (*pages)[index];
    // The list's own dictionary: Contents is never inherited, and a page the walk read for its
    // entries answers it without a look-up of its object.
    const std::vector<Object> items = folium_model::content_parts(store, page.dict.get("Contents"));
    // Counts the items that are accepted on this page, so a stream skipped by one of the checks
    // below leaves no gap in the numbers.
    std::size_t number = 0;
    for (const Object& item : items) {
      const auto resolved = store.resolve(item);
      const Dict* d = resolved->dict_view();
      if (!d) continue;
      const auto tag = d->name("FLMark");
      if (!tag) continue;
      // Each kind is recorded once for the whole document, however many pages carry it.
      for (const MarkKind kind : {MarkKind::HeaderFooter, MarkKind::Watermark,
                                  MarkKind::Background})
        if (*tag == mark_name(kind) &&
            std::find(out.marks.begin(), out.marks.end(), kind) == out.marks.end())
          out.marks.push_back(kind);
      // The item has to be a reference because its object id is what update_content and
      // delete_content use to reach the stream again.
      if (*tag != "Added" || !item.as_ref()) continue;
      const Object* props = d->get("FLAdded");
      if (!props) continue;
      const auto props_dict = store.dict(*props);
      if (!props_dict) continue;
      auto content = parse(store, *props_dict);
      if (!content) continue;
      const double current = page.user_unit(store);
      double stored = number_or(props_dict->get("UserUnit"), 1.0);
      // A stored unit that is not finite or is below 1 counts as 1, and a larger one is capped at
      // 75000, so the division below cannot meet zero or NaN.
      stored = std::isfinite(stored) && stored >= 1 ? std::min(stored, 75000.0) : 1.0;
      // Converts stored measures to the page's present unit. With 2 stored and a current unit of 1
      // the ratio is 0.5, so a rect edge at 200 becomes 100 and a font size of 12 becomes 6.
      const double ratio = current / stored;
      Added found;
      found.page = index;
      found.number = number++;
      found.id = *item.as_ref();
      std::visit(
          [&](auto& form) {
            if (ratio != 1.0)
              for (double& v : form.rect) v *= ratio;
            if constexpr (std::is_same_v<std::decay_t<decltype(form)>, TextContent>) {
              if (ratio != 1.0) form.font_size *= ratio;
            } else {
              found.picture = true;
            }
            // Taken after the scaling, so that the item's own rect and the one inside its content
            // agree.
            found.rect = form.rect;
          },
          content->form);
      found.content = std::move(*content);
      out.added.push_back(std::move(found));
    }
  }
  return out;
}

std::expected<std::vector<Added>, EditError> list_added(const Document& store) {
  auto scan = scan_markers(store);
  if (!scan) return std::unexpected(scan.error());
  return std::move(scan->added);
}

// Both indices count from zero, while the refusal names them from one. The counter goes up only on
// items of the wanted page, because the page test comes first in the condition: for page 2, item
// 1, items of pages 0 and 1 are passed over, the first on page 2 sees 0 and the second matches.
std::expected<Added, EditError> find(const Document& store, std::size_t page, std::size_t item) {
  auto scan = scan_markers(store);
  if (!scan) return std::unexpected(scan.error());
  std::size_t seen = 0;
  for (auto& added : scan->added)
    if (added.page == page && seen++ == item) return std::move(added);
  return std::unexpected(EditError::refused(EditErrorKind::NoAddedItem, {{"page", std::to_string(page + 1)},
                                                                     {"item", std::to_string(item + 1)}}));
}

}  // namespace folium_edit::added
