// Reading the settings text back. Every key is judged on its own: a value of the wrong
// type, spelling or range leaves its setting as it was, except the few keys that always
// assign a fixed fall-back. A text that is not JSON changes nothing.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "folium/ui/app.hpp"
#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "ascii_text.hpp"
#include "folium/ui/app/number_text.hpp"
#include "folium/ui/i18n/languages.hpp"

namespace folium_ui {

namespace {

using nlohmann::json;

const json* member(const json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::optional<bool> boolean(const json* v) {
  if (v == nullptr || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::string> string(const json* v) {
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<double> number(const json* v) {
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<std::uint64_t> non_negative_integer(const json* v) {
  if (v == nullptr) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(v->get<std::int64_t>());
  return std::nullopt;
}

// The name of an enumeration value: a string, or an object with that one member and a
// null value.
std::optional<std::string> enum_name(const json* v) {
  if (v == nullptr) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_object() && v->size() == 1 && v->begin().value().is_null()) return v->begin().key();
  return std::nullopt;
}

// A record's members by name from an object, or by position from an array.
std::vector<const json*> record(const json& v, std::initializer_list<std::string_view> names) {
  std::vector<const json*> out;
  if (v.is_object()) {
    for (auto n : names) out.push_back(member(v, n));
  } else if (v.is_array()) {
    std::size_t i = 0;
    for (auto n : names) {
      (void)n;
      out.push_back(i < v.size() ? &v[i] : nullptr);
      ++i;
    }
  } else {
    return {};
  }
  return out;
}

std::optional<RecentFile> read_recent(const json& v) {
  auto m = record(v, {"name", "path", "pages", "size"});
  if (m.empty()) return std::nullopt;
  auto name = string(m[0]);
  auto path = string(m[1]);
  auto pages = non_negative_integer(m[2]);
  auto size = non_negative_integer(m[3]);
  if (!name || !path || !pages || !size) return std::nullopt;
  return RecentFile{*name, *path, *pages, *size};
}

std::optional<sign_ui::DigitalIdEntry> read_digital_id(const json& v) {
  auto m = record(v, {"path", "name", "issuer", "email", "expires", "unusable"});
  if (m.empty()) return std::nullopt;
  sign_ui::DigitalIdEntry e;
  std::string* fields[] = {&e.path, &e.name, &e.issuer, &e.email, &e.expires};
  for (int i = 0; i < 5; ++i) {
    auto s = string(m[i]);
    if (!s) return std::nullopt;
    *fields[i] = std::move(*s);
  }
  if (m[5] != nullptr && !m[5]->is_null()) {
    auto s = string(m[5]);
    if (!s) return std::nullopt;
    e.unusable = std::move(*s);
  }
  return e;
}

std::optional<folium_render::reading::Rgb> byte_triple(const json* v) {
  if (v == nullptr || !v->is_array() || v->size() != 3) return std::nullopt;
  folium_render::reading::Rgb out{};
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = non_negative_integer(&(*v)[i]);
    if (!n || *n > 255) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(*n);
  }
  return out;
}

// The reading colours: {"params": null | parameters}; a record without "params" is null.
std::optional<std::optional<folium_render::reading::ReadingColors>> read_reading_colors(
    const json& v) {
  auto outer = record(v, {"params"});
  if (outer.empty()) return std::nullopt;
  const json* params = outer[0];
  if (params == nullptr || params->is_null())
    return std::optional<folium_render::reading::ReadingColors>{};
  auto m = record(*params, {"text", "background", "only_black", "line_art"});
  if (m.empty()) return std::nullopt;
  auto text = byte_triple(m[0]);
  auto background = byte_triple(m[1]);
  auto only_black = boolean(m[2]);
  auto line_art = boolean(m[3]);
  if (!text || !background || !only_black || !line_art) return std::nullopt;
  folium_render::reading::ReadingColors colors;
  colors.text = *text;
  colors.background = *background;
  colors.only_black = *only_black;
  colors.line_art = *line_art;
  return std::optional(colors);
}

// The first `limit` characters (code points) of UTF-8 text.
std::string first_chars(std::string_view s, std::size_t limit) {
  std::size_t count = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == limit) break;
      ++count;
    }
  }
  return std::string(s.substr(0, i));
}

constexpr std::array<float, 5> kColumnMinimums{120, 110, 60, 80, 100};
constexpr float kColumnMaximum = 4000;

}  // namespace

void FoliumApp::restore(std::string_view text) {
  // The stamps' bytes are left out of the tree: they are read from the text below.
  const json::parser_callback_t skip_stamps = [](int depth, json::parse_event_t event,
                                                 json& parsed) {
    return !(depth == 1 && event == json::parse_event_t::key && parsed == "custom_stamps");
  };
  json root = json::parse(text.begin(), text.end(), skip_stamps, false);
  if (root.is_discarded()) return;
  // Anything but an object: every key counts as missing.
  static const json kEmpty = json::object();
  const json& o = root.is_object() ? root : kEmpty;

  // a: the workspace, and the two panel keys only when it was accepted.
  if (const json* d = member(o, "docking")) {
    // The workspace's reader fills missing members from the default workspace and
    // refuses a layout its checker does not accept; the refusal text is dropped.
    if (auto ws = docking::read_workspace_value(*d)) {
      workspace = std::move(*ws);
      if (auto open = boolean(member(o, "docking_left_open"))) {
        docking_left_open = *open;
      } else {
        const auto panels = workspace.layout.panels();
        docking_left_open = std::ranges::any_of(
            panels, [](const docking::Panel* p) { return *p == docking::Panel::Tools; });
      }
      docking_right.reset();
      if (auto name = enum_name(member(o, "docking_right")))
        docking_right = RightPanel::parse(*name);
    }
  }

  // b: combine columns, both always assigned.
  {
    combine->columns = combine_ui::CombineColumns{};
    const json* cc = member(o, "combine_columns");
    if (cc != nullptr && cc->is_object()) {
      if (const json* order = member(*cc, "order");
          order && order->is_array() && order->size() == 5) {
        std::array<combine_ui::SortKey, 5> keys{};
        unsigned seen = 0;
        bool ok = true;
        for (std::size_t i = 0; i < 5 && ok; ++i) {
          auto name = enum_name(&(*order)[i]);
          auto key = name ? combine_ui::parse_sort_key(*name) : std::nullopt;
          if (!key) {
            ok = false;
            break;
          }
          keys[i] = *key;
          seen |= 1u << static_cast<unsigned>(*key);
        }
        if (ok && seen == 0x1F) combine->columns.order = keys;
      }
      if (const json* widths = member(*cc, "widths");
          widths && widths->is_array() && widths->size() == 5) {
        std::array<float, 5> w{};
        bool ok = true;
        for (std::size_t i = 0; i < 5; ++i) {
          auto n = number(&(*widths)[i]);
          if (!n || !number_text::fits_f32(*n)) {
            ok = false;
            break;
          }
          w[i] = std::clamp(static_cast<float>(*n), kColumnMinimums[i], kColumnMaximum);
        }
        if (ok) combine->columns.widths = w;
      }
    }
  }

  // c, d
  if (auto view = string(member(o, "combine_view"))) {
    if (*view == "list") combine->view = true;
    if (*view == "grid") combine->view = false;
  }
  if (auto zoom = number(member(o, "combine_zoom")); zoom && number_text::fits_f32(*zoom))
    combine->zoom = std::clamp(static_cast<float>(*zoom), 0.6f, 2.0f);

  // e: recent files, all or nothing; files gone from disk are dropped.
  if (const json* r = member(o, "recent"); r && r->is_array()) {
    std::vector<RecentFile> list;
    bool ok = true;
    for (const auto& e : *r) {
      auto file = read_recent(e);
      if (!file) {
        ok = false;
        break;
      }
      list.push_back(std::move(*file));
    }
    if (ok) {
      std::erase_if(list,
                    [this](const RecentFile& f) { return !file_exists || !file_exists(f.path); });
      recent = std::move(list);
    }
  }

  // f, g
  if (auto v = boolean(member(o, "reopen_last_session"))) reopen_last_session = *v;
  {
    last_session = {};
    const json* ls = member(o, "last_session");
    if (ls != nullptr && ls->is_object()) {
      if (const json* files = member(*ls, "files"); files && files->is_array()) {
        for (const auto& f : *files) {
          if (last_session.files.size() == 64) break;
          auto path = string(member(f, "path"));
          if (!path || path->empty()) continue;
          last_session.files.push_back(
              {*path, non_negative_integer(member(f, "page")).value_or(0)});
        }
      }
      last_session.active = string(member(*ls, "active"));
    }
  }

  // h, i
  if (auto v = boolean(member(o, "reload_changed_files"))) reload_changed_files = *v;
  if (const json* p = member(o, "pinned_folders"); p && p->is_array()) {
    std::vector<std::string> folders;
    for (const auto& e : *p) {
      if (folders.size() == 8) break;
      if (!e.is_string()) continue;
      auto clean = folders_ui::clean(e.get_ref<const std::string&>());
      if (!clean || std::ranges::find(folders, *clean) != folders.end()) continue;
      folders.push_back(std::move(*clean));
    }
    pinned->state.folders = std::move(folders);
    pinned->state.listings.clear();
    pinned->state.expanded.clear();
    pinned->state.dirty = true;
  }

  // j to s: display preferences.
  if (const json* t = member(o, "theme")) {
    if (auto pref = theme::theme_preference_from_json(*t)) set_theme_preference(*pref);
  }
  if (auto n = enum_name(member(o, "scroll_speed")))
    if (auto v = scroll_speed::ScrollSpeed::parse(*n)) scroll_speed = *v;
  if (auto n = enum_name(member(o, "animation_effects"))) {
    for (auto value : {motion::AnimationEffects::System, motion::AnimationEffects::On,
                       motion::AnimationEffects::Off})
      if (motion::AnimationEffects(value).name() == *n) animation_effects = value;
  }
  if (auto n = enum_name(member(o, "default_mode")))
    if (auto v = Mode::parse(*n)) default_mode = *v;
  if (auto s = string(member(o, "default_layout")))
    if (auto flags = canvas::parse_display_token(*s)) {
      view_defaults.two_up = flags->first;
      view_defaults.continuous = flags->second;
    }
  if (auto n = enum_name(member(o, "units")))
    if (auto v = units::Unit::parse(*n)) units = *v;
  if (auto v = boolean(member(o, "highlight_fields"))) view_defaults.highlight_fields = *v;
  if (auto v = boolean(member(o, "comments_panel_closed"))) comments_panel_closed = *v;
  if (auto s = string(member(o, "default_zoom")))
    if (auto v = view_defaults.with_zoom(*s)) view_defaults = *v;
  if (auto s = string(member(o, "language")))
    if (auto pref = i18n::normalize_pref(*s)) language = *pref == "auto" ? "pt-br" : *pref;

  // t to y
  if (auto v = boolean(member(o, "flatten_fill_sign"))) flatten_fill_sign = *v;
  if (auto n = number(member(o, "fill_text_size")); n && *n >= 4 && *n <= 300) fill_text_size = *n;
  if (const json* rc = member(o, "reading_colors"))
    if (auto colors = read_reading_colors(*rc)) reading_colors = *colors;
  {
    ui_scale.reset();
    if (auto n = number(member(o, "ui_scale"))) {
      const float f = static_cast<float>(*n);
      if (std::isfinite(f) && f >= 0.5f && f <= 3.0f) ui_scale = f;
    }
  }
  if (auto s = string(member(o, "date_format")))
    (void)folium_engine::dates::set_date_format(session.date_pattern, *s);
  if (auto s = string(member(o, "date_language")))
    (void)folium_engine::dates::set_date_language(session.date_language, std::string_view(*s));

  // z: author
  if (auto s = string(member(o, "author"))) {
    const std::string_view t = ascii::trim(*s);
    if (!t.empty()) comment_prefs.author = first_chars(t, 200);
  }
  // aa: comment styles, element by element; only tools that have an entry.
  if (const json* styles = member(o, "comment_styles"); styles && styles->is_array()) {
    for (const auto& e : *styles) {
      auto tool = string(member(e, "tool"));
      if (!tool || std::ranges::find(comments::kToolIds, *tool) == comments::kToolIds.end())
        continue;
      comments::ToolStyle* style = comment_prefs.style(*tool);
      if (style == nullptr) continue;
      if (const json* c = member(e, "color"))
        if (auto rgb = rgb_triple(*c)) style->color = *rgb;
      if (auto n = number(member(e, "opacity")); n && !std::isnan(*n))
        style->opacity = std::clamp(*n, 0.1, 1.0);
      // The width a tool already has stays (the text box's default of 0 lies below
      // what a user may set and must come back as written).
      if (auto n = number(member(e, "width")); n && !std::isnan(*n) && *n != style->width)
        style->width = std::clamp(*n, 0.5, 12.0);
      if (const json* f = member(e, "fill")) {
        if (f->is_null()) {
          style->fill.reset();
        } else if (auto rgb = rgb_triple(*f)) {
          style->fill = *rgb;
        }
      }
    }
  }
  // ab to ad: the saved signature; the last acceptable key read wins.
  if (const json* s = member(o, "signature"))
    if (auto strokes = fill_sign::strokes_from_json(*s))
      signing->signature = fill_sign::Drawn{std::move(*strokes)};
  if (auto s = string(member(o, "signature_text")); s && !ascii::trim(*s).empty())
    signing->signature = fill_sign::Typed{*s};
  if (const json* s = member(o, "signature_image"))
    if (auto sig = fill_sign::saved_sig_from_json(*s);
        sig && std::holds_alternative<fill_sign::Image>(*sig))
      signing->signature = std::move(*sig);
  // ae, af
  if (const json* s = member(o, "initials"))
    if (auto sig = fill_sign::saved_sig_from_json(*s)) signing->initials = std::move(*sig);
  {
    signing->graphic = sign_ui::GraphicName{};
    if (const json* g = member(o, "sign_graphic"))
      if (auto graphic = sign_ui::sign_graphic_from_json(*g)) signing->graphic = std::move(*graphic);
  }
  // ag: digital IDs, all or nothing.
  if (const json* ids = member(o, "digital_ids"); ids && ids->is_array()) {
    std::vector<sign_ui::DigitalIdEntry> list;
    bool ok = true;
    for (const auto& e : *ids) {
      auto entry = read_digital_id(e);
      if (!entry) {
        ok = false;
        break;
      }
      list.push_back(std::move(*entry));
    }
    if (ok) signing->digital_ids = std::move(list);
  }
  // ah, ai: always assigned.
  {
    // The stamps are read from the text itself: their reader must see repeated members.
    stamps->custom = stamps_ui::decode(text);
    const json* acts = member(o, "actions");
    action_wizard->actions = acts ? actions_ui::decode(*acts) : std::vector<folium_engine::actions::Action>{};
  }
  // aj, ak
  if (auto v = boolean(member(o, "javascript"))) session.javascript_off = !*v;
  if (const json* t = member(o, "trusted");
      t && t->is_array() && std::ranges::all_of(*t, [](const json& e) { return e.is_string(); })) {
    std::vector<folium_sign::x509::Certificate> certs;
    for (const auto& e : *t) {
      const std::string& pem = e.get_ref<const std::string&>();
      auto loaded =
          folium_sign::x509::load_certificates(std::vector<std::uint8_t>(pem.begin(), pem.end()));
      if (!loaded) continue;
      for (auto& c : *loaded) certs.push_back(std::move(c));
    }
    session.set_trusted_certificates(std::move(certs));
  }
}

}  // namespace folium_ui
