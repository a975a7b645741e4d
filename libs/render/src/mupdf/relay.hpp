#pragma once
// A content processor in front of another: it checks the cancel flag, the deadline and the
// operator budget before every operator and forwards the operator only while they allow it.
// For text capture it also reports marked content to the text device and runs form XObjects
// itself, so that their content passes through it as well.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "folium/render/raster/config.hpp"
#include "mupdf/fitz.hpp"

namespace folium_render::text {
class TextDevice;
}

namespace folium_render::mupdf {

/// What one run of content found; lives outside the rasteriser's error scopes.
struct RelayState {
  const raster::InterpreterSettings* settings = nullptr;
  text::TextDevice* text = nullptr;
  pdf_document* doc = nullptr;
  fz_cookie* cookie = nullptr;
  std::size_t ops = 0;
  bool stopped = false;
  bool truncated = false;
  bool cancelled = false;
  bool deadline_passed = false;
  int form_depth = 0;
  int form_stack[32]{};
  /// Open q levels of the content the relay runs itself (text capture).
  int q_depth = 0;
  /// Forms that failed while being drawn: drawn no more in this page's later runs.
  std::vector<const pdf_obj*>* faulty_forms = nullptr;
  /// How many more forms may fail before a run goes on past a failure; see `redo`.
  std::size_t redo_budget = 0;
  /// A form failed and the run stopped: the drawing device's state is no longer known, so
  /// the page is to be recorded again without the forms in `faulty_forms`.
  bool redo = false;
  /// A fault caught inside a callback; the run is stopped when it is set.
  std::optional<std::string> fault;
  /// Text capture with the relay showing the text itself (the capture device), without the
  /// boxes and text objects the content processor makes for every glyph; null to let the
  /// content processor show it.
  fz_device* shown_device = nullptr;
  /// The relay met text that it does not show as the content processor would (see
  /// relay.cpp); the run stopped, and the page is to be captured again without
  /// `shown_device`.
  bool shown_abandoned = false;

  /// Starts a new run (page content or one annotation), keeping a cancellation.
  void restart(fz_cookie* next) noexcept;
};

/// True when `stream` is encoded with an image codec, which content never is: decoding it
/// as content could take unbounded time and memory.
bool image_coded(fz_context* ctx, pdf_obj* stream);

/// Images with more pixels than this are left out (and the content counts as truncated).
inline constexpr double max_image_pixels = 268'435'456.0;

/// A relay processor in front of `inner`; drop it with pdf_drop_processor. `state` outlives it.
/// With `state->shown_device` set, `inner` must be a new run processor made with the same
/// matrix as the relay's run: the relay mirrors its text state from there.
/// When drawing (no text device), `inner`'s form handler is wrapped so that an error inside a
/// form, at any depth, ends that form only and marks the run as truncated.
pdf_processor* new_relay(fz_context* ctx, pdf_processor* inner, RelayState* state,
                         fz_matrix ctm);

}  // namespace folium_render::mupdf
