#pragma once
// A page's fonts and a walk of content over them, for the rewriter's tests.

#include <optional>
#include <string>
#include <vector>

#include "folium/cos/names.hpp"
#include "folium/redact/interp.hpp"
#include "folium/testing/cos_documents.hpp"

namespace interp_test {

using namespace folium_cos::names;
using folium_redact::Rect;
using folium_redact::Tally;
using folium_redact::interp::Output;
using folium_redact::interp::Scope;

// Objects 4 on: Helvetica (F1), a vertical Type0 font (FV), a horizontal Type0 font (F2)
// and Courier (F3); objects 8 and 9 are two optional-content groups; object 10 (F0) is a
// simple font whose every character is half an em wide.
inline Document fonts_doc(const std::vector<std::string>& more = {}) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-V >>",
      "<< /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
      "<< /Type /OCG /Name (a) >>",
      "<< /Type /OCG /Name (b) >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Even /FirstChar 32 /LastChar 90 /Widths [" +
          std::string(59 * 4, ' ').replace(0, 0, "") + "] >>",
  };
  // Every code of the even font is 500 units wide.
  std::string& even = objects.back();
  const auto open = even.find('[') + 1;
  for (std::size_t i = 0; i < 59; ++i) even.replace(open + i * 4, 4, "500 ");
  objects.insert(objects.end(), more.begin(), more.end());
  return folium_testing::open_objects(objects);
}

inline Dict font_resources() {
  Dict fonts;
  fonts.set("F1", Object(ObjRef{4, 0}));
  fonts.set("FV", Object(ObjRef{5, 0}));
  fonts.set("F2", Object(ObjRef{6, 0}));
  fonts.set("F3", Object(ObjRef{7, 0}));
  fonts.set("F0", Object(ObjRef{10, 0}));
  Dict resources;
  resources.set("Font", Object(std::move(fonts)));
  return resources;
}

inline std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
inline std::string text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

struct Walk {
  Output out;
  Tally tally;
  std::uint64_t hidden_removed = 0;
  // Stream i's new content, or "=" when unchanged.
  std::string stream(std::size_t i = 0) const {
    return out.streams.at(i) ? text(*out.streams.at(i)) : "=";
  }
};

struct Options {
  bool count_only = false;
  std::optional<Rect> crop;
  std::vector<ObjRef> hidden;
};

inline Walk walk(Document& doc, const std::vector<std::string>& streams,
                 const std::vector<Rect>& marks, const Dict& resources, Options options = {}) {
  Walk w;
  Scope scope(marks, w.tally);
  scope.count_only = options.count_only;
  scope.crop = options.crop;
  scope.hidden = options.hidden;
  std::vector<std::vector<std::uint8_t>> decoded;
  for (const auto& s : streams) decoded.push_back(bytes(s));
  w.out = folium_redact::interp::process(doc, scope, decoded, resources, {});
  w.hidden_removed = scope.hidden_removed;
  return w;
}

inline Walk walk(const std::string& content, const std::vector<Rect>& marks, Options options = {}) {
  Document doc = fonts_doc();
  return walk(doc, {content}, marks, font_resources(), std::move(options));
}

}  // namespace interp_test
