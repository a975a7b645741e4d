#pragma once
// Small readers the checks and the conversion share.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "folium/cos/resolved.hpp"
#include "folium/preflight/preflight.hpp"

namespace folium_preflight {

// A value resolved, kept alive, and its dictionary (a stream's dictionary counting).
using Resolved = folium_cos::document::DictView;
using folium_cos::document::resolved_view;

// A name entry's bytes; nothing when missing or not a name.
std::optional<std::string_view> name_of(const Dict& dict, std::string_view key);

// Whether an action type is one PDF/A forbids.
bool forbidden_action(std::string_view type);

// The annotations the pages list: whatever a page's Annots refers to is an annotation,
// with or without /Type /Annot and /P.
std::unordered_set<ObjRef> listed_annotations(const Document& doc);
// Whether an object is an annotation: listed by a page, or typed as one.
bool is_annotation(const std::unordered_set<ObjRef>& listed, ObjRef ref, const Dict& dict);

// The file name an attachment's specification `ref` carries: its /UF, else its /F, else
// the key the catalog's embedded files name tree files it under; nothing when none is found.
std::optional<std::string> attachment_name(const Document& doc, ObjRef ref, const Dict& spec);
// The MIME type a file name's extension gives ("invoice.xml": "text/xml"), for the common
// kinds of attached files; nothing for others.
std::optional<std::string_view> mime_type(const std::optional<std::string>& name);

// Whether the file's header line is followed by a comment of at least four bytes above 127.
// A document without source bytes (made in memory) and one the next save writes whole
// (which writes that comment) pass.
bool binary_header_comment(const Document& doc);

}  // namespace folium_preflight
