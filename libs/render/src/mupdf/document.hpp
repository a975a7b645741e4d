#pragma once
// The parsed document behind `ParsedDocument`, and what the job and the extraction share:
// page geometry, the page transform and the runs of page content and annotations.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <pthread.h>

#include "folium/render/raster/config.hpp"
#include "folium/render/raster/job.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "mupdf/fitz.hpp"

namespace folium_render::text {
class TextDevice;
}

namespace folium_render::raster {

/// One opening of a document by the rasteriser: the context it is read on, the document, and
/// the layer choices its optional-content states were last set from (held, so that a new list
/// at a freed list's address cannot pass for it; see apply_layers). The rasteriser allows one
/// thread at a time in a document: whoever uses one holds what guards it.
struct DocumentHandle {
  fz_context* ctx = nullptr;
  pdf_document* doc = nullptr;
  raster::SharedLayers layers_applied;
  bool layers_set = false;
  /// The font bytes handed to the rasteriser on `ctx` and its clones without a copy: its
  /// faces point into them, so they are held until the context is gone, and no longer.
  struct HeldFonts {
    std::mutex mutex;
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> data;
  };
  std::unique_ptr<HeldFonts> fonts = std::make_unique<HeldFonts>();
};

class ParsedDocument : public DocumentHandle {
 public:
  ParsedDocument();
  ParsedDocument(const ParsedDocument&) = delete;
  ParsedDocument& operator=(const ParsedDocument&) = delete;
  ~ParsedDocument();

  /// Held by a job for as long as it uses `ctx` or the document. Rasterising a recorded
  /// page needs neither: it runs on a clone of `ctx`.
  std::mutex mutex;
  /// The rasteriser's own locks, shared by `ctx` and its clones; they outlive every context.
  pthread_mutex_t fitz_locks[FZ_LOCK_MAX];
  SharedBytes bytes;
  /// What the document was opened with, for a worker's own reader of the same bytes.
  std::shared_ptr<const std::string> password;
  std::size_t pages = 0;
  /// The rasteriser had to rebuild the file's cross-reference data to open it: a second
  /// opening would cost the same again, so workers do not open readers of their own.
  bool repaired = false;
  /// The render cache of the one worker that reads this document itself; the others read
  /// readers of their own from their first job (see job_handle). Only compared, never used.
  std::atomic<const RenderCache*> reading_worker{nullptr};
};

/// A worker's own opening of a shared document's bytes, with a context and caches of its own:
/// it draws pages without waiting for the shared document or meeting other workers on the
/// rasteriser's locks. Kept in the worker's render cache and used by that worker's thread only,
/// and never cloned, so its context is made without locks.
class OwnReader : public DocumentHandle {
 public:
  OwnReader();
  OwnReader(const OwnReader&) = delete;
  OwnReader& operator=(const OwnReader&) = delete;
  ~OwnReader();

  /// The bytes it reads: holding them keeps the shared document's identity unique.
  SharedBytes bytes;
};

/// The worker's reader of `document` from `cache`, opened on first use; null when the cache
/// is not a worker's, the document cannot have one (repaired on opening) or opening failed.
OwnReader* own_reader(ParsedDocument& document, RenderCache* cache);

/// What a job reads `document` through: the worker's own reader when `cache` holds one for it,
/// when another worker already reads the shared document, or when the shared document's lock
/// is taken, and a reader can be opened; otherwise the shared document itself, with `lock`
/// (unlocked on entry, on `document.mutex`) held.
DocumentHandle& job_handle(ParsedDocument& document, RenderCache* cache,
                           std::unique_lock<std::mutex>& lock);

}  // namespace folium_render::raster

namespace folium_render::mupdf {

/// A page's boxes as the page dictionary gives them (inherited entries included).
struct PageGeometry {
  double media[4]{0, 0, 612, 792};
  double crop[4]{0, 0, 612, 792};
  float user_unit = 1.0F;
  int quarter_turns = 0;
  /// The page's dictionary as the lookup found it; valid while the document is held and
  /// unchanged, so that a run under the same hold need not look the page up again.
  pdf_obj* object = nullptr;
};

/// The media box of a page dictionary (US Letter when it has none) and its crop box (the
/// media box when it has none), corners ordered, inherited entries included. Raises MuPDF
/// errors: call it inside fz_try.
void read_page_boxes(fz_context* ctx, pdf_obj* page, double media[4], double crop[4]);

/// Reads the geometry of page `page`; false when the page cannot be found.
bool page_geometry(raster::DocumentHandle& document, std::size_t page, PageGeometry& out);

/// User space to page space (y down, origin at the top-left of the displayed page).
fz_matrix page_transform(const PageGeometry& geometry);

/// How a run ended.
struct RunOutcome {
  bool truncated = false;
  bool deadline_passed = false;
  /// Set when a fault was caught inside a callback.
  std::optional<std::string> fault;
  /// A form failed while being drawn and the run stopped: record the page again (the form
  /// is in the control's `faulty_forms` and is left out then).
  bool redo = false;
  /// With `RunControl::show_text`: the relay met text it does not show itself, the run
  /// stopped, and nothing it captured counts; run the page again without `show_text`.
  bool shown_abandoned = false;
};

/// What the caller asks of one run beyond the interpreter settings.
struct RunControl {
  const raster::InterpreterSettings* settings = nullptr;
  /// The device drawing or capturing; annotations are drawn onto it too.
  fz_device* device = nullptr;
  /// Set for text capture: marked content and form XObjects go through the relay.
  text::TextDevice* text = nullptr;
  /// When drawing: forms to leave out, and where a form that fails is added. Null lets a
  /// run go on past a failed form.
  std::vector<const pdf_obj*>* faulty_forms = nullptr;
  /// How many forms may still be added to `faulty_forms` (each stops the run for a redo).
  std::size_t redo_budget = 0;
  /// The page's dictionary when the caller has just looked it up under the same hold of the
  /// document; null to look it up here. A page tree of many kids is searched from its root
  /// for every lookup.
  pdf_obj* page_object = nullptr;
  /// Text capture only (`device` the capture device): the relay shows the text itself, as
  /// the content processor would, instead of the content processor (see relay.cpp). The
  /// warnings of such a run are given only when it is not abandoned.
  bool show_text = false;
};

/// Runs page `page`'s content and then its annotations through `control.device` with
/// `ctm` as the page transform. Call with the document's lock held.
RunOutcome run_page(raster::DocumentHandle& document, std::size_t page, fz_matrix ctm,
                    const RunControl& control);

/// Draws page `page` into `buffer` (width × height RGBA pixels, premultiplied), writing every
/// pixel of it first, so the buffer may come unwritten. Takes the
/// document's lock only to record the page; the recording is rasterised outside it, so
/// several pages of one document draw at once. A worker whose `cache` holds its own reader of
/// the document, or that finds the lock taken and can open one, draws on that reader instead
/// and takes no lock. Call without the lock held.
struct DrawParams {
  raster::RasterPlan plan;  // the raster's size, and the page's scale and place in it
  float background[4]{1, 1, 1, 1};
  std::optional<reading::ReadingColors> colors;
};
RunOutcome draw_page(raster::ParsedDocument& document, raster::RenderCache* cache, std::size_t page,
                     const PageGeometry& geometry, const raster::InterpreterSettings& settings,
                     const DrawParams& params, unsigned char* buffer);

/// A device in front of `target` that recolours paint and leaves out small images.
/// When `settings` and `cookie` are given, the cookie is aborted once the job is cancelled or
/// its deadline passes (and `deadline_passed`, when given, is set for the latter).
/// An error `target` raises leaves out only the call that raised it (with all it holds, for a
/// clip, mask, group or tile) and sets `faulted`, when given; the rest is still drawn.
fz_device* new_filter_device(fz_context* ctx, fz_device* target,
                             const std::optional<reading::ReadingColors>& colors,
                             bool skip_small_images,
                             const raster::InterpreterSettings* settings = nullptr,
                             fz_cookie* cookie = nullptr, bool* deadline_passed = nullptr,
                             bool* faulted = nullptr);

/// Sets the visibility of the document's optional-content groups: the default configuration
/// (/D: its base state, then its ON and OFF lists), then each choice of `layers`. Groups the
/// choices do not name keep the default. Nothing is done when the states were last set from
/// the same list. Call with the document's lock held.
void apply_layers(raster::DocumentHandle& document, const raster::SharedLayers& layers);

/// For a document that asks for a password its caller does not have: when the crypt filters
/// leave its strings and streams unencrypted (a file that encrypts only its embedded files),
/// forgets the encryption so that the document reads as the plain file it is, and gives
/// true; otherwise leaves it as it is and gives false. Raises MuPDF errors: call it inside
/// fz_try.
bool read_without_password(fz_context* ctx, pdf_document* doc);

/// Silences the context's messages and installs the font hooks; the faces they make copy the
/// bytes they are given.
void prepare_context(fz_context* ctx);
/// The same for `handle`'s context, whose faces' bytes `handle` then holds without a copy.
void prepare_context(raster::DocumentHandle& handle);

/// The content interpreter's settings for the job on this thread (for the font hooks).
void set_thread_settings(const raster::InterpreterSettings* settings) noexcept;

}  // namespace folium_render::mupdf
