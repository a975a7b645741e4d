#pragma once
// The one error of the printing library, with its plain message and the translated one
// the print dialog shows. Layout, spool and writing failures show their own texts.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/error.hpp"

namespace folium_print {

class PrintError {
 public:
  struct NoPages {
    friend bool operator==(const NoPages&, const NoPages&) = default;
  };
  // `n` as typed, `count` the page count.
  struct OutOfRange {
    std::uint64_t n = 0;
    std::uint64_t count = 0;
    friend bool operator==(const OutOfRange&, const OutOfRange&) = default;
  };
  struct NotAPage {
    std::string text;
    friend bool operator==(const NotAPage&, const NotAPage&) = default;
  };
  // A refusal of the sheet layout, shown as it is.
  struct Layout {
    std::string message;
    friend bool operator==(const Layout&, const Layout&) = default;
  };
  // A failure of the print back end, carried as its text.
  struct Spool {
    std::string message;
    friend bool operator==(const Spool&, const Spool&) = default;
  };
  // Writing the print-ready file failed.
  struct Cos {
    folium_cos::CosError error;
    friend bool operator==(const Cos&, const Cos&) = default;
  };
  using Value = std::variant<NoPages, OutOfRange, NotAPage, Layout, Spool, Cos>;

  template <class T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, PrintError>)PrintError(T&& value)
      : value_(std::forward<T>(value)) {}  // NOLINT(google-explicit-constructor)

  const Value& value() const { return value_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }

  // "page 0 is out of range (1–12)".
  std::string message() const;
  // The message through `translate` (English in, translation out), values filled after.
  std::string said(const std::function<std::string(std::string_view)>& translate) const;

  friend bool operator==(const PrintError&, const PrintError&) = default;

 private:
  Value value_;
};

// Fills "{name}" placeholders from `pairs` (placeholder with braces, value); a value is
// never scanned again and an unknown placeholder stays as written.
std::string say(std::string_view templ,
                const std::vector<std::pair<std::string_view, std::string>>& pairs);

// `text` in double quotes, a quote or backslash escaped and tab, CR and LF as \t \r \n.
std::string quoted(std::string_view text);

}  // namespace folium_print
