#pragma once
// What every family of edits is: its edits in one variant, built from any of them, whose
// copying, moving, destruction and comparison are compiled once, in the family's own source
// file, instead of in every file that holds an edit. A family names its variant:
//
//   struct PageEdit : Family<std::variant<RotatePages, DeletePages, ...>> {
//     using Family::Family;
//   };

#include <type_traits>
#include <utility>

namespace folium_engine::edits {

template <class Variant>
struct Family {
  using Value = Variant;
  Value value;

  template <class T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_base_of_v<Family, std::remove_cvref_t<T>>)Family(T&& v)
      : value(std::forward<T>(v)) {}  // NOLINT(google-explicit-constructor)
  Family(const Family&);
  Family(Family&&) noexcept;
  Family& operator=(const Family&);
  Family& operator=(Family&&) noexcept;
  ~Family();
  bool operator==(const Family&) const;
};

}  // namespace folium_engine::edits
