/*
 * Builds a small PDF from a list of object bodies and reads back what an edit left in it. An
 * object's number is its position in that list, so the builder works out the numbers of the
 * content streams before adding them. Tests build a page, pass it to the edit functions, then
 * inspect it with the readers below. These look the first page up again on each call, so they show
 * the current state, but a reference taken before an edit may no longer be the one in use.
 */
#pragma once
// One-page documents (200 × 200 points) that draw pictures: object 4 is a 2 × 2 red image
// named /Im0, objects 5 on are the test's own, and the content streams come last.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/cos/writer.hpp"
#include "folium/edit/images.hpp"
#include "folium/model/pages.hpp"
#include "folium/testing/cos_documents.hpp"

namespace images_fixture {

using folium_cos::document::Document;
using folium_cos::object::Object;

inline std::string stream(const std::string& dict_extra, const std::string& data) {
  return folium_testing::stream_object(data, "", dict_extra.empty() ? "" : " " + dict_extra);
}

// A w × h image of one colour ("FF0000" for red).
inline std::string image(int w, int h, const std::string& rgb = "FF0000") {
  // One copy of the colour for each pixel, six hex digits each; the closing ">" is the end mark of
  // ASCIIHexDecode.
  std::string data;
  for (int i = 0; i < w * h; ++i) data += rgb;
  data += ">";
  return stream("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
                    std::to_string(h) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /ASCIIHexDecode",
                data);
}

// The defaults give a page whose single XObject is the red picture. The xobjects text replaces
// that entry, so a test that still wants /Im0 must repeat it.
struct PageSpec {
  std::vector<std::string> streams;
  std::string xobjects = "/Im0 4 0 R";
  std::vector<std::string> extra;    // objects 5 on
  bool resources_on_parent = false;  // the page inherits its resources
};

inline Document page(const PageSpec& spec) {
  // Objects 1 to 4 are fixed, then come the extras. With one extra and two streams, the streams
  // are objects 6 and 7.
  const std::size_t first = 5 + spec.extra.size();
  std::string contents = "[";
  for (std::size_t i = 0; i < spec.streams.size(); ++i) contents += std::to_string(first + i) + " 0 R ";
  contents += "]";
  const std::string resources = "/Resources << /XObject << " + spec.xobjects + " >> >>";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 " + (spec.resources_on_parent ? resources : "") + " >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " +
          (spec.resources_on_parent ? std::string() : resources) + " /Contents " + contents + " >>",
      image(2, 2),
  };
  // Extras must go in before the streams, or the numbers already written into /Contents would
  // point at the wrong objects.
  for (const auto& e : spec.extra) objects.push_back(e);
  for (const auto& s : spec.streams) objects.push_back(stream("", s));
  return folium_testing::open_objects(objects);
}

inline Document page(const std::string& content) { return page(PageSpec{{content}}); }

// A failed listing is recorded and comes back empty, so callers assert the size before they index.
inline std::vector<folium_edit::images::PageImage> listed(const Document& doc) {
  auto images = folium_edit::images::page_images(doc, 0);
  EXPECT_TRUE(images) << images.error().message();
  return images ? *images : std::vector<folium_edit::images::PageImage>{};
}

// The page's /Contents elements.
inline std::vector<Object> contents(const Document& doc) {
  const auto page = (*folium_model::page_list(doc))[0];
  const auto value = doc.resolve(*page.dict.get("Contents"));
  if (const auto* a = value->as_array()) return *a;
  // A lone stream is returned as the unresolved entry, so it can be compared as a reference just
  // like an array's elements.
  return {*page.dict.get("Contents")};
}

inline std::string data_of(const Document& doc, const Object& item) {
  const auto resolved = doc.resolve(item);
  const auto* s = resolved->as_stream();
  // An empty result can mean an empty stream, an item that is not a stream, or data that failed to
  // decode.
  if (!s) return {};
  auto bytes = s->decoded();
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The operators of content stream `index`, one string.
inline std::string operators(const Document& doc, std::size_t index = 0) {
  const auto parsed = folium_content::parse(data_of(doc, contents(doc).at(index)));
  std::string out;
  for (const auto& op : parsed.ops) out += (out.empty() ? "" : " ") + op.operator_;
  return out;
}

using folium_testing::saved;

}  // namespace images_fixture
