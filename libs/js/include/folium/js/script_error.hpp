#pragma once
// Why an XFA script did not run to its end, and the notes a script's run gives on its own
// caps: kinds and their values, said through the tables below so that the script output
// shows them in the user's language. `message()` gives the English for logs, probes and
// tests. What the JavaScript engine said of a failing script is kept as it is, inside the
// `Failed` kind: the engine's words are not ours to translate. The FormCalc interpreter's
// errors are ours: `Failed` carries them typed (folium/js/formcalc_error.hpp), said through
// their own table.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"
#include "folium/js/formcalc_error.hpp"

namespace folium_js {

enum class ScriptErrorKind : std::uint8_t {
  Failed,
  SourceTooLong,
  TooLongToRun,
  NestedTooDeeply,
  EngineMissing,
  EngineNotStarted,
  EngineOutOfTurn,
  EngineSlowStart,
  EngineStopped,
  InternalError,
  Abandoned,
  LoopLimit,
  RecursionLimit,
  MemoryLimit,
  Uncaught,
};

inline constexpr folium_feature::Templates<ScriptErrorKind, 15> kScriptErrorTemplates{{
    folium_feature::carried_row(ScriptErrorKind::Failed),
    {ScriptErrorKind::SourceTooLong, "the script is too long ({size} KiB; the limit is {limit} KiB)"},
    {ScriptErrorKind::TooLongToRun, "the script is too long to run"},
    {ScriptErrorKind::NestedTooDeeply, "the script is nested too deeply to run safely"},
    {ScriptErrorKind::EngineMissing, "the script engine could not be loaded"},
    {ScriptErrorKind::EngineNotStarted, "the script engine could not start: {reason}"},
    {ScriptErrorKind::EngineOutOfTurn, "the script engine answered out of turn"},
    {ScriptErrorKind::EngineSlowStart, "the script engine took longer than {seconds} s to start"},
    {ScriptErrorKind::EngineStopped, "the script engine stopped with an internal error"},
    {ScriptErrorKind::InternalError, "the script stopped with an internal error"},
    {ScriptErrorKind::Abandoned, "the script ran longer than {seconds} s and was abandoned"},
    {ScriptErrorKind::LoopLimit,
     "RuntimeLimitError: reached the maximum number of iteration loops on this execution"},
    {ScriptErrorKind::RecursionLimit,
     "RuntimeLimitError: reached the maximum number of recursive calls on this execution"},
    {ScriptErrorKind::MemoryLimit, "RuntimeLimitError: the script needed more than 64 MiB of memory"},
    {ScriptErrorKind::Uncaught, "uncaught exception"},
}};
static_assert(folium_feature::in_kind_order(kScriptErrorTemplates));

class ScriptError
    : public folium_feature::ErrorBase<ScriptError, ScriptErrorKind, kScriptErrorTemplates> {
 public:
  // What the engine said of the script, kept whole.
  static ScriptError failed(std::string words) { return with(Kind::Failed, std::move(words)); }
  // The FormCalc interpreter's error, read as its English and said in the user's language.
  static ScriptError failed(formcalc::FormCalcError error) {
    ScriptError e = with(Kind::Failed, error.message());
    e.formcalc_.emplace(std::move(error));
    return e;
  }
  static ScriptError source_too_long(std::uint64_t kib, std::uint64_t limit_kib) {
    ScriptError e(Kind::SourceTooLong);
    e.size_ = kib;
    e.limit_ = limit_kib;
    return e;
  }
  // `reason`: the system's words for a refused thread start.
  static ScriptError not_started(std::string reason) {
    return with(Kind::EngineNotStarted, std::move(reason));
  }
  // `seconds` as shown, e.g. "10" or "3.0".
  static ScriptError timed(Kind kind, std::string seconds) { return with(kind, std::move(seconds)); }

  const std::string& text() const { return text_; }
  const std::optional<formcalc::FormCalcError>& formcalc() const { return formcalc_; }

  folium_feature::Args args(folium_feature::Translate translate) const {
    switch (kind()) {
      case Kind::Failed:
        if (formcalc_) return {{"error", folium_feature::say(*formcalc_, translate)}};
        return {{"error", text_}};
      case Kind::SourceTooLong:
        return {{"size", folium_feature::number(size_)}, {"limit", folium_feature::number(limit_)}};
      case Kind::EngineNotStarted:
        return {{"reason", text_}};
      case Kind::EngineSlowStart:
      case Kind::Abandoned:
        return {{"seconds", text_}};
      default:
        return {};
    }
  }

  // Read as its English, as the texts it replaced were.
  operator std::string() const { return message(); }  // NOLINT
  friend bool operator==(const ScriptError&, const ScriptError&) = default;

 private:
  using ErrorBase::ErrorBase;
  static ScriptError with(Kind kind, std::string text) {
    ScriptError e(kind);
    e.text_ = std::move(text);
    return e;
  }
  std::string text_;
  std::optional<formcalc::FormCalcError> formcalc_;
  std::uint64_t size_ = 0;
  std::uint64_t limit_ = 0;
};

// What a script's run left out or cut to stay within its caps.
enum class ScriptNoteKind : std::uint8_t {
  ResultCut,
  ChangesLeftOut,
  MessagesLeftOut,
  ConsoleLeftOut,
  ValuesCut,
};

inline constexpr folium_feature::Templates<ScriptNoteKind, 5> kScriptNoteTemplates{{
    {ScriptNoteKind::ResultCut, "the script's result was longer than {limit} characters; it was cut"},
    {ScriptNoteKind::ChangesLeftOut,
     "the script made more than {limit} changes; {count} more were left out"},
    {ScriptNoteKind::MessagesLeftOut,
     "the script showed more than {limit} messages; {count} more were left out"},
    {ScriptNoteKind::ConsoleLeftOut,
     "the script printed more than {limit} console lines; {count} more were left out"},
    {ScriptNoteKind::ValuesCut,
     "the script set {count} value(s) longer than {limit} characters; they were cut"},
}};
static_assert(folium_feature::in_kind_order(kScriptNoteTemplates));

class ScriptNote
    : public folium_feature::ErrorBase<ScriptNote, ScriptNoteKind, kScriptNoteTemplates> {
 public:
  // A cap (`limit`) and how many it left out or cut (`count`; unused by `ResultCut`).
  static ScriptNote of(Kind kind, std::uint64_t limit, std::uint64_t count = 0) {
    ScriptNote n(kind);
    n.limit_ = limit;
    n.count_ = count;
    return n;
  }
  folium_feature::Args args(folium_feature::Translate) const {
    if (kind() == Kind::ResultCut) return {{"limit", folium_feature::number(limit_)}};
    return {{"limit", folium_feature::number(limit_)}, {"count", folium_feature::number(count_)}};
  }

  operator std::string() const { return message(); }  // NOLINT: read as its English
  friend bool operator==(const ScriptNote&, const ScriptNote&) = default;

 private:
  using ErrorBase::ErrorBase;
  std::uint64_t limit_ = 0;
  std::uint64_t count_ = 0;
};

// Notes compared with the English texts they say.
inline bool operator==(const std::vector<ScriptNote>& a, const std::vector<std::string>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const ScriptNote& x, const std::string& y) { return x.message() == y; });
}

}  // namespace folium_js
