#pragma once
// The system's GIO (with GObject and GLib under it), loaded the first time the desktop is
// asked for something over D-Bus or GSettings: linked into the program, it and the fifteen
// libraries it needs (libmount, libselinux, libffi, ...) were mapped and relocated at every
// start, although only the file dialog, showing a file in its folder and the desktop's
// settings use it. Only the header's types, enumerations and macros are used directly; every
// function goes through the table.

#include <gio/gio.h>

namespace folium_platform::gio {

// The functions the program calls, taken from the loaded library. GLib's and GObject's
// functions are found through GIO's handle: it searches the libraries GIO itself needs.
struct Library {
  // GLib
  decltype(&::g_free) free;
  decltype(&::g_error_free) error_free;
  decltype(&::g_str_has_prefix) str_has_prefix;
  decltype(&::g_filename_from_uri) filename_from_uri;
  decltype(&::g_filename_to_uri) filename_to_uri;
  decltype(&::g_main_context_new) main_context_new;
  decltype(&::g_main_context_unref) main_context_unref;
  decltype(&::g_main_context_push_thread_default) main_context_push_thread_default;
  decltype(&::g_main_context_pop_thread_default) main_context_pop_thread_default;
  decltype(&::g_main_loop_new) main_loop_new;
  decltype(&::g_main_loop_run) main_loop_run;
  decltype(&::g_main_loop_quit) main_loop_quit;
  decltype(&::g_main_loop_unref) main_loop_unref;
  // What G_VARIANT_TYPE expands to: a checked cast of a type string.
  decltype(&::g_variant_type_checked_) variant_type;
  decltype(&::g_variant_new) variant_new;
  decltype(&::g_variant_new_string) variant_new_string;
  decltype(&::g_variant_new_boolean) variant_new_boolean;
  decltype(&::g_variant_new_bytestring) variant_new_bytestring;
  decltype(&::g_variant_get) variant_get;
  decltype(&::g_variant_lookup) variant_lookup;
  decltype(&::g_variant_unref) variant_unref;
  decltype(&::g_variant_builder_init) variant_builder_init;
  decltype(&::g_variant_builder_add) variant_builder_add;
  decltype(&::g_variant_builder_end) variant_builder_end;
  // GObject
  decltype(&::g_object_get) object_get;
  decltype(&::g_object_unref) object_unref;
  // GIO: the session bus
  decltype(&::g_bus_get_sync) bus_get_sync;
  decltype(&::g_dbus_connection_get_unique_name) dbus_connection_get_unique_name;
  decltype(&::g_dbus_connection_call_sync) dbus_connection_call_sync;
  decltype(&::g_dbus_connection_signal_subscribe) dbus_connection_signal_subscribe;
  decltype(&::g_dbus_connection_signal_unsubscribe) dbus_connection_signal_unsubscribe;
  // GIO: settings
  decltype(&::g_settings_schema_source_get_default) settings_schema_source_get_default;
  decltype(&::g_settings_schema_source_lookup) settings_schema_source_lookup;
  decltype(&::g_settings_schema_has_key) settings_schema_has_key;
  decltype(&::g_settings_schema_unref) settings_schema_unref;
  decltype(&::g_settings_new_full) settings_new_full;
  decltype(&::g_settings_get_boolean) settings_get_boolean;
  decltype(&::g_settings_get_string) settings_get_string;
};

// The library, loaded once for the process (thread-safe); null when the system's GIO cannot
// be loaded or lacks one of the functions, and then on every later call too.
const Library* library();

}  // namespace folium_platform::gio
