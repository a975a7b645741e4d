#include "folium/engine/edit_error.hpp"

#include <string>
#include <type_traits>

#include "overloaded.hpp"

namespace folium_engine {

std::string EditError::message() const {
  using E = EditError;
  return std::visit(
      Overloaded{
          [](const E::NoSuchDocument&) -> std::string { return "no such document"; },
          [](const E::CannotEdit& e) -> std::string {
            return "this document can't be edited: " + e.text;
          },
          [](const E::NotPermitted& e) -> std::string {
            return "the document's security settings don't allow " + std::string(e.action) +
                   "; open it with the owner password to make this change";
          },
          [](const E::Organize& e) -> std::string { return e.error.message(); },
          [](const E::Outline& e) -> std::string { return e.error.message(); },
          [](const E::Annot& e) -> std::string { return e.error.message(); },
          [](const E::Measure& e) -> std::string { return e.error.message(); },
          [](const E::Message& e) -> std::string { return e.text; },
          [](const E::WrongPassword&) -> std::string { return "the password is incorrect"; },
          [](const E::Form& e) -> std::string { return e.error.message(); },
          [](const E::Redact& e) -> std::string { return e.error.message(); },
          [](const E::Print& e) -> std::string {
            return e.source.empty() ? e.error.message() : e.source + ": " + e.error.message();
          },
          [](const E::Accessibility& e) -> std::string { return e.error.message(); },
          [](const E::Data& e) -> std::string { return e.error.message(); },
          [](const E::Editing& e) -> std::string { return e.error.message(); },
          [](const E::Create& e) -> std::string { return e.error.message(); },
          [](const E::WriteFailed& e) -> std::string {
            return "the edited document could not be written: " + e.text;
          },
          [](const E::ReopenFailed& e) -> std::string {
            return "the edited document could not be reopened: " + e.text;
          },
          [](const E::Source& e) -> std::string { return "couldn't use " + e.text; },
          [](const E::NothingToUndo&) -> std::string { return "nothing to undo"; },
          [](const E::NothingToRedo&) -> std::string { return "nothing to redo"; },
          [](const E::Sign& e) -> std::string { return e.error.message(); },
          [](const E::Optimize& e) -> std::string { return e.error.message(); },
          [](const E::Cancelled&) -> std::string { return "cancelled"; },
          [](const E::SignedDocument& e) -> std::string {
            return e.operation +
                   " isn't possible in a signed document: it would rewrite the file and invalidate "
                   "the "
                   "signatures";
          },
          [](const E::SignedNeedsIncremental&) -> std::string {
            return "this document is signed: rewriting it would invalidate its signatures (save it "
                   "incrementally instead)";
          },
          [](const E::Failed& e) -> std::string { return e.text; },
          [](const E::Recognition& e) -> std::string { return e.error.message(); },
      },
      value_);
}

}  // namespace folium_engine
