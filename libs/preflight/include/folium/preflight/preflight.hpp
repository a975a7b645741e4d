#pragma once
// Checking a document against PDF/A: the standards it declares and the ways it falls
// short of one.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/preflight/error.hpp"

namespace folium_preflight {

// One way the document falls short of the PDF/A part it was checked against.
struct Issue {
  std::string clause;
  std::string message;
  friend bool operator==(const Issue&, const Issue&) = default;
};

// A standard the document declares in its metadata, such as PDF/A-2b.
struct Standard {
  std::string name;
  friend bool operator==(const Standard&, const Standard&) = default;
};

// The issues that keep the document from PDF/A part `part` (1 to 3). Not built yet:
// refuses with "PDF/A verification is not built yet".
std::expected<std::vector<Issue>, PreflightError> verify(
    const folium_cos::document::Document& store, std::uint8_t part);

// The standards the document's metadata declares. Not built yet: refuses with "reading
// the declared standards is not built yet".
std::expected<std::vector<Standard>, PreflightError> declared(
    const folium_cos::document::Document& store);

}  // namespace folium_preflight
