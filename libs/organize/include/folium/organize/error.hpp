#pragma once
// The one error of every page-organisation operation, with its user-facing messages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "folium/cos/error.hpp"
#include "folium/cos/obj_ref.hpp"

namespace folium_organize {

// `kind` says which failure; only the payload that kind uses is filled.
struct OrganizeError {
  enum class Kind : std::uint8_t {
    NoPageTree,  // no catalog, or no page-tree root reachable from it
    NoSuchPage,  // `page`: the index as the caller gave it (0-based; shown from 1)
    LastPage,    // a delete would leave no page
    BadBox,      // `text`: a page box that cannot be set
    Invalid,     // `text`: a refused argument or unprocessable input
    Cos,         // `cos`: the object layer's error
  };

  Kind kind = Kind::NoPageTree;
  std::size_t page = 0;
  std::string text;
  folium_cos::CosError cos;

  static OrganizeError no_page_tree() { return {}; }
  static OrganizeError no_such_page(std::size_t index) {
    OrganizeError e;
    e.kind = Kind::NoSuchPage;
    e.page = index;
    return e;
  }
  static OrganizeError last_page() {
    OrganizeError e;
    e.kind = Kind::LastPage;
    return e;
  }
  static OrganizeError bad_box(std::string message) {
    OrganizeError e;
    e.kind = Kind::BadBox;
    e.text = std::move(message);
    return e;
  }
  static OrganizeError invalid(std::string message) {
    OrganizeError e;
    e.kind = Kind::Invalid;
    e.text = std::move(message);
    return e;
  }
  static OrganizeError cos_error(folium_cos::CosError error) {
    OrganizeError e;
    e.kind = Kind::Cos;
    e.cos = std::move(error);
    return e;
  }
  // The object at `ref` had to be rewritten as a dictionary and is none.
  static OrganizeError not_dictionary(folium_cos::object::ObjRef ref) {
    return cos_error(folium_cos::CosError::not_dictionary(ref));
  }

  // The sentence shown to users, e.g. "page 7 does not exist".
  std::string message() const;

  friend bool operator==(const OrganizeError&, const OrganizeError&) = default;
};

}  // namespace folium_organize
