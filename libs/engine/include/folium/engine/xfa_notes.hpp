#pragma once
// What the XFA runner itself says in a form's script output: requests it ignored, the bounds
// it reached and why it stopped the scripts. Each note is a kind and its values, said through
// the table below, so that the console shows it in the user's language; `message()` gives
// the English for logs and probes.

#include <cstdint>
#include <optional>
#include <string>

#include "folium/feature/any_error.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/feature/fault.hpp"
#include "folium/js/script_error.hpp"

namespace folium_engine::xfa {

// Why the runner stopped sending scripts.
enum class StopReasonKind : std::uint8_t { TooLong, TooMany, TooSlow };

inline constexpr folium_feature::Templates<StopReasonKind, 3> kStopReasonTemplates{{
    {StopReasonKind::TooLong, "one ran too long"},
    {StopReasonKind::TooMany, "more than {count} scripts ran"},
    {StopReasonKind::TooSlow, "the scripts took more than {count} seconds"},
}};
static_assert(folium_feature::in_kind_order(kStopReasonTemplates));

class StopReason
    : public folium_feature::ErrorBase<StopReason, StopReasonKind, kStopReasonTemplates> {
 public:
  static StopReason of(Kind kind, std::uint64_t count = 0) {
    StopReason r(kind);
    r.count_ = count;
    return r;
  }
  folium_feature::Args args(folium_feature::Translate) const {
    if (kind() == Kind::TooLong) return {};
    return {{"count", folium_feature::number(count_)}};
  }
  friend bool operator==(const StopReason&, const StopReason&) = default;

 private:
  using ErrorBase::ErrorBase;
  std::uint64_t count_ = 0;
};

enum class RunnerNoteKind : std::uint8_t {
  ClickPrint,
  ClickSave,
  ClickLink,
  ClickFocus,
  FormCut,
  Relayouts,
  Stopped,
  TooMuchOutput,
  ScriptFailed,
  ScriptNoted,
  NotRun,
  NotApplied,
  FailedOnOpening,
  FailedOnEdit,
  ImportedNodes,
  ValuesTaken,
  NotEmptied,
  RelayoutFaulted,
  NotValid,
};

// `Stopped` and `TooMuchOutput` count what was left out: the screens say those counts with
// their language's plural forms.
inline constexpr folium_feature::Templates<RunnerNoteKind, 19> kRunnerNoteTemplates{{
    {RunnerNoteKind::ClickPrint,
     "{som} ({activity}): a script may only print when a button is clicked; ignored"},
    {RunnerNoteKind::ClickSave,
     "{som} ({activity}): a script may only save when a button is clicked; ignored"},
    {RunnerNoteKind::ClickLink,
     "{som} ({activity}): a script may only open a link when a button is clicked; ignored"},
    {RunnerNoteKind::ClickFocus,
     "{som} ({activity}): a script may only move the focus when a button is clicked; ignored"},
    {RunnerNoteKind::FormCut,
     "The form has more than {count} objects or 20000 scripted events; its scripts see only "
     "the first ones"},
    {RunnerNoteKind::Relayouts,
     "The form's scripts asked to lay it out again more than {count} times; the form is laid "
     "out once more when they finish"},
    {RunnerNoteKind::Stopped, "The form's scripts were stopped: {reason}; {count} more were skipped"},
    {RunnerNoteKind::TooMuchOutput,
     "The form's scripts produced too much output; {count} more messages were left out"},
    {RunnerNoteKind::ScriptFailed, "{som} ({activity}): {error}"},
    {RunnerNoteKind::ScriptNoted, "{som} ({activity}): {note}"},
    {RunnerNoteKind::NotRun, "The form's scripts could not run: {error}"},
    {RunnerNoteKind::NotApplied, "The form's scripts could not be applied: {error}"},
    {RunnerNoteKind::FailedOnOpening,
     "The form's scripts could not run: its scripts failed unexpectedly ({error})"},
    {RunnerNoteKind::FailedOnEdit, "the form's scripts failed unexpectedly ({error})"},
    {RunnerNoteKind::ImportedNodes, "Imported XFA data: {count} node(s)"},
    {RunnerNoteKind::ValuesTaken, "{count} field value(s) taken from the imported data"},
    {RunnerNoteKind::NotEmptied, "{field}: not emptied by the import: {error}"},
    {RunnerNoteKind::RelayoutFaulted, "laying the form out again failed unexpectedly ({fault})"},
    {RunnerNoteKind::NotValid, "{name}: the value is not valid"},
}};
static_assert(folium_feature::in_kind_order(kRunnerNoteTemplates));

class RunnerNote
    : public folium_feature::ErrorBase<RunnerNote, RunnerNoteKind, kRunnerNoteTemplates> {
 public:
  // A request of a script that only a button's click may make, from another activity.
  static RunnerNote click_only(Kind kind, std::string som, std::string activity) {
    RunnerNote n(kind);
    n.som_ = std::move(som);
    n.activity_ = std::move(activity);
    return n;
  }
  // A bound (`FormCut`, `Relayouts`), a count of what was left out (`TooMuchOutput`) or of
  // what a data import brought (`ImportedNodes`, `ValuesTaken`).
  static RunnerNote counted(Kind kind, std::uint64_t count) {
    RunnerNote n(kind);
    n.count_ = count;
    return n;
  }
  // A script that failed, or that noted what its caps left out.
  static RunnerNote script_failed(std::string som, std::string activity,
                                  folium_js::ScriptError error) {
    RunnerNote n = click_only(Kind::ScriptFailed, std::move(som), std::move(activity));
    n.error_.emplace(std::move(error));
    return n;
  }
  static RunnerNote script_noted(std::string som, std::string activity,
                                 folium_js::ScriptNote note) {
    RunnerNote n = click_only(Kind::ScriptNoted, std::move(som), std::move(activity));
    n.note_.emplace(std::move(note));
    return n;
  }
  // The form's scripts as a whole could not run or be applied (`NotRun`, `NotApplied`,
  // `FailedOnOpening`, `FailedOnEdit`), for the reason an error of the shared shape gives...
  static RunnerNote failed(Kind kind, folium_feature::AnyError cause) {
    RunnerNote n(kind);
    n.cause_.emplace(std::move(cause));
    return n;
  }
  // ...or that a lower layer gave as its English words.
  static RunnerNote failed(Kind kind, std::string words) {
    RunnerNote n(kind);
    n.words_ = std::move(words);
    return n;
  }
  static RunnerNote stopped(StopReason reason, std::uint64_t skipped) {
    RunnerNote n(Kind::Stopped);
    n.reason_ = reason;
    n.count_ = skipped;
    return n;
  }
  // A field an import left uncovered that could not be emptied, with the forms library's
  // refusal said by its own kind.
  static RunnerNote not_emptied(std::string field, folium_feature::AnyError error) {
    RunnerNote n(Kind::NotEmptied);
    n.field_ = std::move(field);
    n.cause_.emplace(std::move(error));
    return n;
  }
  // The alert of a field whose validation failed and whose event has no message of its own.
  static RunnerNote not_valid(std::string field) {
    RunnerNote n(Kind::NotValid);
    n.field_ = std::move(field);
    return n;
  }
  // Laying the form out again after its data changed threw.
  static RunnerNote relayout_faulted(folium_feature::Fault fault) {
    RunnerNote n(Kind::RelayoutFaulted);
    n.fault_ = std::move(fault);
    return n;
  }

  std::uint64_t count() const { return count_; }
  const std::optional<StopReason>& reason() const { return reason_; }

  folium_feature::Args args(folium_feature::Translate translate) const {
    using folium_feature::data;
    using folium_feature::number;
    switch (kind()) {
      case Kind::ClickPrint:
      case Kind::ClickSave:
      case Kind::ClickLink:
      case Kind::ClickFocus:
        return {{"som", data(som_)}, {"activity", data(activity_)}};
      case Kind::FormCut:
      case Kind::Relayouts:
      case Kind::TooMuchOutput:
      case Kind::ImportedNodes:
      case Kind::ValuesTaken:
        return {{"count", number(count_)}};
      case Kind::Stopped:
        return {{"reason", folium_feature::said(reason_, translate)},
                {"count", number(count_)}};
      case Kind::NotEmptied:
        return {{"field", data(field_)},
                {"error", cause_ ? cause_->said(translate) : std::string()}};
      case Kind::RelayoutFaulted: return {{"fault", folium_feature::say(fault_, translate)}};
      case Kind::NotValid: return {{"name", data(field_)}};
      case Kind::ScriptFailed:
        return {{"som", data(som_)},
                {"activity", data(activity_)},
                {"error", folium_feature::said(error_, translate)}};
      case Kind::ScriptNoted:
        return {{"som", data(som_)},
                {"activity", data(activity_)},
                {"note", folium_feature::said(note_, translate)}};
      case Kind::NotRun:
      case Kind::NotApplied:
      case Kind::FailedOnOpening:
      case Kind::FailedOnEdit:
        return {{"error", cause_ ? cause_->said(translate) : words_}};
    }
    return {};
  }
  friend bool operator==(const RunnerNote&, const RunnerNote&) = default;

 private:
  using ErrorBase::ErrorBase;
  std::string som_;
  std::string activity_;
  std::string words_;
  std::uint64_t count_ = 0;
  std::optional<StopReason> reason_;
  std::optional<folium_js::ScriptError> error_;
  std::optional<folium_js::ScriptNote> note_;
  std::optional<folium_feature::AnyError> cause_;
  std::string field_;
  folium_feature::Fault fault_;
};

}  // namespace folium_engine::xfa
