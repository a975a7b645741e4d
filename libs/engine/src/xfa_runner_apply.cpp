// The XFA runner's working state reaching the document: values set through their fields or
// straight into the data, data operations collected and written in one go, the form laid out
// again (a bounded number of times), and the end of a runner with its report.

#include <algorithm>

#include "folium/engine/session.hpp"
#include "folium/engine/xfa_fields.hpp"
#include "folium/engine/xfa_runner.hpp"
#include "folium/forms/scripting.hpp"
#include "folium/forms/values.hpp"
#include "folium/xfa/refresh.hpp"
#include "folium/xfa/xfa.hpp"

namespace folium_engine::xfa {

namespace {

using folium_forms::FieldKind;

// Carries a runner's changes into the document in batches. Setting a value or applying a data
// operation changes the in-memory data at once and queues the same change, so later scripts see it
// before anything is written. A flush then writes the queued data operations, the field values and
// the overrides, in that order. A new layout flushes first so that it is built from the written
// data, and the end of the runner does any layout still owed, flushes once more and reports what
// was skipped or dropped.
std::string_view value_trimmed(std::string_view s) {
  constexpr std::string_view kBlank = " \t\n\r\f\v";
  const auto b = s.find_first_not_of(kBlank);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kBlank) - b + 1);
}

// Blank lines are dropped and the others trimmed: "a\n\n b " gives {"a", "b"}.
std::vector<std::string> lines_of(std::string_view value) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= value.size()) {
    const auto nl = value.find('\n', start);
    auto line = value.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (const auto t = value_trimmed(line); !t.empty()) out.emplace_back(t);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

// An empty result means nothing is chosen. Text fields and single-choice lists give one entry even
// for an empty value, so clearing them is still written as a value.
std::vector<std::string> new_values(const FieldInfo& f, const std::string& value) {
  switch (f.kind) {
    case FieldKind::CheckBox:
      // Whatever spelling of "on" was accepted, the stored value becomes the field's own on_value.
      if (value == f.on_value || folium_xfa::data::is_on(value, f.on_value)) return {f.on_value};
      return {};
    case FieldKind::Radio: {
      const auto t = value_trimmed(value);
      if (t.empty()) return {};
      return {std::string(t)};
    }
    case FieldKind::List:
      if (f.multi) return lines_of(value);
      return {value};
    default:
      return {value};
  }
}

// Guards against recording a set that alters nothing. A field without a stored value counts as
// holding the empty string, so setting "" on it is no change.
bool changed(const FieldInfo& f, const std::vector<std::string>& now, const std::string& value) {
  const auto& old = f.values;
  switch (f.kind) {
    case FieldKind::CheckBox:
      // Only on or off matters here, since new_values gives either on_value or nothing.
      return old.empty() != now.empty();
    case FieldKind::Radio:
      if (old.empty()) return !now.empty();
      return now.empty() || now.front() != old.front();
    case FieldKind::List:
      if (f.multi) return old != now;
      [[fallthrough]];
    default:
      if (old.empty()) return !value.empty();
      return value != old.front();
  }
}

// Whether every step of `path` exists in `data` and the node reached holds `value`.
bool holds(const folium_xfa::data::DataNode& data, const folium_xfa::data::DataPath& path,
           const std::string& value) {
  // A missing node is not the same as an empty one: setting "" on a path that does not exist yet
  // still counts as a change.
  const auto* node = data.walk(path);
  return node && node->value == value;
}

// Gathers the object numbers referred to directly from `obj`, without following them; the caller
// does that, so reference cycles cannot loop here.
void refs_in(const folium_cos::object::Object& obj, std::vector<std::uint32_t>& out,
             std::size_t depth) {
  if (depth > 64) return;
  if (const auto r = obj.as_ref()) {
    out.push_back(r->num);
  } else if (const auto* a = obj.as_array()) {
    for (const auto& item : *a) refs_in(item, out, depth + 1);
  } else if (const auto* d = obj.dict_view()) {
    for (const auto& [key, value] : *d) refs_in(value, out, depth + 1);
  }
}

// Each layout replaces the pages and widgets of the one before, which nothing points to any
// more; freeing the ones added since `first_added` keeps the saved update to one layout's
// size however often the scripts asked for one. Only edited objects can point to added ones,
// so the walk goes through the edited objects alone.
void free_unreached_layouts(folium_cos::document::Document& doc, std::uint32_t first_added) {
  // The walk starts from the trailer and every live object numbered below `first_added`; those are
  // never freed themselves.
  std::vector<std::uint32_t> todo;
  for (const auto& [key, value] : doc.trailer) refs_in(value, todo, 0);
  for (const auto& [num, slot] : doc.slots)
    if (num < first_added && slot.kind == folium_cos::document::Slot::Kind::Live)
      todo.push_back(num);
  std::vector<bool> reached;
  while (!todo.empty()) {
    const std::uint32_t n = todo.back();
    todo.pop_back();
    if (n >= reached.size()) reached.resize(n + 1, false);
    // Objects may point back at each other, so each number is expanded once.
    if (reached[n]) continue;
    reached[n] = true;
    const auto it = doc.slots.find(n);
    if (it == doc.slots.end() || it->second.kind != folium_cos::document::Slot::Kind::Live ||
        !it->second.object)
      continue;
    refs_in(*it->second.object, todo, 0);
  }
  // Collected first, so that nothing is freed while the loop still iterates over the slots.
  std::vector<std::pair<std::uint32_t, std::uint16_t>> unreached;
  for (const auto& [num, slot] : doc.slots) {
    if (num < first_added || slot.kind != folium_cos::document::Slot::Kind::Live) continue;
    // A number past the end of `reached` was never met in the walk, so it counts as unreached.
    if (num < reached.size() && reached[num]) continue;
    unreached.emplace_back(num, slot.gen);
  }
  for (const auto& [num, gen] : unreached) doc.free(num, gen);
}

}  // namespace

// Returns nothing on success. Messages are added to `said` as they come, so those of the layout
// survive a failure in the redraw after it.
std::optional<folium_feature::AnyError> lay_out_again(
    folium_cos::document::Document& doc, const folium_xfa::model::Template& form,
    std::uint32_t first_added, const std::function<bool(std::size_t pages)>* watch,
    std::vector<js::Line>& said) {
  auto laid = folium_xfa::script::rerender(doc, form, watch);
  if (!laid) return folium_feature::AnyError(std::move(laid.error()));
  said.insert(said.end(), laid->messages.begin(), laid->messages.end());
  if (auto redrawn = xfa_redraw(doc); !redrawn) return folium_feature::AnyError(std::move(redrawn.error()));
  for (const auto& u : undrawn_field_warnings(doc)) said.push_back(js::Line::note(u));
  // Comes last, when the new pages and widgets are in place and the old ones can be told apart by
  // being unreachable.
  free_unreached_layouts(doc, first_added);
  return std::nullopt;
}

// A SOM that names a form field goes through the field's rules for its kind; any other goes
// straight into the data. Both ways end in value_op, and the count rises only for a real change.
void Runner::set_value(const std::string& som, const std::string& value) {
  auto path = folium_xfa::data::data_path(template_->root, som);
  std::string text;
  const auto& map = by_som();
  if (const auto named = map.find(som); named != map.end()) {
    const std::string name = named->second;
    // Called for its effect on `fields_`, which flush and relayout reset and the next line
    // dereferences.
    fields();
    const auto it = fields_->find(name);
    if (it == fields_->end()) return;
    FieldInfo& f = it->second;
    if (f.kind == FieldKind::PushButton || f.kind == FieldKind::Signature) return;
    auto now = new_values(f, value);
    if (!changed(f, now, value)) return;
    // The data gets one text: the on value or nothing for a check box, the joined values for the
    // other kinds.
    if (f.kind == FieldKind::CheckBox)
      text = now.empty() ? std::string() : f.on_value;
    else
      text = xfa_joined_values(now);
    // The cached field is updated too, so a second set in the same batch is compared with this
    // value. Pending values are keyed by name, so the last set wins.
    f.values = now;
    pending_values_.insert_or_assign(name, std::move(now));
  } else {
    if (data_ && holds(*data_, path, value)) return;
    text = value;
  }
  value_op(som, std::move(path), std::move(text));
  ++changes_.values;
}

// Applied to the memory copy before the queue takes it by move. The live form is dropped whole,
// where value_op first tries to refresh it in place.
void Runner::data_op(folium_xfa::data::DataOp op) {
  if (!data_) data_.emplace();
  data_->apply(op);
  data_ops_.push_back(std::move(op));
  drop_live();
}

void Runner::value_op(const std::string& som, folium_xfa::data::DataPath path, std::string text) {
  folium_xfa::data::DataOp op = folium_xfa::data::Set{std::move(path), std::move(text)};
  if (!data_) data_.emplace();
  data_->apply(op);
  data_ops_.push_back(std::move(op));
  if (!live_) return;
  // When the one value cannot be refreshed in place, the live form is given up.
  if (!folium_xfa::script::refresh_value(live_->root, *template_, &*data_, som)) drop_live();
}

// Writes what is queued and stops at the first error. With nothing queued and no dirty overrides
// it does nothing.
std::optional<folium_feature::AnyError> Runner::flush() {
  bool wrote_data = false;
  if (!data_ops_.empty()) {
    auto ops = std::move(data_ops_);
    // The queue is emptied before the write, so a failed write is not tried again by the next
    // flush.
    data_ops_.clear();
    auto written = folium_xfa::data::write_data_ops(doc_, ops, shared_->datasets_stream);
    if (!written) return folium_feature::AnyError(std::move(written.error()));
    // Remembered for the next write; a write that reports no stream keeps the earlier one.
    if (written->stored) shared_->datasets_stream = written->stored;
    std::vector<js::Line> notes;
    for (const auto& n : written->notes) notes.push_back(js::Line::note(n));
    console(std::move(notes));
    wrote_data = true;
  }
  if (!pending_values_.empty()) {
    std::vector<folium_forms::scripting::FieldChange> changes;
    for (auto& [name, values] : pending_values_) {
      folium_forms::scripting::FieldChange c;
      c.name = name;
      c.value = std::move(values);
      changes.push_back(std::move(c));
    }
    pending_values_.clear();
    if (auto applied = folium_forms::scripting::apply_changes(doc_, changes, ""); !applied)
      return folium_feature::AnyError(std::move(applied.error()));
    folium_forms::scripting::NoScripts none;
    if (auto recalculated = folium_forms::recalculate_with(doc_, none); !recalculated)
      return folium_feature::AnyError(std::move(recalculated.error()));
    // Recalculation can change fields beyond those set, so the cached values are no longer valid.
    fields_.reset();
  }
  if (overrides_dirty_) {
    if (auto stored = folium_xfa::script::set_overrides(doc_, overrides_); !stored)
      return folium_feature::AnyError(folium_xfa::XfaError::cos(std::move(stored.error())));
    overrides_dirty_ = false;
  }
  if (wrote_data) {
    // Read back only after all the writes, replacing the copy that was patched operation by
    // operation. The live form was built on that copy and goes with it.
    data_ = folium_xfa::script::data_of(doc_);
    drop_live();
  }
  return std::nullopt;
}

// Does at most kMaxRelayouts layouts. Later requests write nothing: they leave the queues as they
// are, add one note and set a flag that finish acts on.
std::optional<folium_feature::AnyError> Runner::relayout() {
  if (relayouts_ >= kMaxRelayouts) {
    if (!relayout_deferred_) {
      relayout_deferred_ = true;
      push_error(js::Line::note(RunnerNote::counted(RunnerNoteKind::Relayouts, kMaxRelayouts)));
    }
    return std::nullopt;
  }
  // A static form keeps the pages it was written with: nothing is laid out over them.
  if (const auto stored = folium_xfa::existing_layout(doc_); !stored || !*stored) return flush();
  // The caller lays the form out off the window's thread once the edit is in: the scripts
  // after this one see the new data over the fields laid out before.
  if (shared_->layout_later) {
    shared_->layout_owed = true;
    return flush();
  }
  // Counted before the work, so a failed attempt uses up one of the allowed layouts too.
  ++relayouts_;
  if (auto failed = flush()) return failed;
  std::vector<js::Line> said;
  auto failed = lay_out_again(doc_, *template_, first_added_, nullptr, said);
  // The messages are passed on before the failure is returned, so they are not lost with it.
  console(std::move(said));
  if (failed) return failed;
  // These describe the fields and form of the layout just replaced.
  by_som_.reset();
  fields_.reset();
  drop_live();
  return std::nullopt;
}

// Takes the runner by value, so it ends here whether the last writes succeed or fail.
std::variant<Changes, folium_feature::AnyError> Runner::finish(Runner r) {
  if (r.relayout_deferred_) {
    // Without setting the count back, relayout would meet its limit again and only defer once
    // more.
    r.relayouts_ = 0;
    r.relayout_deferred_ = false;
    if (auto failed = r.relayout()) return std::move(*failed);
  }
  // Still needed when no layout was deferred, or when the deferred one had nothing to do but
  // flush.
  if (auto failed = r.flush()) return std::move(*failed);
  r.session_.reset();
  auto& errors = r.shared_->output.errors;
  if (r.skipped_ != 0) {
    using R = StopReasonKind;
    // The order decides which reason is given when several hold: an outside stop first, then the
    // script count, then time. The budget is cut to whole seconds, so 2500 ms reads as 2.
    const StopReason reason =
        r.shared_->stopped                              ? StopReason::of(R::TooLong)
        : r.scripts_run_ > kMaxScriptsPerRunner - 1 ? StopReason::of(R::TooMany, kMaxScriptsPerRunner)
                                                        : StopReason::of(R::TooSlow, r.budget_ms_ / 1000);
    errors.push_back(js::Line::note(RunnerNote::stopped(reason, r.skipped_)));
  }
  if (r.dropped_ != 0)
    errors.push_back(js::Line::note(RunnerNote::counted(RunnerNoteKind::TooMuchOutput, r.dropped_)));
  return r.changes_;
}

}  // namespace folium_engine::xfa
