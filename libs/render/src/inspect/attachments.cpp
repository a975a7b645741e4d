// Attachments: the entry listed for a file specification, and the bytes of a listed
// entry read anew from the document through qpdf.

#include <exception>

#include "attachment_read.hpp"
#include "folium/render/inspect/inspector.hpp"
#include "folium/render/structure/qpdf_structure.hpp"
#include "structure_names.hpp"

namespace folium_render::inspect {

using structure::ObjKind;
using structure::StructError;

// Describes a file specification without failing: what cannot be read stays unset. read() calls it
// again to check a listed entry against the document, so the same specification and proposed name
// must keep giving the same name and size.
Attachment Inspector::attachment(std::string proposed, const Object& filespec,
                                 AttachmentSource source) const {
  Attachment out;
  out.source = std::move(source);
  const Dict* spec = dict(filespec);
  // A specification that is no dictionary still gives an entry, with only its source and the
  // proposed name.
  if (!spec) {
    out.name = std::move(proposed);
    return out;
  }
  // The size is set only when an embedded stream is found, so an external reference has none.
  if (const Object* ef = spec->get("EF")) {
    if (const Dict* files = dict(*ef)) {
      if (const Object* file = files->first_of({"F", "UF"})) {
        if (const auto* stream = resolve(*file).as_stream()) {
          std::optional<std::uint64_t> size;
          if (const Object* params = stream->dict.get("Params")) {
            if (const Dict* p = dict(*params)) {
              const Object* s = p->get("Size");
              if (s && s->as_int() && *s->as_int() >= 0)
                size = static_cast<std::uint64_t>(*s->as_int());
            }
          }
          // The declared size wins when it is an integer of 0 or more. With /Size -1 or none, the
          // length of the stream's stored data is used, which for a filtered stream is its encoded
          // length.
          out.size = size ? *size : stream->data.size();
        }
      }
    }
  }
  // The name comes from /UF, then /F, then the proposal: a specification with only /F "a.txt" is
  // listed as "a.txt", whatever was proposed.
  if (auto uf = text(*spec, "UF")) {
    out.name = std::move(*uf);
  } else if (auto f = text(*spec, "F")) {
    out.name = std::move(*f);
  } else {
    out.name = std::move(proposed);
  }
  out.description = text(*spec, "Desc");
  return out;
}

namespace detail {

namespace {

// `filespec` points at an object held by the opened document, so a Found must not outlive it.
// `proposed` is the fallback name that attachment() needs to rebuild the listed entry.
struct Found {
  const Object* filespec = nullptr;
  std::string proposed;
};

// Finds the specification again from the recorded place: a page and /Annots position, or a key in
// the embedded-files name tree. Each step that fails gives its own error, so the caller can tell
// what was missing.
std::expected<Found, StructError> find_filespec(const Inspector& in,
                                                const AttachmentSource& source) {
  const auto& reader = in.source();
  if (const auto* annot = std::get_if<AttachmentSource::Annotation>(&source.value)) {
    const auto& pages = in.page_ids();
    // The page at that index, unless the same page object stands again later (a page
    // listed twice answers to its last position).
    if (annot->page >= pages.size() || in.page_of(Object(pages[annot->page])) != annot->page) {
      return std::unexpected(StructError::reader("page not found"));
    }
    auto page = reader.get_dictionary(pages[annot->page]);
    if (!page) return std::unexpected(page.error());
    const Object* annots = (*page)->get("Annots");
    if (!annots) return std::unexpected(StructError::missing_key("Annots"));
    const Object& list_obj = in.resolve(*annots);
    const Array* list = list_obj.as_array();
    if (!list) {
      return std::unexpected(StructError::wrong_type(ObjKind::Array, list_obj.kind()));
    }
    // The list may be shorter now than when the entry was recorded, so the position is checked
    // again.
    if (annot->index >= list->size()) return std::unexpected(StructError::reader("annotation not found"));
    const Dict* a = in.dict((*list)[annot->index]);
    if (!a) return std::unexpected(StructError::reader("annotation not found"));
    const Object* fs = a->get("FS");
    if (!fs) return std::unexpected(StructError::reader("annotation has no file"));
    return Found{fs, in.text(*a, "Contents").value_or("attachment")};
  }

  const auto& named = std::get<AttachmentSource::Named>(source.value);
  auto cat = reader.catalog();
  // A catalog that cannot be read is reported just like one without /Names.
  if (!cat) return std::unexpected(StructError::reader("no /Names"));
  const Object* names = (*cat)->get("Names");
  const Dict* names_dict = names ? in.dict(*names) : nullptr;
  if (!names_dict) return std::unexpected(StructError::reader("no /Names"));
  const Object* files = names_dict->get("EmbeddedFiles");
  const Dict* tree = files ? in.dict(*files) : nullptr;
  if (!tree) return std::unexpected(StructError::reader("no /EmbeddedFiles"));
  Inspector::VisitedDicts visited;
  // The first entry with the key is taken, so of two entries with the same key the later one is
  // not reached. The walk starts with an empty visited set and depth 0.
  for (const auto& [key, value] : in.name_tree(*tree, visited, 0)) {
    if (key == named.key) return Found{value, named.key};
  }
  return std::unexpected(StructError::reader("attachment not found"));
}

// Opens the document anew, finds the entry, checks that it is still the listed one, and only then
// fetches its bytes. `doc` must stay alive throughout, because the inspector and the pointers
// found below refer to it.
std::expected<std::vector<std::uint8_t>, StructError> read(
    const folium_cos::bytes::Buffer& bytes, const std::optional<std::string>& password,
    const Attachment& attachment, std::uint64_t decode_limit) {
  auto doc = structure::QpdfStructure::open(bytes, password);
  if (!doc) return std::unexpected(doc.error());
  Inspector in(**doc);

  auto found = find_filespec(in, attachment.source);
  if (!found) return std::unexpected(found.error());

  // The entry was listed from an earlier reading; when the file at its place is now
  // another one (the document changed under the list), reading it would hand the user
  // the wrong file.
  Attachment now = in.attachment(found->proposed, *found->filespec, attachment.source);
  // Both sides come from attachment() with the same kind of proposed name, so an unchanged
  // document gives equal values, including a size that is absent on both sides.
  if (now.name != attachment.name || now.size != attachment.size) {
    return std::unexpected(StructError::reader("attachment not found"));
  }

  const Dict* spec = in.dict(*found->filespec);
  if (!spec) return std::unexpected(StructError::reader("bad file specification"));
  const Object* ef = spec->get("EF");
  const Dict* files = ef ? in.dict(*ef) : nullptr;
  if (!files) return std::unexpected(StructError::reader("the file is not embedded (external reference)"));
  const Object* file = files->first_of({"UF", "F"});
  if (!file) return std::unexpected(StructError::reader("no embedded stream"));

  // Followed through the document rather than with resolve(), because decoding needs the object's
  // identifier as well. If this fails the unfollowed object is used, and a mere reference then
  // ends in the wrong-type error.
  auto followed = (*doc)->dereference(*file);
  const Object& target = followed ? *followed->object : *file;
  const auto* stream = target.as_stream();
  if (!stream) {
    return std::unexpected(StructError::wrong_type(ObjKind::Stream, target.kind()));
  }
  if (!stream->dict.contains("Filter")) {
    // Stored as it is: the limit holds for the copy handed out as well.
    if (stream->data.size() > decode_limit)
      return std::unexpected(StructError::decode_limit(decode_limit));
    return stream->data;
  }
  // decoded_stream() takes an identifier, so a filtered stream that came without one cannot be
  // decoded here.
  if (!followed || !followed->id) {
    return std::unexpected(StructError::reader("the stream's filters cannot be decoded"));
  }
  auto decoded = (*doc)->decoded_stream(*followed->id, decode_limit);
  if (!decoded) return std::unexpected(decoded.error());
  // Moves the decoded bytes out of the expected, so a large file is not copied.
  return std::move(*decoded);
}

}  // namespace

std::expected<std::vector<std::uint8_t>, StructError> attachment_data_within(
    const folium_cos::bytes::Buffer& bytes, const std::optional<std::string>& password,
    const Attachment& attachment, std::uint64_t decode_limit) {
  // Turns any C++ exception thrown while reading into an ordinary error, so callers have only the
  // expected to handle. The std::exception case stands first because only it has a message to pass
  // on.
  try {
    return read(bytes, password, attachment, decode_limit);
  } catch (const std::exception& e) {
    return std::unexpected(StructError::reader("reading the attachment crashed: " + std::string(e.what())));
  } catch (...) {
    return std::unexpected(StructError::reader("reading the attachment crashed: unknown fault"));
  }
}

}  // namespace detail

std::expected<std::vector<std::uint8_t>, StructError> attachment_data(
    const folium_cos::bytes::Buffer& bytes, const std::optional<std::string>& password,
    const Attachment& attachment, std::uint64_t limit) {
  return detail::attachment_data_within(bytes, password, attachment, limit);
}

}  // namespace folium_render::inspect
