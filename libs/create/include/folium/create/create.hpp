#pragma once
// New PDF documents from plain text and blank pages, the test that tells what kind of
// file an input is, and the pieces every creation path shares: the page builder, the
// document information and the library's error.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"

namespace folium_create {

using Document = folium_cos::document::Document;
using folium_cos::object::Dict;
using folium_cos::object::ObjRef;

// What an input file holds.
enum class SourceKind : std::uint8_t { Pdf, Image, Text };

// The error of every operation: a plain message, or a message about one input file,
// shown behind the file's name.
class CreateError {
 public:
  enum class Kind : std::uint8_t { Message, File };

  CreateError() = default;
  // A plain message.
  explicit CreateError(std::string message) : text_(std::move(message)) {}
  // A message about the input file `name`.
  static CreateError file(std::string name, std::string message) {
    CreateError e(std::move(message));
    e.kind_ = Kind::File;
    e.name_ = std::move(name);
    return e;
  }

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  const std::string& text() const { return text_; }
  // The text shown to the user: the message, or "{name}: {message}".
  std::string message() const { return kind_ == Kind::File ? name_ + ": " + text_ : text_; }

  friend bool operator==(const CreateError&, const CreateError&) = default;

 private:
  Kind kind_ = Kind::Message;
  std::string name_;
  std::string text_;
};

template <class T>
using Result = std::expected<T, CreateError>;

// The kind of a file from its bytes, else from its name (.txt and .text); nothing for
// anything else.
std::optional<SourceKind> source_kind(std::string_view name, std::string_view bytes);

// The text of a text file: UTF-8 or UTF-16 behind a byte-order mark, plain UTF-8, else
// windows-1254 or windows-1252. Malformed sequences become U+FFFD; never fails.
std::string decode_text(std::string_view bytes);

// Lays `text` out in Helvetica on pages of `width` x `height` points. Compatibility
// characters the font lacks (ligatures such as U+FB01, full-width letters, a letter and a
// combining accent) are written as the letters they stand for (NFKC); the first character
// still left that the standard font cannot draw is refused.
Result<Document> from_text(std::string_view title, std::string_view text, double width,
                           double height, double font_size);
// As `from_text`, with each undrawable character written as [U+XXXX] under a note line;
// gives the number of characters replaced.
Result<std::pair<Document, std::uint64_t>> from_text_escaped(std::string_view title,
                                                             std::string_view text, double width,
                                                             double height, double font_size);
// The layout behind both; checks no characters (undrawable ones become "?").
Result<Document> set_text(std::string_view title, std::string_view text, double width,
                          double height, double font_size);

// A document of `count` empty pages of `width` x `height` points.
Result<Document> blank(double width, double height, std::uint32_t count);

// Appends a page to the document's page tree; `content`, when given, becomes its
// Flate-compressed content stream.
Result<ObjRef> add_page(Document& doc, double width, double height, Dict resources,
                        std::optional<std::string_view> content);

// Writes the document information with `title` and the producer.
void set_title(Document& doc, std::string_view title);

// The name up to its last "." (the whole name without one).
std::string stem(std::string_view name);

}  // namespace folium_create
