#pragma once
// Security edits: protecting a document with passwords and removing its security.
// Each edit type names its traits, the one place the session learns how to route it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "folium/engine/edit_traits.hpp"
#include "folium/engine/edit_values.hpp"
#include "folium/engine/protection.hpp"

namespace folium_engine::edits {

// Changing the security itself needs every permission.
inline constexpr EditTraits SECURITY_CHANGE{
    .scope = Scope::Full, .errors = ErrorFamily::Message, .need = Need::Security};

struct Protect {
  static constexpr EditTraits traits = SECURITY_CHANGE;
  Protection protection;
  friend bool operator==(const Protect&, const Protect&) = default;
};
struct RemoveSecurity {
  static constexpr EditTraits traits = SECURITY_CHANGE;
  friend bool operator==(const RemoveSecurity&, const RemoveSecurity&) = default;
};

// The family's edits in one variant whose copying, moving, destruction and comparison
// are compiled once, in the family's own source file.
struct SecurityEdit {
  using Value = std::variant<Protect, RemoveSecurity>;
  Value value;

  template <class T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, SecurityEdit>)SecurityEdit(T&& v)
      : value(std::forward<T>(v)) {}  // NOLINT(google-explicit-constructor)
  SecurityEdit(const SecurityEdit&);
  SecurityEdit(SecurityEdit&&) noexcept;
  SecurityEdit& operator=(const SecurityEdit&);
  SecurityEdit& operator=(SecurityEdit&&) noexcept;
  ~SecurityEdit();
  friend bool operator==(const SecurityEdit&, const SecurityEdit&);
};

}  // namespace folium_engine::edits
