#pragma once
// The user's own stamps: the record the settings keep (the whole source file, so that a
// stamp outlives its file), the stamp being made, their settings form with its Base64
// text, the Custom section of the stamp palette and the Create Custom Stamp dialog's body.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "folium/cos/bytes.hpp"
#include "folium/ui/custom_stamp.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme.hpp"

namespace folium_ui::stamps_ui {

// The largest source file a stamp holds (shown to users as 4 MB).
inline constexpr std::size_t kMaxStampBytes = 4194304;
// All stamps together: the settings text holds each one again as Base64 and is written
// every 30 s, so the sum is bounded (shown as 32 MB).
inline constexpr std::size_t kMaxAllStampBytes = 32u * 1024 * 1024;

// The stamp being made in the Create Custom Stamp dialog.
struct StampDraft {
  std::string file, category, name;
  folium_cos::bytes::Buffer data = folium_cos::bytes::make_buffer({});
};

// Standard Base64 (RFC 4648, "+" and "/", "=" padding).
namespace b64 {
std::string serialize(std::span<const std::uint8_t> bytes);
// Only the canonical form decodes: a length that is a multiple of 4, "=" only as the last
// one or two characters, no white space or other characters, and zero bits in the last
// character where they carry no data.
std::optional<std::vector<std::uint8_t>> deserialize(std::string_view text);
// The number of bytes a text of this length and padding decodes to; none when the length
// is not a multiple of 4.
std::optional<std::size_t> decoded_size(std::string_view text);
}  // namespace b64

// The settings form of one stamp, "data" in Base64.
nlohmann::json to_json(const CustomStamp& stamp);
// The stamps under the member "custom_stamps" of a settings text (the last one when the
// text repeats it), read through the JSON event reader so that an element naming a member
// twice can be refused: elements that cannot be read, hold more than 4 MiB or would take
// the stamps past 32 MiB in all are skipped; a missing member, a value that is not an
// array or a text that is not JSON give no stamps.
std::vector<CustomStamp> decode(std::string_view settings_text);
// The bytes all the stamps hold.
std::size_t stored_bytes(const std::vector<CustomStamp>& stamps);

// Every stamp's category once, in byte order.
std::vector<std::string> categories(const std::vector<CustomStamp>& stamps);
// The proposed stamp name of a file name: up to its last ".", or all of it.
std::string proposed_name(std::string_view file);
// Removes leading and trailing white space.
std::string trimmed(std::string_view text);

}  // namespace folium_ui::stamps_ui
