#pragma once
// What a tab keeps of the comment tools between frames: the composer being typed in and
// the pointer gesture with the requests it leaves for the document area.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/ui/comments/geometry.hpp"
#include "folium/ui/text_selection.hpp"

namespace folium_ui::comments {

// The inline editor of a comment's text, floating beside its place on the page. `anchor`
// is in user space: the window's place and, for the kinds that create a comment, the
// comment's. `tip` is a callout's arrow point, `height` an inserted-text caret's, `index`
// the comment whose text `EditText` changes; `focus` asks for the keyboard once.
struct Composer {
  enum class Kind : std::uint8_t { Note, TextBox, Callout, Insert, Replace, EditText };
  Kind kind = Kind::Note;
  std::uint64_t page = 0;
  std::pair<double, double> anchor{};
  std::string text;
  std::pair<double, double> tip{};
  double height = 8;
  std::uint64_t index = 0;
  bool focus = true;
  friend bool operator==(const Composer&, const Composer&) = default;
};

// The text typed for a comment in the Comments list (page, index, text; `focus` asks for
// the keyboard once, when the entry opens).
struct CommentEntry {
  std::uint64_t page = 0;
  std::uint64_t index = 0;
  std::string text;
  bool focus = true;
  friend bool operator==(const CommentEntry& a, const CommentEntry& b) {
    return a.page == b.page && a.index == b.index && a.text == b.text;
  }
};

// What the comments family keeps of a tab, beside the view's selection: the gesture in
// progress, whether Escape cancelled the press still held, where the last secondary
// click and the last attachment click were (page, user point), whether the edit
// waiting was made by a typed-comment tool, and the comment (page, index) whose
// properties are asked for or whose look is to become its tool's default.
struct CommentView {
  // The comment being written in the composer, the quadrilaterals a replace-text comment
  // takes when it posts, and the text typed for a comment in the list.
  std::optional<Composer> composer;
  std::optional<std::vector<canvas::Quad>> replace_quads;
  std::optional<CommentEntry> comment_entry;
  // Whether the Comments list brings the view's selected comment into sight, the page whose
  // newest comment is selected once the waiting edit succeeds, and the comment the control
  // channel asked to be shown (page and index, from 0).
  bool reveal_selection = false;
  std::optional<std::uint64_t> select_new_comment;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> shown_comment;
  std::optional<Gesture> gesture;
  bool cancelled = false;
  std::optional<std::pair<std::uint64_t, UserPoint>> menu_anchor;
  std::optional<std::pair<std::uint64_t, UserPoint>> attach_request;
  bool just_created = false;
  bool selection_from_page = false;

  // The Comments tab's lasting state: the comments whose properties dialog and whose
  // make-default action the inspector serves after drawing the list, the texts of the
  // reply box and of the "Add a comment" box, the search box (shown while present) and
  // its one-shot focus request, the order and the five exclusion lists (a comment whose
  // key is in a list is not listed).
  std::optional<std::pair<std::uint64_t, std::uint64_t>> props_request;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> default_request;
  std::string reply_text;
  std::string comment_text;
  std::optional<std::string> search;
  bool focus_search = false;
  enum class Sort : std::uint8_t { Page, Author, Date, Type, Color };
  Sort sort = Sort::Page;
  std::vector<std::string> hidden_types;
  std::vector<std::string> hidden_authors;
  std::vector<std::string> hidden_statuses;
  std::vector<std::string> hidden_colors;
  std::vector<std::string> hidden_checks;
};

}  // namespace folium_ui::comments
