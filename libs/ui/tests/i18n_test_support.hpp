#pragma once
// Helpers shared by the translation tests: a log capture and a language guard.

#include <string_view>

#include "folium/testing/log_capture.hpp"
#include "folium/ui/i18n/languages.hpp"

namespace i18n_test {

// The binary's one log capture.
using CaptureLogger = folium_testing::CaptureLogger;
inline CaptureLogger& capture() { return folium_testing::captured_log(); }

// Sets the calling thread's language for one test and puts English back afterwards.
class LanguageScope {
 public:
  explicit LanguageScope(std::string_view code) {
    folium_ui::i18n::set_current(*folium_ui::i18n::Lang::from_code(code));
  }
  ~LanguageScope() { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
};

// Puts English back when it goes: the window's frames set the interface language, and
// later tests expect English again.
struct EnglishAfter {
  EnglishAfter() = default;
  EnglishAfter(const EnglishAfter&) = delete;
  EnglishAfter& operator=(const EnglishAfter&) = delete;
  ~EnglishAfter() { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }
};

}  // namespace i18n_test
