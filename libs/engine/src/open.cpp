// Opening: the bytes of a PDF file become a document of the session. The object layer
// gives the store that edits change; the inspector decides whether the file opens at
// all. XFA values and layout and the form's opening scripts are written as incremental
// updates and read back before the pages, fields and signatures are built.

#include <algorithm>
#include <chrono>
#include <map>
#include <stop_token>
#include <utility>
#include <variant>

#include "folium/cos/utf8.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/cos/writer.hpp"
#include "folium/edit/added.hpp"
#include "folium/forms/forms.hpp"
#include "folium/model/pages.hpp"
#include "folium/engine/job_open.hpp"
#include "folium/engine/open_warning.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"
#include "folium/engine/xfa_fields.hpp"
#include "folium/engine/xfa_notes.hpp"
#include "folium/platform/memory.hpp"
#include "folium/render/inspect/inspector.hpp"
#include "folium/engine/xfa_script_run.hpp"
#include "gated_reads.hpp"
#include "reader_password.hpp"
#include "folium/xfa/xfa.hpp"

namespace folium_engine {
namespace {

// The time budget of a form's opening scripts: the scripts come with the file, so their
// run is bounded.
constexpr std::chrono::milliseconds OPENING_SCRIPT_BUDGET{3000};

using folium_render::OpenError;
using folium_render::inspect::DocInfo;

// The state that later steps of an opening work from; a commit replaces all three.
struct Current {
  Buffer bytes;
  DocInfo info;
  std::optional<Store> store;
};

// The recovered user password as text: UTF-8 when it is, else PDFDocEncoding.
std::string password_text(const std::vector<std::uint8_t>& raw) {
  std::string s(raw.begin(), raw.end());
  if (folium_cos::utf8::valid_utf8(s)) return s;
  // A leading byte-order mark would make the inspector's decoder read UTF-16; the
  // password bytes are single-byte text, so decode them without one.
  std::string out;
  for (unsigned char c : s)
    out += folium_render::inspect::text_string(std::string(1, static_cast<char>(c)));
  return out;
}

// The report of a form this program laid out before; a form whose layout cannot be read is
// laid out again.
std::optional<folium_xfa::Report> kept_layout(const Store& store) {
  return folium_xfa::existing_layout(store).value_or(std::nullopt);
}

// The form's opening scripts over `store` of `pages` pages: its initialize and docReady
// scripts in form order, then its calculations, within the opening's budget; what they said
// goes to `output`.
xfa::ScriptRun opening_scripts(Store& store, std::size_t pages,
                               std::shared_ptr<const folium_xfa::model::Template> form,
                               js::JsOutput& output) {
  xfa::RunnerShared shared{output, pages, std::nullopt, false};
  xfa::Runner runner(store, std::move(form), shared,
                     static_cast<std::uint64_t>(OPENING_SCRIPT_BUDGET.count()));
  xfa::ScriptRun run;
  std::vector<folium_xfa::script::ScriptEvent> opening;
  for (const auto& e : runner.live().events)
    if (e.activity == "initialize" || e.activity == "docReady") opening.push_back(e);
  for (const auto& e : opening) {
    auto ran = runner.run(e, "");
    if (auto* failed = std::get_if<xfa::ApplyFailed>(&ran)) {
      run.error = std::move(failed->error);
      break;
    }
  }
  if (!run.error) run.error = runner.calculates();
  auto finished = xfa::Runner::finish(std::move(runner));
  run.timed_out = shared.stopped;
  if (run.error) return run;
  if (auto* changes = std::get_if<xfa::Changes>(&finished))
    run.changes = *changes;
  else
    run.error = std::get<folium_feature::AnyError>(finished);
  return run;
}

// The page reads of `store`, made from a copy of the store before the open has its editor.
// `stop` is looked at before each reader: a stopped reading gives nothing.
std::optional<PageReads> read_pages(const Faults& faults, const Store& store,
                                    const Buffer& bytes, const folium_sign::pdf::TrustStore& trust,
                                    folium_sign::pdf::DigestCache& digests,
                                    const std::stop_token& stop) {
  PageReads out;
  if (stop.stop_requested()) return std::nullopt;
  folium_forms::Fields fields = folium_forms::fields_with_adopted(store);
  out.adopted = fields.adopted;
  out.fields = std::make_shared<const std::vector<folium_forms::Field>>(std::move(fields.list));
  if (stop.stop_requested()) return std::nullopt;
  folium_edit::added::Markers markers =
      folium_edit::added::scan_markers(store).value_or(folium_edit::added::Markers{});
  out.marks = std::move(markers.marks);
  out.added = std::move(markers.added);
  if (stop.stop_requested()) return std::nullopt;
  out.links = gated::links(faults.read_gate, store);
  // The signatures too: checking them reads every signed byte range.
  if (stop.stop_requested()) return std::nullopt;
  out.signatures = signatures_of(store, bytes, trust, digests, faults);
  return out;
}

// The font list's reading, letting go of the view it read over once it is done and giving
// back to the system what that held: it reads every page on a thread of its own, whose heap
// keeps what is freed between the blocks still in use (a 50,000-page file's pages, read and
// let go, stayed resident).
folium_render::inspect::FontsReading giving_back(folium_render::inspect::FontsReading reading) {
  auto held = std::make_shared<folium_render::inspect::FontsReading>(std::move(reading));
  using Fonts = std::vector<folium_render::inspect::FontInfo>;
  return [held](const std::stop_token& stop) -> std::optional<Fonts> {
    if (!*held) return std::nullopt;
    auto fonts = (*held)(stop);
    *held = nullptr;
    folium_platform::give_back_free_memory();
    return fonts;
  };
}

// The note the repair log keeps of fields only the page annotations list.
void note_adopted(Store& store, std::size_t adopted) {
  if (adopted == 1) {
    store.note_repair("the form's /Fields list omits 1 field; it was read from the page annotations");
  } else if (adopted > 1) {
    store.note_repair("the form's /Fields list omits " + std::to_string(adopted) +
                      " fields; they were read from the page annotations");
  }
}

void take_reads(Document& doc, PageReads reads) {
  doc.fields = std::move(reads.fields);
  doc.marks = std::move(reads.marks);
  doc.added = std::move(reads.added);
  doc.links = std::move(reads.links);
  doc.signatures = std::move(reads.signatures);
  if (!doc.editor) return;
  note_adopted(doc.editor->store, reads.adopted);
  // The stores of the comment edits made before the reads came in would have carried the
  // note from the store they were made from; no step can be undone while the reads are out,
  // so they are the newest steps.
  auto& undo = doc.editor->undo;
  const std::size_t owed = std::min(doc.comments_owed, undo.size());
  for (std::size_t i = undo.size() - owed; i < undo.size(); ++i)
    note_adopted(undo[i].store, reads.adopted);
}

// A reading that failed after the open leaves the document as an open whose page readers
// failed would have: not editable, with no fields and no signatures.
void take_failed_reads(Document& doc) {
  doc.fields = std::make_shared<const std::vector<folium_forms::Field>>();
  doc.signatures = std::make_shared<const std::vector<folium_sign::pdf::SignatureInfo>>();
  doc.marks.clear();
  doc.added.clear();
  doc.links.clear();
  // Comment edits made meanwhile stay in the bytes shown and saved.
  doc.comments_owed = 0;
  if (doc.editor) {
    doc.editor.reset();
    doc.edit_error = Reason::of(ReasonKind::StructureUnreadable);
  }
}

// Whether the store's walk lists pages, and another number of them than `listed`.
bool other_pages(const Store& store, std::size_t listed) {
  const auto walked = folium_model::page_list(store);
  return !walked->empty() && walked->size() != listed;
}

// Whether two stores' edits are the very same objects.
bool same_edits(const std::map<std::uint32_t, folium_cos::document::Slot>& a,
                const std::map<std::uint32_t, folium_cos::document::Slot>& b) {
  return std::ranges::equal(a, b, [](const auto& x, const auto& y) {
    return x.first == y.first && x.second.kind == y.second.kind && x.second.gen == y.second.gen &&
           x.second.object == y.second.object;
  });
}

}  // namespace

std::expected<DocId, OpenError> Session::open(std::string name, std::optional<std::string> path,
                                              Buffer bytes, std::optional<std::string> password,
                                              bool layout_later) {
  PreparedOpen prepared = prepare_open(std::move(name), std::move(path), std::move(password));
  prepared.layout_later = layout_later;
  // Held back with no release in sight: only a look-up of the document lets the reads go, and
  // then it waits for them (a year's deadline stands for never; nothing waits that long).
  prepared.reads_later = true;
  prepared.later_start =
      std::make_shared<LaterStart>(std::chrono::steady_clock::now() + std::chrono::hours(24 * 365));
  auto opened = prepared.run(std::move(bytes));
  if (opened) opened->reads_on_first_need = true;
  return adopt(std::move(opened));
}

std::expected<DocId, OpenError> open_for_job(Session& session, std::string name, Buffer bytes,
                                             std::optional<std::string> password) {
  PreparedOpen prepared = session.prepare_open(std::move(name), std::nullopt, std::move(password));
  prepared.reads_later = true;
  prepared.later_start =
      std::make_shared<LaterStart>(std::chrono::steady_clock::now() + std::chrono::hours(24 * 365));
  auto opened = prepared.run(std::move(bytes));
  // Held back, the page reads have not begun: they are dropped unread. The summary's parts
  // stay held, for the first edit to take in as every edit does.
  if (opened && opened->later_reads.pending() && opened->editor) {
    opened->later_reads.cancel();
    opened->job_reads = true;
    opened->job_opened =
        std::make_shared<const folium_cos::document::Document>(opened->editor->store.clone());
  }
  return session.adopt(std::move(opened));
}

PreparedOpen Session::prepare_open(std::string name, std::optional<std::string> path,
                                   std::optional<std::string> password) const {
  PreparedOpen out;
  out.faults = faults;
  out.trusted = trusted;
  out.javascript_off = javascript_off;
  out.started = now();
  out.name = std::move(name);
  out.path = std::move(path);
  out.password = std::move(password);
  return out;
}

std::expected<DocId, OpenError> Session::adopt(std::expected<Document, OpenError> opened) {
  if (!opened) return std::unexpected(std::move(opened.error()));
  last_id += 1;
  opened->id = DocId(last_id);
  documents_.push_back(std::make_unique<Document>(std::move(*opened)));
  return documents_.back()->id;
}

std::expected<Document, OpenError> PreparedOpen::run(Buffer bytes) const {
  auto result = guard([&] { return read(std::move(bytes)); });
  if (!result)
    return std::unexpected(OpenError::crashed(OpenError::Kind::ReadFaulted, std::move(result.error())));
  return std::move(*result);
}

namespace {

// What one open hands on from each of its stages to the next. The members are declared in
// the order the stages make them, so that they go in the reverse order, as the open's own
// values would: the reads started beside the summary are waited for (`joined`) before the
// store they were copied from goes.
struct Opening {
  const Faults& faults;
  const SharedTrust& trusted;
  const std::optional<std::string>& password;
  const std::shared_ptr<LaterStart>& later_start;
  const bool reads_later;
  const bool javascript_off;
  const bool layout_later;
  const std::function<bool(std::size_t)>& layout_watch;
  Buffer bytes;
  folium_cos::writer::WriteOptions options;

  // 1. The object layer.
  std::optional<Store> store;
  std::optional<folium_cos::CosError> store_error;
  bool store_fault = false;

  // The page reads started beside the summary.
  std::shared_ptr<folium_sign::pdf::DigestCache> digests =
      std::make_shared<folium_sign::pdf::DigestCache>();
  LaterReads early_reads;
  std::map<std::uint32_t, folium_cos::document::Slot> read_over;
  // An open that ends before the reads are handed over or taken waits for them, as it waits
  // for everything else it started.
  // Reads still held back have not begun: they are stopped unread instead.
  struct Joined {
    LaterReads& reads;
    const std::shared_ptr<LaterStart>& start;
    ~Joined() {
      if (!reads.pending()) return;
      if (start && !start->released())
        reads.cancel();
      else
        (void)reads.wait();
    }
  } joined{early_reads, later_start};
  // A commit below replaces the store those readers read.
  bool store_replaced = false;

  // 2 and 3. The summary.
  std::optional<std::string> display_password;
  folium_render::inspect::FontsReading later_fonts;
  folium_render::inspect::PartsReading later_parts;
  bool drawn_from_rewrite = false;
  Current cur;

  // 4 to 6. XFA and the form's scripts.
  std::optional<folium_xfa::Report> xfa_report;
  std::vector<UndrawnField> xfa_undrawn;
  bool xfa_over_signature = false;
  bool layout_owed = false;
  std::shared_ptr<const folium_xfa::model::Template> kept_template;
  js::JsOutput opening_output;
  bool ran_too_long = false;

  // 7 to 9. What the document keeps.
  std::vector<folium_render::inspect::DocWarning> kept_warnings;
  folium_render::raster::RenderConfig render;
  std::optional<Editor> editor;
  std::optional<Store> summarised;
  std::optional<Reason> edit_error;

  // 10 and 11. What is shown.
  std::optional<Buffer> readable;
  Buffer shown;
  bool later = false;
  std::optional<PageReads> early;

  // 1. The object layer; its failure only makes the document read-only.
  void open_store() {
    auto opened = guard([&] {
      return faults.open_store(bytes, password, folium_cos::document::FULL_DECODE_LIMIT);
    });
    if (!opened) {
      store_fault = true;
    } else if (!*opened) {
      store_error = opened->error();
    } else {
      store = std::move(**opened);
    }
  }

  // Those readers need only the store, so they run beside the summary, on a copy that shares
  // its caches; a large document's pages are then read by two threads instead of one. An
  // open asked to leave them for later hands the reading over to the document unless a step
  // below changes the store they read; else it waits for them, and a failure there only means
  // they are read again below, on this thread. The display bytes follow the summary on this
  // thread.
  void start_reads() {
    if (!store) return;
    read_over = store->slots;
    early_reads = LaterReads(
        [faults = faults, copy = store->clone(), bytes = bytes, trust = trusted,
         digests = digests](const std::stop_token& stop) {
          return read_pages(faults, copy, bytes, *trust, *digests, stop);
        },
        reads_later ? later_start : nullptr);
  }

  // The inspector's summary of `read`, leaving the font list (and, when the page reads are
  // left for later, the comments, links and attachments) to be read after the open returns.
  std::expected<DocInfo, OpenError> inspect_own(const Buffer& read) {
    if (reads_later)
      return gated::summary_leaving_parts(faults.read_gate, read, display_password,
                                          store ? &*store : nullptr, &later_fonts, &later_parts);
    return gated::summary(faults.read_gate, read, display_password, store ? &*store : nullptr, &later_fonts);
  }

  // 2. The inspector decides whether the file opens. It, and every reader after it, is
  // handed the password in the form that authenticated.
  std::expected<void, OpenError> inspect() {
    display_password = reader_password(store ? &*store : nullptr, password);
    // A plain file's font list is read after the open returns, on a thread of its own; so are
    // its comments, links and attachments when the page reads are left for later too.
    auto inspected = inspect_own(bytes);
    // A file that the object layer read (repairing it) but the rasteriser refuses is shown
    // from the object layer's repaired bytes: a full rewrite in memory.
    // So is a file that the object layer opened without a password while the rasteriser asks
    // for one: the object layer found the key under a key length the dictionary misstates, or
    // found the encryption dictionary foreign to the file's plain objects. Its rewrite states
    // the key length it uses, or is written unencrypted.
    // So is a file that the empty password opens with full access, which the rasteriser
    // refuses with or without that password: the rewrite is in the clear.
    // And so is a file the rasteriser lists other pages of than the store's walk: its
    // comments, fields and page numbers would land on other pages than the edits reach. The
    // rewrite's tree lists the walk's pages.
    const bool refused =
        !inspected && store &&
        ((inspected.error().kind() != OpenError::Kind::WrongPassword &&
          inspected.error().kind() != OpenError::Kind::PasswordRequired) ||
         (inspected.error().kind() == OpenError::Kind::PasswordRequired && !password) ||
         empty_password_owns(*store));
    if (refused || (inspected && store && other_pages(*store, inspected->pages.size()))) {
      if (auto rewritten = rewritten_bytes(*store)) {
        if (auto again = gated::summary(faults.read_gate, *rewritten, display_password, nullptr, nullptr)) {
          inspected = std::move(again);
          later_fonts = nullptr;
          later_parts = nullptr;
          drawn_from_rewrite = true;
        }
      }
    }
    if (!inspected) {
      if (inspected.error().kind() != OpenError::Kind::WrongPassword)
        return std::unexpected(inspected.error());
      std::optional<std::vector<std::uint8_t>> recovered;
      if (store && store->security) recovered = store->security->recovered_user_password();
      if (!recovered) return std::unexpected(OpenError::wrong_password());
      display_password = password_text(*recovered);
      inspected = inspect_own(bytes);
      if (!inspected) return std::unexpected(inspected.error());
    }
    cur = Current{bytes, std::move(*inspected), std::move(store)};
    // An open whose steps below change the store, or that draws from a rewrite, waits for the
    // page reads before it returns: they start now, beside those steps.
    if (later_start && (cur.info.xfa || drawn_from_rewrite)) later_start->release();
    return {};
  }

  // Writes a working store over the current bytes and reads the result back.
  std::expected<Current, Reason> commit(const Store& work) {
    store_replaced = true;
    auto written = folium_cos::writer::write_incremental_buffer(work, options);
    if (!written) return std::unexpected(Reason::cos(written.error()));
    Buffer fresh = std::move(*written);
    std::optional<Buffer> fresh_readable;
    if (drawn_from_rewrite) fresh_readable = rewritten_bytes(work);
    auto info = gated::summary(faults.read_gate, fresh_readable ? *fresh_readable : fresh, display_password,
                               nullptr, nullptr);
    if (!info) return std::unexpected(Reason::open(info.error()));
    auto reopened = faults.open_store(fresh, password, folium_cos::document::FULL_DECODE_LIMIT);
    if (!reopened) return std::unexpected(Reason::cos(reopened.error()));
    return Current{fresh, std::move(*info), std::move(*reopened)};
  }

  // A commit's result becomes the current state; the summary's later parts were read over
  // the bytes it replaces.
  void take(Current committed) {
    cur = std::move(committed);
    later_fonts = nullptr;
    later_parts = nullptr;
  }

  // 4. XFA: lay a dynamic form out, or take the values of its data.
  void xfa() {
    if (!cur.info.xfa || !cur.store) return;
    const bool needs_layout = *cur.info.xfa;
    if (needs_layout && !kept_layout(*cur.store)) {
      if (layout_later)
        layout_owed = true;
      else
        lay_out();
    } else {
      take_values();
    }
  }

  void lay_out() {
    using K = OpenWarningKind;
    std::optional<OpenWarning> failure;
    Store work = cur.store->clone();
    // A signed form is laid out too (it has no stored layout to open from), but the band
    // says that saving changes the signed pages.
    const bool signed_form = has_signed_signature(work);
    auto laid = guard([&] {
      return folium_xfa::render_into(work, layout_watch ? &layout_watch : nullptr);
    });
    if (!laid) {
      failure = OpenWarning::crashed(K::LayoutCrashed, laid.error());
    } else if (!*laid) {
      failure = OpenWarning::failed(K::NotLaidOut, laid->error());
    } else {
      folium_xfa::Report report = std::move(**laid);
      auto redrawn = xfa_redraw(work);
      if (!redrawn) {
        failure = OpenWarning::failed(K::NotLaidOut, redrawn.error());
      } else {
        auto undrawn = undrawn_field_warnings(work);
        auto committed = commit(work);
        if (!committed) {
          failure = OpenWarning::failed(K::NotLaidOut, committed.error());
        } else {
          take(std::move(*committed));
          xfa_report = std::move(report);
          xfa_undrawn = std::move(undrawn);
          xfa_over_signature = signed_form;
        }
      }
    }
    if (failure) cur.info.warnings.push_back(failure->warning());
  }

  void take_values() {
    xfa_report = kept_layout(*cur.store);
    std::optional<Store> work;
    auto taken = guard([&] {
      work = cur.store->clone();
      return std::expected<std::vector<std::string>, folium_xfa::XfaError>(
          xfa_values_from_datasets(*work));
    });
    using K = OpenWarningKind;
    std::optional<OpenWarning> failure;
    if (!taken) {
      failure = OpenWarning::crashed(K::DataCrashed, taken.error());
    } else if (!*taken) {
      failure = OpenWarning::failed(K::DataNotApplied, taken->error());
    } else if (!(*taken)->empty()) {
      const std::vector<std::string>& names = **taken;
      auto committed = commit(*work);
      if (!committed) {
        failure = OpenWarning::failed(K::DataNotApplied, committed.error());
      } else {
        take(std::move(*committed));
        cur.info.warnings.push_back(OpenWarning::values_taken(names).warning());
      }
    }
    if (failure) cur.info.warnings.push_back(failure->warning());
  }

  // Whether the form's scripts run over its fields: a form laid out (now or before), or a
  // static form, whose AcroForm widgets are named by the SOM paths the scripts use.
  bool scripted_form() const { return xfa_report.has_value() || cur.info.xfa == false; }

  // 5. The script template, kept only when it holds a script.
  void keep_template() {
    if (!scripted_form() || !cur.store) return;
    auto t = folium_xfa::script::template_of(*cur.store);
    if (!t) return;
    if (folium_xfa::model::holds_script(*t))
      kept_template = std::make_shared<const folium_xfa::model::Template>(std::move(*t));
  }

  // 6. The form's opening scripts.
  void run_opening_scripts() {
    if (!cur.store || !scripted_form() || !kept_template || javascript_off) return;
    auto ran = guard([&] {
      Store work = cur.store->clone();
      xfa::ScriptRun run =
          opening_scripts(work, cur.info.pages.size(), kept_template, opening_output);
      ran_too_long = run.timed_out;
      using xfa::RunnerNote;
      using K = xfa::RunnerNoteKind;
      if (run.error) {
        opening_output.errors.push_back(js::Line::note(RunnerNote::failed(K::NotRun, *run.error)));
      } else if (run.changes && !work.modified_objects().empty()) {
        auto committed = commit(work);
        if (!committed) {
          opening_output.errors.push_back(js::Line::note(RunnerNote::failed(
              K::NotApplied, folium_feature::AnyError(std::move(committed.error())))));
        } else {
          take(std::move(*committed));
          if (!run.changes->empty())
            cur.info.warnings.push_back(
                OpenWarning::scripts_changed(*run.changes).warning());
        }
      }
    });
    if (!ran)
      opening_output.errors.push_back(js::Line::note(xfa::RunnerNote::failed(
          xfa::RunnerNoteKind::FailedOnOpening, folium_feature::AnyError(std::move(ran.error())))));
  }

  // 7 to 9. The warnings kept with the document, the render configuration and the editor.
  void make_editor() {
    if (cur.info.xfa) kept_warnings = cur.info.warnings;

    if (display_password) render.password = std::make_shared<const std::string>(*display_password);
    render.layers = std::make_shared<const std::vector<folium_render::raster::LayerChoice>>();

    // A tree deeper than the session's walk descends shows pages the walk leaves out: an
    // edit would reach other pages than the ones shown, so the document is for viewing only,
    // and says why.
    if (cur.store && folium_model::page_list(*cur.store)->shape().too_deep) {
      edit_error = Reason::of(ReasonKind::PageTreeTooDeep,
                              {{"limit", folium_feature::number(folium_model::MAX_TREE_DEPTH)}});
    } else if (cur.store) {
      editor.emplace();
      editor->store = std::move(*cur.store);
      editor->keys = Keys{display_password, password};
      // The summary was read from the bytes of this store, before the steps below change it.
      summarised = editor->store.clone();
    } else if (store_fault || !store_error) {
      edit_error = Reason::of(ReasonKind::StructureUnreadable);
    } else {
      edit_error = Reason::cos(*store_error);
    }
  }

  // 10 and 11. Display bytes and the render pool.
  Document make_shown() {
    // A plain file is listed without the rasteriser, so its refusal, if any, comes at the
    // first page drawn: the pages are then drawn from the object layer's full rewrite.
    if (editor) render.refused = rewrite_when_refused(display_password);
    if (drawn_from_rewrite && editor) readable = rewritten_bytes(editor->store);
    // The display bytes are made here, after the summary, while the other thread is still on
    // its page readers: of the two it has the longer part.
    shown = display_bytes(editor ? &*editor : nullptr, readable ? *readable : cur.bytes,
                          readable.has_value());
    // The reads are left for later only over the very store the open ends with, and for a
    // document without XFA (whose script buttons are marked from the fields here).
    later = reads_later && editor && !store_replaced && !xfa_report && !cur.info.xfa && !readable &&
            early_reads.pending() && same_edits(read_over, editor->store.slots);
    if (!later) {
      if (early_reads.pending()) early = early_reads.wait();
      if (store_replaced) early.reset();
    }
    const std::size_t workers = render_workers(faults.processors ? faults.processors() : 0);
    return Document(folium_render::raster::RenderPool::with_mode(shown, workers, render, false));
  }

  // 12 and 13. Fields, page marks, added content, links and signatures.
  void page_reads(Document& doc) {
    doc.digests = digests;
    if (later) {
      doc.later_reads = std::move(early_reads);
      return;
    }
    if (!editor) {
      doc.fields = std::make_shared<const std::vector<folium_forms::Field>>();
      doc.signatures = std::make_shared<const std::vector<folium_sign::pdf::SignatureInfo>>();
      return;
    }
    std::optional<std::map<std::uint32_t, folium_cos::document::Slot>> signed_over;
    if (early) signed_over = read_over;
    PageReads reads;
    if (early) {
      reads = std::move(*early);
    } else {
      std::stop_source never;
      auto again = read_pages(faults, editor->store, cur.bytes, *trusted, *doc.digests,
                              never.get_token());
      reads = std::move(*again);
      signed_over = editor->store.slots;
    }
    // The push buttons the page writer marked as running an XFA click script become script
    // buttons; the list is copied only when it has a button without an action.
    if (std::ranges::any_of(*reads.fields, [](const folium_forms::Field& f) {
          return f.kind == folium_forms::FieldKind::PushButton && !f.button;
        })) {
      auto marked = *reads.fields;
      folium_xfa::mark_script_buttons(editor->store, marked);
      reads.fields = std::make_shared<const std::vector<folium_forms::Field>>(std::move(marked));
    }
    // The signatures are kept only while the store still holds the edits they were read over.
    if (!signed_over || !same_edits(*signed_over, editor->store.slots))
      reads.signatures = signatures_of(editor->store, cur.bytes, *trusted, *doc.digests, faults);
    note_adopted(editor->store, std::exchange(reads.adopted, 0));
    take_reads(doc, std::move(reads));
  }

  // 14. The document; the session that adopts it gives it its identifier.
  void fill(Document& doc, const std::string& name, const std::optional<std::string>& path) {
    doc.name = name;
    doc.path = path;
    doc.bytes = cur.bytes;
    doc.display_bytes = shown;
    doc.drawn_from_rewrite = readable.has_value();
    doc.info = std::move(cur.info);
    // A file drawn from a copy in the clear is encrypted all the same.
    if (editor && editor->store.output_handler()) doc.info.encrypted = true;
    // The parts first: the font list's reading waits for them.
    if (later_parts)
      doc.later_parts = LaterParts(
          gated::parts_reading(faults.read_gate, std::move(later_parts), display_password), later_start);
    if (later_fonts)
      doc.later_fonts = LaterFonts(
          gated::fonts_reading(faults.read_gate, giving_back(std::move(later_fonts)), display_password),
          later_start);
    if (later_start && !later_start->released()) doc.later_start = later_start;
    doc.password = display_password;
    doc.edit_error = std::move(edit_error);
    doc.trust = trusted;
    doc.editor = std::move(editor);
    doc.summarised = std::move(summarised);
    doc.render = std::move(render);
    doc.xfa_report = held(std::move(xfa_report));
    doc.xfa_undrawn = std::move(xfa_undrawn);
    doc.xfa_over_signature = xfa_over_signature;
    doc.layout_owed = layout_owed;
  }

  // 15 and 16. Scripts state and warnings.
  void scripts_state(Document& doc) {
    if (!ran_too_long) doc.template_ = kept_template;
    doc.script_output.append(opening_output);
    if (ran_too_long) {
      doc.scripts_off = true;
      doc.script_output.errors.push_back(
          "A script of this form ran too long and was abandoned; the form's scripts are off for "
          "this document (reopen it to run them again)");
    }
    note_warnings(doc.warnings, kept_warnings);
  }
};

}  // namespace

std::expected<Document, OpenError> PreparedOpen::read(Buffer bytes) const {
  // A large file's bytes go into mapped storage, so that every edit's bytes share them.
  Opening o{faults,
            trusted,
            password,
            later_start,
            reads_later,
            javascript_off,
            layout_later,
            layout_watch,
            folium_cos::bytes::shareable(std::move(bytes)),
            detail::write_options(started ? std::optional(folium_cos::writer::pdf_date(*started))
                                          : std::nullopt)};
  o.open_store();
  o.start_reads();
  if (auto inspected = o.inspect(); !inspected) return std::unexpected(inspected.error());
  o.xfa();
  o.keep_template();
  o.run_opening_scripts();
  o.make_editor();
  Document doc = o.make_shown();
  o.page_reads(doc);
  o.fill(doc, name, path);
  o.scripts_state(doc);
  return doc;
}

bool Session::settle_reads(Document& doc) const {
  if (doc.later_parts.pending()) {
    std::optional<folium_render::inspect::SummaryParts> parts;
    if (doc.later_parts.try_take(parts) && parts)
      folium_render::inspect::take_parts(doc.info, std::move(*parts));
  }
  if (doc.later_reads.pending()) {
    std::optional<PageReads> reads;
    if (doc.later_reads.try_take(reads)) {
      if (reads)
        take_reads(doc, std::move(*reads));
      else
        take_failed_reads(doc);
    }
  }
  if (doc.reads_pending()) return false;
  take_owed_comments(doc);
  return true;
}

void Session::await_reads(Document& doc) const {
  if (doc.later_parts.pending())
    if (auto parts = doc.later_parts.wait())
      folium_render::inspect::take_parts(doc.info, std::move(*parts));
  if (doc.later_reads.pending()) {
    if (auto reads = doc.later_reads.wait())
      take_reads(doc, std::move(*reads));
    else
      take_failed_reads(doc);
  }
  take_owed_comments(doc);
}

void Session::take_owed_comments(Document& doc) const {
  if (doc.comments_owed == 0) return;
  doc.comments_owed = 0;
  if (!doc.editor) return;
  // What the refresh after each of those edits would have read over the page reads and the
  // summary's parts, read over the last of them.
  Store& store = doc.editor->store;
  auto adopted = folium_forms::fields_with_adopted(store);
  folium_xfa::mark_script_buttons(store, adopted.list);
  doc.info.annotations = comment_list(store);
  doc.fields = std::make_shared<const std::vector<folium_forms::Field>>(std::move(adopted.list));
  if (doc.signatures && !doc.signatures->empty())
    doc.signatures = signatures_of(store, doc.bytes, *doc.trust, *doc.digests, faults);
}

bool Session::any_reads_pending() const {
  for (const Document& doc : documents())
    if (doc.reads_pending()) return true;
  return false;
}

bool Session::settle_fonts(Document& doc) const {
  if (!doc.later_fonts.pending()) return true;
  auto fonts = doc.later_fonts.try_take();
  if (!fonts) return false;
  doc.info.fonts = std::move(*fonts);
  return true;
}

const std::vector<folium_render::inspect::FontInfo>& Session::fonts(Document& doc) const {
  if (doc.later_fonts.pending()) doc.info.fonts = doc.later_fonts.wait();
  return doc.info.fonts;
}

}  // namespace folium_engine
