#pragma once
// Small in-memory documents for the font tests: objects written in PDF syntax and a
// resolver that answers references from a table.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "folium/cos/object.hpp"
#include "folium/cos/parser.hpp"
#include "folium/fonts/resolver.hpp"

namespace font_fixtures {

using namespace folium_cos::object;

// One direct object written in PDF syntax.
inline Object pdf(std::string_view text) {
  folium_cos::parser::Lexer lx(text);
  auto obj = lx.object();
  EXPECT_TRUE(obj.has_value()) << text;
  return obj ? *obj : Object{};
}

inline Dict pdf_dict(std::string_view text) {
  Object o = pdf(text);
  EXPECT_NE(o.as_dict(), nullptr) << text;
  return o.as_dict() ? *o.as_dict() : Dict{};
}

// A stream of `plain` bytes, stored Flate-compressed so that decoding is exercised.
inline Object stream(std::string_view plain, Dict dict = {}) {
  return Object(Stream::flate(std::move(dict), plain));
}

// Answers references from its table.
class MapResolver final : public folium_fonts::pdf::detail::Resolver {
 public:
  std::unordered_map<ObjRef, Object> objects;

  void put(std::uint32_t num, Object obj) { objects[ObjRef{num, 0}] = std::move(obj); }

  folium_fonts::pdf::detail::SharedObject load(ObjRef ref) const override {
    const auto it = objects.find(ref);
    if (it == objects.end()) return nullptr;
    return std::make_shared<const Object>(it->second);
  }

  std::optional<std::vector<std::uint8_t>> decoded(const Stream& s,
                                                   std::size_t limit) const override {
    auto data = s.decoded_within(limit);
    if (!data) return std::nullopt;
    return std::move(*data);
  }
};

}  // namespace font_fixtures
