// Redaction and the removal of hidden information: not written yet.

#include "folium/redact/redact.hpp"

namespace folium_redact {

// The parameters are unnamed because nothing reads them: a call returns the not_built error and
// leaves the document as it was.
std::expected<void, RedactError> apply(folium_cos::document::Document&,
                                       const std::optional<std::vector<std::size_t>>&) {
  return std::unexpected(RedactError::not_built("applying redactions"));
}

namespace sanitize {

// The caller gets an error here, not an empty list, which would read as a document where nothing
// was found.
std::expected<std::vector<Finding>, RedactError> scan(const folium_cos::document::Document&) {
  return std::unexpected(RedactError::not_built("finding hidden information"));
}

std::expected<std::vector<Finding>, RedactError> remove_hidden(folium_cos::document::Document&,
                                                               const std::vector<Hidden>&) {
  return std::unexpected(RedactError::not_built("removing hidden information"));
}

}  // namespace sanitize

}  // namespace folium_redact
