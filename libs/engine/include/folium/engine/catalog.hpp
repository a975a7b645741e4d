#pragma once
// The tool catalogue: the fixed, ordered tool groups of the tools panel and the home
// screen. Each group has sections of tools; a tool is a label and an icon bound to a
// command id of the command table. Groups and tools can be announced as planned for a
// milestone, or as optional (they need an AI provider the user configures); the commands
// of such tools are not in the command table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace folium_engine::catalog {

// The state of a group or a tool.
struct ToolStatus {
  enum class Kind : std::uint8_t { Available, Planned, Optional };
  Kind kind = Kind::Available;
  std::string_view milestone;  // only for Planned: "M4" to "M13"

  static constexpr ToolStatus available() { return {Kind::Available, {}}; }
  static constexpr ToolStatus planned(std::string_view milestone) {
    return {Kind::Planned, milestone};
  }
  static constexpr ToolStatus optional() { return {Kind::Optional, {}}; }
  bool operator==(const ToolStatus&) const = default;
};

struct ToolItem {
  ToolStatus status;
  std::string_view label;    // English
  std::string_view icon;     // an icon-set name
  std::string_view command;  // a command id (of the table only for available tools)
};

struct ToolSection {
  std::string_view title;
  std::span<const ToolItem> tools;
};

struct ToolGroup {
  ToolStatus status;
  std::string_view id;  // lower case with underscores, unique
  std::string_view title;
  std::string_view icon;
  std::span<const ToolSection> sections;  // at least one
  std::optional<std::string_view> note;   // only the ai group: "Optional"
  std::uint32_t colour = 0;               // 0xRRGGBB
};

inline constexpr std::size_t kGroupCount = 23;

// The 23 groups in catalogue order.
extern const std::array<ToolGroup, kGroupCount> TOOL_GROUPS;

// The group whose id is exactly `id` (case-sensitive, no trimming); null for any other text.
const ToolGroup* group(std::string_view id);

}  // namespace folium_engine::catalog
