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

#include "folium/engine/edit_family.hpp"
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

// The family's edits, copied, moved, destroyed and compared by code compiled once, in the
// family's own source file.
struct SecurityEdit : Family<std::variant<Protect, RemoveSecurity>> {
  using Family::Family;
};

}  // namespace folium_engine::edits
