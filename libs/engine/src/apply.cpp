// Applying an edit: the one door through which a document changes. The edit runs on a
// copy of the object store; the form's scripts react; only when everything worked does
// the copy become the document's store, with the previous one kept as an undo step.

#include <ctime>
#include <map>

#include "folium/annot/edit.hpp"
#include "folium/cos/slot_diff.hpp"
#include "folium/cos/writer.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/engine/open_warning.hpp"
#include "page_render_text.hpp"
#include "folium/engine/permissions.hpp"
#include "folium/engine/run_edit.hpp"
#include "folium/engine/scan_colours.hpp"
#include "folium/engine/job_open.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"
#include "folium/engine/xfa_fields.hpp"
#include "folium/engine/xfa_notes.hpp"
#include "folium/engine/xfa_reactions.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/model/pages.hpp"
#include "folium/forms/values.hpp"
#include "folium/redact/redact.hpp"
#include "folium/sign/pdf.hpp"

namespace folium_engine {
namespace {

constexpr std::chrono::milliseconds REACTION_BUDGET{3000};

// The sub-second part of the system clock in nanoseconds (100-ns ticks times 100), when
// the system clock reads 1970 or later.
std::optional<std::uint64_t> system_nanos() {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return std::nullopt;
  return static_cast<std::uint64_t>(ts.tv_nsec / 100) * 100;
}

// Writes the field values into the XFA datasets of `store`.
std::expected<std::vector<std::string>, EditError> sync_datasets(
    Store& store, const folium_xfa::model::Template* tmpl, EditCtx& ctx,
    const std::vector<std::string>* only) {
  auto synced = guard([&] { return xfa_sync_datasets(store, tmpl, ctx.xfa_state, only); });
  if (!synced)
    return std::unexpected(EditError::write_failed(
        Reason::fault(std::move(synced.error()), ReasonKind::XfaDataFaulted)));
  if (!*synced)
    return std::unexpected(EditError::write_failed(Reason::xfa(std::move(synced->error()))));
  return std::move(**synced);
}

// The annotation dictionary of `num` (a stream's dictionary), or nothing for other objects.
std::optional<folium_cos::object::Dict> annotation_dict(const Store& store, std::uint32_t num) {
  const auto obj = store.get(num);
  if (!obj) return std::nullopt;
  if (const auto* d = obj->as_dict()) return *d;
  if (const auto* s = obj->as_stream()) return s->dict;
  return std::nullopt;
}

// Whether some object the edit changed carries an undrawn-text mark. Only such an object
// can give a notice, so without one the page walk below is skipped. The stores compare
// by their edit slots when they read the same bytes the same way: a number edited in
// neither reads the same object from both.
bool changed_objects_may_be_marked(const Store& working, const Store& old) {
  if (working.source() != old.source() || &working.xref() != &old.xref() ||
      working.security != old.security)
    return true;
  const auto marked = [&](std::uint32_t num) {
    const auto dict = annotation_dict(working, num);
    return dict && folium_fonts::undrawn_mark(*dict).has_value();
  };
  return !folium_cos::document::each_differing_slot(
      working.slots, old.slots, [&](std::uint32_t num) { return !marked(num); });
}

// The notices of text that the edit left undrawn in annotations it changed.
std::vector<TextNotice> undrawn_notices(const Store& working, const Store& old) {
  std::vector<TextNotice> notices;
  if (!changed_objects_may_be_marked(working, old)) return notices;
  const auto page_list = folium_model::page_list(working);
  const auto& pages = *page_list;
  const bool redraw = folium_forms::need_appearances(working);
  std::optional<std::map<std::pair<std::uint32_t, std::uint16_t>, std::string>> widget_names;
  for (std::size_t index = 0; index < pages.size(); ++index) {
    const auto* annots_obj = pages[index].dict.get("Annots");
    if (!annots_obj) continue;
    const auto annots = working.resolve(*annots_obj);
    const auto* array = annots ? annots->as_array() : nullptr;
    if (!array) continue;
    for (const auto& entry : *array) {
      const auto ref = entry.as_ref();
      if (!ref) continue;
      const auto dict = annotation_dict(working, ref->num);
      if (!dict) continue;
      const auto mark = folium_fonts::undrawn_mark(*dict);
      if (!mark) continue;
      if (old.generation(ref->num) == ref->gen) {
        if (const auto before = annotation_dict(old, ref->num)) {
          const auto* ap_new = dict->get("AP");
          const auto* ap_old = before->get("AP");
          const bool same_ap = (!ap_new && !ap_old) || (ap_new && ap_old && *ap_new == *ap_old);
          if (same_ap && folium_fonts::undrawn_mark(*before) == mark) continue;
        }
      }
      TextNotice notice;
      notice.page = index;
      notice.character = *mark;
      if (dict->name("Subtype") == std::optional<std::string_view>("Widget")) {
        if (!widget_names) {
          widget_names.emplace();
          for (const auto& field : folium_forms::fields_with_adopted(working).list)
            for (const auto& widget : field.widgets)
              (*widget_names)[{widget.object.num, widget.object.gen}] = field.name;
        }
        if (auto it = widget_names->find({ref->num, ref->gen}); it != widget_names->end())
          notice.field = it->second;
        notice.redrawn = redraw;
      }
      notices.push_back(std::move(notice));
    }
  }
  return notices;
}

bool needs_rewrite(const Store& store) {
  return store.security_changed || store.needs_full_rewrite;
}

// ---- What some edit types need before they run, and their label after ----

enum class Prepared { Run, NothingToDo };

// An invisible paragraph over a scan is rewritten visible: over a cover in the scan's paper
// colour, in its ink unless the user chose a colour. A cover the user chose is kept as it is.
Prepared prepare_type(Edit::RewriteBlock& rewrite, const Store& store, const EditCtx& ctx,
                      const Faults&) {
  if (rewrite.style.extra || rewrite.page >= ctx.page_count) return Prepared::Run;
  auto sampled =
      guard([&] { return scan_colours::sample_block(store, rewrite.page, rewrite.block); });
  if (sampled && *sampled) {
    const auto& [paper, ink] = **sampled;
    rewrite.style.extra = paper;
    if (!rewrite.style.color) rewrite.style.color = ink;
  }
  return Prepared::Run;
}

// Flattening Fill & Sign marks of a document without any is no change at all.
Prepared prepare_type(const Edit::FlattenFillSign&, const Store& store, const EditCtx&,
                      const Faults&) {
  return folium_annot::has_visible_fill_sign(store) ? Prepared::Run : Prepared::NothingToDo;
}

template <class T>
Prepared prepare_type(const T&, const Store&, const EditCtx&, const Faults&) {
  return Prepared::Run;
}

// Pages inserted with renamed fields say so in their undo label.
Label label_after(const Edit::ImportPages& import, const EditCtx& ctx, Label label) {
  if (ctx.renamed.empty()) return label;
  return ctx.renamed.size() == 1
             ? Label::with("Insert pages from {name} \u2014 1 field renamed", import.source_name)
             : Label::with("Insert pages from {name} \u2014 fields renamed", import.source_name);
}

template <class T>
Label label_after(const T&, const EditCtx&, Label label) {
  return label;
}

// ---- The stages of applying one edit ----

using Done = std::expected<void, EditError>;

// One edit on its way into a document: what each stage hands on to the next.
struct Applying {
  Document& doc;
  Editor& editor;
  Edit& edit;
  EditCtx ctx;
  bool is_signed = false;
  Store working;
  Label label;
  Scope scope = Scope::Full;
  // A comment edit made while the page reads and the summary's parts are still being read.
  bool before_reads = false;
  std::vector<folium_render::inspect::DocWarning> xfa_warnings;
  std::vector<TextNotice> notices;
};

// The context of one applied edit: its date, the form's template, the page count and the
// seed of the identifiers and random bytes it draws.
EditCtx edit_context(const Session& session, DocId id, const Document& doc,
                     std::optional<std::int64_t> seconds, dates::Day day) {
  EditCtx ctx;
  if (seconds) ctx.date = folium_cos::writer::pdf_date(*seconds);
  if (!session.javascript_off) ctx.template_ = doc.template_;
  ctx.page_count = doc.info.pages.size();
  ctx.layout_later = session.relayout_later;
  ctx.today = day;
  // Read only by the edits that ask for it, the renderer made at the first page asked for;
  // the edit runs while the document it reads is in the session.
  ctx.page_text = [&doc, renderer = std::shared_ptr<folium_render::raster::PageRenderer>()](
                      std::size_t page) mutable -> folium_render::text::SharedPageText {
    if (!renderer)
      renderer = std::make_shared<folium_render::raster::PageRenderer>(detail::renderer_for(doc));
    return detail::page_text(*renderer, page);
  };
  ctx.to_user = [&doc](std::size_t page, float x, float y) -> std::optional<std::pair<float, float>> {
    if (page >= doc.info.pages.size()) return std::nullopt;
    return doc.info.pages[page].view_to_user(x, y);
  };
  ctx.seed = edit_seed(id.value, doc.generation, seconds, seconds ? system_nanos() : std::nullopt);
  return ctx;
}

// Permissions, then what the edit's type prepares.
std::expected<Prepared, EditError> prepare(const Session& session, Applying& a) {
  if (const auto& handler = a.editor.store.security) {
    const Access access{static_cast<std::uint32_t>(handler->permissions()), !handler->restricted()};
    if (auto allowed = check_permission(a.edit, access); !allowed)
      return std::unexpected(allowed.error());
  }
  return a.edit.visit(
      [&](auto& e) { return prepare_type(e, a.editor.store, a.ctx, session.faults); });
}

// The edit itself, on a working copy of the store.
Done run(const Session& session, Applying& a) {
  a.working = a.editor.store.clone();
  if (!session.javascript_off && uses_scripts(a.edit)) a.ctx.js.emplace(a.editor.store, a.doc.name);
  const Label edit_label = a.edit.label();
  auto ran = guard([&] { return run_edit(a.working, a.edit, a.ctx, session.faults); });
  if (!ran)
    return std::unexpected(EditError::failed(Reason::faulted(edit_label, ran.error())));
  if (!*ran) return std::unexpected(ran->error());
  if (!a.ctx.renamed.empty()) a.working.note_repair(renamed_fields_note(a.ctx.renamed));
  // What the edit removed stays out of the file only when the next save writes it whole;
  // the mark rides on the store, so undo takes it away with the edit and the save clears it.
  if (traits_of(a.edit).removes) a.working.needs_full_rewrite = true;
  a.label = a.edit.visit([&](const auto& e) { return label_after(e, a.ctx, edit_label); });
  a.scope = scope_of(a.edit);
  return {};
}

// Whether an edit of these traits can change a field's value: filling in, authoring fields,
// form events and data imports.
bool changes_fields(const EditTraits& t) {
  return t.scope == Scope::Fields || t.scripts || t.errors == ErrorFamily::Form ||
         t.errors == ErrorFamily::Data;
}

// The form's scripts react to the changed fields, and the values go back into the form's
// XFA data.
Done react(const Session&, Applying& a) {
  EditCtx& ctx = a.ctx;
  // Only an edit that can change what the fields hold writes the form's XFA data: turning a
  // page or editing its text must save on an XFA form whatever its data writer can do.
  const bool xfa_scope = a.doc.info.xfa.has_value() && changes_fields(traits_of(a.edit));
  std::vector<std::string> names;
  bool all = false;
  collect(a.edit, names, all);
  // Once the form's layout is owed (by this edit or one before it) its fields are those of the
  // rows laid out before, which can stand where other rows of the data now are: only the
  // fields the edit itself changed are written back, so that no removed row comes back from
  // an old field. The scripts wrote what they changed into the data themselves.
  const auto only = [&]() -> const std::vector<std::string>* {
    return a.doc.relayout_owed || ctx.layout_owed ? &names : nullptr;
  };
  if (ctx.template_) {
    if (xfa_scope) {
      auto synced = sync_datasets(a.working, ctx.template_.get(), ctx, only());
      if (!synced) return std::unexpected(synced.error());
      ctx.output.errors.insert(ctx.output.errors.end(), synced->begin(), synced->end());
    }
    if (!names.empty() || all) {
      auto reacted = guard([&] {
        xfa::RunnerShared shared{ctx.output, ctx.page_count, ctx.xfa_state, ctx.ran_too_long,
                                 ctx.layout_later};
        auto reactions = xfa::reactions_over(
            xfa::Runner(a.working, ctx.template_, shared,
                        static_cast<std::uint64_t>(REACTION_BUDGET.count())));
        xfa::react(*reactions, names, ctx.output);
        reactions.reset();
        ctx.xfa_state = shared.datasets_stream;
        ctx.ran_too_long = shared.stopped;
        ctx.layout_owed = ctx.layout_owed || shared.layout_owed;
      });
      if (!reacted)
        ctx.output.errors.push_back(js::Line::note(xfa::RunnerNote::failed(
            xfa::RunnerNoteKind::FailedOnEdit, folium_feature::AnyError(std::move(reacted.error())))));
    }
  }
  if (xfa_scope) {
    auto synced = sync_datasets(a.working, ctx.template_.get(), ctx, only());
    if (!synced) return std::unexpected(synced.error());
    for (auto& w : *synced) a.xfa_warnings.push_back(OpenWarning::passed(std::move(w)).warning());
  }
  return {};
}

// A signed document is never rewritten whole by an edit: that would void its signatures.
Done check_signatures(const Applying& a) {
  if (a.is_signed && needs_rewrite(a.working) && !needs_rewrite(a.editor.store))
    return std::unexpected(EditError::SignedDocument{a.label.text()});
  return {};
}

// The working store becomes the document's, the previous one an undo step.
void commit(Applying& a) {
  if (a.scope == Scope::Full || a.scope == Scope::Comments || a.scope == Scope::Fields) {
    auto listed =
        guard([&] { return undrawn_notices(a.working, a.editor.store); });
    if (listed) a.notices = std::move(*listed);
  }
  Editor& editor = a.editor;
  const auto new_keys = keys_after(a.edit);
  UndoItem step{a.label, std::move(editor.store), editor.keys, a.scope, editor.state};
  step.layout_owed = a.doc.relayout_owed;
  editor.store = std::move(a.working);
  editor.new_state();
  if (new_keys) editor.keys = *new_keys;
  if (editor.undo.size() >= Editor::MAX_UNDO)
    editor.undo.erase(editor.undo.begin(),
                      editor.undo.begin() +
                          static_cast<std::ptrdiff_t>(editor.undo.size() - Editor::MAX_UNDO + 1));
  editor.undo.push_back(std::move(step));
  editor.redo.clear();
  detail::adopt_keys(a.doc);
}

// The document's lists and render pool follow the new store; a failed refresh puts the
// previous store back.
Done refresh_after(const Session& session, Applying& a) {
  Document& doc = a.doc;
  Editor& editor = a.editor;
  if (a.before_reads) doc.comments_owed += 1;
  if (const std::optional<EditError> failure =
          detail::SessionSteps::refresh_step(session, doc, a.scope, &a.edit)) {
    if (a.before_reads) doc.comments_owed -= 1;
    UndoItem back = std::move(editor.undo.back());
    editor.undo.pop_back();
    editor.store = std::move(back.store);
    editor.keys = std::move(back.keys);
    editor.state = back.state;
    detail::adopt_keys(doc);
    auto again = guard([&] { return detail::SessionSteps::refresh(session, doc); });
    if (!again || !*again) detail::SessionSteps::show_released(session, doc);
    return std::unexpected(*failure);
  }
  doc.modified = true;
  doc.generation += 1;
  if (a.ctx.layout_owed) {
    doc.relayout_owed = true;
    doc.relayout_state = editor.state;
  }
  doc.text_notices = std::move(a.notices);
  doc.redaction_report = held(std::move(a.ctx.redaction));
  note_warnings(doc.warnings, a.xfa_warnings);
  note_warnings(doc.info.warnings, doc.warnings);
  if (a.ctx.js) doc.script_output.append(std::move(a.ctx.js->output));
  doc.script_output.append(std::move(a.ctx.output));
  if (a.ctx.ran_too_long) {
    doc.template_.reset();
    doc.scripts_off = true;
    doc.script_output.errors.push_back(
        "A script of this form ran too long and was abandoned; the form's scripts are off for this "
        "document (reopen it to run them again)");
  }
  return {};
}

}  // namespace

std::expected<void, EditError> Session::apply(DocId id, Edit edit) {
  const std::optional<std::int64_t> seconds = now();
  const dates::Day day = dates::today(clock);
  Document* found = get_mut(id);
  if (!found) return std::unexpected(EditError::no_such_document());
  Document& doc = *found;
  // A comment edit reads and changes only its own page's objects and the comment list, none
  // of which the page reads or the summary's parts still being read give it: it goes in at
  // once, and what they give is read again over its result once they are in. Every other
  // edit works from the whole document.
  // A document opened for a job never takes its page reads in: whether it is signed is read
  // below, only for an edit that would rewrite it whole.
  const bool before_reads = !doc.job_reads && doc.reads_pending() && doc.editor &&
                            scope_of(edit) == Scope::Comments;
  if (!before_reads) await_reads(doc);
  doc.text_notices.clear();
  EditCtx ctx = edit_context(*this, id, doc, seconds, day);
  const bool is_signed = !doc.job_reads && doc.is_signed();
  if (!doc.editor) return std::unexpected(EditError::cannot_edit(doc.edit_error));
  Applying a{doc, *doc.editor, edit, std::move(ctx), is_signed, Store{}, Label::of("")};
  a.before_reads = before_reads;

  auto prepared = prepare(*this, a);
  if (!prepared) return std::unexpected(prepared.error());
  if (*prepared == Prepared::NothingToDo) return {};
  if (auto ran = run(*this, a); !ran) return ran;
  if (auto reacted = react(*this, a); !reacted) return reacted;
  if (a.before_reads && doc.reads_pending() && needs_rewrite(a.working) &&
      !needs_rewrite(a.editor.store)) {
    // Whether the document is signed decides whether it may be rewritten whole: its
    // signatures are waited for. Reads that fail leave it without an editor.
    await_reads(doc);
    if (!doc.editor) return std::unexpected(EditError::cannot_edit(doc.edit_error));
    a.is_signed = doc.is_signed();
    a.before_reads = false;
  }
  if (doc.job_reads && needs_rewrite(a.working) && !needs_rewrite(a.editor.store))
    a.is_signed = signed_now(*this, doc);
  if (auto kept = check_signatures(a); !kept) return kept;
  commit(a);
  return refresh_after(*this, a);
}

}  // namespace folium_engine
