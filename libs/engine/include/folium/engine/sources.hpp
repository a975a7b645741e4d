#pragma once
// Files that only serve as material for an edit or a job: the pages to insert, the
// picture of a stamp, watermark or background. They are read into bare object stores
// that never become open documents.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "folium/engine/edit.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/faults.hpp"
#include "folium/engine/page_image.hpp"

namespace folium_engine {

// Why a source file cannot be used.
struct SourceProblem {
  enum class Kind : std::uint8_t { NeedsPassword, BadPassword, CopyingRefused, ReadFailed };
  Kind kind = Kind::ReadFailed;
  // ReadFailed only: the object layer's refusal, or none when reading failed inside.
  std::optional<folium_cos::CosError> cos;
  std::string message() const;
  // The same, as the reason a session error gives.
  Reason reason() const;
  friend bool operator==(const SourceProblem&, const SourceProblem&) = default;
};

std::expected<Store, SourceProblem> source_document(const Buffer& bytes,
                                                    const std::optional<std::string>& password,
                                                    const Faults& faults);
// A problem becomes `Source` with "{name}: {reason}".
std::expected<Store, EditError> open_source_with(const std::string& name, const Buffer& bytes,
                                                 const std::optional<std::string>& password,
                                                 const Faults& faults);
std::expected<Store, EditError> open_source(const std::string& name, const Buffer& bytes,
                                            const Faults& faults);
std::optional<std::size_t> source_page_count(const Buffer& bytes,
                                             const std::optional<std::string>& password,
                                             const Faults& faults);
// Nothing when the file can serve as a source.
std::optional<SourceProblem> combine_source_check(const Buffer& bytes,
                                                  const std::optional<std::string>& password,
                                                  const Faults& faults);
std::expected<std::size_t, EditError> page_count_of(const std::string& name, const Buffer& bytes,
                                                    const Faults& faults);

// True when "%PDF-" begins within the first 1024 bytes.
bool looks_like_pdf(const Buffer& bytes);

// The XObject made from a mark's source: a page of a PDF as a form, else an image.
std::expected<PlacedXObject, EditError> mark_source(Store& store, const MarkFile& file,
                                                    const Faults& faults);

}  // namespace folium_engine
