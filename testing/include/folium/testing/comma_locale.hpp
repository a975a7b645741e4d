#pragma once
// A C locale whose decimal mark is a comma, for tests that show a number writer keeps the
// point whatever locale the program runs under. Header-only and free of GoogleTest.

#include <clocale>
#include <optional>
#include <string>

namespace folium_testing {

// Switches LC_NUMERIC to the first installed comma locale while it lives, and back after.
// `active()` is false when the machine has none, so the caller can skip.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale() {
    if (const char* now = std::setlocale(LC_NUMERIC, nullptr)) previous_ = now;
    for (const char* name : {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
      if (std::setlocale(LC_NUMERIC, name)) {
        const std::lconv* conv = std::localeconv();
        if (conv && conv->decimal_point && std::string(conv->decimal_point) == ",") {
          active_ = true;
          return;
        }
      }
    }
    restore();
  }
  ~CommaDecimalLocale() { restore(); }
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool active() const { return active_; }

 private:
  void restore() {
    std::setlocale(LC_NUMERIC, previous_ ? previous_->c_str() : "C");
  }

  std::optional<std::string> previous_;
  bool active_ = false;
};

}  // namespace folium_testing
