// The XFA runner: the gate before each script, the script sent with a snapshot of the form,
// its texts relayed and its effects turned into the runner's working state.

#include <algorithm>
#include <map>
#include <utility>

#include "folium/engine/xfa_runner.hpp"
#include "folium/engine/xfa_to_js.hpp"
#include "folium/forms/values.hpp"
#include "folium/xfa/refresh.hpp"

namespace folium_engine::xfa {

namespace effect = folium_js::xfa::effect;
using folium_js::xfa::XfaOutcome;
using folium_xfa::script::LiveForm;
using folium_xfa::script::ScriptEvent;

namespace {

// Bounds for a single script; the runner's own budget covers all its scripts together and is
// checked in gate.
struct Limits {
  std::chrono::nanoseconds time;
  std::uint64_t loops;
  std::uint64_t depth;
};

// Events that come from the user's own action get 3 seconds, a million loop steps and depth 256.
// All others, such as calculate and validate, get 1 second, 100,000 and 64, since many of them can
// follow from one edit.
Limits limits_of(std::string_view activity) {
  if (activity == "click" || activity == "change" || activity == "exit" || activity == "enter")
    return {std::chrono::seconds(3), 1'000'000, 256};
  return {std::chrono::seconds(1), 100'000, 64};
}

// Only a button's click may print, save, open a link or move the focus.
std::optional<RunnerNoteKind> click_only(const folium_js::xfa::XfaEffect& e) {
  if (std::holds_alternative<effect::Print>(e)) return RunnerNoteKind::ClickPrint;
  if (std::holds_alternative<effect::Save>(e)) return RunnerNoteKind::ClickSave;
  if (std::holds_alternative<effect::GotoUrl>(e)) return RunnerNoteKind::ClickLink;
  if (std::holds_alternative<effect::SetFocus>(e)) return RunnerNoteKind::ClickFocus;
  return std::nullopt;
}

}  // namespace

// Data and overrides are read from the document here, and scripts then change these working
// values. `shared` is kept as a pointer, so it has to outlive the runner. The next free object
// number is noted before the runner adds anything.
Runner::Runner(folium_cos::document::Document& doc,
               std::shared_ptr<const folium_xfa::model::Template> form, RunnerShared& shared,
               std::uint64_t budget_ms)
    : doc_(doc),
      template_(std::move(form)),
      shared_(&shared),
      data_(folium_xfa::script::data_of(doc)),
      overrides_(folium_xfa::script::overrides(doc)),
      budget_ms_(budget_ms),
      started_(std::chrono::steady_clock::now()),
      first_added_(doc.next_number) {}

Runner::~Runner() = default;

// Starts the clock again, so time already spent no longer counts. The number of scripts run is
// kept, so that limit still spans the runner's whole life.
void Runner::set_budget(std::uint64_t budget_ms) {
  budget_ms_ = budget_ms;
  started_ = std::chrono::steady_clock::now();
}

// The output is shared and its cap applies to everything in it, including lines put there before
// this runner began. What does not fit is counted in dropped_, the same counter for console,
// errors and messages.
void Runner::push_console(js::Line text) {
  if (shared_->output.console.size() < kMaxConsole)
    shared_->output.console.push_back(std::move(text));
  else
    ++dropped_;
}

void Runner::push_error(js::Line text) {
  if (shared_->output.errors.size() < kMaxErrors)
    shared_->output.errors.push_back(std::move(text));
  else
    ++dropped_;
}

void Runner::push_message(std::string text) {
  if (shared_->output.messages.size() < kMaxMessages)
    shared_->output.messages.push_back(std::move(text));
  else
    ++dropped_;
}

void Runner::console(std::vector<js::Line> texts) {
  for (auto& t : texts) push_console(std::move(t));
}

// Builds the form tree from template, data and overrides when first asked and keeps it until
// drop_live. A reference into it must not be held across a script run or a change that drops the
// tree; events_of and calculates copy their events for this reason.
const LiveForm& Runner::live() {
  if (live_) return *live_;
  live_ = folium_xfa::script::form_tree(*template_, data_ ? &*data_ : nullptr, overrides_);
  // The tree may be rebuilt many times, but the note that it was cut is given once per runner.
  if (live_->truncated && !cut_noted_) {
    cut_noted_ = true;
    push_error(js::Line::note(
        RunnerNote::counted(RunnerNoteKind::FormCut, folium_xfa::script::kMaxFormNodes)));
  }
  return *live_;
}

const std::unordered_map<std::string, std::string>& Runner::by_som() {
  if (!by_som_) by_som_ = folium_xfa::script::fields_by_som(doc_);
  return *by_som_;
}

// Reads the document's fields once and keeps them; reset_data clears the cache after it has
// changed the fields. If two fields bear one name, the later one stays.
const std::map<std::string, FieldInfo>& Runner::fields() {
  if (fields_) return *fields_;
  fields_.emplace();
  for (const auto& f : folium_forms::fields_with_adopted(doc_).list) {
    FieldInfo info;
    info.values = f.value;
    // The on value is taken from the field's first widget and stays empty when that has none.
    if (!f.widgets.empty() && f.widgets.front().on_state) info.on_value = *f.widgets.front().on_state;
    info.multi = f.kind == folium_forms::FieldKind::List && (f.flags & 2097152U) != 0;
    info.kind = f.kind;
    fields_->insert_or_assign(f.name, std::move(info));
  }
  return *fields_;
}

std::vector<ScriptEvent> Runner::events_of(std::string_view som, std::string_view activity) {
  std::vector<ScriptEvent> out;
  for (const auto& e : live().events)
    if (e.som == som && e.activity == activity) out.push_back(e);
  return out;
}

// Decides before each script whether it may run: the number of scripts, the time spent and the
// shared stop flag can each refuse it. A refusal is counted in skipped_. Time is only checked
// here, so a script that has begun is bounded by its own limits, and a budget of 0 refuses the
// first one.
bool Runner::gate() {
  const auto elapsed = std::chrono::steady_clock::now() - started_;
  const auto spent = elapsed.count() < 0 ? std::chrono::nanoseconds(0)
                                         : std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
  if (scripts_run_ > kMaxScriptsPerRunner - 1 ||
      spent >= std::chrono::milliseconds(budget_ms_) || shared_->stopped) {
    ++skipped_;
    return false;
  }
  return true;
}

// The effects of one outcome, in order, over the runner's state.
struct EffectApplier {
  Runner& r;
  const ScriptEvent& event;
  // The number of instances for each pair of parent path and name, filled by count_instances and
  // then carried forward by each add or remove.
  std::map<std::pair<std::string, std::string>, std::size_t> counts;
  // Only noted while effects are applied, so that many changes from one script lead to a single
  // relayout at the end.
  bool relayout = false;

  // Has to run before the first effect is applied: instance changes the data as it goes, and a
  // pair that was not counted would start from 0 there.
  void count_instances(const std::vector<folium_js::xfa::XfaEffect>& effects) {
    for (const auto& e : effects) {
      const std::string* som = nullptr;
      if (const auto* a = std::get_if<effect::AddInstance>(&e)) som = &a->som;
      if (const auto* d = std::get_if<effect::RemoveInstance>(&e)) som = &d->som;
      if (!som) continue;
      const auto split = split_instance(*r.template_, *som);
      if (!split) continue;
      const auto key = std::make_pair(split->parent_som, split->name);
      // Several effects on the same rows share one count, taken the first time the pair is met.
      if (counts.contains(key)) continue;
      const auto& root = r.live().root;
      const folium_xfa::script::FormNode* container = nullptr;
      // An empty parent path means the root itself; otherwise the container is searched for below
      // it, down to the depth bound.
      if (split->parent_som.empty() ||
          (root.som == split->parent_som && root.kind != folium_xfa::script::FormKind::Field)) {
        container = &root;
      } else {
        for (const auto& child : root.children)
          if ((container = find_container(child, split->parent_som,
                                          folium_xfa::script::kMaxFormDepth)))
            break;
      }
      std::size_t n = 0;
      if (container)
        n = static_cast<std::size_t>(std::count_if(
            container->children.begin(), container->children.end(),
            [&](const auto& c) { return c.name == split->name; }));
      // A form cut at its instance bound shows fewer than the data holds: the data's count
      // keeps the rows beyond the cut when the instances are written back.
      if (r.data_) n = std::max(n, r.data_->count(split->parent_path, split->name));
      counts[key] = n;
    }
  }

  void instance(const std::string& som, bool add) {
    const auto split = split_instance(*r.template_, som);
    if (!split) return;
    std::size_t& current = counts[std::make_pair(split->parent_som, split->name)];
    namespace data = folium_xfa::data;
    if (add) {
      const std::size_t before = current;
      current = before + 1;
      // The row's own index can ask for more than one extra row: with 2 rows counted, index 2
      // gives 3 instances and index 4 gives 5.
      r.data_op(data::Instances{split->parent_path, split->name,
                                std::max(before + 1, split->index + 1)});
    } else {
      const std::size_t before = current;
      current = before == 0 ? 0 : before - 1;
      // The form can show rows that the data does not hold yet. Writing the full count first makes
      // the index point at the right row: removing index 1 of 3 first ensures 3 rows, then takes
      // out the second and leaves 2.
      r.data_op(data::Instances{split->parent_path, split->name, before});
      auto path = split->parent_path;
      path.push_back({split->name, split->index});
      r.data_op(data::Remove{std::move(path)});
    }
    ++r.changes_.rows;
    relayout = true;
  }

  void override_of(std::map<std::string, std::string>& map, const std::string& som,
                   const std::string& value) {
    const auto it = map.find(som);
    // Setting the value that is already there costs nothing: no relayout, and no object counted as
    // changed.
    if (it != map.end() && it->second == value) return;
    map.insert_or_assign(som, value);
    r.overrides_dirty_ = true;
    ++r.changes_.objects;
    // The tree was built with the old overrides, so it has to be built again before the next
    // script sees it.
    r.drop_live();
    relayout = true;
  }

  // One effect; an error ends the run.
  std::optional<folium_feature::AnyError> apply(const folium_js::xfa::XfaEffect& e) {
    auto& requests = r.shared_->output.requests;
    if (const auto kind = click_only(e); kind && event.activity != "click") {
      r.push_console(js::Line::note(RunnerNote::click_only(*kind, event.som, event.activity)));
      // The effect is passed over with a note, which is not an error: the remaining effects are
      // still applied.
      return std::nullopt;
    }
    // Of the branches, only ResetData can return an error. A focus on a path that leads to no
    // field is ignored, and an effect type not named here does nothing.
    return std::visit(
        [&](const auto& x) -> std::optional<folium_feature::AnyError> {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, effect::SetValue>) {
            r.set_value(x.som, x.value);
          } else if constexpr (std::is_same_v<T, effect::SetPresence>) {
            override_of(r.overrides_.presence, x.som, x.value);
          } else if constexpr (std::is_same_v<T, effect::SetAccess>) {
            override_of(r.overrides_.access, x.som, x.value);
          } else if constexpr (std::is_same_v<T, effect::AddInstance>) {
            instance(x.som, true);
          } else if constexpr (std::is_same_v<T, effect::RemoveInstance>) {
            instance(x.som, false);
          } else if constexpr (std::is_same_v<T, effect::Message>) {
            r.push_message(x.text);
          } else if constexpr (std::is_same_v<T, effect::ResetData>) {
            return r.reset_data(x.list);
          } else if constexpr (std::is_same_v<T, effect::Print>) {
            requests.push_back(folium_js::request::Print{});
          } else if constexpr (std::is_same_v<T, effect::Save>) {
            requests.push_back(folium_js::request::Save{});
          } else if constexpr (std::is_same_v<T, effect::GotoUrl>) {
            requests.push_back(folium_js::request::LaunchUrl{x.address});
          } else if constexpr (std::is_same_v<T, effect::SetFocus>) {
            const auto& map = r.by_som();
            if (const auto it = map.find(x.som); it != map.end())
              requests.push_back(folium_js::request::Focus{it->second});
          } else if constexpr (std::is_same_v<T, effect::Beep>) {
            requests.push_back(folium_js::request::Beep{});
          } else if constexpr (std::is_same_v<T, effect::Relayout>) {
            relayout = true;
          }
          return std::nullopt;
        },
        e);
  }
};

// Runs one script and brings its results into the runner. The answer is Skipped when the gate
// refuses, ApplyFailed when an effect or the relayout after it fails, and otherwise the outcome,
// which may itself hold the script's error. After ApplyFailed the effects applied so far remain in
// the working state, so callers stop using the runner.
ScriptAnswer Runner::run(const ScriptEvent& event, const std::string& change) {
  if (!gate()) return Skipped{};
  ++scripts_run_;
  auto script = std::make_unique<folium_js::xfa_session::Script>();
  script->event = {event.activity, event.som, change, {}};
  // The script works on a snapshot of the form; its changes come back as effects and are applied
  // only after it has ended.
  script->root = to_js(live().root);
  const Limits limits = limits_of(event.activity);
  script->limit = limits.time;
  script->loop_budget = limits.loops;
  script->depth_limit = limits.depth;
  script->source = event.source;
  script->formcalc = event.language == folium_xfa::model::Language::FormCalc;
  // Created with the first script that passes the gate and used again by those that follow.
  if (!session_)
    session_ = std::make_unique<folium_js::xfa_session::native::XfaSession>(
        std::string(), 0, shared_->page_count);
  XfaOutcome outcome = session_->run(std::move(script));
  if (outcome.abandoned) {
    // The flag is shared, so the gate refuses every later script, also in another runner given the
    // same RunnerShared. The session is given up along with the script.
    shared_->stopped = true;
    session_.reset();
  }
  for (auto& line : outcome.console) push_console(std::move(line));
  for (const auto& note : outcome.notes)
    push_error(js::Line::note(RunnerNote::script_noted(event.som, event.activity, note)));
  // A script that failed has none of its effects applied, but what it wrote to the console has
  // already been relayed above.
  if (outcome.error) {
    push_error(js::Line::note(RunnerNote::script_failed(event.som, event.activity, *outcome.error)));
    return outcome;
  }
  if (outcome.effects.empty()) return outcome;
  EffectApplier applier{*this, event, {}, false};
  applier.count_instances(outcome.effects);
  for (const auto& e : outcome.effects) {
    if (auto failed = applier.apply(e)) return ApplyFailed{std::move(*failed)};
  }
  if (applier.relayout) {
    if (auto failed = relayout()) return ApplyFailed{std::move(*failed)};
  }
  return outcome;
}

// Resets the named targets, or the whole form when the list is empty, then copies the resulting
// values back into the data. The flush comes first because the reset works on the document, which
// must hold the runner's pending changes by then.
std::optional<folium_feature::AnyError> Runner::reset_data(const std::vector<std::string>& targets) {
  if (auto failed = flush()) return failed;
  const auto map = by_som();
  // Unset stands for every field. Targets that match nothing leave an empty list instead, and the
  // loop below then takes in none.
  std::optional<std::vector<std::string>> names;
  if (!targets.empty()) {
    names.emplace();
    for (const auto& [som, name] : map) {
      const bool hit = std::any_of(targets.begin(), targets.end(),
                                   [&](const std::string& t) { return reset_matches(som, t); });
      if (hit) names->push_back(name);
    }
  }
  auto reset = folium_forms::reset(doc_, names);
  if (!reset) return folium_feature::AnyError(std::move(reset.error()));
  // The cached fields show the values from before the reset and must go before they are read
  // again.
  fields_.reset();
  const auto now = fields();
  for (const auto& [som, name] : map) {
    if (names && std::find(names->begin(), names->end(), name) == names->end()) continue;
    const auto it = now.find(name);
    if (it == now.end()) continue;
    const FieldInfo& f = it->second;
    if (f.kind == folium_forms::FieldKind::PushButton ||
        f.kind == folium_forms::FieldKind::Signature)
      continue;
    std::string text;
    // A check box is stored as its on value, or as an empty text when off. Other kinds join their
    // values with line breaks, so {"a", "b"} becomes "a\nb".
    if (f.kind == folium_forms::FieldKind::CheckBox) {
      if (!f.values.empty()) text = f.on_value;
    } else {
      for (std::size_t i = 0; i < f.values.size(); ++i) text += (i ? "\n" : "") + f.values[i];
    }
    auto path = folium_xfa::data::data_path(template_->root, som);
    // A missing entry compares as empty, so a field reset to empty that had no data is not written
    // or counted.
    std::string_view stored;
    if (data_)
      if (auto t = data_->text_at(path)) stored = *t;
    if (stored == text) continue;
    data_op(folium_xfa::data::Set{std::move(path), std::move(text)});
    ++changes_.values;
  }
  // Later scripts must see the reset values, so the tree is dropped once all of them are in the
  // data.
  drop_live();
  return std::nullopt;
}

// Runs each calculate script once, in the order of the tree, and writes its result into its own
// node. A script that was skipped or failed leaves its value alone and the rest go on; only
// effects that could not be applied end the pass.
std::optional<folium_feature::AnyError> Runner::calculates() {
  // Copied out of the tree first, since a run can drop and rebuild it while the loop is still
  // going.
  std::vector<ScriptEvent> events;
  for (const auto& e : live().events)
    if (e.activity == "calculate") events.push_back(e);
  for (const auto& event : events) {
    auto result = run(event, "");
    if (auto* failed = std::get_if<ApplyFailed>(&result)) return std::move(failed->error);
    const auto* outcome = std::get_if<XfaOutcome>(&result);
    if (!outcome || outcome->error) continue;
    // A script that set its own node by an effect has already chosen the value, so its result is
    // not written over it.
    const bool own = std::any_of(outcome->effects.begin(), outcome->effects.end(), [&](const auto& e) {
      const auto* set = std::get_if<effect::SetValue>(&e);
      return set && set->som == event.som;
    });
    if (own) continue;
    if (outcome->result) set_value(event.som, *outcome->result);
  }
  return std::nullopt;
}

}  // namespace folium_engine::xfa
