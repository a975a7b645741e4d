#pragma once
// The page edits: move, delete, rotate and insert a blank page, and a page's rotation.
// Page indices count from 0 in page-tree order. Index checks come first: the first index,
// in the order given, that is not less than the page count fails with NoSuchPage and
// nothing is changed. Every operation that changes the order or the set of pages leaves
// the tree flat (see `rebuild`). The operations change the document in place and are not
// atomic: the session runs each on a working copy that it drops when one fails.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "folium/organize/page_tree.hpp"

namespace folium_organize {

// Moves the pages, as one block in ascending index order (repeats dropped), to `target`
// counted among the pages that stay (clamped to their number).
std::expected<void, OrganizeError> move_pages(Document& doc, std::span<const std::size_t> pages,
                                              std::size_t target);

// Deletes the pages (repeats allowed) and takes what pointed at them out of the form,
// the outline, links, named destinations and the open action. LastPage when no page would
// stay. The page objects are freed; their contents, resources and annotations, and the
// old intermediate nodes, stay in the file.
std::expected<void, OrganizeError> delete_pages(Document& doc, std::span<const std::size_t> pages);

// Turns each page by `degrees` (a multiple of 90, negative allowed; a repeated index
// turns its page again) and stores the result in the page's own Rotate as 0..359.
std::expected<void, OrganizeError> rotate_pages(Document& doc, std::span<const std::size_t> pages,
                                                std::int64_t degrees);

// The page's effective rotation in 0..359: its own or inherited Rotate when that is an
// integer or a whole finite real, else 0.
std::expected<int, OrganizeError> page_rotation(const Document& doc, std::size_t page);

// Gives each target page, pairwise, the content, resources, boxes and rotation of the
// source page: the targets keep their objects, annotations and everything that points at
// them. "{} pages can't replace {}" when the lists are empty or differ in length.
std::expected<void, OrganizeError> replace_pages(Document& doc, std::span<const std::size_t> targets,
                                                const Document& source,
                                                std::span<const std::size_t> source_pages);

// Inserts copies of the pages (ascending, repeats dropped) after the last of them, each
// with objects of its own; identical resources are then merged with the originals.
std::expected<void, OrganizeError> duplicate_pages(Document& doc, std::span<const std::size_t> pages);

// Inserts an empty page of `width` by `height` points at `position` (past the end
// appends) and gives its reference. The caller supplies positive sizes.
std::expected<ObjRef, OrganizeError> insert_blank_page(Document& doc, std::size_t position,
                                                       double width, double height);

}  // namespace folium_organize
