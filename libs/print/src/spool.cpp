// The spool calls: the print back end's errors as the printing library's.

#include "folium/print/spool.hpp"

#include "folium/cos/document.hpp"
#include "folium/model/pages.hpp"

namespace folium_print::spool {

// Hands print jobs and preference requests to loom_print and wraps its errors as
// PrintError::Spool. submit opens a copy of the bytes just to measure the pages, then sends the
// bytes it was given; if they do not open, the result is PrintError::Cos and nothing is sent.
std::expected<std::size_t, PrintError> submit(std::span<const std::uint8_t> pdf,
                                              loom_print::Job job) {
  auto doc = folium_cos::document::Document::open(
      folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(pdf.begin(), pdf.end())));
  if (!doc) return std::unexpected(PrintError::Cos{doc.error()});
  // Sheets set by the caller are dropped, leaving one size per page in page order.
  job.sheets.clear();
  for (const auto& page : folium_model::pages(*doc)) {
    const auto size = page.display_size(*doc);
    job.sheets.emplace_back(size.width, size.height);
  }
  auto sent = loom_print::submit(job, pdf);
  if (!sent) return std::unexpected(PrintError::Spool{sent.error()});
  return *sent;
}

std::expected<std::vector<loom_print::PrinterOption>, PrintError> open_printer_preferences(
    std::string_view name) {
  auto options = loom_print::open_printer_preferences(name);
  if (!options) return std::unexpected(PrintError::Spool{options.error()});
  return std::move(*options);
}

}  // namespace folium_print::spool
