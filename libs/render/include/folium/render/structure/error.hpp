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

  static StructError not_found(ObjId id) {
    StructError e;
    e.kind = Kind::NotFound;
    e.id = id;
    return e;
  }
  static StructError wrong_type(ObjKind expected, ObjKind found) {
    StructError e;
    e.kind = Kind::WrongType;
    e.expected = expected;
    e.found = found;
    return e;
  }
  static StructError missing_key(std::string key) {
    StructError e;
    e.kind = Kind::MissingKey;
    e.text = std::move(key);
    return e;
  }
  static StructError reference_limit() {
    StructError e;
    e.kind = Kind::ReferenceLimit;
    return e;
  }
  static StructError nesting_limit() {
    StructError e;
    e.kind = Kind::NestingLimit;
    return e;
  }
  static StructError reference_cycle(ObjId id) {
    StructError e;
    e.kind = Kind::ReferenceCycle;
    e.id = id;
    return e;
  }
  static StructError decode_limit(std::uint64_t limit) {
    StructError e;
    e.kind = Kind::DecodeLimit;
    e.limit = limit;
    return e;
  }
  static StructError reader(std::string text) {
    StructError e;
    e.kind = Kind::Reader;
    e.text = std::move(text);
    return e;
  }

  // The user-facing text, e.g. "object ID 5 1 not found".
  std::string message() const;

  friend bool operator==(const StructError&, const StructError&) = default;
};

}  // namespace folium_render::structure
