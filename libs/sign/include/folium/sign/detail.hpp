#pragma once
// The sentences of a signature's validation details, kept as English templates with their
// arguments so that the screens can say them in the user's language.

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace folium_sign::pdf {

// One sentence of a signature's details: an English template, the key under which the
// screens translate it, with what fills its "{}".
struct Detail {
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };
  // Static English texts, each translated on its own and joined with ", ".
  struct List {
    std::vector<std::string_view> texts;
    friend bool operator==(const List&, const List&) = default;
  };
  // One text: an error message or a formatted value; both fill alike.
  struct One {
    std::string text;
    bool is_error = false;
    friend bool operator==(const One&, const One&) = default;
  };
  struct Two {
    std::string first;
    std::string second;
    friend bool operator==(const Two&, const Two&) = default;
  };
  using Args = std::variant<None, List, One, Two>;

  std::string text;  // the sentence in English
  Args args;
  std::string_view template_text;

  static Detail of(std::string_view template_text, Args args);
  static Detail plain(std::string_view template_text);
  // The sentence in the language of `translate`, a function from English to the translation.
  std::string said(const std::function<std::string(std::string_view)>& translate) const;

  friend bool operator==(const Detail&, const Detail&) = default;
};

// The translator that leaves English as it is.
std::string in_english(std::string_view text);

}  // namespace folium_sign::pdf
