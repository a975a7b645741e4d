#pragma once
// New PDF files made from other files: text and pictures converted, blank pages, and PDFs
// combined. None touches an open document; each takes what it reads of the session as a
// `NewFiles` (`Session::new_files`).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/create/images.hpp"
#include "folium/create/create.hpp"
#include "folium/engine/combine.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/faults.hpp"

namespace folium_engine {

// What making a new file reads of the session: how a PDF among its sources is opened, and
// the date (seconds since 1970) the new file carries, none when the clock reads before 1970.
// It refers to the session's operations: make one for each call.
struct NewFiles {
  const Faults& faults;
  std::optional<std::int64_t> date;
};

// A file of another kind made into a PDF: the kind found and the PDF's bytes (a PDF's own
// buffer, once it proved readable).
struct Converted {
  folium_create::SourceKind kind = folium_create::SourceKind::Pdf;
  Buffer bytes;
};
std::expected<Converted, EditError> convert_to_pdf(const NewFiles& with, const std::string& name,
                                                   const Buffer& bytes);
// A staged file as PDF bytes: the same buffer for a PDF (or a file named .pdf).
std::expected<Buffer, EditError> as_pdf(const NewFiles& with, const std::string& name,
                                        const Buffer& bytes);
// `count` blank pages of the given size in points (each side 3 to 14,400, at most 10,000
// pages).
std::expected<Buffer, EditError> create_blank(const NewFiles& with, double width, double height,
                                              std::uint32_t count);
// Text laid out on US Letter pages in 11-point type.
std::expected<Buffer, EditError> create_from_text(const NewFiles& with, const std::string& title,
                                                  const std::string& text);
// One page per picture, at each picture's own resolution or at `dpi`.
std::expected<Buffer, EditError> create_from_images(
    const NewFiles& with, const std::vector<folium_create::ImageFile>& files,
    std::optional<double> dpi = std::nullopt);

// A store that belongs to no document (sources combined in memory, say) written in full as a
// new file dated `with.date`.
std::expected<Buffer, EditError> write_new(const NewFiles& with, const Store& store);

// Combines the sources in order; sources with the same key (`keys[k]` for source k) are one
// file read once; source k is read with `passwords[k]`.
std::expected<Buffer, EditError> combine_grouped(
    const NewFiles& with, const std::vector<CombineSource>& sources,
    const std::vector<std::uint64_t>& keys,
    const std::vector<std::optional<std::string>>& passwords);
// The same, giving the field renames too; `keep_names` renames nothing.
std::expected<std::pair<Renames, Buffer>, EditError> combine_grouped_reporting(
    const NewFiles& with, const std::vector<CombineSource>& sources,
    const std::vector<std::uint64_t>& keys,
    const std::vector<std::optional<std::string>>& passwords, bool keep_names);
// The renames combining would make, one list per source (empty for an unreadable one).
std::vector<Renames> combine_field_conflicts(
    const Faults& faults, const std::vector<CombineSource>& sources,
    const std::vector<std::optional<std::string>>& passwords);

}  // namespace folium_engine
