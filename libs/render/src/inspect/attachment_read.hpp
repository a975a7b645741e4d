#pragma once
// The attachment reader with its decode limit as a parameter, so that the limit's
// behaviour can be checked without gigabytes of data.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "folium/render/inspect/inspector.hpp"

namespace folium_render::inspect::detail {

std::expected<std::vector<std::uint8_t>, structure::StructError> attachment_data_within(
    const folium_cos::bytes::Buffer& bytes, const std::optional<std::string>& password,
    const Attachment& attachment, std::uint64_t decode_limit);

}  // namespace folium_render::inspect::detail
