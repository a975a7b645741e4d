#pragma once
// The one error type of structure access, with its user-facing messages. Some of these
// texts reach users through the attachment reader, so they are fixed word for word.

#include <cstdint>
#include <string>
#include <utility>

#include "folium/render/structure/object.hpp"

namespace folium_render::structure {

struct StructError {
  enum class Kind : std::uint8_t {
    NotFound,        // id
    WrongType,       // expected, found
    MissingKey,      // text: the key
    ReferenceLimit,  // no payload
    NestingLimit,    // no payload
    ReferenceCycle,  // id
    DecodeLimit,     // limit
    Reader,          // text: qpdf's own message (parse and filter failures)
  };

  Kind kind = Kind::Reader;
  ObjId id;
  ObjKind expected = ObjKind::Null;
  ObjKind found = ObjKind::Null;
  std::string text;
  std::uint64_t limit = 0;

  static StructError not_found(ObjId id) { return {.kind = Kind::NotFound, .id = id}; }
  static StructError wrong_type(ObjKind expected, ObjKind found) {
    return {.kind = Kind::WrongType, .expected = expected, .found = found};
  }
  static StructError missing_key(std::string key) {
    return {.kind = Kind::MissingKey, .text = std::move(key)};
  }
  static StructError reference_limit() { return {.kind = Kind::ReferenceLimit}; }
  static StructError nesting_limit() { return {.kind = Kind::NestingLimit}; }
  static StructError reference_cycle(ObjId id) { return {.kind = Kind::ReferenceCycle, .id = id}; }
  static StructError decode_limit(std::uint64_t limit) {
    return {.kind = Kind::DecodeLimit, .limit = limit};
  }
  static StructError reader(std::string text) {
    return {.kind = Kind::Reader, .text = std::move(text)};
  }

  // The user-facing text, e.g. "object ID 5 1 not found".
  std::string message() const;

  friend bool operator==(const StructError&, const StructError&) = default;
};

}  // namespace folium_render::structure
