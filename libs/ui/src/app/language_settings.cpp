// The language settings: the interface's language and the language and pattern of the
// dates the program writes.

#include <nlohmann/json.hpp>

#include "folium/engine/dates.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/settings.hpp"
#include "folium/ui/i18n/languages.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

constexpr Setting kLanguageSettings[] = {
    {.key = "language",
     .fresh = R"("pt-br")",
     .write = [](const FoliumApp& a) { return json(a.prefs.language); },
     // "auto" is kept as the program's own language.
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto text = read::string(s.member("language")))
             if (auto pref = i18n::normalize_pref(*text))
               a.prefs.language = *pref == "auto" ? "pt-br" : *pref;
         }},
    {.key = "date_format",
     .fresh = R"("m/d/yyyy")",
     .write = [](const FoliumApp& a) { return json(a.session.date_pattern.value_or("m/d/yyyy")); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto text = read::string(s.member("date_format")))
             (void)folium_engine::dates::set_date_format(a.session.date_pattern, *text);
         }},
    {.key = "date_language",
     .fresh = "null",
     .write =
         [](const FoliumApp& a) {
           return a.session.date_language ? json(*a.session.date_language) : json(nullptr);
         },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto text = read::string(s.member("date_language")))
             (void)folium_engine::dates::set_date_language(a.session.date_language,
                                                           std::string_view(*text));
         }},
};

}  // namespace

void register_i18n(Registry& registry) { registry.add(kLanguageSettings); }

}  // namespace folium_ui::settings
