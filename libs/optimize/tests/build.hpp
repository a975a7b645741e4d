#pragma once
// Small documents built object by object for the optimiser's tests: pages with content and
// resources, picture streams of chosen samples.

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/names.hpp"
#include "folium/cos/object.hpp"

namespace optimize_testing {

using namespace folium_cos::names;
using folium_cos::object::Name;

inline Object name(std::string_view n) { return Object::name(n); }

inline Dict dict(std::vector<std::pair<std::string, Object>> entries) {
  Dict d;
  for (auto& [k, v] : entries) d.set(k, std::move(v));
  return d;
}

inline Stream raw(Dict d, std::string_view data) {
  return Stream::from_raw(std::move(d), std::vector<std::uint8_t>(data.begin(), data.end()));
}

// An empty document (page tree 1, catalog 2) with pages added by `page`.
struct Builder {
  Document doc = Document::new_empty();
  Array kids;

  ObjRef add(Object o) { return doc.add(std::move(o)); }

  // A page drawing `content` with `resources`; extra entries go into the page dictionary.
  ObjRef page(std::string_view content, Dict resources, Dict extra = {}) {
    const ObjRef c = add(raw({}, content));
    Dict p = dict({{"Type", name("Page")},
                   {"Parent", ObjRef{1, 0}},
                   {"MediaBox", Array{0, 0, 612, 792}},
                   {"Resources", std::move(resources)},
                   {"Contents", c}});
    for (const auto& [k, v] : extra) p.set(k, v);
    const ObjRef ref = add(std::move(p));
    kids.push_back(ref);
    Object tree = *doc.get(1);
    tree.as_dict_mut()->set("Kids", kids);
    tree.as_dict_mut()->set("Count", static_cast<std::int64_t>(kids.size()));
    doc.set(1, 0, std::move(tree));
    return ref;
  }

  void catalog(const std::string& key, Object value) {
    Object c = *doc.get(2);
    c.dict_view_mut()->set(key, std::move(value));
    doc.set(2, 0, std::move(c));
  }
};

// Samples like a photograph's: smooth shapes with a little grain, which Flate keeps large
// and JPEG makes small. RGB (3) or gray (1).
inline std::vector<std::uint8_t> gradient(std::uint32_t w, std::uint32_t h, int components) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * components);
  std::uint32_t seed = 12345;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < components; ++c) {
        seed = seed * 1664525u + 1013904223u;
        const double v = 128 + 70 * std::sin(x / 23.0 + c) * std::cos(y / 31.0) +
                         static_cast<double>(seed >> 29) - 4;
        px[(static_cast<std::size_t>(y) * w + x) * components + c] =
            static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
  return px;
}

inline Dict image_dict(std::uint32_t w, std::uint32_t h, Object colour_space, int bits = 8) {
  return dict({{"Type", name("XObject")},
               {"Subtype", name("Image")},
               {"Width", static_cast<std::int64_t>(w)},
               {"Height", static_cast<std::int64_t>(h)},
               {"ColorSpace", std::move(colour_space)},
               {"BitsPerComponent", static_cast<std::int64_t>(bits)}});
}

inline Stream flate_image(std::uint32_t w, std::uint32_t h, int components = 3) {
  const auto px = gradient(w, h, components);
  return Stream::flate(image_dict(w, h, name(components == 1 ? "DeviceGray" : "DeviceRGB")), px);
}

// "q W 0 0 H 0 0 cm /Im Do Q" for a picture drawn `inches_w` × `inches_h`.
inline std::string draw(std::string_view im, double inches_w, double inches_h) {
  return "q " + std::to_string(inches_w * 72) + " 0 0 " + std::to_string(inches_h * 72) +
         " 0 0 cm /" + std::string(im) + " Do Q\n";
}

inline Dict xobjects(std::vector<std::pair<std::string, ObjRef>> entries) {
  Dict x;
  for (auto& [k, r] : entries) x.set(k, r);
  return dict({{"XObject", std::move(x)}});
}

}  // namespace optimize_testing
