#pragma once
// Link annotations: every link of a document as a plain record, adding, changing and
// deleting links one at a time, removing them all, adding many from addresses found in
// page text, and the finder of web and mail addresses in text. Links get no appearance,
// name, date or text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "folium/annot/annot.hpp"

namespace folium_annot::links {

namespace actions {
struct Page {
  std::size_t index = 0;
  friend bool operator==(const Page&, const Page&) = default;
};
struct Uri {
  std::string address;
  friend bool operator==(const Uri&, const Uri&) = default;
};
// Anything not edited here, described: "named destination", "no action" or the type.
struct Other {
  std::string description;
  friend bool operator==(const Other&, const Other&) = default;
};
}  // namespace actions

// Where a link leads.
struct LinkAction {
  using Page = actions::Page;
  using Uri = actions::Uri;
  using Other = actions::Other;
  using Value = std::variant<Page, Uri, Other>;
  Value value;

  LinkAction() = default;
  LinkAction(Page p) : value(p) {}            // NOLINT: an action is any of its kinds
  LinkAction(Uri u) : value(std::move(u)) {}  // NOLINT
  LinkAction(Other o) : value(std::move(o)) {}  // NOLINT

  template <class T>
  const T* get() const {
    return std::get_if<T>(&value);
  }
  friend bool operator==(const LinkAction&, const LinkAction&) = default;
};

// How a link's rectangle is drawn and highlighted.
struct LinkStyle {
  Color color{0.0, 0.0, 1.0};
  double width = 1.0;
  std::uint8_t highlight = 1;  // 0 none, 1 invert, 2 outline, 3 push
  bool visible = false;
  bool dashed = false;
  bool underline = false;
  friend bool operator==(const LinkStyle&, const LinkStyle&) = default;
};

struct LinkItem {
  std::size_t page_index = 0;
  std::size_t annot_index = 0;  // in the page's /Annots, every entry counted
  std::array<double, 4> rect{0, 0, 0, 0};  // normalised
  LinkAction action;
  LinkStyle style;
  std::optional<ObjRef> object;  // none for a link written inline in /Annots
  friend bool operator==(const LinkItem&, const LinkItem&) = default;
};

// One link to make per rectangle, all to `url`.
struct UrlLink {
  std::size_t page_index = 0;
  std::vector<std::array<double, 4>> rects;
  std::string url;
  friend bool operator==(const UrlLink&, const UrlLink&) = default;
};

// An address found in text: characters [start, end) and the link target.
struct UrlMatch {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string address;
  friend bool operator==(const UrlMatch&, const UrlMatch&) = default;
};

std::vector<LinkItem> list(const Document& doc);
// Gives the new link's index in the page's /Annots.
std::expected<std::size_t, AnnotError> add(Document& doc, std::size_t page,
                                           const std::array<double, 4>& rect,
                                           const LinkAction& action, const LinkStyle& style);
// Changes what is given and keeps the rest.
std::expected<void, AnnotError> set(Document& doc, std::size_t page, std::size_t index,
                                    const std::optional<std::array<double, 4>>& rect,
                                    const std::optional<LinkAction>& action,
                                    const std::optional<LinkStyle>& style);
std::expected<void, AnnotError> remove(Document& doc, std::size_t page, std::size_t index);
// Gives how many links were removed; without pages, from every page.
std::expected<std::size_t, AnnotError> remove_all(Document& doc,
                                                  const std::optional<std::vector<std::size_t>>& pages);
// Gives how many links were made.
std::expected<std::size_t, AnnotError> add_many(Document& doc, const std::vector<UrlLink>& links,
                                                const LinkStyle& style);
// Web addresses ("http://", "https://", "www.") and mail addresses in the text, in order,
// never overlapping; positions count characters.
std::vector<UrlMatch> find_urls(std::u32string_view text);

}  // namespace folium_annot::links
