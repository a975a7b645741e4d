#pragma once
// The session: every open document of one window, the settings they share, and the
// operations that open, refresh, save and sign them. Everything here runs on the
// user-interface thread; what crosses to other threads (bytes, lists, the trust store)
// is shared read-only.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "folium/engine/document.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/faults.hpp"
#include "folium/engine/label.hpp"
#include "folium/engine/scope.hpp"
#include "folium/engine/snapshot.hpp"
#include "folium/feature/fault.hpp"
#include "folium/render/inspect/open_error.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/render/structure/object.hpp"

// What the session's functions take or give of these is named by declaration: a caller that
// uses one includes its header (optimizer.hpp, creating.hpp, the feature library's).
namespace folium_optimize {
struct OptimizeSettings;
}
namespace folium_redact::sanitize {
enum class Hidden : std::uint8_t;
}
namespace folium_sign::x509 {
struct Certificate;
}

namespace folium_engine {

struct NewFiles;
struct OptimizeReport;
namespace optimizer {
struct OptimizeJob;
}

// The writer tag every session write seeds file identifiers with: "STAMPWEL".
inline constexpr std::uint64_t SESSION_WRITER_TAG = 0x5354414D5057454Cull;
// Warning lists keep at most this many distinct sentences.
inline constexpr std::size_t MAX_WARNINGS = 50;

// The number of render workers for a processor count (0 = unknown): 3 when unknown,
// 1 for one processor, else one less than the count capped at 8.
std::size_t render_workers(unsigned processors);

// Adds the warnings of `more` that `list` does not hold yet while it holds fewer than 50.
void note_warnings(std::vector<folium_render::inspect::DocWarning>& list,
                   const std::vector<folium_render::inspect::DocWarning>& more);

// Runs `f`; a C++ exception inside becomes the fault it left, its text kept as data.
template <class F>
auto guard(F&& f) -> std::expected<std::invoke_result_t<F>, folium_feature::Fault> {
  using R = std::invoke_result_t<F>;
  try {
    if constexpr (std::is_void_v<R>) {
      std::forward<F>(f)();
      return {};
    } else {
      return std::forward<F>(f)();
    }
  } catch (...) {
    return std::unexpected(folium_feature::Fault::current());
  }
}

// Each form field whose value its font cannot draw, in the order the forms layer reports
// them.
std::vector<UndrawnField> undrawn_field_warnings(const Store& store);

// The bytes to render: `bytes` plus, in memory only, an update adding the appearances
// annotations lack; `bytes` itself without an editor, when nothing is missing or when
// that update cannot be written. With `rewritten`, `bytes` are a full rewrite of the
// editor's store (`rewritten_bytes`) and the appearances go into a full rewrite too.
Buffer display_bytes(Editor* editor, const Buffer& bytes, bool rewritten = false);

// A full rewrite of `store` in memory: what the rasteriser is handed for a document whose
// own bytes it refuses although the object layer read them. Nothing when it cannot be
// written.
std::optional<Buffer> rewritten_bytes(const Store& store);

// What the rasteriser is handed instead of bytes it refuses when a page is first drawn: the
// object layer's reading of them (opened with `password`) fully rewritten, or null when that
// layer cannot read or write them either. An open that never asked the rasteriser (a plain
// file) learns of a refusal only then.
std::function<Buffer(const Buffer&)> rewrite_when_refused(std::optional<std::string> password);

// The comments of a store with their dates made readable.
std::vector<folium_render::inspect::Annotation> comment_list(const Store& store);

// The signature list of a store as a new shared list.
SharedSignatures signatures_of(const Store& store, const Buffer& bytes,
                               const folium_sign::pdf::TrustStore& trust,
                               folium_sign::pdf::DigestCache& digests, const Faults& faults);

// Which marker scans a content refresh after `edit` runs: page-mark edits rescan the
// marks, added-content edits the added items, a move of objects the added items when
// it moves one of them, anything else neither.
Rescan rescan_of(const Edit& edit);

// One change of a layer-visibility request: 0 on, 1 off, any other value toggles.
struct LayerStateChange {
  std::uint8_t kind = 0;
  folium_render::structure::ObjId layer;
};

class Session;
namespace detail {
struct SessionSteps;
}

// An open made ready on the session's thread to run on any other: it holds the session's
// settings as they were when it was made (the feature operations, the trust store, the
// scripts switch, the time of the open) and the file's name, so that running it touches no
// session. `Session::adopt` then takes the document in under a new identifier.
class PreparedOpen {
 public:
  // The document the file's `bytes` open as, not yet in any session; a fault becomes the
  // open's error.
  std::expected<Document, folium_render::OpenError> run(Buffer bytes) const;
  // Leaves the document's page reads (fields, marks, added items, links, signatures) to a
  // thread of their own once the first page can be drawn, so that the open returns before
  // them; `Session::settle_reads` takes them in. An open whose steps change the store (XFA,
  // opening scripts) or that draws from a rewrite reads them before it returns all the same.
  bool reads_later = false;
  // What holds those reads and the summary's later parts back, when anything does; the
  // document keeps it (`Document::later_start`) for whoever releases it.
  std::shared_ptr<LaterStart> later_start;
  // A dynamic form still to be laid out opens as its placeholder pages, marked
  // `Document::layout_owed`, so that the open returns at once: its layout is a job of its own
  // (an open of the same bytes without this, whose document `take_layout` puts in its place).
  bool layout_later = false;
  // Asked before each page a layout of this open makes, with the pages made so far: the
  // layout job's progress, and its stop when it answers false.
  std::function<bool(std::size_t pages)> layout_watch;

 private:
  friend class Session;
  // `run` without its guard.
  std::expected<Document, folium_render::OpenError> read(Buffer bytes) const;
  Faults faults;
  SharedTrust trusted;
  bool javascript_off = false;
  std::optional<std::int64_t> started;
  std::string name;
  std::optional<std::string> path;
  std::optional<std::string> password;
};

class Session {
 public:
  Session();

  SharedTrust trusted;
  std::optional<std::string> date_pattern;
  std::optional<std::string> date_language;
  std::uint64_t last_id = 0;
  std::function<std::int64_t()> clock;
  bool javascript_off = false;
  Faults faults;
  // An edit that changes what a dynamic form lays out (a row added or removed, a part shown
  // or hidden) writes its data at once and leaves the layout owed (`Document::relayout_owed`)
  // for a job of the caller's (`owed_layout`, `take_relayout`), instead of laying the form out
  // inside the edit.
  bool relayout_later = false;

  // ---- Documents ----
  // The open documents in the order they were opened. Each one keeps its place in memory
  // while it is open: a pointer or reference to a document stays valid when others open or
  // close (what an edit replaces inside it, such as its page list, does not).
  auto documents() const {
    return documents_ | std::views::transform(
                            [](const std::unique_ptr<Document>& d) -> const Document& { return *d; });
  }
  auto documents() {
    return documents_ |
           std::views::transform([](const std::unique_ptr<Document>& d) -> Document& { return *d; });
  }
  // A document `open` opened is handed out with the page reads and summary parts its open
  // held back taken in (read now when nothing has read them yet).
  const Document* get(DocId id) const;
  Document* get_mut(DocId id);
  // A shared, read-only view of the document as it stands, for the features that only read
  // it (printing, exporting its form data); "no such document" for an unknown id.
  std::expected<Snapshot, EditError> snapshot(DocId id) const;
  void close(DocId id);
  // Brings the summary's font list up to the document's last change, never waiting: a list
  // still being read is taken once it is in, and one read before the last change is read
  // again from the current bytes on a thread of its own. True when the list is current;
  // an unknown document gives false, and a reading that fails keeps the list it had.
  bool refresh_fonts(DocId id);
  // Takes the document's page reads in once they have arrived; never waits. True when they
  // are in (or were never left for later).
  bool settle_reads(Document& doc) const;
  // The same, waiting for them: what reads or changes the fields, marks, added items, links
  // or signatures calls it first, so that it works from the whole document.
  void await_reads(Document& doc) const;
  // Whether any open document's page reads are still being made.
  bool any_reads_pending() const;
  // The summary's font list, waiting for it when it is still being read: for work off the
  // user interface's thread.
  const std::vector<folium_render::inspect::FontInfo>& fonts(Document& doc) const;
  // The modified documents changed since their last snapshot; a form that owes its layout
  // is left for a later call.
  std::vector<RecoverySnapshot> autosave_snapshots();
  void mark_recovered(DocId id, std::optional<std::string> path);

  // What making a new file from other files reads of the session (`creating.hpp`): its
  // operations and the clock's time now.
  NewFiles new_files() const;

  // ---- Opening ----
  // Opens as the window opens, returning once the first page can be drawn: the page reads
  // (fields, marks, added items, links, signatures) and the summary's comments, links and
  // attachments are held back until `get` or `get_mut` first hands the document out, and are
  // never read for a caller that does not look it up. With `layout_later` a dynamic form opens
  // as its placeholder pages, its layout owed (`PreparedOpen::layout_later`).
  std::expected<DocId, folium_render::OpenError> open(std::string name,
                                                      std::optional<std::string> path, Buffer bytes,
                                                      std::optional<std::string> password,
                                                      bool layout_later = false);
  // `open` in two halves, so that the reading runs off this thread: the open made ready
  // with the session's settings now, and the document it gave taken in (an error passes
  // through).
  PreparedOpen prepare_open(std::string name, std::optional<std::string> path,
                            std::optional<std::string> password) const;
  std::expected<DocId, folium_render::OpenError> adopt(
      std::expected<Document, folium_render::OpenError> opened);

  // ---- Edits ----
  // Checks, runs and keeps one edit as an undo step; the document is unchanged on error.
  std::expected<void, EditError> apply(DocId id, Edit edit);
  // Exchange the document's store with the newest undo (redo) step; give its label.
  std::expected<Label, EditError> undo(DocId id);
  std::expected<Label, EditError> redo(DocId id);

  // ---- Display settings ----
  bool set_reading_colors(DocId id, std::optional<folium_render::reading::ReadingColors> colors);
  bool set_hide_comments(DocId id, bool hide);
  bool set_layer_visible(DocId id, std::size_t layer, bool visible);
  bool set_layer_state(DocId id, const std::vector<LayerStateChange>& changes,
                       bool preserve_radio_groups);
  void set_trusted_certificates(std::vector<folium_sign::x509::Certificate> certificates);

  // ---- Saving and signing ----
  std::expected<Buffer, EditError> save_bytes(DocId id) const;
  std::expected<Buffer, EditError> save_full_bytes(DocId id) const;
  std::expected<void, EditError> mark_saved(DocId id, Buffer saved,
                                            std::optional<std::string> new_path);
  std::expected<void, EditError> mark_signed(DocId id, Buffer saved,
                                             std::optional<std::string> new_path);
  // The date a signature made now carries: the clock's in UTC, else local time with its
  // offset. Signing itself is `sign` (signing.hpp) over a snapshot; `mark_signed` adopts the
  // signed bytes once written.
  std::string signing_date() const;

  // ---- Optimising ----
  // The job that makes a smaller copy of the document as it stands now, with `settings` and
  // the hidden kinds to remove; refused for an unknown, a signed or an unreadable document.
  std::expected<optimizer::OptimizeJob, EditError> optimize_job(
      DocId id, const folium_optimize::OptimizeSettings& settings,
      std::vector<folium_redact::sanitize::Hidden> hidden);
  // `optimize_job` run at once on this thread, without progress or stop.
  std::expected<OptimizeReport, EditError> optimized_bytes(
      DocId id, const folium_optimize::OptimizeSettings& settings,
      std::vector<folium_redact::sanitize::Hidden> hidden);

  // ---- Re-reading ----
  // Lifts the restrictions of a document (and of its undo and redo steps) with its
  // permissions password.
  std::expected<void, EditError> unlock(DocId id, const std::string& password);
  // Replaces a document by the new bytes of its file, under the same identifier.
  std::expected<void, folium_render::OpenError> reload(DocId id, Buffer bytes);
  // Drops every change since the document was opened or last saved.
  std::expected<void, EditError> revert(DocId id);

 private:
  // Seconds since 1970 from the clock hook, else the system clock (nothing before 1970):
  // what the operations stamp their dates with.
  std::optional<std::int64_t> now() const;

  // The steps between the operations above: the engine's own sources (and its tests) reach
  // them through `detail::SessionSteps` (`session_steps.hpp`).
  friend struct detail::SessionSteps;

  // Takes the summary's font list, read after the open, into `info.fonts` once it has
  // arrived; never waits. True when the list is in.
  bool settle_fonts(Document& doc) const;
  // The document's lists, summary and render pool read again after its store changed: all
  // of them, those of one scope, or the content's (with the given marker scans).
  std::expected<void, EditError> refresh(Document& doc) const;
  std::expected<void, EditError> refresh_scoped(Document& doc, Scope scope) const;
  std::expected<void, EditError> refresh_content(Document& doc, std::optional<Rescan> rescan) const;
  // The content refresh after `edit` (none: both scans).
  std::expected<void, EditError> refresh_content(Document& doc, const Edit* edit) const;
  // The refresh after one step of the working copy (an edit, an undo or a redo) of
  // `scope`, guarded against faults: its failure, none when it went through.
  std::optional<EditError> refresh_step(Document& doc, Scope scope, const Edit* edit) const;
  // The document's working copy is its file again: unmodified, a new generation, its
  // summaries read again (on a failure the pages are drawn from a fresh render pool).
  std::expected<void, EditError> refresh_as_saved(Document& doc) const;
  // The render pool follows the document's layer choices.
  void use_layer_choices(Document& doc) const;
  // A pool over the document's display bytes with the worker rule.
  folium_render::raster::RenderPool working_pool(const Document& doc) const;
  // Lets the document's render workers and working bytes go, keeping its file's bytes.
  void release_working(Document& doc) const;
  // Draws the document from a fresh pool over its display bytes again.
  void show_released(Document& doc) const;
  // Once the page reads and the summary's parts are in, what they give is read again over a
  // store that comment edits made meanwhile changed.
  void take_owed_comments(Document& doc) const;
  std::vector<std::unique_ptr<Document>> documents_;
};

// The document's page count, without taking in anything its open held back; nothing for an
// unknown id.
std::optional<std::size_t> page_count(const Session& session, DocId id);

}  // namespace folium_engine
