/*
 * Opens GIO at run time and gathers the GLib, GObject, D-Bus and settings functions that the
 * program calls into one Library table. load looks the symbols up in four groups and returns the
 * table only when every group is complete. library is the way in from outside: it hands load to
 * loaded_library::once and passes on the pointer that comes back. A function added to the table
 * needs both a field in Library and a lookup in one of the groups here.
 */
#include "folium/platform/gio.hpp"

#include <optional>

#include "folium/platform/loaded_library.hpp"

namespace folium_platform::gio {
namespace {

using loaded_library::take;

std::optional<Library> load() {
  // The soname of GIO 2's interface; it brings GObject and GLib with it.
  void* handle = loaded_library::open("libgio-2.0.so.0");
  // Without the shared object there is nothing to look up, and the caller gets an empty optional
  // rather than a table of nulls.
  if (handle == nullptr) return std::nullopt;
  Library lib{};
  // The && chain stops at the first lookup that fails, so later fields of that group keep their
  // zero value. Each symbol name and its field form a pair that the compiler can't check by name:
  // change them together.
  const bool glib =
      take(handle, "g_free", lib.free) && take(handle, "g_error_free", lib.error_free) &&
      take(handle, "g_str_has_prefix", lib.str_has_prefix) &&
      take(handle, "g_filename_from_uri", lib.filename_from_uri) &&
      take(handle, "g_filename_to_uri", lib.filename_to_uri) &&
      take(handle, "g_main_context_new", lib.main_context_new) &&
      take(handle, "g_main_context_unref", lib.main_context_unref) &&
      take(handle, "g_main_context_push_thread_default", lib.main_context_push_thread_default) &&
      take(handle, "g_main_context_pop_thread_default", lib.main_context_pop_thread_default) &&
      take(handle, "g_main_loop_new", lib.main_loop_new) &&
      take(handle, "g_main_loop_run", lib.main_loop_run) &&
      take(handle, "g_main_loop_quit", lib.main_loop_quit) &&
      take(handle, "g_main_loop_unref", lib.main_loop_unref) &&
      take(handle, "g_variant_type_checked_", lib.variant_type) &&
      take(handle, "g_variant_new", lib.variant_new) &&
      take(handle, "g_variant_new_string", lib.variant_new_string) &&
      take(handle, "g_variant_new_boolean", lib.variant_new_boolean) &&
      take(handle, "g_variant_new_bytestring", lib.variant_new_bytestring) &&
      take(handle, "g_variant_get", lib.variant_get) &&
      take(handle, "g_variant_lookup", lib.variant_lookup) &&
      take(handle, "g_variant_unref", lib.variant_unref) &&
      take(handle, "g_variant_builder_init", lib.variant_builder_init) &&
      take(handle, "g_variant_builder_add", lib.variant_builder_add) &&
      take(handle, "g_variant_builder_end", lib.variant_builder_end);
  const bool gobject = take(handle, "g_object_get", lib.object_get) &&
                       take(handle, "g_object_unref", lib.object_unref);
  const bool bus =
      take(handle, "g_bus_get_sync", lib.bus_get_sync) &&
      take(handle, "g_dbus_connection_get_unique_name", lib.dbus_connection_get_unique_name) &&
      take(handle, "g_dbus_connection_call_sync", lib.dbus_connection_call_sync) &&
      take(handle, "g_dbus_connection_signal_subscribe", lib.dbus_connection_signal_subscribe) &&
      take(handle, "g_dbus_connection_signal_unsubscribe", lib.dbus_connection_signal_unsubscribe);
  const bool settings =
      take(handle, "g_settings_schema_source_get_default",
           lib.settings_schema_source_get_default) &&
      take(handle, "g_settings_schema_source_lookup", lib.settings_schema_source_lookup) &&
      take(handle, "g_settings_schema_has_key", lib.settings_schema_has_key) &&
      take(handle, "g_settings_schema_unref", lib.settings_schema_unref) &&
      take(handle, "g_settings_new_full", lib.settings_new_full) &&
      take(handle, "g_settings_get_boolean", lib.settings_get_boolean) &&
      take(handle, "g_settings_get_string", lib.settings_get_string);
  // All or nothing: if only g_settings_new_full were absent, settings would be false and the
  // complete bus group would be given up too. A caller that holds a Library therefore needn't test
  // single fields.
  if (!glib || !gobject || !bus || !settings) return std::nullopt;
  return lib;
}

}  // namespace

const Library* library() { return loaded_library::once<load>(); }

}  // namespace folium_platform::gio
