#include "motion_source.hpp"

#include <gio/gio.h>

#include <memory>

#include "folium/platform/log.hpp"

namespace folium::motion {

namespace log = folium_platform::log;

namespace {

constexpr const char* kTarget = "folium::motion";
constexpr const char* kSchema = "org.gnome.desktop.interface";

// The settings object of the desktop interface schema, or none when the schema is not
// installed: g_settings_new would abort the process in that case, so the schema is
// looked up first.
GSettings* interface_settings(std::string* why) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (source == nullptr) {
    if (why) *why = "no GSettings schemas are installed";
    return nullptr;
  }
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kSchema, TRUE);
  if (schema == nullptr) {
    if (why) *why = std::string("the schema ") + kSchema + " is not installed";
    return nullptr;
  }
  GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
  g_settings_schema_unref(schema);
  return settings;
}

bool has_key(GSettings* settings, const char* key) {
  GSettingsSchema* schema = nullptr;
  g_object_get(settings, "settings-schema", &schema, nullptr);
  bool has = schema != nullptr && g_settings_schema_has_key(schema, key);
  if (schema) g_settings_schema_unref(schema);
  return has;
}

std::expected<bool, std::string> read_enable_animations() {
  std::string why;
  GSettings* settings = interface_settings(&why);
  if (settings == nullptr) return std::unexpected(why);
  if (!has_key(settings, "enable-animations")) {
    g_object_unref(settings);
    return std::unexpected(std::string("the key enable-animations is missing"));
  }
  bool on = g_settings_get_boolean(settings, "enable-animations") != FALSE;
  g_object_unref(settings);
  return on;
}

}  // namespace

std::function<std::optional<bool>()> source(AnimationReader reader) {
  auto remembered = std::make_shared<std::optional<bool>>();
  return [reader = std::move(reader), remembered]() -> std::optional<bool> {
    auto animations = reader();
    if (!animations) {
      log::debug(kTarget, "system animation effects: " + animations.error());
      return std::nullopt;
    }
    bool reduce = !*animations;
    if (!*remembered || **remembered != reduce) {
      log::info(kTarget, std::string("system animation effects: ") + (*animations ? "on" : "off"));
    }
    *remembered = reduce;
    return reduce;
  };
}

std::function<std::optional<bool>()> source() { return source(read_enable_animations); }

std::optional<bool> system_prefers_dark() {
  GSettings* settings = interface_settings(nullptr);
  if (settings == nullptr) return std::nullopt;
  std::optional<bool> dark;
  if (has_key(settings, "color-scheme")) {
    gchar* scheme = g_settings_get_string(settings, "color-scheme");
    dark = scheme != nullptr && std::string(scheme) == "prefer-dark";
    g_free(scheme);
  }
  g_object_unref(settings);
  return dark;
}

}  // namespace folium::motion
