// The print copy of a document: its pages laid out on sheets as a new PDF.

#include "folium/engine/print.hpp"

#include "folium/crypt/security_handler.hpp"
#include "folium/engine/permissions.hpp"
#include "folium/print/impose.hpp"

namespace folium_engine {

std::expected<std::vector<std::uint8_t>, EditError> print_pdf(
    const Snapshot& doc, const folium_print::Settings& settings) {
  auto copy = doc.read();
  if (!copy) return std::unexpected(EditError::write_failed(Reason::cos(copy.error())));
  if (const auto& handler = copy->security;
      handler && handler->restricted() &&
      (static_cast<std::uint32_t>(handler->permissions()) & PERMIT_PRINT) == 0)
    return std::unexpected(EditError::not_permitted("printing"));
  auto bytes = folium_print::impose(std::move(*copy), settings);
  if (!bytes) return std::unexpected(EditError::Print{"", bytes.error()});
  return std::move(*bytes);
}

}  // namespace folium_engine
