// Applying an edit: the one door through which a document changes. The edit runs on a
// copy of the object store; the form's scripts react; only when everything worked does
// the copy become the document's store, with the previous one kept as an undo step.

#include <ctime>
#include <map>

#include "folium/cos/writer.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/engine/permissions.hpp"
#include "folium/engine/run_edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/model/pages.hpp"

namespace folium_engine {
namespace {

constexpr std::size_t MAX_ALERTS = 100;
constexpr std::chrono::milliseconds REACTION_BUDGET{3000};

// The sub-second part of the system clock in nanoseconds (100-ns ticks times 100), when
// the system clock reads 1970 or later.
std::optional<std::uint64_t> system_nanos() {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return std::nullopt;
  return static_cast<std::uint64_t>(ts.tv_nsec / 100) * 100;
}

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(first, last - first + 1);
}

std::string join_lines(const std::vector<std::string>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += '\n';
    out += values[i];
  }
  return out;
}

// The change, exit and validate events of the changed fields, then the calculations.
// A form reset (no names) runs only the calculations.
void react(xfa::Runner& runner, const std::vector<std::string>& names, js::JsOutput& output) {
  for (const std::string& name : names) {
    const auto node = runner.by_som(name);
    if (!node) continue;
    std::optional<std::string> value;
    if (auto values = runner.fields(*node)) value = join_lines(*values);
    for (const char* activity : {"change", "exit"}) {
      for (const xfa::Event& event : runner.events_of(*node, activity)) {
        const auto result = runner.run(event, value);
        if (const auto* failed = std::get_if<xfa::RunError>(&result)) {
          output.errors.push_back(failed->text);
          return;
        }
      }
    }
    for (const xfa::Event& event : runner.events_of(*node, "validate")) {
      const auto result = runner.run(event, value);
      if (const auto* failed = std::get_if<xfa::RunError>(&result)) {
        output.errors.push_back(failed->text);
        return;
      }
      const auto* outcome = std::get_if<xfa::Outcome>(&result);
      if (!outcome) continue;
      const bool invalid = (outcome->verdict && !*outcome->verdict) || outcome->error.has_value();
      if (!invalid || trim(value.value_or("")).empty()) continue;
      if (output.messages.size() < MAX_ALERTS)
        output.messages.push_back(event.message ? *event.message : name + ": the value is not valid");
      else
        runner.count_skipped();
    }
  }
  if (auto error = runner.calculates()) {
    output.errors.push_back(*error);
    return;
  }
  if (auto report = runner.finish()) output.errors.push_back(*report);
}

// Writes the field values into the XFA datasets of `store`.
std::expected<std::vector<std::string>, EditError> sync_datasets(
    Store& store, const folium_xfa::model::Template* tmpl, EditCtx& ctx, const Features& features) {
  auto synced = guard([&] { return features.edits.xfa_sync_datasets(store, tmpl, ctx.xfa_state); });
  if (!synced)
    return std::unexpected(EditError::write_failed("writing the XFA data failed unexpectedly (" +
                                                   synced.error() + ")"));
  if (!*synced) return std::unexpected(EditError::write_failed(synced->error()));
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
  auto a = working.slots.begin();
  auto b = old.slots.begin();
  while (a != working.slots.end() || b != old.slots.end()) {
    if (b == old.slots.end() || (a != working.slots.end() && a->first < b->first)) {
      if (marked(a->first)) return true;
      ++a;
    } else if (a == working.slots.end() || b->first < a->first) {
      if (marked(b->first)) return true;
      ++b;
    } else {
      const bool same = a->second.kind == b->second.kind && a->second.gen == b->second.gen &&
                        a->second.object == b->second.object;
      if (!same && marked(a->first)) return true;
      ++a;
      ++b;
    }
  }
  return false;
}

// The notices of text that the edit left undrawn in annotations it changed.
std::vector<TextNotice> undrawn_notices(const Store& working, const Store& old,
                                        const Features& features) {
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
          for (const auto& field : features.fields_with_adopted(working).list)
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

}  // namespace

std::expected<void, EditError> Session::apply(DocId id, Edit edit) {
  // 1. Time.
  const std::optional<std::int64_t> seconds = now();
  const dates::Day day = today();
  // 2. The document.
  Document* found = get_mut(id);
  if (!found) return std::unexpected(EditError::no_such_document());
  Document& doc = *found;
  // 3.
  doc.text_notices.clear();
  // 4. The edit context.
  EditCtx ctx;
  if (seconds) ctx.date = folium_cos::writer::pdf_date(*seconds);
  if (!javascript_off) ctx.template_ = doc.template_;
  ctx.page_count = doc.info.pages.size();
  ctx.today = day;
  ctx.seed = edit_seed(id.value, doc.generation, seconds, seconds ? system_nanos() : std::nullopt);
  // 5. Signed?
  bool is_signed = false;
  if (doc.signatures)
    for (const auto& s : *doc.signatures) is_signed = is_signed || s.has_signature;
  // 6.
  if (!doc.editor) return std::unexpected(EditError::cannot_edit(doc.edit_error.value_or("")));
  Editor& editor = *doc.editor;
  // 7. Permissions.
  if (const auto& handler = editor.store.security) {
    const Access access{static_cast<std::uint32_t>(handler->permissions()), !handler->restricted()};
    if (auto allowed = check_permission(edit, access); !allowed)
      return std::unexpected(allowed.error());
  }
  // 8. Two edits are prepared first.
  if (auto* rewrite = edit.get_if<Edit::RewriteBlock>();
      rewrite && !rewrite->style.color && rewrite->page < ctx.page_count) {
    auto sampled = guard([&] {
      return features.edits.sample_block_colours(editor.store, rewrite->page, rewrite->block);
    });
    if (sampled && *sampled) {
      rewrite->style.color = (*sampled)->first;
      if (!rewrite->style.background) rewrite->style.background = (*sampled)->second;
    }
  }
  if (edit.get_if<Edit::FlattenFillSign>() && !features.edits.has_visible_fill_sign(editor.store))
    return {};
  // 9. The working store.
  Store working = editor.store.clone();
  // 10. The JavaScript runner.
  if (!javascript_off && uses_scripts(edit)) ctx.js.emplace(editor.store, doc.name);
  // 11. The edit itself.
  const Label edit_label = edit.label();
  auto ran = guard([&] { return run_edit(working, edit, ctx, features); });
  if (!ran)
    return std::unexpected(EditError::failed(edit_label.text() + " failed unexpectedly (" +
                                             ran.error() + "); the document was not changed"));
  if (!*ran) return std::unexpected(ran->error());
  // 12. Renamed fields.
  if (!ctx.renamed.empty()) working.note_repair(renamed_fields_note(ctx.renamed));
  // 13. The label.
  Label label = edit_label;
  if (const auto* import = edit.get_if<Edit::ImportPages>(); import && !ctx.renamed.empty())
    label =
        ctx.renamed.size() == 1
            ? Label::with("Insert pages from {name} \u2014 1 field renamed", import->source_name)
            : Label::with("Insert pages from {name} \u2014 fields renamed", import->source_name);
  // 14. The form's script reactions.
  const Scope scope = scope_of(edit);
  const bool xfa_form = doc.info.xfa.has_value();
  const bool xfa_scope = xfa_form && scope != Scope::Info && scope != Scope::Comments;
  if (ctx.template_) {
    if (xfa_scope) {
      auto synced = sync_datasets(working, ctx.template_.get(), ctx, features);
      if (!synced) return std::unexpected(synced.error());
      ctx.output.errors.insert(ctx.output.errors.end(), synced->begin(), synced->end());
    }
    std::vector<std::string> names;
    bool all = false;
    collect(edit, names, all);
    if (!names.empty() || all) {
      auto reacted = guard([&] {
        xfa::Host host{ctx.output, ctx.page_count, ctx.xfa_state, false};
        auto runner = features.edits.xfa_runner(working, *ctx.template_, host,
                                                std::chrono::steady_clock::now() + REACTION_BUDGET);
        if (runner) react(*runner, names, ctx.output);
        runner.reset();
        ctx.xfa_state = host.datasets;
        ctx.ran_too_long = ctx.ran_too_long || host.stop;
      });
      if (!reacted)
        ctx.output.errors.push_back("the form's scripts failed unexpectedly (" + reacted.error() +
                                      ")");
    }
  }
  // 15. Write-back.
  std::vector<std::string> xfa_warnings;
  if (xfa_scope) {
    auto synced = sync_datasets(working, ctx.template_.get(), ctx, features);
    if (!synced) return std::unexpected(synced.error());
    xfa_warnings = std::move(*synced);
  }
  // 16. Signed documents.
  if (is_signed && needs_rewrite(working) && !needs_rewrite(editor.store))
    return std::unexpected(EditError::SignedDocument{label.text()});
  // 17. Undrawn text.
  std::vector<TextNotice> notices;
  if (scope == Scope::Full || scope == Scope::Comments || scope == Scope::Fields) {
    auto listed = guard([&] { return undrawn_notices(working, editor.store, features); });
    if (listed) notices = std::move(*listed);
  }
  // 18. The swap.
  const auto new_keys = keys_after(edit);
  UndoItem step{label, std::move(editor.store), editor.keys, scope};
  editor.store = std::move(working);
  if (new_keys) editor.keys = *new_keys;
  if (editor.undo.size() >= Editor::MAX_UNDO)
    editor.undo.erase(editor.undo.begin(),
                      editor.undo.begin() +
                          static_cast<std::ptrdiff_t>(editor.undo.size() - Editor::MAX_UNDO + 1));
  editor.undo.push_back(std::move(step));
  editor.redo.clear();
  adopt_keys(doc);
  // 19. Refresh.
  const std::optional<EditError> failure = refresh_step(doc, scope, &edit);
  if (failure) {
    UndoItem back = std::move(editor.undo.back());
    editor.undo.pop_back();
    editor.store = std::move(back.store);
    editor.keys = std::move(back.keys);
    adopt_keys(doc);
    auto again = guard([&] { return refresh(doc); });
    if (!again || !*again) show_released(doc);
    return std::unexpected(*failure);
  }
  // 20. Success.
  doc.modified = true;
  doc.generation += 1;
  doc.text_notices = std::move(notices);
  note_warnings(doc.warnings, xfa_warnings);
  note_warnings(doc.info.warnings, doc.warnings);
  if (ctx.js) doc.script_output.append(std::move(ctx.js->output));
  doc.script_output.append(std::move(ctx.output));
  if (ctx.ran_too_long) {
    doc.template_.reset();
    doc.scripts_off = true;
    doc.script_output.errors.push_back(
        "A script of this form ran too long and was abandoned; the form's scripts are off for this "
        "document (reopen it to run them again)");
  }
  return {};
}

}  // namespace folium_engine
