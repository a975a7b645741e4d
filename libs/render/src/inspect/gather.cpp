// The order in which the summary is gathered, the document information and the
// document-wide flags (tagged, scripts, XFA).

#include "folium/render/inspect/inspector.hpp"
#include "folium/render/inspect/summary.hpp"

namespace folium_render::inspect {

using structure::Dict;
using structure::Object;

namespace {

// Works from the trailer, not the catalog, so these entries are filled even when the catalog
// cannot be read. A missing or non-dictionary Info leaves them as they were.
void read_info(const Inspector& in, DocInfo& info) {
  const Object* entry = in.source().trailer().get("Info");
  if (!entry) return;
  const Dict* d = in.dict(*entry);
  if (!d) return;
  info.title = in.text(*d, "Title");
  info.author = in.text(*d, "Author");
  info.subject = in.text(*d, "Subject");
  info.keywords = in.text(*d, "Keywords");
  info.creator = in.text(*d, "Creator");
  info.producer = in.text(*d, "Producer");
}

bool marked(const Inspector& in, const Dict& catalog) {
  const Object* mark_info = catalog.get("MarkInfo");
  if (!mark_info) return false;
  const Dict* d = in.dict(*mark_info);
  if (!d) return false;
  // Taken as stored: a reference to true is not the boolean true.
  const Object* m = d->get("Marked");
  return m && m->as_bool() && *m->as_bool();
}

// Needs `info.fields` already filled: an XFA entry counts when NeedsRendering is true or the form
// listed no fields. With XFA present, NeedsRendering absent and three fields listed, the flag is
// false; with no fields it is true.
void read_xfa(const Inspector& in, const Dict& catalog, DocInfo& info) {
  bool needs_rendering = false;
  if (const Object* n = catalog.get("NeedsRendering")) {
    // A reference is followed here, unlike for Marked above.
    const bool* b = in.resolve(*n).as_bool();
    needs_rendering = b && *b;
  }
  const Object* form = catalog.get("AcroForm");
  if (!form) return;
  const Dict* d = in.dict(*form);
  if (!d || !d->contains("XFA")) return;
  info.xfa = needs_rendering || info.fields.empty();
}

const Dict* names_of(const Inspector& in, const Dict& catalog) {
  const Object* names = catalog.get("Names");
  return names ? in.dict(*names) : nullptr;
}

// Only ever raises the flag, so a script already found among the field actions is not lost.
void read_document_scripts(const Inspector& in, const Dict& catalog, DocInfo& info) {
  const Dict* d = names_of(in, catalog);
  if (d && d->contains("JavaScript")) info.javascript = true;
}

void read_embedded_files(const Inspector& in, const Dict& catalog, DocInfo& info) {
  const Dict* d = names_of(in, catalog);
  if (!d) return;
  const Object* files = d->get("EmbeddedFiles");
  if (!files) return;
  const Dict* root = in.dict(*files);
  if (!root) return;
  Inspector::VisitedDicts visited;
  for (const auto& [key, value] : in.name_tree(*root, visited, 0)) {
    // Appends, so entries already in the list stay ahead of these. The tree key is also kept as
    // the source, which ties the attachment to its entry.
    info.attachments.push_back(in.attachment(key, *value, {AttachmentSource::Named{key}}));
  }
}

}  // namespace

void Inspector::fill(DocInfo& info) const {
  fill_but_fonts(info);
  fonts(info);
}

void Inspector::fill_but_fonts(DocInfo& info) const {
  // Returns nothing when the catalog is missing, hence the second check below.
  fill_first(info);
  auto catalog = source().catalog();
  if (!catalog) return;
  // The comments come before the fields in the whole reading; no section reads another.
  annotations(info);
  read_embedded_files(*this, **catalog, info);
}

// Empty means the reading of the annotations gave up, which `parts_later` takes as a stop and does
// not retry with a full inspection. A missing catalog therefore gives empty parts instead.
std::optional<SummaryParts> Inspector::parts(const std::stop_token& stop) const {
  DocInfo info;
  auto catalog = source().catalog();
  if (catalog) {
    if (!annotations(info, stop)) return std::nullopt;
    read_embedded_files(*this, **catalog, info);
  }
  // The flag comes from a new DocInfo, so it does not include scripts that `fill_first` found in
  // fields or the name dictionary.
  return SummaryParts{std::move(info.annotations), std::move(info.links),
                      std::move(info.attachments), info.javascript};
}

void Inspector::fill_first(DocInfo& info) const {
  info.encrypted = source().encrypted();
  read_info(*this, info);
  auto catalog = source().catalog();
  if (!catalog) return;
  const Dict& cat = **catalog;
  info.tagged = marked(*this, cat);
  read_page_labels(*this, cat, info);
  read_outline(*this, cat, info);
  // Must run before the loop below and before `read_xfa`, which both look at the fields.
  read_fields(*this, cat, info);
  for (const Field& f : info.fields) {
    if (f.has_actions) info.javascript = true;
  }
  read_xfa(*this, cat, info);
  read_layers(*this, cat, info);
  read_document_scripts(*this, cat, info);
}

}  // namespace folium_render::inspect
