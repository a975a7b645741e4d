#pragma once
// Copying a page's picture as an image file: the file's name made from the document's,
// the folder the copies go into, and the write that first clears the earlier copies. Only
// files whose names have the copied-image form are ever deleted, never through a link and
// never outside the copy folder; the clipboard is only ever given a file fully written.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_ui::image_pick {

enum class CopyFileErrorKind : std::uint8_t {
  NoFolder,
  BadName,
  NotAFolder,  // `path`: the copy folder
  NotWritten,  // `reason`: the system's words for the failed write
};

inline constexpr folium_feature::Templates<CopyFileErrorKind, 4> kCopyFileTemplates{{
    {CopyFileErrorKind::NoFolder, "there is no folder for the copied file"},
    {CopyFileErrorKind::BadName, "the file name is not valid"},
    {CopyFileErrorKind::NotAFolder, "{path} is not a folder"},
    folium_feature::message_row(CopyFileErrorKind::NotWritten),
}};
static_assert(folium_feature::in_kind_order(kCopyFileTemplates));

class CopyFileError
    : public folium_feature::ErrorBase<CopyFileError, CopyFileErrorKind, kCopyFileTemplates> {
 public:
  CopyFileError() = default;
  static CopyFileError not_a_folder(std::string path) {
    CopyFileError e(Kind::NotAFolder);
    e.text_ = std::move(path);
    return e;
  }
  // A failed system call: its number and the system's words for it.
  static CopyFileError not_written(int code);
  int code() const { return code_; }

  folium_feature::Args args(folium_feature::Translate translate) const;
  friend bool operator==(const CopyFileError&, const CopyFileError&) = default;

 private:
  using ErrorBase::ErrorBase;
  std::string text_;
  int code_ = 0;
};

// Whether `name` has the form "{prefix} p{page} img{image}.{png|jpg}": a lower-case
// extension, both numbers runs of ASCII digits, and a prefix that is not empty.
bool is_copied_image_name(std::string_view name);

// The name's prefix made from a document's name: up to its last ".", at most 80
// characters, control characters and the nine characters file names may not hold made
// "_", white space and then dots taken off both ends; "Folium" when nothing is left.
std::string copied_image_prefix(std::string_view document_name);

// "{prefix} p{page} img{image}.{extension}" with the page and image counted from 1.
std::string copied_image_name(std::string_view prefix, std::uint64_t page, std::size_t image,
                              std::string_view extension);

// The folder the copies go into: "Clipboard" in the portable data folder, else
// "Folium/Clipboard" in the local data folder when that is an absolute path; none otherwise.
std::optional<std::filesystem::path> copy_folder(
    const std::optional<std::filesystem::path>& portable_data,
    const std::optional<std::filesystem::path>& local_data);
// The same for this process: its portable data folder and the user's local data folder.
std::optional<std::filesystem::path> copy_folder();

// Makes `folder` (each new folder 0700), deletes the earlier copies in it and writes
// `bytes` as `name` there through a temporary file; gives the written file's full path.
// A write that fails leaves no file of that name behind.
std::expected<std::filesystem::path, CopyFileError> write_copied_image(
    const std::filesystem::path& folder, std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace folium_ui::image_pick
