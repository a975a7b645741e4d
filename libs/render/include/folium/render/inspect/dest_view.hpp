#pragma once
// The view part of a destination: how the page is to be shown once reached.

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace folium_render::inspect {

struct DestView {
  struct Unspecified {
    friend bool operator==(const Unspecified&, const Unspecified&) = default;
  };
  struct Xyz {
    std::optional<float> left, top, zoom;
    friend bool operator==(const Xyz&, const Xyz&) = default;
  };
  struct Fit {
    friend bool operator==(const Fit&, const Fit&) = default;
  };
  struct FitH {
    std::optional<float> top;
    friend bool operator==(const FitH&, const FitH&) = default;
  };
  struct FitV {
    std::optional<float> left;
    friend bool operator==(const FitV&, const FitV&) = default;
  };
  struct FitR {
    float left = 0, bottom = 0, right = 0, top = 0;
    friend bool operator==(const FitR&, const FitR&) = default;
  };
  using Value = std::variant<Unspecified, Xyz, Fit, FitH, FitV, FitR>;

  Value value;

  // The view for a kind name (compared byte for byte: /fith is no FitH) and up to four
  // operands; an operand counts only when present and finite. FitR without four usable
  // operands, a missing or unknown kind give Unspecified.
  static DestView from_operands(std::optional<std::string_view> kind,
                                const std::vector<std::optional<float>>& operands);

  friend bool operator==(const DestView&, const DestView&) = default;
};

}  // namespace folium_render::inspect
