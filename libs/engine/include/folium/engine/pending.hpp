/*
 * Plain value types: a label keeps its English text beside the template it came from, and an error
 * pairs a kind with free text that `message()` turns into a sentence.
 */
#pragma once
// Stand-ins for the session's label and error values until their own headers land.
// Only the members the session uses are here.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace folium_engine {

struct Label {
  std::string text;
  std::optional<std::string> argument;
  // Borrowed, not copied: the characters must outlive every copy of the label, as a literal's do.
  const char* template_text = "";
  static Label of(const char* text) { return Label{text, std::nullopt, text}; }
};

struct EditError {
  enum class Kind : std::uint8_t {
    NoSuchDocument,
    CannotEdit,
    WriteFailed,
    ReopenFailed,
    Sign,
    Create,
    SignedNeedsIncremental,
    NothingToUndo,
    Failed,
  };
  Kind kind = Kind::Failed;
  // Follows the colon for CannotEdit, WriteFailed and ReopenFailed; kinds with a fixed sentence
  // ignore it.
  std::string text;
  std::string message() const {
    switch (kind) {
      case Kind::NoSuchDocument: return "no such document";
      case Kind::CannotEdit: return "this document can't be edited: " + text;
      case Kind::WriteFailed: return "the edited document could not be written: " + text;
      case Kind::ReopenFailed: return "the edited document could not be reopened: " + text;
      case Kind::SignedNeedsIncremental:
        return "this document is signed: rewriting it would invalidate its signatures (save it "
               "incrementally instead)";
      case Kind::NothingToUndo: return "nothing to undo";
      // Sign, Create and Failed: `text` is the whole message, so a default-constructed error gives
      // an empty string.
      default: return text;
    }
  }
};

}  // namespace folium_engine
