#pragma once
// The settings kept between runs, by registration: each family lists its settings in a
// table in its own folder (key, fresh value, writer, reader) and adds the table with one
// call; `FoliumApp::persist` writes, and `FoliumApp::restore` reads back, by one loop over
// them. Readers judge their key on its own and leave the state as it was for a value of
// the wrong type, spelling or range, except where a setting always assigns a fall-back.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "folium/ui/forward.hpp"

namespace folium_ui {
struct Preferences;
}  // namespace folium_ui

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

struct Setting {
  std::string_view key;
  // What a fresh state writes, as JSON text; empty where the value is made elsewhere (a
  // family's own default maker, or the machine: the user's name, the locale's units).
  std::string_view fresh;
  // The value written under `key`.
  nlohmann::json (*write)(const FoliumApp& app) = nullptr;
  // Reads the key back; null for a key its table's entry before reads with its own.
  void (*read)(FoliumApp& app, const Saved& saved) = nullptr;
  // Read from the text itself rather than the parsed tree (which then leaves it out):
  // its reader must see repeated members.
  bool from_text = false;
  // For a setting the opening of a document reads (the session's): reads the key into a
  // session alone, so that the files of the start can be opened before the application
  // exists; `read` does the same into the application's session.
  void (*read_session)(folium_engine::Session& session, const Saved& saved) = nullptr;
};

// Every family's settings, in the order they are read back.
class Registry {
 public:
  void add(std::span<const Setting> table);
  std::span<const Setting> all() const { return settings_; }
  const Setting* find(std::string_view key) const;

 private:
  std::vector<Setting> settings_;
};

// The settings an open reads (those with `read_session`) read back from the settings text
// into `session`, as `FoliumApp::restore` reads them into the application's.
void restore_session(folium_engine::Session& session, std::string_view text);

// The registry of the families below, made once.
const Registry& registered();

// Each family's registration, in its own folder (<family>/settings.cpp). The look's and
// the languages' settings are the application's own preferences and the session's date
// words, so the composition root registers them (app/look_settings.cpp,
// app/language_settings.cpp): the base every screen stands on sees no application.
void register_panels(Registry& registry);
void register_combine(Registry& registry);
void register_home(Registry& registry);
void register_documents(Registry& registry);
void register_look(Registry& registry);
void register_canvas(Registry& registry);
void register_i18n(Registry& registry);
void register_fill_sign(Registry& registry);
void register_comments(Registry& registry);
void register_signing(Registry& registry);
void register_actions(Registry& registry);
void register_scripts(Registry& registry);

// The application's preferences, for the families' settings that keep one of them.
Preferences& preferences_of(FoliumApp& app);
const Preferences& preferences_of(const FoliumApp& app);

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
