// The session as a whole: documents by identifier, closing, recovery snapshots, the
// warning-list rule, the render worker rule, render pools, blank documents.

#include "folium/engine/session.hpp"

#include "folium/create/images.hpp"
#include "folium/engine/sources.hpp"

#include <algorithm>
#include <cmath>

#include "errors.hpp"
#include "reader_password.hpp"

namespace folium_engine {

std::size_t render_workers(unsigned processors) {
  if (processors == 0) return 3;
  if (processors == 1) return 1;
  return std::min<std::size_t>(processors, 8) - 1;
}

void note_warnings(std::vector<std::string>& list, const std::vector<std::string>& more) {
  for (const std::string& text : more) {
    if (std::find(list.begin(), list.end(), text) != list.end()) continue;
    if (list.size() >= MAX_WARNINGS) continue;
    list.push_back(text);
  }
}

SharedSignatures signatures_of(const Store& store, const Buffer& bytes,
                               const folium_sign::pdf::TrustStore& trust,
                               folium_sign::pdf::DigestCache& digests, const Features& features) {
  return std::make_shared<const std::vector<folium_sign::pdf::SignatureInfo>>(
      features.list_signatures(store, bytes, trust, digests));
}

Session::Session()
    : trusted(std::make_shared<const folium_sign::pdf::TrustStore>()),
      features(Features::defaults()) {}

const Document* Session::get(DocId id) const {
  for (const Document& doc : documents())
    if (doc.id == id) return &doc;
  return nullptr;
}

Document* Session::get_mut(DocId id) {
  for (Document& doc : documents())
    if (doc.id == id) return &doc;
  return nullptr;
}

void Session::close(DocId id) {
  std::erase_if(documents_, [&](const std::unique_ptr<Document>& doc) { return doc->id == id; });
}

std::vector<RecoverySnapshot> Session::autosave_snapshots() {
  std::vector<RecoverySnapshot> out;
  for (Document& doc : documents()) {
    if (!doc.modified || doc.generation == doc.autosaved_generation) continue;
    doc.autosaved_generation = doc.generation;
    const bool encrypted =
        doc.info.encrypted || (doc.editor && doc.editor->store.security != nullptr);
    out.push_back(RecoverySnapshot{doc.name, doc.path, doc.bytes, doc.id, encrypted});
  }
  return out;
}

void Session::mark_recovered(DocId id, std::optional<std::string> path) {
  Document* doc = get_mut(id);
  if (!doc) return;
  doc->path = std::move(path);
  doc->modified = true;
  // The recovered bytes are in no file yet.
  if (doc->editor) doc->editor->saved.reset();
  doc->generation += 1;
  doc->autosaved_generation = doc->generation;
}

void Session::release_working(Document& doc) const {
  if (!doc.editor) return;
  doc.pool = folium_render::raster::RenderPool::with_mode(folium_cos::bytes::make_buffer({}), 0,
                                                          doc.render, true);
  doc.display_bytes = doc.editor->store.source();
  doc.bytes = doc.editor->store.source();
}

void Session::adopt_keys(Document& doc) {
  if (!doc.editor) return;
  const auto open = reader_password(&doc.editor->store, doc.editor->keys.open);
  doc.password = open;
  doc.render.password = open ? std::make_shared<const std::string>(*open) : nullptr;
  doc.render.refused = rewrite_when_refused(open);
}

folium_render::raster::RenderPool Session::working_pool(const Document& doc) const {
  const std::size_t workers = render_workers(features.processors ? features.processors() : 0);
  return folium_render::raster::RenderPool::with_mode(doc.display_bytes, workers, doc.render,
                                                      false);
}

void Session::show_released(Document& doc) const { doc.pool = working_pool(doc); }

std::expected<Buffer, EditError> Session::create_blank(double width, double height,
                                                       std::uint32_t count) const {
  const auto fits = [](double v) { return std::isfinite(v) && v >= 3 && v <= 14400; };
  if (!fits(width) || !fits(height) || count < 1 || count > 10000)
    return std::unexpected(errors::create("invalid page size or count"));
  auto store = features.blank(width, height, count);
  if (!store) return std::unexpected(errors::create(store.error().message()));
  return write_new(*store);
}

// ---- Conversion and creation ----

namespace {

// The text page every session-made text document uses.
constexpr double kLetterWidth = 612;
constexpr double kLetterHeight = 792;
constexpr double kTextSize = 11;

std::string_view created_view(const Buffer& bytes) {
  return bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())
               : std::string_view();
}

EditError create_error(const folium_create::CreateError& e) { return EditError::Create{e}; }

}  // namespace

std::expected<Session::Converted, EditError> Session::convert_to_pdf(const std::string& name,
                                                                     const Buffer& bytes) const {
  using folium_create::SourceKind;
  try {
    const std::string_view view = created_view(bytes);
    const auto kind = folium_create::source_kind(name, view);
    if (!kind)
      return std::unexpected(EditError::source(name, Reason::of(ReasonKind::NotConvertible)));
    switch (*kind) {
      case SourceKind::Text: {
        auto doc = folium_create::from_text(folium_create::stem(name), folium_create::decode_text(view),
                                            kLetterWidth, kLetterHeight, kTextSize);
        if (!doc) return std::unexpected(create_error(doc.error()));
        auto written = write_new(*doc);
        if (!written) return std::unexpected(written.error());
        return Converted{SourceKind::Text, std::move(*written)};
      }
      case SourceKind::Image: {
        std::vector<folium_create::ImageFile> files;
        files.emplace_back(name, std::vector<std::uint8_t>(view.begin(), view.end()));
        auto doc = folium_create::from_images_with_resolution(files, std::nullopt);
        if (!doc) return std::unexpected(create_error(doc.error()));
        auto written = write_new(*doc);
        if (!written) return std::unexpected(written.error());
        return Converted{SourceKind::Image, std::move(*written)};
      }
      case SourceKind::Pdf: {
        auto read = open_source_with(name, bytes, std::nullopt, features);
        if (!read) return std::unexpected(read.error());
        return Converted{SourceKind::Pdf, bytes};
      }
    }
  } catch (...) {
  }
  // An internal fault: its own text means nothing to the user.
  return std::unexpected(EditError::source(name, Reason::of(ReasonKind::FileUnreadable)));
}

std::expected<Buffer, EditError> Session::create_from_text(const std::string& title,
                                                           const std::string& text) const {
  auto doc = folium_create::from_text(title, text, kLetterWidth, kLetterHeight, kTextSize);
  if (!doc) return std::unexpected(create_error(doc.error()));
  return write_new(*doc);
}

std::expected<Buffer, EditError> Session::create_from_images(
    const std::vector<folium_create::ImageFile>& files) const {
  return create_from_images_with_resolution(files, std::nullopt);
}

std::expected<Buffer, EditError> Session::create_from_images_with_resolution(
    const std::vector<folium_create::ImageFile>& files, std::optional<double> dpi) const {
  auto doc = folium_create::from_images_with_resolution(files, dpi);
  if (!doc) return std::unexpected(create_error(doc.error()));
  return write_new(*doc);
}

}  // namespace folium_engine
