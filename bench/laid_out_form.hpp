#pragma once
// What the XFA script benchmarks start from: a dynamic form opened from its file, laid out
// into its pages and fields and redrawn, with its template read once for the timed runs.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/engine/xfa_fields.hpp"
#include "folium/xfa/xfa.hpp"
#include "folium/testing/buffers.hpp"

namespace folium_bench {

struct LaidOutForm {
  folium_cos::document::Document doc;
  std::shared_ptr<const folium_xfa::model::Template> form;
  folium_xfa::Report report;
};

// The form of `pdf`, or the reason a benchmark skips with when it did not open, lay out or
// give its template.
inline std::expected<LaidOutForm, std::string> laid_out_form(const std::string& pdf) {
  auto opened = folium_cos::document::Document::open(folium_testing::buffer_of(pdf));
  if (!opened) return std::unexpected("the form did not open");
  auto report = folium_xfa::render_into(*opened);
  if (!report || !folium_engine::xfa_redraw(*opened))
    return std::unexpected("the form did not lay out");
  auto parsed = folium_xfa::script::template_of(*opened);
  if (!parsed) return std::unexpected("no template");
  return LaidOutForm{std::move(*opened),
                     std::make_shared<const folium_xfa::model::Template>(std::move(*parsed)),
                     std::move(*report)};
}

}  // namespace folium_bench
