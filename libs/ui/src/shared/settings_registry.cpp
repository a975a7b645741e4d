// The registry of settings and the readers' shared judgements of one value.

#include "folium/ui/shared/settings_registry.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

namespace folium_ui::settings {

using nlohmann::json;

// Keeps a list of settings, where each key is paired with one function that writes its value as
// JSON and one that reads it back. Keys come in first through add, without functions; bind then
// attaches the pair to a key already listed. A reader looks up its key in a Saved and hands the
// pointer to a judgement in read, where null stands for an absent key. A missing or mistyped value
// thus gives nullopt, and the readers made by bind_name and bind_flag leave the current value as
// it is.
const json* Saved::member(std::string_view key) const { return read::member(root_, key); }

void Registry::add(std::span<const Key> table) {
  for (const Key& key : table) settings_.push_back(Setting{key, {}, {}});
}

void Registry::bind(std::string_view key, std::function<json()> write,
                    std::function<void(const Saved&)> read) {
  const auto found = std::ranges::find(settings_, key, &Setting::key);
  // An unlisted key and a key that already has a writer both end up in misbound_, so the first
  // binding stays in force.
  if (found == settings_.end() || found->write) {
    misbound_.emplace_back(key);
    return;
  }
  found->write = std::move(write);
  found->read = std::move(read);
}

const Setting* Registry::find(std::string_view key) const {
  for (const auto& s : settings_)
    if (s.key == key) return &s;
  return nullptr;
}

std::vector<std::string_view> Registry::unbound() const {
  std::vector<std::string_view> keys;
  for (const auto& s : settings_)
    if (!s.write) keys.push_back(s.key);
  return keys;
}

namespace read {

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

// Takes both signed and unsigned storage: 7 passes either way, while -1 and 2.0 give nullopt.
std::optional<std::uint64_t> non_negative_integer(const json* v) {
  if (v == nullptr) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(v->get<std::int64_t>());
  return std::nullopt;
}

std::optional<std::string> enum_name(const json* v) {
  if (v == nullptr) return std::nullopt;
  if (v->is_string()) return v->get<std::string>();
  // Besides a plain string, {"Fit": null} gives "Fit"; {"Fit": 1} or an object with two keys gives
  // nullopt.
  if (v->is_object() && v->size() == 1 && v->begin().value().is_null()) return v->begin().key();
  return std::nullopt;
}

std::vector<const json*> record(const json& v, std::initializer_list<std::string_view> names) {
  std::vector<const json*> out;
  if (v.is_object()) {
    for (auto n : names) out.push_back(member(v, n));
  } else if (v.is_array()) {
    std::size_t i = 0;
    for (auto n : names) {
      (void)n;
      // Fields go by position here: three names against [4, 5] give two pointers and a null.
      out.push_back(i < v.size() ? &v[i] : nullptr);
      ++i;
    }
  } else {
    return {};
  }
  return out;
}

}  // namespace read

void bind_name(Registry& registry, std::string_view key, std::function<std::string_view()> name,
               std::function<void(std::string_view)> take) {
  registry.bind(
      key, [name = std::move(name)] { return json(std::string(name())); },
      [key = std::string(key), take = std::move(take)](const Saved& s) {
        if (auto n = read::enum_name(s.member(key))) take(*n);
      });
}

// The flag is held by reference, so it must outlive the registry's functions.
void bind_flag(Registry& registry, std::string_view key, bool& flag) {
  registry.bind(
      key, [&flag] { return json(flag); },
      [key = std::string(key), &flag](const Saved& s) {
        if (auto v = read::boolean(s.member(key))) flag = *v;
      });
}

}  // namespace folium_ui::settings
