// Fill & Sign's settings: the text size, flattening on save, and the saved signature
// and initials. The signature is split over three keys by its kind; reading back, the
// last acceptable key wins.

#include <nlohmann/json.hpp>

#include "ascii_text.hpp"
#include "folium/ui/app/settings.hpp"
#include "folium/ui/fill_sign/family.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

fill_sign::FillSignState& state_of(FoliumApp& app) { return fill_sign_of(app).state(); }
const fill_sign::FillSignState& state_of(const FoliumApp& app) { return fill_sign_of(app).state(); }

template <class Kind>
const Kind* signature_of(const FoliumApp& app) {
  const auto& signature = state_of(app).signature;
  return signature ? std::get_if<Kind>(&*signature) : nullptr;
}

constexpr Setting kFillSignSettings[] = {
    {.key = "flatten_fill_sign",
     .fresh = "false",
     .write = [](const FoliumApp& a) { return json(preferences_of(a).flatten_fill_sign); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto v = read::boolean(s.member("flatten_fill_sign")))
             preferences_of(a).flatten_fill_sign = *v;
         }},
    {.key = "fill_text_size",
     .fresh = "10.0",
     .write = [](const FoliumApp& a) { return json(preferences_of(a).fill_text_size); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto n = read::number(s.member("fill_text_size")); n && *n >= 4 && *n <= 300)
             preferences_of(a).fill_text_size = *n;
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
               state_of(a).signature = fill_sign::Drawn{std::move(*strokes)};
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
           if (auto text = read::string(s.member("signature_text"));
               text && !ascii::trim(*text).empty())
             state_of(a).signature = fill_sign::Typed{*text};
         }},
    {.key = "signature_image",
     .fresh = "null",
     .write =
         [](const FoliumApp& a) {
           return signature_of<fill_sign::Image>(a) ? fill_sign::to_json(*state_of(a).signature)
                                                    : json(nullptr);
         },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (const json* v = s.member("signature_image"))
             if (auto sig = fill_sign::saved_sig_from_json(*v);
                 sig && std::holds_alternative<fill_sign::Image>(*sig))
               state_of(a).signature = std::move(*sig);
         }},
    {.key = "initials",
     .fresh = "null",
     .write =
         [](const FoliumApp& a) {
           return state_of(a).initials ? fill_sign::to_json(*state_of(a).initials) : json(nullptr);
         },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (const json* v = s.member("initials"))
             if (auto sig = fill_sign::saved_sig_from_json(*v))
               state_of(a).initials = std::move(*sig);
         }},
};

}  // namespace

void register_fill_sign(Registry& registry) { registry.add(kFillSignSettings); }

}  // namespace folium_ui::settings
