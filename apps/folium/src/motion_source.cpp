/*
 * Turns two desktop settings into optional answers, where none means the setting could not be
 * read. Both readers take the same path: get the GIO functions, open the settings object, check
 * that the key exists, read it, release the object. That order matters because GLib ends the
 * process when a settings object is asked for a key its schema lacks. The animation reader is
 * wrapped in a callable that inverts its answer and remembers it for logging; the colour scheme is
 * read afresh on each call.
 */
#include "motion_source.hpp"

#include <memory>

#include "folium/platform/gio.hpp"
#include "folium/platform/log.hpp"

namespace folium::motion {

namespace log = folium_platform::log;

namespace {

constexpr const char* kTarget = "folium::motion";
constexpr const char* kSchema = "org.gnome.desktop.interface";

using Gio = folium_platform::gio::Library;

// The settings object of the desktop interface schema, or none when the schema is not
// installed: g_settings_new would abort the process in that case, so the schema is
// looked up first.
GSettings* interface_settings(const Gio& gio, std::string* why) {
  // The default source is borrowed and must not be released here, unlike the schema looked up from
  // it.
  GSettingsSchemaSource* source = gio.settings_schema_source_get_default();
  if (source == nullptr) {
    if (why) *why = "no GSettings schemas are installed";
    return nullptr;
  }
  GSettingsSchema* schema = gio.settings_schema_source_lookup(source, kSchema, TRUE);
  if (schema == nullptr) {
    if (why) *why = std::string("the schema ") + kSchema + " is not installed";
    return nullptr;
  }
  GSettings* settings = gio.settings_new_full(schema, nullptr, nullptr);
  // The settings object keeps its own reference to the schema, so the one from the lookup can go.
  // The caller owns the returned object and releases it with object_unref.
  gio.settings_schema_unref(schema);
  return settings;
}

bool has_key(const Gio& gio, GSettings* settings, const char* key) {
  GSettingsSchema* schema = nullptr;
  // Reading this property hands over a reference of our own, hence the unref once the key has been
  // looked up.
  gio.object_get(settings, "settings-schema", &schema, nullptr);
  bool has = schema != nullptr && gio.settings_schema_has_key(schema, key);
  if (schema) gio.settings_schema_unref(schema);
  return has;
}

std::expected<bool, std::string> read_enable_animations() {
  const Gio* loaded = folium_platform::gio::library();
  if (loaded == nullptr) return std::unexpected(std::string("GIO cannot be loaded"));
  const Gio& gio = *loaded;
  std::string why;
  GSettings* settings = interface_settings(gio, &why);
  if (settings == nullptr) return std::unexpected(why);
  if (!has_key(gio, settings, "enable-animations")) {
    gio.object_unref(settings);
    return std::unexpected(std::string("the key enable-animations is missing"));
  }
  bool on = gio.settings_get_boolean(settings, "enable-animations") != FALSE;
  gio.object_unref(settings);
  return on;
}

}  // namespace

std::function<std::optional<bool>()> source(AnimationReader reader) {
  // Shared, so that copies of the returned function compare against the same last answer.
  auto remembered = std::make_shared<std::optional<bool>>();
  return [reader = std::move(reader), remembered]() -> std::optional<bool> {
    auto animations = reader();
    if (!animations) {
      log::debug(kTarget, "system animation effects: " + animations.error());
      return std::nullopt;
    }
    bool reduce = !*animations;
    // Only the log depends on the remembered value: readings of true, true, false return false,
    // false, true and log "on" once, then "off".
    if (!*remembered || **remembered != reduce) {
      log::info(kTarget, std::string("system animation effects: ") + (*animations ? "on" : "off"));
    }
    *remembered = reduce;
    return reduce;
  };
}

std::function<std::optional<bool>()> source() { return source(read_enable_animations); }

std::optional<bool> system_prefers_dark() {
  const Gio* loaded = folium_platform::gio::library();
  if (loaded == nullptr) return std::nullopt;
  const Gio& gio = *loaded;
  GSettings* settings = interface_settings(gio, nullptr);
  if (settings == nullptr) return std::nullopt;
  std::optional<bool> dark;
  // Without the key the answer stays none, not false.
  if (has_key(gio, settings, "color-scheme")) {
    gchar* scheme = gio.settings_get_string(settings, "color-scheme");
    dark = scheme != nullptr && std::string(scheme) == "prefer-dark";
    gio.free(scheme);
  }
  gio.object_unref(settings);
  return dark;
}

}  // namespace folium::motion
