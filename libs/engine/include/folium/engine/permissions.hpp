#pragma once
// Which changes a protected document allows, and how an edit changes its passwords.

#include <cstdint>
#include <expected>
#include <optional>

#include "folium/engine/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/edit_error.hpp"

namespace folium_engine {

// The rights a protected document was opened with.
struct Access {
  std::uint32_t permissions = 0;  // the standard handler's P bits
  bool full = false;              // opened with the permissions (owner) password
};

// Standard security permission bits.
inline constexpr std::uint32_t PERMIT_PRINT = 0x4;
inline constexpr std::uint32_t PERMIT_MODIFY = 0x8;
inline constexpr std::uint32_t PERMIT_COPY = 0x10;
inline constexpr std::uint32_t PERMIT_ANNOTATE = 0x20;
inline constexpr std::uint32_t PERMIT_FILL = 0x100;
inline constexpr std::uint32_t PERMIT_ACCESSIBILITY = 0x200;
inline constexpr std::uint32_t PERMIT_ASSEMBLE = 0x400;
inline constexpr std::uint32_t PERMIT_HIGH_PRINT = 0x800;
inline constexpr std::uint32_t PERMIT_ALL = 0xf3c;

// Success, or `NotPermitted` naming the refused kind of change.
std::expected<void, EditError> check_permission(const Edit& edit, Access access);

// The passwords after the edit, or nothing when it leaves them as they are.
std::optional<Keys> keys_after(const Edit& edit);

}  // namespace folium_engine
