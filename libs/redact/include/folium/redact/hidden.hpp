#pragma once
// The hidden content of pages: text drawn so that it cannot be seen (invisible or outside the
// crop box) and content of the optional-content groups that are off by default, counted or
// removed by the same walk that applies redaction; and the two look-ups every hidden
// information operation shares.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/redact/error.hpp"

namespace folium_redact::sanitize {

// The catalog's reference and a copy of its dictionary; none when the trailer's Root is not
// a reference to a dictionary (or a stream).
std::optional<std::pair<folium_cos::object::ObjRef, folium_cos::object::Dict>> catalog(
    const folium_cos::document::Document& store);

// A copy of the dictionary `dict`'s entry `key` holds or points to; none otherwise.
std::optional<folium_cos::object::Dict> sub(const folium_cos::document::Document& store,
                                            const folium_cos::object::Dict& dict,
                                            std::string_view key);

// The optional-content groups hidden in the default configuration: with BaseState OFF the
// groups not switched ON, else the groups switched OFF that the document lists. A group
// listed twice is there twice.
std::vector<folium_cos::object::ObjRef> hidden_layers(const folium_cos::document::Document& store);

// Counts, or with `remove` takes out, the pages' hidden text (`text`) and the content of
// hidden groups (`layers`); gives how many items. Removing writes each changed page back
// with its contents as an array of new streams (the old ones stay, another page may share
// them) and fails on a page whose content can't be read; counting skips such a page.
std::expected<std::uint64_t, RedactError> content_pass(folium_cos::document::Document& store,
                                                       bool text, bool layers, bool remove);

// The most items one outline or name-tree walk visits in all, whatever loops the file has.
inline constexpr std::size_t kWalkItems = 200000;

// Outline items met from `first` at nesting `depth`: each Next chain stops after
// kOutlineChain items and nothing below kOutlineDepth levels counts, so a looping file
// still gives an answer.
inline constexpr std::size_t kOutlineChain = 100000;
inline constexpr std::size_t kOutlineDepth = 64;
std::size_t outline_len(const folium_cos::document::Document& store,
                        const folium_cos::object::Object* first, std::size_t depth);
// The same walk, handing each item's dictionary to `visit`.
std::size_t outline_visit(const folium_cos::document::Document& store,
                          const folium_cos::object::Object* first,
                          const std::function<void(const folium_cos::object::Dict&)>& visit);

// Entries of the name tree below `node` at nesting `depth`; nodes deeper than
// kNameTreeDepth count nothing, so a tree whose Kids loop back still ends.
inline constexpr std::size_t kNameTreeDepth = 32;
std::size_t name_tree_len(const folium_cos::document::Document& store,
                          const folium_cos::object::Dict& node, std::size_t depth);

}  // namespace folium_redact::sanitize
