#pragma once
// One open document of a session with everything derived from it, and what it is made of:
// the editable state, the undo steps and the passwords that belong to a store.

#include <cstddef>
#include <expected>
#include <utility>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "folium/annot/links.hpp"
#include "folium/annot/upkeep.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/edit/added.hpp"
#include "folium/forms/appearance_cache.hpp"
#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/engine/js_output.hpp"
#include "folium/engine/label.hpp"
#include "folium/engine/scope.hpp"
#include "folium/engine/undrawn_field.hpp"
#include "folium/render/inspect/doc_info.hpp"
#include "folium/render/raster/config.hpp"
#include "folium/render/raster/render_pool.hpp"

// The answers of the document's queries are the feature libraries' own types, named here by
// declaration: a caller that reads one includes its library's header.
namespace folium_a11y {
enum class Rule : std::uint8_t;
struct Options;
struct Report;
namespace alt {
struct Figure;
}
namespace tags {
struct TagInfo;
}
}  // namespace folium_a11y
namespace folium_annot {
struct Props;
}
namespace folium_edit {
enum class MarkKind : std::uint8_t;
namespace objects {
struct EditableObject;
}
namespace text {
struct BlockStyle;
struct TextBlock;
struct TextEditLayout;
struct TextEditorFont;
struct TextLine;
}  // namespace text
}  // namespace folium_edit
namespace folium_forms {
struct Field;
namespace actions {
enum class Trigger : std::uint8_t;
struct FieldAction;
}  // namespace actions
namespace author {
enum class CheckStyle : std::uint8_t;
struct Look;
}  // namespace author
}  // namespace folium_forms
namespace folium_measure {
struct Listing;
struct Scale;
namespace snap {
struct Geometry;
}
}  // namespace folium_measure
namespace folium_optimize::audit {
struct SpaceUse;
}
namespace folium_organize {
namespace boxes {
struct PageBoxes;
}
namespace view {
struct InitialView;
}
}  // namespace folium_organize
namespace folium_preflight {
enum class Level : std::uint8_t;
struct Declared;
struct Issue;
}  // namespace folium_preflight
namespace folium_redact {
struct Tally;
namespace sanitize {
struct Finding;
}
}  // namespace folium_redact
namespace folium_sign::pdf {
class DigestCache;
struct SignatureInfo;
struct TrustStore;
}  // namespace folium_sign::pdf
namespace folium_xfa {
struct Report;
namespace model {
struct Template;
}
}  // namespace folium_xfa

namespace folium_export {
struct Page;
}

namespace folium_engine {

struct Edit;
struct SecuritySummary;
using InitialView = folium_organize::view::InitialView;
// A value a document holds by pointer, so that its record names the type by declaration
// alone; null for none. It is never changed in place: a new value replaces it.
template <class T>
using Held = std::shared_ptr<const T>;
// `value` held, or null for nothing.
template <class T>
Held<T> held(std::optional<T> value) {
  return value ? std::make_shared<const T>(std::move(*value)) : nullptr;
}
namespace exporting {
struct ExportSource;
}
namespace text_preview {
struct TextEditPreview;
}
namespace signature_image {
struct ImageSignaturePreview;
class PreviewError;
}

// The open and permissions passwords that belong to a store's bytes.
struct Keys {
  std::optional<std::string> open;
  std::optional<std::string> owner;
  friend bool operator==(const Keys&, const Keys&) = default;
};

// One undo or redo step: the whole store as it was before the change.
struct UndoItem {
  Label label;
  folium_cos::document::Document store;
  Keys keys;
  Scope scope = Scope::Full;
  // Which state of the document `store` is (see Editor::state); a step made by hand
  // without one is no state the file was saved in.
  std::uint64_t state = ~std::uint64_t{0};
  // `store` was made by an edit whose form layout was never made (`Document::relayout_owed`):
  // brought back, it owes it again.
  bool layout_owed = false;
};

// Text on a page that could not be drawn in full because a font lacks a character.
struct TextNotice {
  std::optional<std::string> field;
  std::size_t page = 0;
  char32_t character = 0;
  bool redrawn = false;
  friend bool operator==(const TextNotice&, const TextNotice&) = default;
};

using SharedBlocks = std::shared_ptr<const std::vector<folium_edit::text::TextBlock>>;

// The paragraphs of the one page last asked for, by document version: the page canvas asks
// for them every frame while a text tool is active. An internal fault while the lock is held
// poisons it, and the cache is not used again.
class TextBlocksCache {
 public:
  TextBlocksCache() : mutex_(std::make_unique<std::mutex>()) {}
  // The entry's list when it is for this version and page.
  SharedBlocks find(const folium_cos::document::SourceIdentity& version, std::size_t page) const;
  void store(folium_cos::document::SourceIdentity version, std::size_t page, SharedBlocks blocks) const;
  bool poisoned() const;

 private:
  // Runs `f` under the lock unless it is poisoned; an exception escaping `f` poisons it.
  template <class F>
  void locked(F&& f) const;
  struct Entry {
    folium_cos::document::SourceIdentity version;
    std::size_t page = 0;
    SharedBlocks blocks;
  };
  std::unique_ptr<std::mutex> mutex_;
  mutable bool poisoned_ = false;
  mutable std::optional<Entry> entry_;
};

// The editable state of a document; present exactly when the object layer read it.
// The display copy last written and where its update ends in the bytes it made, so that
// the next copy, when it differs from this one by a few objects (a comment on a large form),
// is written as an update on top of these bytes rather than all of its objects again.
struct ShownCopy {
  folium_cos::document::Document from;
  folium_cos::bytes::Buffer bytes;
  std::uint64_t xref_at = 0;
  std::uint32_t size = 0;
  std::size_t layers = 0;  // updates written on top of a whole one
};

struct Editor {
  folium_cos::document::Document store;
  std::vector<UndoItem> undo;  // newest last, at most MAX_UNDO
  std::vector<UndoItem> redo;  // newest last
  Keys keys;
  folium_annot::AppearanceCache appearances;
  folium_forms::WidgetAppearanceCache field_appearances;
  std::optional<ShownCopy> shown;
  TextBlocksCache blocks_cache;
  // Every store an edit makes is a new state, numbered from the opened file's 0; undo and
  // redo carry the numbers with the stores. `saved` is the state the file on disk holds
  // (none when no state of the history is in it), so that undoing back to it leaves the
  // document unchanged again.
  std::uint64_t state = 0;
  std::uint64_t last_state = 0;
  std::optional<std::uint64_t> saved = 0;
  // Whether the store is the one the file holds.
  bool at_saved() const { return saved && *saved == state; }
  // The store just replaced in place (an edit, a save, a revert): a state of its own.
  void new_state() { state = ++last_state; }
  // The page's paragraphs, from the cache while the store holds no pending changes.
  std::expected<SharedBlocks, EditError> text_blocks(std::size_t page) const;

  static constexpr std::size_t MAX_UNDO = 100;
};

using SharedFields = std::shared_ptr<const std::vector<folium_forms::Field>>;
using SharedSignatures = std::shared_ptr<const std::vector<folium_sign::pdf::SignatureInfo>>;
using SharedTrust = std::shared_ptr<const folium_sign::pdf::TrustStore>;
using SharedDigests = std::shared_ptr<folium_sign::pdf::DigestCache>;

// When the work an open leaves for later may start: at once without one; with one, once it
// is released (the window releases it when the document's first page is on the screen, so
// that the page does not share the processors with readers it does not need), once its
// deadline has passed, or as soon as anything waits for one of the values it holds back.
// One is shared by the values of one open, and waiting for one releases them all: the font
// list's reading waits for the summary's parts. The values held back take no thread each
// while they wait: one thread watches the deadline for all of them, and each value's thread
// starts when they are let go (a thread made and ended costs the open more than its reading
// of a small document).
class LaterStart : public std::enable_shared_from_this<LaterStart> {
 public:
  explicit LaterStart(std::chrono::steady_clock::time_point deadline) : deadline_(deadline) {}
  LaterStart(const LaterStart&) = delete;
  LaterStart& operator=(const LaterStart&) = delete;

  void release();
  bool released() const;
  // Returns once released, at the deadline or once `stop` is requested.
  void await(const std::stop_token& stop) const;

  // Work held back: `go(true)` once released or at the deadline (at once when that has
  // passed); `go(false)` instead, on the thread that asks, once `stop` is requested and
  // `drop_stopped` runs.
  struct Held {
    std::stop_token stop;
    std::function<void(bool)> go;
  };
  void hold(Held held);
  // Ends the held work whose stop was requested, so that what it holds goes at once.
  void drop_stopped();

 private:
  void watch();

  mutable std::mutex mutex_;
  mutable std::condition_variable_any changed_;
  bool released_ = false;
  bool watching_ = false;
  std::vector<Held> held_;
  std::chrono::steady_clock::time_point deadline_;
};

// A value that a thread of its own makes after the open, handed to its owner without
// waiting: the first page is drawn before it is in. The making is asked to stop when this
// goes, with its document; it owns what it reads, so a thread that is still on its last page
// touches nothing freed, and closing a document never waits for it.
template <class T>
class Later {
 public:
  using Reading = std::function<std::optional<T>(const std::stop_token&)>;

  Later() = default;
  // Starts `reading` on a thread of its own, once `start` lets it (at once without one);
  // makes the value in place when no thread can start.
  explicit Later(Reading reading, std::shared_ptr<LaterStart> start = nullptr);
  Later(Later&& other) noexcept : state_(std::move(other.state_)) {}
  Later& operator=(Later&& other) noexcept;
  Later(const Later&) = delete;
  Later& operator=(const Later&) = delete;
  ~Later() { stop(); }

  // Whether the value is still to be taken in.
  bool pending() const { return state_ != nullptr; }
  // Whether the making has ended, and then its value in `out` (nothing when it failed or
  // was stopped); never waits. Handed out once.
  bool try_take(std::optional<T>& out);
  // The value, waiting for it (nothing when the making failed): for work that cannot go on
  // without it. A making still held back starts at once.
  std::optional<T> wait();
  // Asks the making to stop and forgets it.
  void cancel();

  struct State;

 private:
  void stop();
  std::shared_ptr<State> state_;
};

// The font list of a document's summary while a thread of its own reads it after the open
// (the list reads every page's resources); a failed or stopped reading lists no fonts.
class LaterFonts {
 public:
  using Fonts = std::vector<folium_render::inspect::FontInfo>;
  using Reading = Later<Fonts>::Reading;

  LaterFonts() = default;
  explicit LaterFonts(Reading reading, std::shared_ptr<LaterStart> start = nullptr)
      : later_(std::move(reading), std::move(start)) {}

  // Whether the list is still to be taken in.
  bool pending() const { return later_.pending(); }
  // The list once it has arrived, else nothing; never waits. It is handed out once.
  std::optional<Fonts> try_take();
  // The list, waiting for it: for work off the user interface's thread.
  Fonts wait();

 private:
  Later<Fonts> later_;
};

// What the open reads from every page of its store besides the summary: the form fields
// (and how many of them only the page annotations list), the page marks and added items, the
// links and the signatures.
struct PageReads {
  SharedFields fields;
  std::size_t adopted = 0;
  std::vector<folium_edit::MarkKind> marks;
  std::vector<folium_edit::added::Added> added;
  std::vector<folium_annot::links::LinkItem> links;
  SharedSignatures signatures;
};

// The page reads of a document while a thread of its own makes them after the open; the
// reading looks at the request to stop before each of its readers.
using LaterReads = Later<PageReads>;

// The comments, links and attachments of a document's summary while a thread of its own reads
// them after the open (they read every page's annotations).
using LaterParts = Later<folium_render::inspect::SummaryParts>;

// One open document. Built only by opening; the session changes it in place.
struct Document {
  explicit Document(folium_render::raster::RenderPool render_pool) : pool(std::move(render_pool)) {}

  // The protection in force or pending; nothing without an editor or without encryption.
  std::optional<SecuritySummary> security_summary() const;

  // ---- Queries of the panels, dialogs and tools; none changes the document ----
  // The feature libraries answer over the editor's store; a document without an editor
  // gives the neutral answer without asking.
  using Points = std::vector<std::array<double, 2>>;
  InitialView initial_view() const;
  std::optional<std::string> info_value(const std::string& key) const;
  std::vector<folium_organize::boxes::PageBoxes> page_boxes() const;
  std::vector<std::string> repair_log() const;
  std::vector<std::uint64_t> revision_ends() const;
  std::vector<folium_optimize::audit::SpaceUse> audit_space() const;
  std::vector<folium_redact::sanitize::Finding> hidden_info() const;
  // The measuring and object queries refuse a document without a structure to read as "the
  // document can't be read", and pass the library's own refusal on whole.
  std::expected<folium_measure::Listing, EditError> measurements() const;
  std::expected<folium_measure::snap::Geometry, EditError> measurement_paths(
      std::size_t page) const;
  std::expected<Points, EditError> measurement_to_user(std::size_t page,
                                                          const Points& points) const;
  std::expected<Points, EditError> measurement_to_view(std::size_t page,
                                                          const Points& points) const;
  std::expected<folium_measure::Scale, EditError> measurement_scale_or(
      std::size_t page, std::array<double, 2> point, const folium_measure::Scale& fallback) const;
  std::optional<folium_annot::Props> comment_props(std::size_t page, std::size_t index) const;
  std::expected<std::vector<folium_edit::objects::EditableObject>, EditError> editable_objects(
      std::size_t page) const;
  std::optional<folium_forms::author::Look> field_look(const std::string& name) const;
  std::optional<folium_forms::author::CheckStyle> field_check_style(
      const std::string& name) const;
  // The field's actions (`folium_forms::actions::ActionList`).
  std::vector<std::pair<folium_forms::actions::Trigger, folium_forms::actions::FieldAction>>
  field_actions(const std::string& name) const;
  std::vector<std::pair<std::string, std::string>> document_scripts() const;
  // The check over the document; nothing when it can't be read for editing.
  std::optional<folium_a11y::Report> accessibility_check(
      const folium_a11y::Options& options) const;
  std::vector<folium_a11y::tags::TagInfo> tags() const;
  std::vector<folium_a11y::alt::Figure> figures() const;
  // The PDF/A issues at `level`; nothing when the document can't be read for editing (so
  // that it is never shown as conforming).
  std::optional<std::vector<folium_preflight::Issue>> pdfa_verify(
      folium_preflight::Level level) const;
  // What the document declares; nothing declared when it can't be read for editing.
  folium_preflight::Declared standards() const;
  // The name shown for the document: its title when it asks for that, else its file name.
  std::string display_name() const;
  std::size_t redaction_marks() const;
  bool is_signed() const;
  // A drag on the displayed page (view units) as a move in user space; a page the document
  // no longer has, or a move that is not a number, is refused.
  std::expected<std::pair<double, double>, folium_edit::EditError> object_move_offset(
      std::size_t page, double dx, double dy) const;
  // A user-space move of several objects shortened so that the box around all of them stays
  // on the page's visible area: one offset for the whole group, so no member lags behind the
  // others. A group already reaching past an edge is not pushed further out; it may come back.
  std::pair<double, double> group_move_offset(
      std::size_t page, std::span<const folium_edit::objects::EditableObject> group, double dx,
      double dy) const;
  // The edit that fixes an accessibility finding, or why there is none.
  std::expected<Edit, EditError> accessibility_fix(folium_a11y::Rule rule,
                                                   std::optional<std::string> text) const;
  // The page's text lines and paragraphs; empty without an editor or when reading fails.
  std::vector<folium_edit::text::TextLine> text_lines(std::size_t page) const;
  std::vector<folium_edit::text::TextBlock> text_blocks(std::size_t page) const;
  // Where paragraph `block` of `page` would be drawn with `text` and `style`, without
  // changing the document; why not.
  std::expected<folium_edit::text::TextEditLayout, EditError> text_edit_layout(
      std::size_t page, std::size_t block, std::string_view text,
      const folium_edit::text::BlockStyle& style) const;
  // The page without paragraph `block`'s text, for drawing under the text being typed.
  std::expected<text_preview::TextEditPreview, EditError> text_edit_preview(std::size_t page,
                                                                            std::size_t block) const;
  // The fonts the page offers the text editor's preview; empty without an editor or on failure.
  std::vector<folium_edit::text::TextEditorFont> text_editor_fonts(std::size_t page) const;
  // The page without the picture signature at `index` of its /Annots, with the picture, for
  // dragging it; nothing for any other annotation, else why there is no preview.
  std::expected<std::optional<signature_image::ImageSignaturePreview>, signature_image::PreviewError>
  image_signature_preview(std::size_t page, std::size_t index) const;
  // ---- Exporting (export_session.cpp) ----
  // What an export worker takes along: page sizes, render settings and the shared bytes.
  exporting::ExportSource export_source() const;
  // The office writers' model of every page; empty without an editor.
  std::vector<folium_export::Page> export_pages() const;
  // The document as DOCX (0), PPTX (1), HTML (2) or RTF (3); any other format is DOCX.
  std::expected<std::vector<std::uint8_t>, EditError> export_office(std::uint8_t format) const;

  std::string name;
  std::optional<std::string> path;
  folium_cos::bytes::Buffer bytes;
  folium_cos::bytes::Buffer display_bytes;
  folium_render::inspect::DocInfo info;
  // Pending while `info.fonts` is still being read (`Session::settle_fonts` takes it in).
  LaterFonts later_fonts;
  // Pending while the fields, marks, added items, links and signatures are still being read
  // (`Session::settle_reads` takes them in; until then `fields` and `signatures` are null).
  LaterReads later_reads;
  // Pending while `info.annotations`, `info.links` and `info.attachments` are still being read
  // (`Session::settle_reads` takes them in with the page reads).
  LaterParts later_parts;
  // What holds those three back until it is released, when anything does (`PreparedOpen::
  // later_start`).
  std::shared_ptr<LaterStart> later_start;
  // Opened by `Session::open`, which holds those reads back until they are needed: looking
  // the document up by its identifier (`Session::get`, `get_mut`) takes them in first, made
  // then on the caller's behalf, so that a caller that never looks at them never pays for them.
  bool reads_on_first_need = false;
  // Opened for a job over a file (`open_for_job`): the page reads are never made as
  // a whole, and `fields`, `marks`, `added`, `links` and `signatures` are not kept. What the
  // job's steps need of them is read when asked, over the store as it stands: whether it is
  // signed (`signed_now`), the fields of a step over fields. `job_opened` is the
  // store the open ended with, which the page reads would have read (the fields the form's
  // list omits are counted over it when a save needs to know).
  bool job_reads = false;
  std::shared_ptr<const folium_cos::document::Document> job_opened;
  // Whether the page reads or the summary's parts are still to be taken in: what reads or
  // changes the document waits for both.
  bool reads_pending() const { return later_reads.pending() || later_parts.pending(); }
  // The comment edits made while those were still pending, the newest last on the undo list:
  // such an edit does not wait for them, and once both are in, the comment list, the fields
  // and the signatures are read again over the store as it is then.
  std::size_t comments_owed = 0;
  // The generation `info.fonts` (or the list being read) was read at
  // (`Session::refresh_fonts` reads it again after a change).
  std::uint64_t fonts_generation = 0;
  folium_render::raster::RenderPool pool;
  std::optional<std::string> password;
  std::optional<Reason> edit_error;
  SharedFields fields;
  std::vector<folium_edit::MarkKind> marks;
  std::vector<folium_edit::added::Added> added;
  std::vector<folium_annot::links::LinkItem> links;
  SharedSignatures signatures;
  SharedTrust trust;
  SharedDigests digests;
  std::optional<Editor> editor;
  // The store as it was when `info` was last read in full from its bytes; nothing when the
  // summary was patched since, so that a later full refresh knows what it may keep.
  std::optional<folium_cos::document::Document> summarised;
  folium_render::raster::RenderConfig render;
  js::JsOutput script_output;
  Held<folium_xfa::Report> xfa_report;
  // The fields of the layout just made whose values their fonts cannot draw, told beside
  // the report's warnings; a layout read back from the file has none.
  std::vector<UndrawnField> xfa_undrawn;
  // The layout just made replaced the pages of a form that carries a signed signature:
  // saving changes the pages that were signed.
  bool xfa_over_signature = false;
  // A dynamic form opened as its placeholder pages, its layout left to a job of its own
  // (`PreparedOpen::layout_later`).
  bool layout_owed = false;
  // An edit left the form's new layout owed (`Session::relayout_later`): the pages shown are
  // those laid out before it. `relayout_state` is the editor's state that edit made.
  bool relayout_owed = false;
  std::uint64_t relayout_state = 0;
  std::shared_ptr<const folium_xfa::model::Template> template_;
  std::vector<folium_render::inspect::DocWarning> warnings;
  std::vector<TextNotice> text_notices;
  // What the last edit did when it applied redaction marks (the pictures it had to remove
  // whole among it); none after any other edit.
  Held<folium_redact::Tally> redaction_report;
  DocId id;
  std::uint64_t generation = 0;
  std::uint64_t autosaved_generation = 0;
  bool modified = false;
  bool scripts_off = false;
  bool info_stale = false;
  // The rasteriser refused this document's own bytes, which the object layer repaired: its
  // pages are drawn, and its summary read, from a full rewrite of the store in memory.
  bool drawn_from_rewrite = false;
};

// What the user interface needs to write one crash-recovery copy.
struct RecoverySnapshot {
  std::string name;
  std::optional<std::string> path;
  folium_cos::bytes::Buffer bytes;
  DocId id;
  bool encrypted = false;
};

}  // namespace folium_engine
