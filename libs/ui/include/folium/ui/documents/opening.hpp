#pragma once
// What opening a document needs beside the application state and the tab's view record:
// the file stamp the change watch compares, the pending password request, the initial
// view a document asks for; the file helpers the open shares with the screens come with it.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/organize/view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/recovery.hpp"
#include "folium/ui/shared/file_reading.hpp"

namespace folium_ui {

namespace file_watch {

// What the change watch compares: file size, creation time (0 when the file system keeps
// none) and last-write time, both in nanoseconds.
struct Stamp {
  std::uint64_t size = 0;
  std::int64_t created_ns = 0;
  std::int64_t modified_ns = 0;
  // The stamp of a regular file; none when it cannot be read or is not a regular file.
  static std::optional<Stamp> at(const std::string& path);
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

using Known = std::map<std::uint64_t, Stamp>;  // by document id

}  // namespace file_watch

// The window's one pending password request.
struct PasswordPrompt {
  std::string name;
  std::string password;
  std::optional<std::string> path;
  std::optional<std::string> error;
  folium_cos::bytes::Buffer bytes;
  std::optional<std::string> command;
  bool focus = true;
  // What waits for the document: a recovery copy, a place inside it.
  std::optional<recovery::RecoveryMeta> recovery;
  std::optional<RemoteDestination> destination;
};

// What a name and its bytes hold, as far as opening goes.
enum class SourceKind : std::uint8_t { Pdf, Image, Text, Unrecognised };

// How a document asks to be shown when it opens.
struct InitialView {
  enum class PageMode : std::uint8_t { Outlines, Thumbnails, Attachments, OptionalContent };
  enum class Layout : std::uint8_t {
    SinglePage,
    OneColumn,
    TwoPageLeft,
    TwoColumnLeft,
    TwoPageRight,
    TwoColumnRight
  };
  enum class ZoomKind : std::uint8_t { Hundred, Percent, Fit, FitB, FitH, FitV };
  std::optional<PageMode> page_mode;
  std::optional<Layout> layout;
  std::optional<ZoomKind> zoom;
  double percent = 100;  // with ZoomKind::Percent
  std::uint64_t page = 0;
};

// The view a document's catalog asks for, as a new tab applies it.
InitialView opening_view(const folium_organize::view::InitialView& asked);

// True when the path's extension is xml in any letter case (a name that starts with its
// only full stop has none).
bool is_xml_path(std::string_view path);


}  // namespace folium_ui
