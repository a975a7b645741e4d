#pragma once
// The small records the application state keeps between runs: comment styles, saved
// signatures, digital IDs, custom stamps, guided actions, recent files, the last
// session, the default view, pinned folders and the enumerations they name, with the
// readers the settings use. Readers never fail loudly: they answer none or skip.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "folium/engine/actions.hpp"
#include "folium/engine/signature_image.hpp"
#include "folium/sign/x509.hpp"
#include "folium/ui/app/right_panel.hpp"
#include "folium/ui/canvas/view_defaults.hpp"
#include "folium/ui/documents/last_session_record.hpp"

namespace folium_ui {

// Base64 with the standard alphabet and "=" padding.
namespace base64 {
std::string encode(const std::vector<std::uint8_t>& bytes);
// None for a character outside the alphabet or a bad length or padding.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);
}  // namespace base64

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// ---- Recent files ----
struct RecentFile {
  std::string name;
  std::string path;
  std::uint64_t pages = 0;
  std::uint64_t size = 0;
  friend bool operator==(const RecentFile&, const RecentFile&) = default;
};


namespace folders_ui {
// The folder as a pin keeps it: trimmed of white space, trailing "/" dropped (a text of
// separators alone stays as it is); none when empty, longer than 4096 characters, holding
// a NUL or not an absolute path.
std::optional<std::string> clean(std::string_view folder);

// One PDF file of a pinned folder.
struct FolderFile {
  std::string name;  // the entry's name, invalid UTF-8 replaced
  std::string path;  // the full path, the same way
  std::uint64_t size = 0;
  // The last-write time as a file time (100 ns ticks since 1601-01-01).
  std::optional<std::int64_t> modified;
  friend bool operator==(const FolderFile&, const FolderFile&) = default;
};

// What one scan found in a folder.
struct FolderListing {
  std::string folder;  // exactly as pinned
  std::vector<FolderFile> files;  // newest first, at most 100
  std::size_t total = 0;  // the PDFs found before the cut to 100
  bool unavailable = false;  // the folder itself could not be read
  friend bool operator==(const FolderListing&, const FolderListing&) = default;
};

// Where the scan worker leaves its one result for the UI thread.
struct ScanSlot {
  std::mutex lock;
  std::optional<std::vector<FolderListing>> value;
};

// The pinned folders and their scans; the UI thread's alone, apart from the slot.
struct PinnedFolders {
  std::vector<std::string> folders;  // in pinning order, at most 8, no two equal
  std::vector<FolderListing> listings;  // the last finished scan's, pinned folders only
  std::vector<std::string> expanded;  // folders whose card shows every kept file
  std::shared_ptr<ScanSlot> pending;  // while a scan runs
  std::optional<double> last_scan;  // the UI time the last scan started at
  bool dirty = false;  // the set changed: the next refresh scans at once
  // Runs the scan off the UI thread (the application's jobs service); false when it
  // cannot or there is none (replaceable in tests).
  std::function<bool(std::function<void()>)> start;
};
}  // namespace folders_ui

namespace combine_ui {
enum class SortKey : std::uint8_t { Name, Pages, Size, Modified, Warnings };
std::string_view sort_key_name(SortKey key);
std::optional<SortKey> parse_sort_key(std::string_view name);
struct CombineColumns {
  std::array<SortKey, 5> order{SortKey::Name, SortKey::Pages, SortKey::Size, SortKey::Modified,
                               SortKey::Warnings};
  std::optional<std::array<float, 5>> widths;
  friend bool operator==(const CombineColumns&, const CombineColumns&) = default;
};
}  // namespace combine_ui

// ---- Comments ----
namespace comments {
inline constexpr std::array<std::string_view, 19> kToolIds{
    "comment.note",      "comment.freetext", "comment.highlight", "comment.underline",
    "comment.strikeout", "comment.squiggly", "comment.ink",       "comment.line",
    "comment.arrow",     "comment.square",   "comment.circle",    "comment.polygon",
    "comment.polyline",  "comment.cloud",    "comment.callout",   "comment.caret",
    "comment.replace",   "comment.attach",   "comment.eraser"};
using Rgb = std::array<double, 3>;
// One tool's style: `tool` is its command ("comment.ink"), which names it in the settings.
struct ToolStyle {
  std::string tool;
  Rgb color{1, 0.82, 0};
  std::optional<Rgb> fill;
  double opacity = 1.0;
  double width = 1.0;
  friend bool operator==(const ToolStyle&, const ToolStyle&) = default;
};
struct CommentPrefs {
  std::string author;
  std::vector<ToolStyle> styles;
  // The author from the environment and one default style per comment tool, in the
  // order the settings list them.
  static CommentPrefs make_default();
  ToolStyle* style(std::string_view tool);
  friend bool operator==(const CommentPrefs&, const CommentPrefs&) = default;
};
}  // namespace comments

// ---- Signing ----
namespace fill_sign {
using Stroke = std::vector<std::array<float, 2>>;
struct Drawn {
  std::vector<Stroke> strokes;
  // Point by point as floats, so a drawing with a NaN is not even equal to itself.
  friend bool operator==(const Drawn&, const Drawn&) = default;
};
struct Typed {
  std::string text;
  friend bool operator==(const Typed&, const Typed&) = default;
};
// A picture: its PNG bytes, RGBA pixels and size, shared by copies.
struct Image {
  folium_engine::signature_image::SignatureImage image;
  friend bool operator==(const Image& a, const Image& b);
};
using SavedSig = std::variant<Drawn, Typed, Image>;
// {"Drawn": strokes}, {"Typed": text} or {"Image": Base64}.
nlohmann::json to_json(const SavedSig& sig);
nlohmann::json strokes_to_json(const std::vector<Stroke>& strokes);
// The strokes when every point is [x, y] finite as 32-bit floats.
std::optional<std::vector<Stroke>> strokes_from_json(const nlohmann::json& value);
// The one-member object form only; the reader's complaint otherwise.
std::expected<SavedSig, std::string> read_saved_sig(const nlohmann::json& value);
std::optional<SavedSig> saved_sig_from_json(const nlohmann::json& value);
// A picture as its PNG bytes in padded standard Base64.
nlohmann::json image_data(const folium_engine::signature_image::SignatureImage& image);
// At most 5,592,408 characters (4 MiB of bytes), canonical standard Base64, then a PNG or
// JPEG the picture decoder takes.
inline constexpr std::size_t kMaxImageData = 5592408;
std::expected<folium_engine::signature_image::SignatureImage, std::string> read_image_data(
    const nlohmann::json& value);
// A texture made from a saved item, kept while the item it was made from is drawn again.
struct Preview {
  SavedSig value;
  std::string name;
  int width = 0;
  int height = 0;
};
using PreviewCache = std::optional<Preview>;
}  // namespace fill_sign

namespace sign_ui {
struct GraphicName {
  friend bool operator==(const GraphicName&, const GraphicName&) = default;
};
struct GraphicFillSign {
  friend bool operator==(const GraphicFillSign&, const GraphicFillSign&) = default;
};
using SignGraphic = std::variant<GraphicName, GraphicFillSign, fill_sign::Image>;
nlohmann::json to_json(const SignGraphic& graphic);
std::optional<SignGraphic> sign_graphic_from_json(const nlohmann::json& value);

struct DigitalIdEntry {
  std::string path, name, issuer, email, expires;
  std::optional<std::string> unusable;
  // Identities of an operating-system certificate store, listed again at run time.
  bool in_system_store() const;
  friend bool operator==(const DigitalIdEntry&, const DigitalIdEntry&) = default;
};
}  // namespace sign_ui

// ---- Guided actions ----
namespace actions_ui {
// The settings form of a saved action: {"description", "name", "steps"}, each step the
// pair [id, text] ("" for kinds without a text).
nlohmann::json to_json(const folium_engine::actions::Action& action);
// The saved actions of the settings' "actions" array: elements without a string name or
// a steps array are skipped, steps that are not [known id, ...] are dropped.
std::vector<folium_engine::actions::Action> decode(const nlohmann::json& array);
}  // namespace actions_ui

}  // namespace folium_ui
