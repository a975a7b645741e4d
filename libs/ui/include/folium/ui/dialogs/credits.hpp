#pragma once
// The About dialog's credit pages: the contributors of the source history, sortable and
// shown as a wrapped run of names or as a table, and the models commits are attributed
// to. Both tables are constants made when the program is built; nothing is read at run
// time, and an empty contributor table is a valid build.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/ui/gui/context.hpp"

namespace folium_ui::credits {

struct Contributor {
  std::string_view login;  // the hosting service's handle; never empty
  std::string_view first;  // "2024-05-01T10:00:00Z", or empty
  std::string_view last;
  std::optional<std::string_view> display_name;
  std::optional<std::string_view> real_name;
  std::uint64_t prs = 0;
  std::uint64_t commits = 0;
  std::uint64_t added = 0;
  std::uint64_t deleted = 0;
  std::uint64_t bin_added = 0;
  std::uint64_t bin_deleted = 0;

  // "@{login}: {prs} PRs, {commits} commits, +{added} / −{deleted} lines (Δ {delta}), ..."
  std::string summary() const;
};

struct ModelCredit {
  std::string_view company;
  std::string_view model;
  std::string_view version;  // may be empty
  std::uint64_t commits = 0;
  std::uint64_t added = 0;
  std::uint64_t deleted = 0;
};

// The tables of this build, and the sum of the contributors' commits.
std::span<const Contributor> contributors();
std::span<const ModelCredit> models();
std::uint64_t commit_total();

enum class Layout : std::uint8_t { GrabBag = 0, Table = 1 };
enum class Show : std::uint8_t { Username = 0, DisplayName = 1, RealName = 2 };
inline constexpr int kKeys = 10;

// The Contributors page's choices, kept in the toolkit's memory for the run.
struct View {
  bool ascending = true;
  Layout layout = Layout::GrabBag;
  Show show = Show::Username;
  std::uint8_t key = 8;  // first commit
};

// The sort list's entries and the table's column headers, by key (English).
std::string_view key_entry(std::uint8_t key);
std::string_view key_header(std::uint8_t key);

// "@login", or the display or personal name the view asks for when the record has one.
std::string shown_name(const Contributor& c, Show show);
std::strong_ordering compare(const Contributor& a, const Contributor& b, Show show,
                             std::uint8_t key);
// Every record of `table` in the view's display order.
std::vector<const Contributor*> sorted(const View& view, std::span<const Contributor> table);
// Choosing a key from the list (the current one too) or a header other than the
// current one: the key with its own direction. The current header flips the direction.
void choose_key(View& view, std::uint8_t key);
void click_header(View& view, std::uint8_t key);

// 1234567 → "1,234,567"; signed_group gives "+1,500", "−1,500" (U+2212), "+0".
std::string group(std::uint64_t n);
std::string signed_group(__int128 v);
// The year-month-day part of a stored time; "—" for none.
std::string date_part(std::string_view time);
// A model's share of all commits in whole percent ("{:.0}%").
std::string share(const ModelCredit& m, std::uint64_t total, std::span<const ModelCredit> table);

// The profile page of a login: the build's address prefix and the login.
std::string profile_address(std::string_view login);

// The pages under the About dialog's tab row, from `y` down; each returns the bottom of
// what it drew. `open` takes the address of an activated name link.
float contributors_ui(loom_ui::gui::Ui& ui, float y, std::span<const Contributor> table,
                      std::uint64_t total, const std::function<void(const std::string&)>& open);
float models_ui(loom_ui::gui::Ui& ui, float y, std::span<const ModelCredit> table,
                std::uint64_t total);

}  // namespace folium_ui::credits
