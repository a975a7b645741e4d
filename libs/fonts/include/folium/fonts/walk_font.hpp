#pragma once
// A font's metrics as the content walk measures with them.

#include <memory>

#include "folium/content/walk.hpp"
#include "folium/fonts/metrics.hpp"

namespace folium_fonts::pdf {

class WalkFont final : public folium_content::walk::Font {
 public:
  WalkFont(std::shared_ptr<const Metrics> metrics, bool vertical)
      : metrics_(std::move(metrics)), vertical_(vertical) {}

  void codes(std::string_view bytes, std::vector<Code>& out) const override;
  double width(std::uint32_t code) const override { return metrics_->width(code); }
  void widths(std::span<const Code> codes, double* out) const override;
  double ascent() const override { return metrics_->ascent; }
  double descent() const override { return metrics_->descent; }
  bool vertical() const override { return vertical_; }
  const Metrics& metrics() const { return *metrics_; }
  const std::shared_ptr<const Metrics>& shared() const { return metrics_; }

 private:
  std::shared_ptr<const Metrics> metrics_;
  bool vertical_ = false;
};

// Whether a font dictionary writes vertically: a Type0 font with a -V CMap name or an
// embedded CMap of WMode 1.
bool writes_vertically(const folium_cos::document::Document& doc, const folium_cos::object::Dict& font);

}  // namespace folium_fonts::pdf
