#pragma once
// The 22 interface languages, how a language is found from a code or from the stored
// preference, and the plural rules that pick a translated form for a count. No language
// is ever taken from the environment or the operating system: only the preference counts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace folium_ui::i18n {

namespace catalog {
class Catalog;
}

/// A plural rule: the index of the translated form to use for a count.
using PluralRule = std::size_t (*)(std::uint64_t n);

std::size_t plural_none(std::uint64_t n);
std::size_t plural_one_other(std::uint64_t n);
std::size_t plural_fr(std::uint64_t n);
std::size_t plural_cs(std::uint64_t n);
std::size_t plural_polish(std::uint64_t n);
std::size_t plural_russian(std::uint64_t n);
std::size_t plural_lithuanian(std::uint64_t n);
std::size_t plural_sl(std::uint64_t n);
std::size_t plural_arabic(std::uint64_t n);

/// The number of forms a rule uses: its largest index over the counts 0 to 1000, plus one.
std::size_t plural_forms(PluralRule rule);

/// One interface language. The table entries live for the whole process.
struct LangInfo {
  std::string_view code;          ///< lower-case code used in settings and options
  std::string_view native_name;   ///< the language's own name, for the chooser
  std::string_view catalog_text;  ///< the embedded catalogue; empty for English
  PluralRule plural;
  bool rtl;

  /// The parsed catalogue, parsed on the first call from any thread (concurrent first
  /// calls wait for the one parse) and shared read-only afterwards.
  const catalog::Catalog& catalog() const;

  mutable std::once_flag parsed_once{};
  mutable const catalog::Catalog* parsed = nullptr;  // set once, never freed
};

inline constexpr std::size_t LANGUAGE_COUNT = 22;

/// Every language in chooser order; index 0 is English.
extern const std::array<LangInfo, LANGUAGE_COUNT> LANGUAGES;

/// A reference to one entry of `LANGUAGES`; copyable, compared by identity.
class Lang {
 public:
  /// English.
  constexpr Lang() : info_(&LANGUAGES[0]) {}
  explicit constexpr Lang(const LangInfo& info) : info_(&info) {}

  /// The entry whose code equals `code` ignoring ASCII case; no trimming, no partial match.
  static std::optional<Lang> from_code(std::string_view code);
  /// The language a stored preference selects: "pt"/"pt-br" and "auto", empty or
  /// unknown preferences give Brazilian Portuguese. Never fails.
  static Lang from_pref(std::string_view pref);
  /// The default language (Brazilian Portuguese).
  static Lang fallback();
  static Lang english() { return Lang(); }

  const LangInfo& info() const { return *info_; }
  const LangInfo* operator->() const { return info_; }
  std::string_view code() const { return info_->code; }
  const catalog::Catalog& catalog() const { return info_->catalog(); }
  std::size_t plural(std::uint64_t n) const { return info_->plural(n); }

  friend bool operator==(Lang a, Lang b) { return a.info_ == b.info_; }

 private:
  const LangInfo* info_;
};

/// The stored form of a preference: "auto" for any case of auto, a known code in its
/// canonical spelling, nothing for anything else (the caller keeps its old value).
std::optional<std::string> normalize_pref(std::string_view pref);

/// The calling thread's interface language; English on every new thread.
Lang current();
/// Sets the calling thread's interface language (the UI thread does so every frame).
void set_current(Lang lang);

}  // namespace folium_ui::i18n
