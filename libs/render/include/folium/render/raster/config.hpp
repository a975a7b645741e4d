#pragma once
// The render settings of one document, the content interpreter's settings made from them, and
// the warnings a render job collects.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/render/reading/reading_colors.hpp"

namespace folium_render::raster {

/// The one warning a render result can carry: part of the page's content was left unread
/// because it exceeded the interpreter's limits, so part of the page is missing.
enum class RenderWarning : std::uint8_t { ContentTruncated };

/// A job's warnings, shared between the interpreter's sink and the job's owner.
struct WarningList {
  std::mutex mutex;
  std::vector<RenderWarning> warnings;

  /// Takes the warnings out, leaving the list empty.
  std::vector<RenderWarning> take();
};
using SharedWarnings = std::shared_ptr<WarningList>;

/// The chosen visibility of one optional-content group.
struct LayerChoice {
  std::int32_t object = 0;
  std::int32_t generation = 0;
  bool visible = true;
};
using SharedLayers = std::shared_ptr<const std::vector<LayerChoice>>;

/// A question for a font that a page uses but does not embed.
struct FontQuery {
  /// True for a font that is neither embedded nor one of the standard 14.
  bool fallback = true;
  /// The character collection, e.g. "Adobe-Japan1"; empty when there is none.
  std::string collection;
  /// The BaseFont name without its subset prefix.
  std::string postscript_name;
  bool serif = false;
};

/// A font file answering a `FontQuery`.
struct FontAnswer {
  std::shared_ptr<const std::vector<std::uint8_t>> data;
  int face_index = 0;
};

/// Answers a font query; nothing leaves it to the rasteriser's built-in fonts.
using FontResolver = std::function<std::optional<FontAnswer>(const FontQuery&)>;

/// The warnings the content interpreter raises.
enum class InterpreterWarning : std::uint8_t { ContentTruncated, Other };

/// The content interpreter's settings for a job.
struct InterpreterSettings {
  FontResolver font_resolver;
  /// Called with each interpreter warning; empty ignores them.
  std::function<void(InterpreterWarning)> warning_sink;
  /// When present and true, interpretation stops before the next content operator.
  std::shared_ptr<const std::atomic<bool>> cancel;
  /// When present, interpretation stops before the next operator once this instant passes
  /// and the job fails with its time-limit message.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  SharedLayers layers;
  bool draw_annotations = true;
  bool hide_comments = false;
  /// Leave out images smaller than 16 device pixels.
  bool per_request_switch = false;
  /// Content operators read per page or per annotation before the rest is left unread.
  std::size_t operator_limit = 20'000'000;
};

/// The render settings of one open document; never changed after it is made.
struct RenderConfig {
  std::shared_ptr<const std::string> password;
  SharedLayers layers;
  std::optional<reading::ReadingColors> reading_colors;
  bool hide_comments = false;
  /// A whole-page request above the renderer limits fails instead of being clamped.
  bool strict_scale = false;
  /// When the rasteriser's reader refuses the bytes it is handed, the bytes to read instead
  /// (a rewrite of the same document); empty, or null from it, leaves the refusal standing.
  /// Called on whichever thread parses, so it must read only what it was given.
  std::function<folium_cos::bytes::Buffer(const folium_cos::bytes::Buffer&)> refused;

  /// The interpreter settings: the Japanese font fallback in front of the machine's installed
  /// faces (`system_font_resolver`), these layer choices and the hide-comments switch.
  [[nodiscard]] InterpreterSettings settings() const;
};

/// A copy of `base` whose warning sink records one `ContentTruncated` into `warnings`
/// however often content is truncated; every other warning is ignored.
[[nodiscard]] InterpreterSettings warning_settings(const InterpreterSettings& base,
                                                   const SharedWarnings& warnings);

/// True when a fallback font named `name` (lower-cased, without subset prefix) is to be
/// drawn with a Mincho face: "min" in the name, or no Gothic or Maru word and `serif` set.
[[nodiscard]] bool mincho_like(std::string_view name, bool serif);

/// The faces installed on the machine, found through fontconfig on first use (none when the
/// environment variable FOLIUM_SYSTEM_FONTS is "0"). A fallback query with a character
/// collection gets the face that the machine chooses for the collection's language (Japanese,
/// simplified or traditional Chinese, Korean), serif or sans-serif as asked, provided it has
/// that language's characters; any other fallback query gets the installed face whose
/// PostScript name, or whose family when the name has no style, is the font's own name.
/// Every other query gets nothing and stays with the rasteriser's built-in faces. Answers
/// about one file share its bytes (read whole, at most 96 MiB a file) while any answer is
/// held: a document's rasteriser holds those it was given until it closes, so a file no open
/// document uses is read again when next asked for.
[[nodiscard]] FontResolver system_font_resolver();

/// Lets go of what `system_font_resolver` built: fontconfig's configuration with its mapped
/// cache files and the index of installed faces. Answers given keep their bytes; the next query reads the machine's faces again. For a program with no document
/// open, where no page will ask until one opens.
void release_system_fonts();

/// The Japanese fallback in front of `inner`: Adobe-Japan1 fallback queries for Mincho-like
/// fonts get the first built-in Japanese face; everything else goes to `inner`.
[[nodiscard]] FontResolver japanese_fallback(FontResolver inner);

}  // namespace folium_render::raster
