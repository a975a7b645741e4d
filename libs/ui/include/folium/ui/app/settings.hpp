#pragma once
// The settings kept between runs, by registration: each family lists its keys in a table
// in its own folder (key, fresh value, how a session alone reads it) and binds each key's
// writer and reader to its own state when the application is made; `FoliumApp::persist`
// writes, and `FoliumApp::restore` reads back, by one loop over the application's
// registry. Readers judge their key on its own and leave the state as it was for a value
// of the wrong type, spelling or range, except where a setting always assigns a fall-back.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme_names.hpp"

namespace folium_ui {
struct Preferences;
class CustomStamps;
namespace canvas {
struct ViewDefaults;
}  // namespace canvas
namespace comments {
struct CommentPrefs;
}  // namespace comments
}  // namespace folium_ui

namespace folium_render::reading {
struct ReadingColors;
}  // namespace folium_render::reading

namespace folium_engine {
class Session;
}

namespace folium_ui::settings {

// The settings text being read back.
class Saved {
 public:
  // `root` is the parsed text (an object, or else every key counts as missing).
  Saved(const nlohmann::json& root, std::string_view text) : root_(root), text_(text) {}
  // The member `key` of the text's object; null when missing.
  const nlohmann::json* member(std::string_view key) const;
  // The whole text, for the readers that must see members the parsed tree keeps once.
  std::string_view text() const { return text_; }

 private:
  const nlohmann::json& root_;
  std::string_view text_;
};

// A setting as every application has it: its key, what a fresh state writes and how a
// session alone reads it.
struct Key {
  std::string_view key;
  // What a fresh state writes, as JSON text; empty where the value is made elsewhere (a
  // family's own default maker, or the machine: the user's name, the locale's units).
  std::string_view fresh;
  // Read from the text itself rather than the parsed tree (which then leaves it out):
  // its reader must see repeated members.
  bool from_text = false;
  // For a setting the opening of a document reads (the session's): reads the key into a
  // session alone, so that the files of the start can be opened before the application
  // exists; the bound reader does the same into the application's session.
  void (*read_session)(folium_engine::Session& session, const Saved& saved) = nullptr;
};

// A registered setting: its key and, once its family has bound them, the writer and reader
// over that family's state.
struct Setting : Key {
  // The value written under `key`.
  std::function<nlohmann::json()> write;
  // Reads the key back; empty for a key its table's entry before reads with its own.
  std::function<void(const Saved& saved)> read;
};

// Every family's settings, in the order they are read back.
class Registry {
 public:
  // Adds a family's keys, unbound, after those added before.
  void add(std::span<const Key> table);
  // Binds the writer and reader of `key`, added before. Binding a key not added, or a
  // second time, is a programming error: the first binding stays and the key is listed in
  // `misbound`.
  void bind(std::string_view key, std::function<nlohmann::json()> write,
            std::function<void(const Saved& saved)> read = {});
  std::span<const Setting> all() const { return settings_; }
  const Setting* find(std::string_view key) const;
  // The keys without a writer yet.
  std::vector<std::string_view> unbound() const;
  const std::vector<std::string>& misbound() const { return misbound_; }

 private:
  std::vector<Setting> settings_;
  std::vector<std::string> misbound_;
};

// The settings an open reads (those with `read_session`) read back from the settings text
// into `session`, as `FoliumApp::restore` reads them into the application's.
void restore_session(folium_engine::Session& session, std::string_view text);

}  // namespace folium_ui::settings

namespace folium_ui {
// The registry of `app`, bound when the application is made (app/app.cpp).
const settings::Registry& settings_registry(const FoliumApp& app);
}  // namespace folium_ui

namespace folium_ui::settings {

// Every family's keys, bound to nothing, made once: what a fresh state writes and what a
// session alone reads. An application copies it and has its families bind it.
const Registry& registered();

// Each family's keys, in its own folder (<family>/settings.cpp); the look's and the
// languages' are the application's own preferences and the session's date words, so the
// composition root keeps them (app/look_settings.cpp, app/language_settings.cpp): the base
// every screen stands on sees no application.
std::span<const Key> panel_keys();
std::span<const Key> combine_keys();
std::span<const Key> home_keys();
std::span<const Key> document_keys();
std::span<const Key> look_keys();
std::span<const Key> canvas_keys();
std::span<const Key> language_keys();
std::span<const Key> fill_sign_keys();
std::span<const Key> comment_keys();
std::span<const Key> signing_keys();
std::span<const Key> action_keys();
std::span<const Key> script_keys();

// The bindings of the settings kept outside a family's object (the families' objects bind
// theirs by their own `register_settings`): the view documents open with, the comment
// tools' author and styles with the custom stamps and the comments panel's flag, whether
// documents' scripts run, the look (the theme changed through `set_theme`) and the
// languages.
void bind_canvas(Registry& registry, Preferences& prefs, canvas::ViewDefaults& defaults);
void bind_comments(Registry& registry, comments::CommentPrefs& prefs, bool& panel_closed,
                   CustomStamps& stamps);
void bind_scripts(Registry& registry, folium_engine::Session& session);
void bind_look(Registry& registry, Preferences& prefs,
               std::optional<folium_render::reading::ReadingColors>& reading_colors,
               std::function<void(theme::ThemePreference)> set_theme);
void bind_languages(Registry& registry, Preferences& prefs, folium_engine::Session& session);

// The readers' shared judgements of one value (null: missing).
namespace read {
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);
std::optional<bool> boolean(const nlohmann::json* v);
std::optional<std::string> string(const nlohmann::json* v);
std::optional<double> number(const nlohmann::json* v);
std::optional<std::uint64_t> non_negative_integer(const nlohmann::json* v);
// The name of an enumeration value: a string, or an object with that one member and a
// null value.
std::optional<std::string> enum_name(const nlohmann::json* v);
// A record's members by name from an object, or by position from an array; empty for
// any other value.
std::vector<const nlohmann::json*> record(const nlohmann::json& v,
                                          std::initializer_list<std::string_view> names);
}  // namespace read

}  // namespace folium_ui::settings
