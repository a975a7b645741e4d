#pragma once
// The office and web writers. Each takes the export pages and always returns a file's bytes:
// values out of range are clamped and values that are not finite take fixed defaults, so
// every page model gives a file that its readers open.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/export/model.hpp"

namespace folium_export {

// XML-escaped text: tab, line feed and carriage return stay, every other control character,
// U+007F, U+FFFE and U+FFFF are dropped, and & < > " become entity references.
std::string esc(std::string_view text);
// A colour as six upper-case hexadecimal digits (RRGGBB), or none for black.
std::optional<std::string> hex(const std::array<double, 3>& color);
// One WordprocessingML run of the text with its look.
std::string run_xml(std::string_view text, double size, bool bold, bool italic,
                    const std::array<double, 3>& color);
// The section properties of a page of this size: its size and margins.
std::string section(double width, double height);

// The pages as a Word document (WordprocessingML package), a section a page.
std::vector<std::uint8_t> docx(std::span<const Page> pages, std::string_view title);

namespace pptx {
// The pages as a presentation (PresentationML package), a slide a page.
std::vector<std::uint8_t> pptx(std::span<const Page> pages, std::string_view title);
// One DrawingML text run of the text with its look.
std::string run_drawingml(std::string_view text, double size, bool bold, bool italic,
                          const std::array<double, 3>& color);
}  // namespace pptx

// The pages as one rich-text document; it carries no pictures.
std::vector<std::uint8_t> rtf(std::span<const Page> pages);
// Text escaped for RTF: plain ASCII, anything beyond it as UTF-16 \u escapes.
std::string rtf_text(std::string_view text);

// The pages as one self-contained HTML file, pictures as data URLs.
std::vector<std::uint8_t> html(std::span<const Page> pages, std::string_view title);

}  // namespace folium_export
