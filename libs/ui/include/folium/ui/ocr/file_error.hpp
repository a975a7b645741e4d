#pragma once
// Why one picked file was not made searchable: it could not be opened, edited or written
// (the lower layer's error kept whole), or the recognition itself failed. Said in the
// interface language the files job was given.

#include <cstdint>
#include <string>
#include <utility>

#include "folium/engine/edit_error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/kinds.hpp"
#include "folium/feature/wrapping.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/i18n/system_reasons.hpp"

namespace folium_ui::ocr_ui {

enum class FileErrorKind : std::uint8_t {
  Opening,
  Editing,
  Writing,
  NotRead,
  Threw,  // `detail`: what the recognition threw, as it said it
  Failed,
};

// A wrapped error's template is the wrapped error said alone: its words are its own.
inline constexpr folium_feature::Templates<FileErrorKind, 6> kFileErrorTemplates{{
    folium_feature::carried_row(FileErrorKind::Opening),
    folium_feature::carried_row(FileErrorKind::Editing),
    folium_feature::carried_row(FileErrorKind::Writing),
    {FileErrorKind::NotRead, "the document could not be read"},
    {FileErrorKind::Threw, "{detail}"},
    {FileErrorKind::Failed, "text recognition failed"},
}};
static_assert(folium_feature::in_kind_order(kFileErrorTemplates));

// One of the kinds from NotRead on; `detail` only for Threw.
struct FileErrorOwn {
  FileErrorKind kind = FileErrorKind::Failed;
  std::string detail;
  friend bool operator==(const FileErrorOwn&, const FileErrorOwn&) = default;
};

// The opener's refusal is Opening, the editing layer's Editing, the writer's Writing.
class FileError
    : public folium_feature::Wrapping<FileError, FileErrorKind, kFileErrorTemplates, FileErrorOwn,
                                      folium_render::OpenError, folium_engine::EditError,
                                      editing::IoError> {
 public:
  using Own = FileErrorOwn;
  using Wrapping::Wrapping;

  static FileError of(Kind kind) { return FileError(Own{kind, {}}); }
  static FileError threw(std::string what) { return FileError(Own{Kind::Threw, std::move(what)}); }

  folium_feature::Args args(folium_feature::Translate translate) const {
    if (const auto* own = get_if<Own>()) {
      if (own->kind != Kind::Threw) return {};
      return {{"detail", folium_feature::data(own->detail)}};
    }
    if (const auto* io = get_if<editing::IoError>()) return {{"error", io_reason(*io, translate)}};
    return wrapped_args(translate);
  }

  friend bool operator==(const FileError&, const FileError&) = default;

 private:
  // The system's reason by its number through `translate` where the writer kept the
  // system's own words, else the writer's words as data.
  static std::string io_reason(const editing::IoError& error, folium_feature::Translate translate) {
    return i18n::system_reason(error.code, error.text, translate);
  }
};

}  // namespace folium_ui::ocr_ui
