/*
 * Words a structure error for display, with the error's kind deciding which of its other fields
 * are read.
 */
#include "folium/render/structure/error.hpp"

namespace folium_render::structure {

// The text field has two roles: for MissingKey it is the key to be quoted, for Reader it is
// already the whole message.
std::string StructError::message() const {
  switch (kind) {
    case Kind::NotFound:
      return "object ID " + std::to_string(id.num) + " " + std::to_string(id.gen) + " not found";
    case Kind::WrongType:
      return "object has wrong type; expected type " + std::string(kind_name(expected)) +
             " but found type " + std::string(kind_name(found));
    case Kind::MissingKey:
      return "missing required dictionary key \"" + text + "\"";
    case Kind::ReferenceLimit:
      return "dereferencing object reached limit, may indicate a reference cycle";
    case Kind::NestingLimit:
      return "object graph traversal reached the nesting-depth limit, may indicate a "
             "reference cycle";
    case Kind::ReferenceCycle:
      return "reference cycle with object ID " + std::to_string(id.num) + " " +
             std::to_string(id.gen);
    case Kind::DecodeLimit:
      return "decoded stream data exceeds the limit of " + std::to_string(limit) + " bytes";
    case Kind::Reader:
      return text;
  }
  // Reached only if kind holds none of the values above; without a default label, compilers can
  // warn when a new kind is not handled.
  return text;
}

}  // namespace folium_render::structure
