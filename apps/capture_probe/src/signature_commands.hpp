#pragma once
// The probe's signature commands; each takes the arguments after its name. The document
// opening and page numbers they read are shared with the camera commands.

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "folium/probe/session.hpp"

namespace capture_probe {

using Args = std::vector<std::string>;

// A document open in a session of its own.
using Opened = folium_probe::SessionDocument;
// The page index of a page number (from 1) of the open document, or "no page TEXT".
std::expected<std::size_t, std::string> page_of(const Opened& opened, const std::string& text);

// The document at `path` open in a session of its own, and the index of its page numbered
// `page`; or why either is not there.
struct OpenedPage {
  std::unique_ptr<Opened> opened;
  std::size_t page = 0;
};
std::expected<OpenedPage, std::string> open_page(const std::string& path, const std::string& page);

int signature_photo(const Args& args);
int signature_image(const Args& args);
int place(const Args& args);
int typed(const Args& args);
int preview(const Args& args);

}  // namespace capture_probe
