#pragma once
// The two things font reading needs from a document: following indirect references
// and decoding stream data. Font code is written against this interface so that it
// works over any object store; a document adapter implements it in a few lines.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "folium/cos/object.hpp"

namespace folium_fonts::pdf::detail {

class Resolver {
 public:
  virtual ~Resolver() = default;
  // The object `value` stands for: a reference is followed (to null when it cannot
  // be), any other value is itself.
  virtual folium_cos::object::Object resolve(const folium_cos::object::Object& value) const = 0;
  // The data of `stream` decoded within `limit` bytes, or nothing when that fails.
  virtual std::optional<std::vector<std::uint8_t>> decoded(const folium_cos::object::Stream& stream,
                                                           std::size_t limit) const = 0;
};

// Resolves nothing: references read as null, streams decode through their own filters.
class DirectResolver final : public Resolver {
 public:
  folium_cos::object::Object resolve(const folium_cos::object::Object& value) const override;
  std::optional<std::vector<std::uint8_t>> decoded(const folium_cos::object::Stream& stream,
                                                   std::size_t limit) const override;
};

}  // namespace folium_fonts::pdf::detail
