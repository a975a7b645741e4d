#pragma once
// The inspector's pages, by the names the settings and the commands give them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace folium_ui {

class RightPanel {
 public:
  enum Value : std::uint8_t {
    Comments,
    Bookmarks,
    Pages,
    Fields,
    Layers,
    Attachments,
    Signatures,
    Accessibility,
    Tags,
    Search,
    Compare
  };
  constexpr RightPanel(Value value = Comments) : value_(value) {}
  constexpr operator Value() const { return value_; }
  static std::optional<RightPanel> parse(std::string_view name);
  std::string_view name() const;

 private:
  Value value_;
};

}  // namespace folium_ui
