// Fill & Sign's settings: the text size, flattening on save, and the saved signature
// and initials. The signature is split over three keys by its kind; reading back, the
// last acceptable key wins.

#include <nlohmann/json.hpp>

#include "ascii_text.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/app/settings.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

// Gives a pointer into the app's own signature, or null when none is set or it holds another kind.
// Assigning a new signature ends the pointer's use, so the writers below read through it at once.
template <class Kind>
const Kind* signature_of(const FoliumApp& app) {
  return app.signing->signature ? std::get_if<Kind>(&*app.signing->signature) : nullptr;
}

// The three signature keys share one variant: each writer gives null unless its own kind is held.
// Their readers assign the same field, so the order in which they run decides the result when
// several keys hold a value.
constexpr Setting kFillSignSettings[] = {
    {.key = "flatten_fill_sign",
     .fresh = "false",
     .write = [](const FoliumApp& a) { return json(a.prefs.flatten_fill_sign); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto v = read::boolean(s.member("flatten_fill_sign")))
             a.prefs.flatten_fill_sign = *v;
         }},
    {.key = "fill_text_size",
     .fresh = "10.0",
     .write = [](const FoliumApp& a) { return json(a.prefs.fill_text_size); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           // Both ends are included: 4 and 300 are taken, while 3.9 or 301 leaves the present size
           // alone.
           if (auto n = read::number(s.member("fill_text_size")); n && *n >= 4 && *n <= 300)
             a.prefs.fill_text_size = *n;
         }},
    {.key = "signature",
     .fresh = "null",
     .write =
         [](const FoliumApp& a) {
           const auto* d = signature_of<fill_sign::Drawn>(a);
           return d ? fill_sign::strokes_to_json(d->strokes) : json(nullptr);
         },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (const json* v = s.member("signature"))
             if (auto strokes = fill_sign::strokes_from_json(*v))
               a.signing->signature = fill_sign::Drawn{std::move(*strokes)};
         }},
    {.key = "signature_text",
     .fresh = "null",
     .write =
         [](const FoliumApp& a) {
           const auto* t = signature_of<fill_sign::Typed>(a);
           return t ? json(t->text) : json(nullptr);
         },
     .read =
         [](FoliumApp& a, const Saved& s) {
           // Trimming serves the emptiness test alone: a text of blanks is refused, but an
           // accepted one is kept with its outer spaces.
           if (auto text = read::string(s.member("signature_text"));
               text && !ascii::trim(*text).empty())
             a.signing->signature = fill_sign::Typed{*text};
         }},
    {.key = "signature_image",
     .fresh = "null",
     .write =
         [](const FoliumApp& a) {
           return signature_of<fill_sign::Image>(a) ? fill_sign::to_json(*a.signing->signature)
                                                    : json(nullptr);
         },
     .read =
         [](FoliumApp& a, const Saved& s) {
           // The parser can return other kinds than an image, so the kind is checked before the
           // signature is replaced.
           if (const json* v = s.member("signature_image"))
             if (auto sig = fill_sign::saved_sig_from_json(*v);
                 sig && std::holds_alternative<fill_sign::Image>(*sig))
               a.signing->signature = std::move(*sig);
         }},
    {.key = "initials",
     .fresh = "null",
     .write =
         [](const FoliumApp& a) {
           // Initials need one key, since the kind travels inside the JSON and the reader takes
           // whichever kind the parser returns.
           return a.signing->initials ? fill_sign::to_json(*a.signing->initials) : json(nullptr);
         },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (const json* v = s.member("initials"))
             if (auto sig = fill_sign::saved_sig_from_json(*v))
               a.signing->initials = std::move(*sig);
         }},
};

}  // namespace

void register_forms(Registry& registry) { registry.add(kFillSignSettings); }

}  // namespace folium_ui::settings
