// The print copy of an open document: its pages laid out on sheets as a new PDF.

#include "folium/crypt/security_handler.hpp"
#include "folium/engine/permissions.hpp"
#include "folium/engine/session.hpp"
#include "folium/print/impose.hpp"

namespace folium_engine {

std::expected<std::vector<std::uint8_t>, EditError> Session::print_pdf(
    DocId id, const folium_print::Settings& settings) const {
  const Document* doc = get(id);
  if (!doc) return std::unexpected(EditError::no_such_document());
  // A copy of the editor's store prints unsaved changes; without an editor the bytes are
  // read again, with the password they were opened with.
  std::optional<folium_cos::document::Document> copy;
  if (doc->editor) {
    copy = doc->editor->store.clone();
  } else {
    auto opened = folium_cos::document::Document::open_with_stream_limit(
        doc->bytes, doc->password, folium_cos::document::FULL_DECODE_LIMIT);
    if (!opened) return std::unexpected(EditError::write_failed(opened.error().message()));
    copy = std::move(*opened);
  }
  if (const auto& handler = copy->security;
      handler && handler->restricted() &&
      (static_cast<std::uint32_t>(handler->permissions()) & PERMIT_PRINT) == 0)
    return std::unexpected(EditError::not_permitted("printing"));
  auto bytes = folium_print::impose(std::move(*copy), settings);
  if (!bytes) return std::unexpected(EditError::Print{"", bytes.error()});
  return std::move(*bytes);
}

}  // namespace folium_engine
