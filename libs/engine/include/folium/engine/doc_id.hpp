#pragma once
// The identifier of an open document: given out from 1 upward by its session and never
// reused there; a reloaded document keeps its identifier.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace folium_engine {

struct DocId {
  std::uint64_t value = 0;

  constexpr DocId() = default;
  constexpr explicit DocId(std::uint64_t v) : value(v) {}

  // "DocId(7)"; the multi-line form puts the number on its own indented line.
  std::string debug(bool multi_line = false) const {
    if (multi_line) return "DocId(\n    " + std::to_string(value) + ",\n)";
    return "DocId(" + std::to_string(value) + ")";
  }
  friend constexpr bool operator==(DocId, DocId) = default;
  friend constexpr auto operator<=>(DocId, DocId) = default;
  friend std::ostream& operator<<(std::ostream& os, DocId id) { return os << id.debug(); }
};

}  // namespace folium_engine

template <>
struct std::hash<folium_engine::DocId> {
  std::size_t operator()(folium_engine::DocId id) const noexcept {
    return std::hash<std::uint64_t>{}(id.value);
  }
};
