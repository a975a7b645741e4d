#pragma once
// An address a document asked to open, as it waits for the user's confirmation in the link
// prompt, and who in the document asked.

#include <cstdint>
#include <string>
#include <string_view>

namespace folium_ui {

// Who in a document asked to open an address.
enum class LinkSource : std::uint8_t { Link = 0, Button = 1, Script = 2 };
// "A link", "A button" or "A script" (English; translate when shown).
std::string_view source_text(LinkSource source);

// An address that passed the link checks and waits for the user's confirmation.
struct LinkRequest {
  std::string url;
  LinkSource source = LinkSource::Link;
};

}  // namespace folium_ui
