// The settings text: one compact JSON object with every member list in byte order (the
// library's objects are ordered maps), built from the application state.

#include <nlohmann/json.hpp>

#include "folium/ui/app.hpp"
#include "folium/ui/actions/action_wizard.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/home/pinned.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/combine/workspace.hpp"

namespace folium_ui {

namespace {

using nlohmann::json;

json rgb(const comments::Rgb& c) { return json::array({c[0], c[1], c[2]}); }

json rgb8(const folium_render::reading::Rgb& c) { return json::array({c[0], c[1], c[2]}); }

std::string_view layout_name(const canvas::ViewDefaults& v) {
  if (v.two_up) return v.continuous ? "two-up" : "two-page";
  return v.continuous ? "continuous" : "single";
}

json session_json(const last_session::LastSession& s) {
  json files = json::array();
  for (const auto& f : s.files) files.push_back(json{{"page", f.page}, {"path", f.path}});
  return json{{"active", s.active ? json(*s.active) : json(nullptr)}, {"files", std::move(files)}};
}

}  // namespace

std::string FoliumApp::persist() const {
  json out = json::object();

  // Trusted certificates as PEM texts.
  json trusted = json::array();
  if (session.trusted)
    for (const auto& c : session.trusted->certificates)
      trusted.push_back(folium_sign::x509::to_pem(c));
  out["trusted"] = std::move(trusted);

  json actions_json = json::array();
  for (const auto& a : action_wizard->actions) actions_json.push_back(actions_ui::to_json(a));
  out["actions"] = std::move(actions_json);
  out["animation_effects"] = std::string(animation_effects.name());
  out["author"] = comment_prefs.author;

  json order = json::array();
  for (auto key : combine->columns.order)
    order.push_back(std::string(combine_ui::sort_key_name(key)));
  json widths = nullptr;
  if (combine->columns.widths) {
    widths = json::array();
    for (float w : *combine->columns.widths) widths.push_back(static_cast<double>(w));
  }
  out["combine_columns"] = json{{"order", std::move(order)}, {"widths", std::move(widths)}};
  out["combine_view"] = combine->view ? "list" : "grid";
  out["combine_zoom"] = static_cast<double>(combine->zoom);

  json styles = json::array();
  for (const auto& s : comment_prefs.styles) {
    styles.push_back(json{{"tool", s.tool},
                          {"color", rgb(s.color)},
                          {"opacity", s.opacity},
                          {"width", s.width},
                          {"fill", s.fill ? rgb(*s.fill) : json(nullptr)}});
  }
  out["comment_styles"] = std::move(styles);
  out["comments_panel_closed"] = comments_panel_closed;

  json stamps = json::array();
  for (const auto& s : this->stamps->custom) stamps.push_back(stamps_ui::to_json(s));
  out["custom_stamps"] = std::move(stamps);

  out["date_format"] = session.date_pattern.value_or("m/d/yyyy");
  out["date_language"] = session.date_language ? json(*session.date_language) : json(nullptr);
  out["default_layout"] = std::string(layout_name(view_defaults));
  out["default_mode"] = std::string(default_mode.name());
  out["default_zoom"] = view_defaults.zoom_name();

  // IDs of the system's certificate stores are listed again at run time; only the file
  // path and display texts of an ID file are kept, never a password or key.
  json ids = json::array();
  for (const auto& id : signing->digital_ids) {
    if (id.in_system_store()) continue;
    json e{{"path", id.path},
           {"name", id.name},
           {"issuer", id.issuer},
           {"email", id.email},
           {"expires", id.expires}};
    if (id.unusable) e["unusable"] = *id.unusable;
    ids.push_back(std::move(e));
  }
  out["digital_ids"] = std::move(ids);

  out["docking"] = docking::to_json(workspace);
  out["docking_left_open"] = docking_left_open;
  out["docking_right"] = docking_right ? json(std::string(docking_right->name())) : json(nullptr);
  out["fill_text_size"] = fill_text_size;
  out["flatten_fill_sign"] = flatten_fill_sign;
  out["highlight_fields"] = view_defaults.highlight_fields;
  out["initials"] = signing->initials ? fill_sign::to_json(*signing->initials) : json(nullptr);
  out["javascript"] = !session.javascript_off;
  out["language"] = language;

  if (!reopen_last_session) {
    out["last_session"] = nullptr;
  } else if (stored_session && stored_session_current) {
    out["last_session"] = session_json(*stored_session);
  } else {
    out["last_session"] = session_json(open_session());
  }

  json pinned = json::array();
  for (const auto& f : this->pinned->state.folders) pinned.push_back(f);
  out["pinned_folders"] = std::move(pinned);

  json params = nullptr;
  if (reading_colors) {
    params = json{{"background", rgb8(reading_colors->background)},
                  {"line_art", reading_colors->line_art},
                  {"only_black", reading_colors->only_black},
                  {"text", rgb8(reading_colors->text)}};
  }
  out["reading_colors"] = json{{"params", std::move(params)}};

  json recent_json = json::array();
  for (const auto& r : recent)
    recent_json.push_back(
        json{{"name", r.name}, {"path", r.path}, {"pages", r.pages}, {"size", r.size}});
  out["recent"] = std::move(recent_json);
  out["reload_changed_files"] = reload_changed_files;
  out["reopen_last_session"] = reopen_last_session;
  out["scroll_speed"] = std::string(scroll_speed.name());
  out["sign_graphic"] = sign_ui::to_json(signing->graphic);

  // The saved signature is split over three keys by its kind.
  out["signature"] = nullptr;
  out["signature_text"] = nullptr;
  out["signature_image"] = nullptr;
  if (signing->signature) {
    if (const auto* d = std::get_if<fill_sign::Drawn>(&*signing->signature))
      out["signature"] = fill_sign::strokes_to_json(d->strokes);
    if (const auto* t = std::get_if<fill_sign::Typed>(&*signing->signature)) out["signature_text"] = t->text;
    if (std::holds_alternative<fill_sign::Image>(*signing->signature))
      out["signature_image"] = fill_sign::to_json(*signing->signature);
  }

  out["theme"] = theme::to_json(theme);
  out["ui_scale"] = ui_scale ? json(static_cast<double>(*ui_scale)) : json(nullptr);
  out["units"] = std::string(units.name());

  // Text that is not valid UTF-8 (a file name, say) is written with replacement
  // characters rather than failing the whole save.
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace folium_ui
