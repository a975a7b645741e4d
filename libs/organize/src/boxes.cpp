// Reading and changing the page boxes.

#include "folium/organize/boxes.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "folium/organize/page_tree.hpp"
#include "src/objects.hpp"

namespace folium_organize::boxes {
namespace {

using folium_cos::object::Array;
using folium_cos::object::Dict;

constexpr Rect LETTER{0, 0, 612, 792};

Rect intersect(const Rect& box, const Rect& media) {
  return {std::max(box[0], media[0]), std::max(box[1], media[1]), std::min(box[2], media[2]),
          std::min(box[3], media[3])};
}

Rect normalised(const Rect& r) {
  return {std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
}

bool finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

Object array_of(const Rect& r) { return Array{Object(r[0]), Object(r[1]), Object(r[2]), Object(r[3])}; }

// The boxes of a page from its own dictionary (null when it is none) and the inheritable
// values it receives: the walk's, which hold the page's own values first, or those its
// ancestors hand down (`from_ancestors`), which a value of the page's own still hides.
PageBoxes boxes_from(const Document& doc, const Dict* own, const Dict* inherited,
                     bool from_ancestors) {
  const auto read = [&](const char* key, bool inheritable) -> std::optional<Rect> {
    // An own value that gives no rectangle still falls back to the inherited one.
    if (own)
      if (auto r = rect_of(doc, own->get(key))) return r;
    if (!inheritable || !inherited) return std::nullopt;
    if (from_ancestors && own && own->contains(key)) return std::nullopt;
    return rect_of(doc, inherited->get(key));
  };
  PageBoxes b;
  b.media = read("MediaBox", true).value_or(LETTER);
  const auto crop = read("CropBox", true);
  b.crop = crop ? intersect(*crop, b.media) : b.media;
  const auto other = [&](const char* key) {
    const auto r = read(key, false);
    return r ? intersect(*r, b.media) : b.crop;
  };
  b.bleed = other("BleedBox");
  b.trim = other("TrimBox");
  b.art = other("ArtBox");
  return b;
}

PageBoxes boxes_of(const Document& doc, const PageEntry& entry) {
  const auto page = doc.get(entry.reference.num);
  return boxes_from(doc, page->dict_view(), &entry.inherited, false);
}

struct Planned {
  ObjRef page;
  Rect box{};
  bool inherited = false;
  Rect media{};
};

}  // namespace

const char* key_of(BoxKind kind) {
  switch (kind) {
    case BoxKind::MediaBox: return "MediaBox";
    case BoxKind::CropBox: return "CropBox";
    case BoxKind::BleedBox: return "BleedBox";
    case BoxKind::TrimBox: return "TrimBox";
    case BoxKind::ArtBox: return "ArtBox";
  }
  return "CropBox";
}

std::optional<Rect> rect_of(const Document& doc, const Object* value) {
  if (!value) return std::nullopt;
  // Only references are resolved: resolving a direct value would copy it, and this runs
  // five times for every page.
  folium_cos::document::SharedObject held;
  const auto reached = [&](const Object& o, folium_cos::document::SharedObject& hold) {
    if (!o.as_ref()) return &o;
    hold = doc.resolve(o);
    return hold.get();
  };
  const Array* items = reached(*value, held)->as_array();
  if (!items) return std::nullopt;
  Rect numbers{};
  std::size_t count = 0;
  for (const Object& item : *items) {
    folium_cos::document::SharedObject element_held;
    const Object* element = reached(item, element_held);
    if (element->kind() != Object::Kind::Integer && element->kind() != Object::Kind::Real) continue;
    if (count == 4) return std::nullopt;
    numbers[count++] = *element->as_f64();
  }
  if (count != 4 || !finite({numbers[0], numbers[1], numbers[2], numbers[3]})) return std::nullopt;
  return normalised(numbers);
}

std::expected<std::vector<PageBoxes>, OrganizeError> page_boxes(const Document& doc) {
  // The boxes come from the page objects as the walk loads them: a document of more pages
  // than the object cache holds would otherwise have every page parsed twice.
  std::vector<PageBoxes> out;
  auto done = detail::each_page(doc, [&](ObjRef, const Dict* inherited, const Dict& page) {
    out.push_back(boxes_from(doc, &page, inherited, true));
  });
  if (!done) return std::unexpected(done.error());
  return out;
}

std::expected<void, OrganizeError> set_page_box(Document& doc, std::span<const std::size_t> pages,
                                                BoxKind kind, const BoxChange& change) {
  auto list = walk(doc);
  if (!list) return std::unexpected(list.error());
  for (std::size_t page : pages)
    if (page >= list->size()) return std::unexpected(OrganizeError::no_such_page(page));
  const bool remove = std::holds_alternative<Remove>(change);
  if (kind == BoxKind::MediaBox && remove)
    return std::unexpected(OrganizeError::of(OrganizeError::Kind::MediaBoxRemoved));
  if (pages.empty()) return {};
  const char* key = key_of(kind);
  std::vector<Planned> planned;
  planned.reserve(pages.size());
  for (std::size_t page : pages) {
    const PageEntry& entry = (*list)[page];
    const PageBoxes current = boxes_of(doc, entry);
    const Rect& m = current.media;
    Planned p{entry.reference, {}, entry.inherited.get(key) != nullptr, m};
    if (const auto* r = std::get_if<RectChange>(&change)) {
      const Rect& c = r->corners;
      if (!finite({c[0], c[1], c[2], c[3]}))
        return std::unexpected(OrganizeError::of(OrganizeError::Kind::RectangleNotANumber));
      p.box = normalised(c);
      if (kind != BoxKind::MediaBox) p.box = intersect(p.box, m);
    } else if (const auto* g = std::get_if<Margins>(&change)) {
      if (!finite({g->left, g->bottom, g->right, g->top}) || g->left < 0 || g->bottom < 0 ||
          g->right < 0 || g->top < 0)
        return std::unexpected(OrganizeError::of(OrganizeError::Kind::NegativeMargins));
      p.box = {m[0] + g->left, m[1] + g->bottom, m[2] - g->right, m[3] - g->top};
    }
    if (!remove && (!(p.box[2] - p.box[0] >= 1) || !(p.box[3] - p.box[1] >= 1)))
      return std::unexpected(OrganizeError::box_too_small(page));
    planned.push_back(p);
  }
  for (const Planned& p : planned) {
    const bool written = detail::rewrite(doc, p.page, [&](Dict& d) {
      if (!remove)
        d.set(key, array_of(p.box));
      else if (p.inherited)
        d.set(key, array_of(p.media));
      else
        d.remove(key);
    });
    if (!written) return std::unexpected(OrganizeError::not_dictionary(p.page));
  }
  return {};
}

}  // namespace folium_organize::boxes
