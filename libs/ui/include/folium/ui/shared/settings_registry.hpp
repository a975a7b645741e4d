#pragma once
// The settings kept between runs, as a family registers them: each family lists its keys in
// a table in its own folder (key, fresh value, how a session alone reads it) and binds each
// key's writer and reader to its own state when the application is made; the composition
// root keeps the registry of every family's keys and persists and restores it by one loop.
// Readers judge their key on its own and leave the state as it was for a value of the wrong
// type, spelling or range, except where a setting always assigns a fall-back.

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

// The settings an open reads (those with `read_session`) of every family read back from the
// settings text into `session`, as `FoliumApp::restore` reads them into the application's:
// what the opening of the files named at the start needs before the application exists.
void restore_session(folium_engine::Session& session, std::string_view text);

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

// Binds `key` to a preference saved as the name of its value: written as `name()`, the
// saved name (`read::enum_name`) handed to `take`; nothing is handed for a missing value.
void bind_name(Registry& registry, std::string_view key, std::function<std::string_view()> name,
               std::function<void(std::string_view)> take);

// Binds `key` to a preference that is on or off: written as a JSON boolean; a missing or
// non-boolean saved value leaves `flag` as it is.
void bind_flag(Registry& registry, std::string_view key, bool& flag);

// The same as `bind_name` for a preference type with `name()` and a static `parse`: an unknown name leaves
// `value` as it is.
template <class Named>
void bind_named(Registry& registry, std::string_view key, Named& value) {
  bind_name(
      registry, key, [&value] { return value.name(); },
      [&value](std::string_view name) {
        if (auto parsed = Named::parse(name)) value = *parsed;
      });
}

}  // namespace folium_ui::settings
