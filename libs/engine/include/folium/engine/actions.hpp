#pragma once
// Guided actions: named lists of steps that the Action Wizard runs over batches of files.
// A step is one of twelve kinds; every setting but the text of five kinds is fixed by the
// kind. `apply_step` runs one step on one open document of a session and writes one line
// of report text; it keeps no state and runs on the thread that owns the session.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/edit_error.hpp"

namespace folium_engine {
class Session;
}

namespace folium_engine::actions {

// The kinds, numbered as saved actions have always numbered them (not the picker's order).
enum class Kind : std::uint8_t {
  RecognizeText,
  ReduceFileSize,
  RemoveHiddenInformation,
  Sanitize,
  FlattenComments,
  FlattenFields,
  AddWatermark,
  AddFooter,
  AddHeader,
  SetTitle,
  DetectFormFields,
  RunJavascript,
};

struct Step {
  Kind kind = Kind::RecognizeText;
  // The watermark, header or footer text, the title or the script; always empty for the
  // kinds without a text.
  std::string text;

  // One step of every kind with an empty text, in the step picker's order (the header
  // before the footer).
  static std::vector<Step> all();
  // The step whose id is `id`, byte for byte; it keeps `text` only when its kind has one.
  // Nothing for an unknown id.
  static std::optional<Step> from_id(std::string_view id, std::string_view text);

  // The saved form's id, e.g. "add_footer".
  std::string_view id() const;
  // The English title users see and report lines begin with, e.g. "Add footer".
  std::string_view title() const;
  // Whether the kind carries a text.
  bool has_text() const;

  friend bool operator==(const Step&, const Step&) = default;
};

struct Action {
  std::string name;
  std::string description;
  std::vector<Step> steps;
  bool built_in = false;  // one of the five the program brings
  friend bool operator==(const Action&, const Action&) = default;
};

// The five built-in actions, always in the same order, each flagged built-in.
std::vector<Action> builtin();

// What one step did to one file, as data: the interface words it in the user's language,
// and whether the file's run did its work is `failed()`, never a reading of the words.
struct StepNote {
  enum class What : std::uint8_t {
    Done,          // the step's edit went through
    Recognized,    // `count` words recognised
    FieldsFound,   // `count` fields detected
    Reduced,       // the file went from `before` to `after` bytes
    ScriptRaised,  // the script raised `script_error` (the script's own words)
    EditFailed,    // the edit was refused with `error`
  };
  Kind step = Kind::RecognizeText;
  What what = What::Done;
  std::uint64_t count = 0;
  std::uint64_t before = 0;
  std::uint64_t after = 0;
  std::string script_error;
  std::optional<EditError> error;

  // Whether the step did not do its work on the file: a refused edit or a raised script.
  bool failed() const { return what == What::ScriptRaised || what == What::EditFailed; }
  // The note in English, e.g. "Recognize text: 12 words", for logs and tests.
  std::string text() const;
};

// Runs `step` on the document `doc` of `session` and appends one note to `notes`. Gives
// the id of the document that replaced `doc` (reducing the file size reopens it; the old
// id is then gone), else nothing. An edit that fails is reported in its note (EditFailed)
// and the step still succeeds, so the action goes on; recognition, field detection and
// scripts return their operation's error and add no note; a script that raises an error
// succeeds with the error in its note.
std::expected<std::optional<DocId>, EditError> apply_step(Session& session, DocId doc,
                                                          const Step& step,
                                                          std::vector<StepNote>& notes);

}  // namespace folium_engine::actions
