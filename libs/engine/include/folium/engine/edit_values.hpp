#pragma once
// The values that edits of several families share: page lists, geometry, pictures given
// as files, items this program added and changes of one page image.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>
#include "folium/cos/bytes.hpp"
#include "folium/cos/obj_ref.hpp"

namespace folium_engine {

// A read-only byte buffer shared by reference count.
using SharedBytes = folium_cos::bytes::Buffer;
// 0-based page indices.
using Pages = std::vector<std::size_t>;
using Rect = std::array<double, 4>;   // left, bottom, right, top
using Point = std::array<double, 2>;  // x, y (or an offset dx, dy)
using Color = std::array<double, 3>;  // red, green, blue, 0 to 1
using Quad = std::array<double, 8>;   // four corners
// A bookmark's place in the outline: child indices from the root.
using OutlinePath = std::vector<std::size_t>;

// A picture given as a file: a PDF (its page `page` is used) or an image.
struct MarkFile {
  std::string name;
  SharedBytes bytes;
  std::size_t page = 0;
  friend bool operator==(const MarkFile&, const MarkFile&) = default;
};

// One item this program added to a page (a text box or a picture).
struct AddedItem {
  std::size_t page = 0;
  std::uint32_t number = 0;
  friend bool operator==(const AddedItem&, const AddedItem&) = default;
};

// A change of one image on a page.
struct ImageEdit {
  // Scale and move the image from its bounding box onto `rect`.
  struct Move {
    Rect rect{};
    friend bool operator==(const Move&, const Move&) = default;
  };
  // Quarter turns about the image's centre.
  struct Rotate {
    std::int32_t quarter_turns = 0;
    friend bool operator==(const Rotate&, const Rotate&) = default;
  };
  // Mirror about the centre: left to right when `horizontal`, else top to bottom.
  struct Flip {
    bool horizontal = true;
    friend bool operator==(const Flip&, const Flip&) = default;
  };
  struct Replace {
    std::string name;
    SharedBytes bytes;
    friend bool operator==(const Replace&, const Replace&) = default;
  };
  struct Delete {
    friend bool operator==(const Delete&, const Delete&) = default;
  };

  using Value = std::variant<Move, Rotate, Flip, Replace, Delete>;
  Value value;

  ImageEdit() = default;
  template <class T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, ImageEdit>)ImageEdit(T&& v)
      : value(std::forward<T>(v)) {}  // NOLINT(google-explicit-constructor)

  ImageEdit clone() const { return *this; }
  friend bool operator==(const ImageEdit&, const ImageEdit&) = default;
};

}  // namespace folium_engine
