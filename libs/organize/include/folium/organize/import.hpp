#pragma once
// Bringing pages of one document into another: the page import with its annotation
// fix-up, a page made into a Form XObject, and the registration of the fields and layers
// the copied pages carry. Page indices count from 0 in page-tree order.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "folium/organize/copier.hpp"
#include "folium/organize/error.hpp"
#include "folium/organize/page_tree.hpp"

namespace folium_organize::import {

// What an import made: the target pages in request order, the field renames (old full
// name, new full name), each imported source page with the target page of its first copy,
// and every object the main copier copied.
struct Imported {
  std::vector<ObjRef> pages;
  std::vector<std::pair<std::string, std::string>> renames;
  RefMap page_map;
  RefMap object_map;
};

// Copies the source pages at `pages` (repeats allowed, each its own target page) into
// `target` at `position` (past the end appends). Links between imported pages lead to
// their copies; destinations to pages left behind are removed. Unless `keep_names`,
// incoming fields whose full names are taken get new names. A missing page fails before
// anything changes; later failures leave the target partly changed.
std::expected<Imported, OrganizeError> import_pages_mapped(Document& target,
                                                           const Document& source,
                                                           std::span<const std::size_t> pages,
                                                           std::size_t position,
                                                           bool keep_names);

// `import_pages_mapped` with the source's pages already listed (`walk`), for callers that
// import from one source many times.
std::expected<Imported, OrganizeError> import_listed_pages(Document& target, const Document& source,
                                                           const PageList& source_pages,
                                                           std::span<const std::size_t> pages,
                                                           std::size_t position, bool keep_names);

// `extract_pages` with the source's pages already listed (`walk`), for a split that
// extracts from one source many times.
std::expected<Document, OrganizeError> extract_listed_pages(const Document& source,
                                                            const PageList& source_pages,
                                                            std::span<const std::size_t> pages);

// `import_pages_mapped`, then the resources it made merged with identical ones of the
// target. Gives the new pages and the renames.
std::expected<std::pair<std::vector<ObjRef>, std::vector<std::pair<std::string, std::string>>>,
              OrganizeError>
import_pages_with(Document& target, const Document& source, std::span<const std::size_t> pages,
                  std::size_t position, bool keep_names);

// `import_pages_with` keeping field names; gives the new pages.
std::expected<std::vector<ObjRef>, OrganizeError> import_pages(Document& target,
                                                               const Document& source,
                                                               std::span<const std::size_t> pages,
                                                               std::size_t position);

// A page of `source` as a Form XObject in `target`: its visible box, turned by its
// rotation, its resources copied and its content streams joined. Gives the form and its
// displayed size (width, height). Content is decoded within 1 GiB per stream.
std::expected<std::pair<ObjRef, std::pair<double, double>>, OrganizeError> page_as_form(
    Document& target, const Document& source, std::size_t page);

// Adds root fields of `target` to its form's Fields (each once); a direct AcroForm
// becomes an object of its own.
std::expected<void, OrganizeError> register_fields(Document& target, std::span<const ObjRef> roots);

// Adds copied optional content groups (source, target) to the target's OCGs, default
// ON or OFF as the source's default configuration has them, and the end of its Order.
std::expected<void, OrganizeError> register_layers(
    Document& target, const Document& source, std::span<const std::pair<ObjRef, ObjRef>> layers);

}  // namespace folium_organize::import
