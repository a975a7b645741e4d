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

// Runs `step` on the document `doc` of `session` and appends one line to `notes`. Gives
// the id of the document that replaced `doc` (reducing the file size reopens it; the old
// id is then gone), else nothing. An edit that fails is reported in its line ("{title}:
// {message}") and the step still succeeds, so the action goes on; recognition, field
// detection and scripts return their operation's error and add no line; a script that
// raises an error succeeds with the error in its line.
std::expected<std::optional<DocId>, EditError> apply_step(Session& session, DocId doc,
                                                          const Step& step,
                                                          std::vector<std::string>& notes);

}  // namespace folium_engine::actions
