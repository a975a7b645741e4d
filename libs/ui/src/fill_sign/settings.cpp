// Fill & Sign's settings: the text size, flattening on save, and the saved signature
// and initials. The signature is split over three keys by its kind; reading back, the
// last acceptable key wins.

#include <nlohmann/json.hpp>

#include "look/ascii_text.hpp"
#include "folium/ui/shared/settings_registry.hpp"
#include "folium/ui/fill_sign/family.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

// Null means either no signature at all or one of another kind. The variant holds a single kind,
// so at most one of the three signature keys is written as non-null. The pointer looks into the
// state and is good only until the signature is replaced.
template <class Kind>
const Kind* signature_of(const fill_sign::FillSignState& state) {
  return state.signature ? std::get_if<Kind>(&*state.signature) : nullptr;
}

// These names must match the ones bound in FillSign::register_settings, where a key's name is also
// what its reader looks up.
constexpr Key kFillSignKeys[] = {
    {.key = "flatten_fill_sign", .fresh = "false"}, {.key = "fill_text_size", .fresh = "10.0"},
    {.key = "signature", .fresh = "null"},          {.key = "signature_text", .fresh = "null"},
    {.key = "signature_image", .fresh = "null"},    {.key = "initials", .fresh = "null"},
};

}  // namespace

std::span<const Key> fill_sign_keys() { return kFillSignKeys; }

}  // namespace folium_ui::settings

namespace folium_ui::fill_sign {

// The bindings keep `this` and a reference to prefs, so both must outlive the registry's use of
// them.
void FillSign::register_settings(settings::Registry& r, Preferences& prefs) {
  using nlohmann::json;
  using settings::Saved;
  using settings::signature_of;
  namespace read = settings::read;
  settings::bind_flag(r, "flatten_fill_sign", prefs.flatten_fill_sign);
  r.bind(
      "fill_text_size", [&prefs] { return json(prefs.fill_text_size); },
      [&prefs](const Saved& s) {
        // Both ends are included, and a size outside them is ignored, not clamped: 3.5 leaves the
        // current size in place.
        if (auto n = read::number(s.member("fill_text_size")); n && *n >= 4 && *n <= 300)
          prefs.fill_text_size = *n;
      });
  r.bind(
      "signature",
      [this] {
        const auto* d = signature_of<Drawn>(state_);
        return d ? strokes_to_json(d->strokes) : json(nullptr);
      },
      [this](const Saved& s) {
        // Strokes that don't parse leave the signature as it was.
        if (const json* v = s.member("signature"))
          if (auto strokes = strokes_from_json(*v)) state_.signature = Drawn{std::move(*strokes)};
      });
  r.bind(
      "signature_text",
      [this] {
        const auto* t = signature_of<Typed>(state_);
        return t ? json(t->text) : json(nullptr);
      },
      [this](const Saved& s) {
        // Text of blanks alone is refused, but accepted text is stored untrimmed.
        if (auto text = read::string(s.member("signature_text"));
            text && !ascii::trim(*text).empty())
          state_.signature = Typed{*text};
      });
  r.bind(
      "signature_image",
      [this] { return signature_of<Image>(state_) ? to_json(*state_.signature) : json(nullptr); },
      [this](const Saved& s) {
        // saved_sig_from_json can yield other kinds, so the check keeps this key to images.
        if (const json* v = s.member("signature_image"))
          if (auto sig = saved_sig_from_json(*v); sig && std::holds_alternative<Image>(*sig))
            state_.signature = std::move(*sig);
      });
  r.bind(
      "initials", [this] { return state_.initials ? to_json(*state_.initials) : json(nullptr); },
      [this](const Saved& s) {
        // Initials have a single key, so any kind that parses is taken.
        if (const json* v = s.member("initials"))
          if (auto sig = saved_sig_from_json(*v)) state_.initials = std::move(*sig);
      });
}

}  // namespace folium_ui::fill_sign
