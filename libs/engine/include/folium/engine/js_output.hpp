#pragma once
// The output of script runs on its way to the user interface: what scripts showed,
// printed and asked for, and the errors of failed runs. Each open document gathers one.

#include <algorithm>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/feature/any_error.hpp"
#include "folium/js/records.hpp"

namespace folium_engine::js {

// One line of script output: words a script or a document gave, shown as they are, or a note
// of the program's own, kept as its kind and values so that the console says it in the
// user's language. `text()` is the English either way.
class Line {
 public:
  Line() = default;
  Line(std::string text) : text_(std::move(text)) {}  // NOLINT: a script's words convert
  Line(const char* text) : text_(text) {}             // NOLINT
  template <folium_feature::Shaped E>
  static Line note(E said) {
    Line line(folium_feature::say(said));
    line.note_.emplace(std::move(said));
    return line;
  }
  // An error of a type the caller does not name, said in the user's language like a note.
  static Line note(folium_feature::AnyError said) {
    Line line(said.message());
    line.note_.emplace(std::move(said));
    return line;
  }

  const std::string& text() const { return text_; }
  operator const std::string&() const { return text_; }  // NOLINT: read as its English
  const folium_feature::AnyError* note() const { return note_ ? &*note_ : nullptr; }
  // The note through `translate`, or the words as they are.
  std::string said(folium_feature::Translate translate) const {
    return note_ ? note_->said(translate) : text_;
  }
  bool starts_with(std::string_view prefix) const { return text_.starts_with(prefix); }

  friend bool operator==(const Line& a, const Line& b) { return a.text_ == b.text_; }
  friend bool operator==(const Line& a, const std::string& b) { return a.text_ == b; }
  friend bool operator==(const Line& a, const char* b) { return a.text_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const Line& line) { return out << line.text_; }

 private:
  std::string text_;
  std::optional<folium_feature::AnyError> note_;
};

// Lines compared with the English texts they hold.
inline bool operator==(const std::vector<Line>& a, const std::vector<std::string>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const Line& x, const std::string& y) { return x.text() == y; });
}

// The English of each line, for a caller that keeps plain texts.
inline std::vector<std::string> texts_of(std::vector<Line> lines) {
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (auto& l : lines) out.push_back(l.text());
  return out;
}

// Plain texts as lines shown as they are.
inline std::vector<Line> lines_of(std::vector<std::string> texts) {
  std::vector<Line> out;
  out.reserve(texts.size());
  for (auto& t : texts) out.emplace_back(std::move(t));
  return out;
}

struct JsOutput {
  std::vector<Line> messages;                // alerts, in the order shown
  std::vector<Line> console;                 // console lines
  std::vector<folium_js::Request> requests;  // what scripts asked the application to do
  std::vector<Line> errors;                  // errors and notes, shown to the user as errors

  bool empty() const {
    return messages.empty() && console.empty() && requests.empty() && errors.empty();
  }
  // Moves every entry of `other` to the end of the same list here, in order.
  void append(JsOutput other) {
    move_to(messages, other.messages);
    move_to(console, other.console);
    move_to(requests, other.requests);
    move_to(errors, other.errors);
  }

 private:
  template <class T>
  static void move_to(std::vector<T>& to, std::vector<T>& from) {
    to.reserve(to.size() + from.size());
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  }
};

}  // namespace folium_engine::js
