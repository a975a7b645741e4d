#pragma once
// The form a document stores, read once for the readers that lay it out and the ones that
// only need its template.

#include <expected>
#include <string>

#include "folium/cos/document.hpp"
#include "folium/xfa/error.hpp"
#include "folium/xfa/parse.hpp"

namespace folium_xfa {

struct StoredForm {
  std::string text;  // the packets' text, as packets::read_packets gives it
  parse::Read read;  // the template read from it, with the reader's warnings
};

// The packets' error, not an XFA form when the document has no packets, "the XFA packets
// hold no template" when their text is blank, or the template reader's refusal.
std::expected<StoredForm, XfaError> read_stored_form(const folium_cos::document::Document& store);

}  // namespace folium_xfa
