#pragma once
// A translatable message with at most one argument: the undo and redo labels of edits.
// The user interface looks the template up in its catalogue and fills the translation
// with `said`; everything else shows the English text.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace folium_engine {

class Label {
 public:
  // A fixed text. `text` must have static storage (a literal or a constant table).
  static Label of(std::string_view text);
  // `tmpl` (static storage, such as "Insert pages from {name}") filled with `argument`.
  static Label with(std::string_view tmpl, std::string argument);

  // The English text, argument filled in.
  const std::string& text() const { return text_; }
  // The one argument value; absent for a fixed text.
  const std::optional<std::string>& argument() const { return argument_; }
  // The English source text with its placeholder: the key for translation.
  std::string_view template_text() const { return template_; }

  // `tmpl` (normally the translation of the template) with its first "{...}" replaced by
  // the argument, whatever the placeholder is called. Without an argument, or when the
  // template has no "{" followed later by a "}", the template comes back unchanged.
  std::string said(std::string_view tmpl) const;

  friend bool operator==(const Label&, const Label&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Label& label) {
    return out << label.text_;
  }

 private:
  Label(std::string text, std::optional<std::string> argument, std::string_view tmpl)
      : text_(std::move(text)), argument_(std::move(argument)), template_(tmpl) {}

  std::string text_;
  std::optional<std::string> argument_;
  std::string_view template_;
};

// A fixed-text label: `singular` when `count` is exactly 1, else `plural` (zero included).
// Both texts must have static storage.
Label plural(std::string_view singular, std::string_view plural, std::uint64_t count);

}  // namespace folium_engine
