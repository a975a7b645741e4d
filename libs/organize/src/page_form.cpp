// A page of one document as a Form XObject of another: its visible box, its rotation, its
// resources copied and its content joined.

#include <algorithm>
#include <array>

#include "folium/model/contents.hpp"
#include "folium/organize/boxes.hpp"
#include "folium/organize/import.hpp"
#include "folium/organize/page_tree.hpp"
#include "src/objects.hpp"

namespace folium_organize::import {
namespace {

using folium_cos::object::Array;
using Box = std::array<double, 4>;

int rotation_of(const Document& doc, const Dict& inherited) {
  const Object* rotate = inherited.get("Rotate");
  if (!rotate) return 0;
  const auto turned = doc.resolve(*rotate)->as_int();
  if (!turned) return 0;
  // The remainder keeps the sign of the dividend, so -90 stays -90 and becomes 270. A value that
  // is no quarter turn, such as 45, is returned as it is and later gets the unrotated matrix.
  const std::int64_t r = *turned % 360;
  return static_cast<int>(r < 0 ? r + 360 : r);
}

Array reals(std::initializer_list<double> values) {
  Array out;
  // No negative zero from a negated 0 coordinate.
  for (double v : values) out.emplace_back(v == 0 ? 0.0 : v);
  return out;
}

}  // namespace

// Returns the new form and its width and height as seen after rotation. All reading that can fail
// on the source page is done before anything is copied into the target.
std::expected<std::pair<ObjRef, std::pair<double, double>>, OrganizeError> page_as_form(
    Document& target, const Document& source, std::size_t page) {
  auto pages = walk(source);
  if (!pages) return std::unexpected(pages.error());
  if (page >= pages->size()) return std::unexpected(OrganizeError::no_such_page(page));
  const PageEntry& entry = (*pages)[page];
  const auto object = source.get(entry.reference.num);
  static const Dict kEmpty;
  const Dict* own = object->dict_view();
  if (!own) own = &kEmpty;

  // The visible area is the CropBox, else the MediaBox, else US Letter at 612 by 792 points.
  const Box box = boxes::rect_of(source, entry.inherited.get("CropBox"))
                      .or_else([&] { return boxes::rect_of(source, entry.inherited.get("MediaBox")); })
                      .value_or(Box{0, 0, 612, 792});
  const int rotation = rotation_of(source, entry.inherited);

  auto content = folium_model::joined_content(source, own->get("Contents"));
  if (!content) return std::unexpected(OrganizeError::page_content(page, content.error()));

  Copier copier(source, target);
  Object resources = Object(Dict{});
  if (const Object* r = entry.inherited.get("Resources"))
    resources = copier.copy_value(*r, std::nullopt);
  // Takes the layers held by the copier, so it has to follow the copying of the resources.
  if (auto ok = register_layers(target, source, copier.layers); !ok)
    return std::unexpected(ok.error());

  const auto [x0, y0, x1, y1] = box;
  Array matrix;
  // Each matrix turns the box clockwise and moves its lower left corner, as seen after the turn,
  // to the origin. For a 612 by 792 box at 90 degrees, (x, y) goes to (y, 612 - x): corner (612,
  // 0) lands on (0, 0) and (0, 792) on (792, 612).
  switch (rotation) {
    case 90:
      matrix = reals({0, -1, 1, 0, -y0, x1});
      break;
    case 180:
      matrix = reals({-1, 0, 0, -1, x1, y1});
      break;
    case 270:
      matrix = reals({0, 1, -1, 0, y1, -x0});
      break;
    default:
      matrix = reals({1, 0, 0, 1, -x0, -y0});
      break;
  }
  Dict form;
  form.set("Type", Object::name("XObject"));
  form.set("Subtype", Object::name("Form"));
  // BBox is in the form's own space, before Matrix applies, so it keeps the unrotated corners.
  form.set("BBox", reals({x0, y0, x1, y1}));
  form.set("Matrix", std::move(matrix));
  form.set("Resources", std::move(resources));
  const ObjRef made =
      target.add(Object(folium_cos::object::Stream::flate(std::move(form), *content)));
  const double w = x1 - x0, h = y1 - y0;
  // A quarter turn swaps the sides: 612 by 792 is reported as 792 by 612.
  const bool sideways = rotation == 90 || rotation == 270;
  return std::pair{made, sideways ? std::pair{h, w} : std::pair{w, h}};
}

}  // namespace folium_organize::import
