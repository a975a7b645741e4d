// The language settings: the interface's language and the language and pattern of the
// dates the program writes.

#include <nlohmann/json.hpp>

#include "folium/engine/dates.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/preferences.hpp"
#include "folium/ui/app/settings.hpp"
#include "folium/ui/i18n/languages.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

// Each fresh value is JSON text, which is why the strings carry their own quotes inside the raw
// literals while null stands bare. Every key here needs a binding of the same name in
// bind_languages.
constexpr Key kLanguageKeys[] = {
    {.key = "language", .fresh = R"("pt-br")"},
    {.key = "date_format", .fresh = R"("m/d/yyyy")"},
    {.key = "date_language", .fresh = "null"},
};

}  // namespace

std::span<const Key> language_keys() { return kLanguageKeys; }

// The bindings hold prefs and session by reference, so both must outlive every use the registry
// makes of them.
void bind_languages(Registry& r, Preferences& prefs, folium_engine::Session& session) {
  // "auto" is kept as the program's own language.
  r.bind(
      "language", [&prefs] { return json(prefs.language); },
      [&prefs](const Saved& s) {
        // Text that normalize_pref does not accept, or a member that is no string, leaves the
        // current language in place.
        if (auto text = read::string(s.member("language")))
          if (auto pref = i18n::normalize_pref(*text))
            prefs.language = *pref == "auto" ? "pt-br" : *pref;
      });
  // A session without a pattern is written as "m/d/yyyy", the same text as the key's fresh value.
  r.bind(
      "date_format", [&session] { return json(session.date_pattern.value_or("m/d/yyyy")); },
      [&session](const Saved& s) {
        if (auto text = read::string(s.member("date_format")))
          (void)folium_engine::dates::set_date_format(session.date_pattern, *text);
      });
  // An unset date language is written as null, which keeps it distinct from any named one.
  r.bind(
      "date_language",
      [&session] { return session.date_language ? json(*session.date_language) : json(nullptr); },
      [&session](const Saved& s) {
        if (auto text = read::string(s.member("date_language")))
          (void)folium_engine::dates::set_date_language(session.date_language,
                                                        std::string_view(*text));
      });
}

}  // namespace folium_ui::settings

namespace folium_ui {

// Moves a setting to the new language's default only while it still equals the old language's
// default, so a differing choice survives: with a point as the old default, a chosen comma stays.
// The caller must pass the language being left as `from`.
void follow_language(Preferences& prefs, folium_engine::Session& session, std::string_view from,
                     std::string_view to, units::Unit system_units) {
  const RegionalDefaults old_defaults = regional_defaults(from, system_units);
  const RegionalDefaults new_defaults = regional_defaults(to, system_units);
  if (prefs.units == old_defaults.units) prefs.units = new_defaults.units;
  if (prefs.decimal_comma == old_defaults.decimal_comma) {
    prefs.decimal_comma = new_defaults.decimal_comma;
    // The separator is held in decimals as well as in prefs, and both must change together.
    decimals::set_comma(prefs.decimal_comma);
  }
  // A missing pattern counts as "m/d/yyyy" on both sides, so an unset session matches an old
  // default that has none.
  const std::string_view old_pattern = old_defaults.date_pattern.value_or("m/d/yyyy");
  if (session.date_pattern.value_or("m/d/yyyy") == old_pattern)
    (void)folium_engine::dates::set_date_format(session.date_pattern,
                                                new_defaults.date_pattern.value_or("m/d/yyyy"));
}

}  // namespace folium_ui
