#pragma once
// One edit held by the records the screens share (the view's waiting edit, a menu's chosen
// action) without their headers taking in every family's edit types: the edit lives on the
// heap and only the sources that build, read or apply one include `folium/engine/edit.hpp`.
// It reads like `std::optional<folium_engine::Edit>`: empty, or one edit, copied by value.

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "folium/ui/forward.hpp"

namespace folium_ui {

class HeldEdit {
  template <class U>
  struct is_optional : std::false_type {};
  template <class U>
  struct is_optional<std::optional<U>> : std::true_type {};

 public:
  HeldEdit() noexcept;
  HeldEdit(std::nullopt_t) noexcept;          // NOLINT(google-explicit-constructor)
  HeldEdit(const folium_engine::Edit& edit);  // NOLINT(google-explicit-constructor)
  HeldEdit(folium_engine::Edit&& edit);       // NOLINT(google-explicit-constructor)
  HeldEdit(const HeldEdit& other);
  HeldEdit(HeldEdit&& other) noexcept;
  HeldEdit& operator=(const HeldEdit& other);
  HeldEdit& operator=(HeldEdit&& other) noexcept;
  HeldEdit& operator=(std::nullopt_t) noexcept;
  ~HeldEdit();

  // Anything an edit is made from (an edit, one edit type, an optional edit) replaces
  // what is held; an empty optional empties it.
  template <class U, class E = folium_engine::Edit>
  requires(!std::is_same_v<std::remove_cvref_t<U>, HeldEdit> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t>) HeldEdit&
  operator=(U&& value) {
    if constexpr (is_optional<std::remove_cvref_t<U>>::value) {
      if (value)
        put(E(*std::forward<U>(value)));
      else
        reset();
    } else {
      put(E(std::forward<U>(value)));
    }
    return *this;
  }

  bool has_value() const noexcept { return edit_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  void reset() noexcept;

  // The held edit; only when there is one.
  folium_engine::Edit& operator*() noexcept { return *edit_; }
  const folium_engine::Edit& operator*() const noexcept { return *edit_; }
  folium_engine::Edit* operator->() noexcept { return edit_.get(); }
  const folium_engine::Edit* operator->() const noexcept { return edit_.get(); }

  // Equal when both are empty or both hold equal edits; an edit or an optional edit
  // compares as the value it holds.
  friend bool operator==(const HeldEdit& a, const HeldEdit& b);
  friend bool operator==(const HeldEdit& a, const std::optional<folium_engine::Edit>& b);
  template <class U, class E = folium_engine::Edit>
  requires(!std::is_same_v<std::remove_cvref_t<U>, HeldEdit> && !is_optional<U>::value)
  friend bool operator==(const HeldEdit& a, const U& b) {
    return a && static_cast<const E&>(*a) == b;
  }

 private:
  void put(folium_engine::Edit&& edit);
  std::unique_ptr<folium_engine::Edit> edit_;
};

}  // namespace folium_ui
