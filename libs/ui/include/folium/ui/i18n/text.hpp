#pragma once
// A sentence the window tells the user, in the interface language. Only a constant English
// text of the program converts to one (its translation is looked up where it is shown), a
// template of the program is filled with values, and an error value is said through
// `describe`; a string built at run time does not convert, so a library's English message
// or words read from a file cannot reach a notice untranslated.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "folium/feature/kinds.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui::i18n {

class Text {
 public:
  // `consteval`: a text computed at run time cannot pass for one of the program's own.
  consteval Text(const char* english) : english_(english) {}
  consteval Text(std::string_view english) : english_(english) {}

  /// `templ` translated, then its {name} slots filled; the values are shown as they are.
  static Text filled(Text templ, std::span<const Arg> args) {
    return Text(templ.english_, fmt(t(templ.english_), args));
  }
  static Text filled(Text templ, std::initializer_list<Arg> args) {
    return filled(templ, std::span<const Arg>(args.begin(), args.size()));
  }
  /// Words taken from a document (a script's alert, a field's name) shown as they are: never
  /// looked up in a catalogue, never scanned for placeholders, at most 200 characters.
  static Text quoting(std::string_view document_words) {
    return Text(std::string_view(), folium_feature::data(document_words));
  }
  /// Words the screens already put in the interface language from translated templates
  /// (`t`, `fmt`, `trn`), such as a worker's report; nothing else belongs here.
  static Text already_translated(std::string words) {
    return Text(std::string_view(), std::move(words));
  }
  /// An error value in the user's words, through `describe` (folium/ui/i18n/describe.hpp).
  template <class E>
  static Text of(const E& error);

  /// The words to show.
  std::string shown() const { return said_ ? *said_ : std::string(t(english_)); }
  /// The English text or template it was made from; empty for an error's words. For logs and
  /// tests, never for the screen.
  std::string_view english() const { return english_; }

 private:
  Text(std::string_view english, std::string said) : english_(english), said_(std::move(said)) {}

  std::string_view english_;
  std::optional<std::string> said_;
};

}  // namespace folium_ui::i18n
