// The Combine Files workspace's settings: the list's columns, grid or list, the zoom.

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/combine/columns.hpp"
#include "folium/ui/look/number_text.hpp"
#include "folium/ui/shared/settings_registry.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

// Matched with the saved widths by index: a saved 50 in the second place is read as 110.
constexpr std::array<float, 5> kColumnMinimums{120, 110, 60, 80, 100};
constexpr float kColumnMaximum = 4000;

// Widths that were never set are written as null, which the reader takes as unset again.
json write_combine_columns(const combine_ui::CombineColumns& columns) {
  json order = json::array();
  for (auto key : columns.order) order.push_back(std::string(combine_ui::sort_key_name(key)));
  json widths = nullptr;
  if (columns.widths) {
    widths = json::array();
    for (float w : *columns.widths) widths.push_back(static_cast<double>(w));
  }
  return json{{"order", std::move(order)}, {"widths", std::move(widths)}};
}

// Both the order and the widths are always assigned: each falls back to its default.
void read_combine_columns(combine_ui::CombineColumns& columns, const Saved& saved) {
  columns = combine_ui::CombineColumns{};
  const json* cc = saved.member("combine_columns");
  if (cc == nullptr || !cc->is_object()) return;
  if (const json* order = read::member(*cc, "order");
      order && order->is_array() && order->size() == 5) {
    std::array<combine_ui::SortKey, 5> keys{};
    unsigned seen = 0;
    bool ok = true;
    for (std::size_t i = 0; i < 5 && ok; ++i) {
      auto name = read::enum_name(&(*order)[i]);
      auto key = name ? combine_ui::parse_sort_key(*name) : std::nullopt;
      if (!key) {
        ok = false;
        break;
      }
      keys[i] = *key;
      // One bit per column, so a repeated name sets no new bit and the full mask 0x1F is reached
      // only when all five are present. An order naming one column twice is therefore refused as a
      // whole.
      seen |= 1u << static_cast<unsigned>(*key);
    }
    if (ok && seen == 0x1F) columns.order = keys;
  }
  // Judged apart from the order, so a bad order doesn't cost the user the widths.
  if (const json* widths = read::member(*cc, "widths");
      widths && widths->is_array() && widths->size() == 5) {
    std::array<float, 5> w{};
    bool ok = true;
    for (std::size_t i = 0; i < 5; ++i) {
      auto n = read::number(&(*widths)[i]);
      // Checked before the cast, since converting a double beyond the float range is undefined.
      // One bad value drops all five widths.
      if (!n || !number_text::fits_f32(*n)) {
        ok = false;
        break;
      }
      w[i] = std::clamp(static_cast<float>(*n), kColumnMinimums[i], kColumnMaximum);
    }
    if (ok) columns.widths = w;
  }
}

// The starting values as JSON text. The names must match those bound in register_settings().
constexpr Key kCombineKeys[] = {
    {.key = "combine_columns",
     .fresh = R"({"order":["name","pages","size","modified","warnings"],"widths":null})"},
    {.key = "combine_view", .fresh = R"("grid")"},
    {.key = "combine_zoom", .fresh = "1.0"},
};

}  // namespace

std::span<const Key> combine_keys() { return kCombineKeys; }

}  // namespace folium_ui::settings

namespace folium_ui {

// Binds a writer and a reader for each key. The lambdas hold this, so the workspace must outlive
// the registry's use of them.
void CombineWorkspace::register_settings(settings::Registry& r) {
  using nlohmann::json;
  using settings::Saved;
  namespace read = settings::read;
  r.bind(
      "combine_columns", [this] { return settings::write_combine_columns(columns); },
      [this](const Saved& s) { settings::read_combine_columns(columns, s); });
  r.bind(
      "combine_view", [this] { return json(view ? "list" : "grid"); },
      [this](const Saved& s) {
        // Any other word, or a value that isn't a string, leaves the view as it is.
        if (auto shown = read::string(s.member("combine_view"))) {
          if (*shown == "list") view = true;
          if (*shown == "grid") view = false;
        }
      });
  r.bind(
      "combine_zoom", [this] { return json(static_cast<double>(zoom)); },
      [this](const Saved& s) {
        // A number outside the range is pulled in, 5 becoming 2.0; a value that isn't a number
        // leaves the zoom unchanged.
        if (auto read_zoom = read::number(s.member("combine_zoom"));
            read_zoom && number_text::fits_f32(*read_zoom))
          zoom = std::clamp(static_cast<float>(*read_zoom), 0.6f, 2.0f);
      });
}

}  // namespace folium_ui
