#pragma once
// The open modal dialog as a value: the id its family registered it under and, for a dialog
// with pages (Properties, Marks, Export), the page it shows. Every screen may name a
// dialog by its id without knowing the family that draws it; the registry
// (folium/ui/shared/dialog_registry.hpp) holds what each id is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace folium_ui {

// A dialog's id: its name, a plain identifier such as "Print" or "Properties", which is
// also the text the state report gives for it. An id is written in the source, so its
// text lives as long as the program; the empty id names no dialog.
class DialogId {
 public:
  constexpr DialogId() = default;
  template <std::size_t N>
  consteval DialogId(const char (&name)[N]) : name_(name, N - 1) {}

  constexpr std::string_view name() const { return name_; }
  constexpr bool empty() const { return name_.empty(); }

  friend constexpr bool operator==(DialogId a, DialogId b) { return a.name_ == b.name_; }
  friend constexpr auto operator<=>(DialogId a, DialogId b) { return a.name_ <=> b.name_; }

 private:
  std::string_view name_;
};

struct Dialog {
  DialogId kind;
  // The page of a dialog its family registered pages for (from 0); 0 for the others.
  std::uint8_t page = 0;

  // The dialog `kind` on the page its family registered as `page`; its first page for a
  // page it does not have.
  static Dialog on_page(DialogId kind, std::string_view page);
  // The name alone for a dialog without pages, else for example "Properties(Security)".
  std::string text() const;
  friend bool operator==(const Dialog&, const Dialog&) = default;
};

}  // namespace folium_ui
