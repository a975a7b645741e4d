#include "mupdf/document.hpp"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>
#include <string_view>

#include <folium/crypt/security_handler.hpp>

namespace folium_render::raster {

namespace {

// The rasteriser takes these around every allocation, reference count and glyph cache look-up,
// for a few dozen instructions each time: threads drawing at once meet on them constantly. An
// adaptive lock spins briefly before it sleeps, so such a meeting costs a short wait instead of
// a trip through the kernel on both sides.
void init_locks(pthread_mutex_t (&locks)[FZ_LOCK_MAX]) {
  pthread_mutexattr_t attr;
  const bool adaptive = pthread_mutexattr_init(&attr) == 0 &&
                        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP) == 0;
  for (pthread_mutex_t& m : locks) pthread_mutex_init(&m, adaptive ? &attr : nullptr);
  pthread_mutexattr_destroy(&attr);
}

void drop_handle(DocumentHandle& handle) {
  if (handle.ctx != nullptr) {
    pdf_drop_document(handle.ctx, handle.doc);
    fz_drop_context(handle.ctx);
  }
  handle.doc = nullptr;
  handle.ctx = nullptr;
  // The faces made from these bytes went with the context.
  if (handle.fonts) handle.fonts->data.clear();
}

}  // namespace

ParsedDocument::ParsedDocument() { init_locks(fitz_locks); }

ParsedDocument::~ParsedDocument() {
  drop_handle(*this);
  for (pthread_mutex_t& m : fitz_locks) pthread_mutex_destroy(&m);
}

OwnReader::OwnReader() = default;

OwnReader::~OwnReader() { drop_handle(*this); }

std::size_t page_count(const ParsedDocument& document) { return document.pages; }

}  // namespace folium_render::raster

namespace folium_render::mupdf {
namespace {

thread_local const raster::InterpreterSettings* current_settings = nullptr;

// The rasteriser calls these from C; pthread locking reports errors instead of throwing.
void lock_fitz(void* user, int lock) {
  pthread_mutex_lock(static_cast<pthread_mutex_t*>(user) + lock);
}

void unlock_fitz(void* user, int lock) {
  pthread_mutex_unlock(static_cast<pthread_mutex_t*>(user) + lock);
}

void quiet(void*, const char*) {}

const char* collection_name(int ordering) {
  switch (ordering) {
    case FZ_ADOBE_CNS:
      return "Adobe-CNS1";
    case FZ_ADOBE_GB:
      return "Adobe-GB1";
    case FZ_ADOBE_JAPAN:
      return "Adobe-Japan1";
    case FZ_ADOBE_KOREA:
      return "Adobe-Korea1";
    default:
      return "";
  }
}

// Font bytes handed to the rasteriser without a copy (a CJK collection is tens of MiB, and
// every page's fonts would copy it again). The rasteriser cannot release such bytes itself, so
// the document whose context asked holds them (its context's user field names what it holds)
// until that context is dropped with its faces; the resolvers give the same bytes to every
// question about one file, so a document holds only a handful of distinct answers.
fz_buffer* shared_font_buffer(fz_context* ctx,
                              const std::shared_ptr<const std::vector<std::uint8_t>>& data) {
  constexpr std::size_t kKept = 64;
  auto* held = static_cast<raster::DocumentHandle::HeldFonts*>(fz_user_context(ctx));
  bool shared = false;
  if (held != nullptr) {
    const std::lock_guard lock(held->mutex);
    shared = std::find(held->data.begin(), held->data.end(), data) != held->data.end();
    if (!shared && held->data.size() < kKept) {
      held->data.push_back(data);
      shared = true;
    }
  }
  if (shared) return fz_new_buffer_from_shared_data(ctx, data->data(), data->size());
  return fz_new_buffer_from_copied_data(ctx, data->data(), data->size());
}

// Asks the job's font resolver; the answer as a buffer the caller turns into a font.
fz_buffer* resolve_font(fz_context* ctx, const char* name, const char* collection, int serif,
                        int* index) {
  const raster::InterpreterSettings* settings = current_settings;
  if (settings == nullptr || !settings->font_resolver) return nullptr;
  std::optional<raster::FontAnswer> answer;
  try {
    raster::FontQuery query;
    query.fallback = true;
    query.collection = collection;
    std::string_view n = name != nullptr ? name : "";
    // A subset prefix is six capital letters and a plus sign.
    if (n.size() > 7 && n[6] == '+') n.remove_prefix(7);
    query.postscript_name = std::string(n);
    query.serif = serif != 0;
    answer = settings->font_resolver(query);
  } catch (...) {
    return nullptr;
  }
  if (!answer || !answer->data || answer->data->empty()) return nullptr;
  *index = answer->face_index;
  fz_buffer* buffer = nullptr;
  fz_var(buffer);
  fz_try(ctx) buffer = shared_font_buffer(ctx, answer->data);
  fz_catch(ctx) buffer = nullptr;
  return buffer;
}

fz_font* font_from(fz_context* ctx, const char* name, fz_buffer* buffer, int index) {
  if (buffer == nullptr) return nullptr;
  fz_font* font = nullptr;
  fz_var(font);
  fz_try(ctx) font = fz_new_font_from_buffer(ctx, name, buffer, index, 0);
  fz_always(ctx) fz_drop_buffer(ctx, buffer);
  fz_catch(ctx) font = nullptr;
  return font;
}

fz_font* load_cjk_font(fz_context* ctx, const char* name, int ordering, int serif) {
  int index = 0;
  fz_buffer* buffer = resolve_font(ctx, name, collection_name(ordering), serif, &index);
  return font_from(ctx, name, buffer, index);
}

// The names of the standard 14 fonts, which the rasteriser draws with its built-in faces.
bool standard_font(std::string_view name) noexcept {
  constexpr std::string_view names[] = {
      "Courier",     "Courier-Bold",  "Courier-Oblique",  "Courier-BoldOblique",
      "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
      "Times-Roman", "Times-Bold",    "Times-Italic",     "Times-BoldItalic",
      "Symbol",      "ZapfDingbats"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// A simple font that is neither embedded nor one of the standard 14. Where the resolver
// has no face of its name the rasteriser's own substitute draws it, with the file's widths.
// The rasteriser asks here for the standard 14 too, before it takes its built-in face: they
// are not looked for, so that their look and widths never depend on what is installed, and
// a document in them alone never pays for reading the machine's font configuration.
fz_font* load_named_font(fz_context* ctx, const char* name, int /*bold*/, int /*italic*/,
                         int /*needs_exact_metrics*/) {
  if (name != nullptr && standard_font(name)) return nullptr;
  int index = 0;
  fz_buffer* buffer = resolve_font(ctx, name, "", 0, &index);
  return font_from(ctx, name, buffer, index);
}

bool read_box(fz_context* ctx, pdf_obj* page, pdf_obj* key, double out[4]) {
  pdf_obj* box = pdf_dict_get_inheritable(ctx, page, key);
  if (!pdf_is_array(ctx, box) || pdf_array_len(ctx, box) < 4) return false;
  const double a = pdf_to_real(ctx, pdf_array_get(ctx, box, 0));
  const double b = pdf_to_real(ctx, pdf_array_get(ctx, box, 1));
  const double c = pdf_to_real(ctx, pdf_array_get(ctx, box, 2));
  const double d = pdf_to_real(ctx, pdf_array_get(ctx, box, 3));
  out[0] = std::fmin(a, c);
  out[1] = std::fmin(b, d);
  out[2] = std::fmax(a, c);
  out[3] = std::fmax(b, d);
  return true;
}

fz_locks_context locks_for(pthread_mutex_t (&fitz_locks)[FZ_LOCK_MAX]) {
  fz_locks_context locks;
  locks.user = fitz_locks;
  locks.lock = lock_fitz;
  locks.unlock = unlock_fitz;
  return locks;
}

}  // namespace

void read_page_boxes(fz_context* ctx, pdf_obj* page, double media[4], double crop[4]) {
  if (!read_box(ctx, page, PDF_NAME(MediaBox), media)) {
    media[0] = 0;
    media[1] = 0;
    media[2] = 612;
    media[3] = 792;
  }
  if (!read_box(ctx, page, PDF_NAME(CropBox), crop)) std::memcpy(crop, media, 4 * sizeof(double));
}

bool read_without_password(fz_context* ctx, pdf_document* doc) {
  pdf_obj* encrypt = pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Encrypt));
  if (!pdf_is_dict(ctx, encrypt)) return false;
  // The same rule as the object layer's, on the rasteriser's reading of the dictionary.
  folium_crypt::EncryptDict dict;
  dict.version = pdf_dict_get_int(ctx, encrypt, PDF_NAME(V));
  pdf_obj* filters = pdf_dict_get(ctx, encrypt, PDF_NAME(CF));
  for (int i = 0, n = pdf_dict_len(ctx, filters); i < n; ++i) {
    pdf_obj* method = pdf_dict_get(ctx, pdf_dict_get_val(ctx, filters, i), PDF_NAME(CFM));
    folium_crypt::Method m = folium_crypt::Method::Identity;
    if (pdf_name_eq(ctx, method, PDF_NAME(AESV2)))
      m = folium_crypt::Method::AesV2;
    else if (pdf_name_eq(ctx, method, PDF_NAME(AESV3)))
      m = folium_crypt::Method::AesV3;
    else if (pdf_name_eq(ctx, method, PDF_NAME(V2)))
      m = folium_crypt::Method::Rc4;
    dict.crypt_filters.emplace_back(pdf_to_name(ctx, pdf_dict_get_key(ctx, filters, i)), m);
  }
  pdf_obj* stream_filter = pdf_dict_get(ctx, encrypt, PDF_NAME(StmF));
  pdf_obj* string_filter = pdf_dict_get(ctx, encrypt, PDF_NAME(StrF));
  if (pdf_is_name(ctx, stream_filter)) dict.stream_filter = pdf_to_name(ctx, stream_filter);
  if (pdf_is_name(ctx, string_filter)) dict.string_filter = pdf_to_name(ctx, string_filter);
  if (!folium_crypt::leaves_content_unencrypted(dict)) return false;
  pdf_drop_crypt(ctx, doc->crypt);
  doc->crypt = nullptr;
  return true;
}

void prepare_context(raster::DocumentHandle& handle) {
  // Copied on clones, so a page rasterised on one holds its fonts in the same document.
  fz_set_user_context(handle.ctx, handle.fonts.get());
  prepare_context(handle.ctx);
}

void prepare_context(fz_context* ctx) {
  fz_set_warning_callback(ctx, quiet, nullptr);
  fz_set_error_callback(ctx, quiet, nullptr);
  fz_install_load_system_font_funcs(ctx, load_named_font, load_cjk_font, nullptr);
}

void set_thread_settings(const raster::InterpreterSettings* settings) noexcept {
  current_settings = settings;
}

bool page_geometry(raster::DocumentHandle& document, std::size_t page, PageGeometry& out) {
  fz_context* ctx = document.ctx;
  bool found = false;
  fz_var(found);
  fz_try(ctx) {
    pdf_obj* obj = pdf_lookup_page_obj(ctx, document.doc, static_cast<int>(page));
    if (obj != nullptr) {
      found = true;
      out.object = obj;
      read_page_boxes(ctx, obj, out.media, out.crop);
      pdf_obj* unit = pdf_dict_get(ctx, obj, PDF_NAME(UserUnit));
      const float u = pdf_is_number(ctx, unit) ? pdf_to_real(ctx, unit) : 1.0F;
      out.user_unit = u >= 1.0F ? std::fmin(u, 75000.0F) : 1.0F;
      const int rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, obj, PDF_NAME(Rotate)));
      const int normal = ((rotate % 360) + 360) % 360;
      out.quarter_turns = ((normal + 45) / 90) % 4;
    }
  }
  fz_catch(ctx) found = false;
  return found;
}

fz_matrix page_transform(const PageGeometry& g) {
  const raster::PageSize upright = raster::page_size(g.media, g.crop, 1.0F, 0);
  const double left = std::fmax(g.media[0], g.crop[0]);
  const double bottom = std::fmax(g.media[1], g.crop[1]);
  const float l = std::isfinite(left) ? static_cast<float>(left) : 0.0F;
  const float top =
      std::isfinite(bottom) ? static_cast<float>(bottom) + upright.height : upright.height;
  // Into the upright page with y growing downwards, then turned clockwise.
  fz_matrix m = fz_translate(-l, -top);
  m = fz_concat(m, fz_scale(g.user_unit, -g.user_unit));
  m = fz_concat(m, fz_rotate(static_cast<float>(90 * g.quarter_turns)));
  const fz_rect box =
      fz_transform_rect(fz_make_rect(l, top - upright.height, l + upright.width, top), m);
  return fz_concat(m, fz_translate(-box.x0, -box.y0));
}

}  // namespace folium_render::mupdf

namespace folium_render::raster {

namespace {

// Opens `bytes` into `handle` on a new context with `locks` (none for a context that one
// thread alone uses) and a store of `store` bytes; the page count, or nothing when the bytes do
// not open (with `password`) as a PDF.
std::optional<std::size_t> open_handle(DocumentHandle& handle,
                                       pthread_mutex_t (*locks)[FZ_LOCK_MAX], std::size_t store,
                                       const SharedBytes& bytes,
                                       const std::shared_ptr<const std::string>& password,
                                       bool* repaired) {
  // With locks the context can be cloned, so recorded pages rasterise on other threads.
  // Without, the rasteriser's calls around every allocation, reference count and glyph look-up
  // do nothing, which for a context that is never cloned or shared is all they need to do.
  // Set once, before the guarded block below, so its jump back has nothing of it to restore.
  fz_context* const ctx = [&] {
    if (locks == nullptr) return fz_new_context(nullptr, nullptr, store);
    const fz_locks_context fitz_locks = mupdf::locks_for(*locks);
    return fz_new_context(nullptr, &fitz_locks, store);
  }();
  if (ctx == nullptr) return std::nullopt;
  handle.ctx = ctx;
  mupdf::prepare_context(handle);
  const char* pw = password ? password->c_str() : "";
  pdf_document* doc = nullptr;
  fz_stream* stream = nullptr;
  bool ok = false;
  int pages = 0;
  fz_var(pw);
  fz_var(ok);
  fz_var(pages);
  fz_var(doc);
  fz_var(stream);
  fz_try(ctx) {
    stream = fz_open_memory(ctx, bytes->data(), bytes->size());
    doc = pdf_open_document_with_stream(ctx, stream);
    ok = !pdf_needs_password(ctx, doc) || pdf_authenticate_password(ctx, doc, pw) != 0 ||
         (password == nullptr && mupdf::read_without_password(ctx, doc));
    if (ok) pages = pdf_count_pages(ctx, doc);
    if (ok && repaired != nullptr) *repaired = pdf_was_repaired(ctx, doc) != 0;
  }
  fz_always(ctx) fz_drop_stream(ctx, stream);
  fz_catch(ctx) ok = false;
  handle.doc = doc;
  if (!ok || pages < 0) return std::nullopt;
  return static_cast<std::size_t>(pages);
}

// A worker's reader keeps a smaller store than the shared document: there may be one per worker.
constexpr std::size_t READER_STORE = FZ_STORE_DEFAULT / 4;

}  // namespace

SharedParsedDocument parse(SharedBytes bytes, const std::shared_ptr<const std::string>& password) {
  if (!bytes) return nullptr;
  // Without a header in the first kilobyte these bytes are not a PDF, however much of
  // them a repair could make into objects.
  const std::string_view head(reinterpret_cast<const char*>(bytes->data()),
                              std::min<std::size_t>(bytes->size(), 1024));
  if (head.find("%PDF-") == std::string_view::npos) return nullptr;
  auto out = std::make_shared<ParsedDocument>();
  out->bytes = bytes;
  out->password = password;
  const auto pages =
      open_handle(*out, &out->fitz_locks, FZ_STORE_DEFAULT, bytes, password, &out->repaired);
  if (!pages) return nullptr;
  out->pages = *pages;
  return out;
}

SharedParsedDocument parse(const SharedBytes& bytes, const RenderConfig& config) {
  SharedParsedDocument parsed = parse(bytes, config.password);
  if (parsed || !bytes || !config.refused) return parsed;
  SharedBytes instead;
  try {
    instead = config.refused(bytes);
  } catch (...) {
    return nullptr;
  }
  if (!instead || instead == bytes) return nullptr;
  return parse(std::move(instead), config.password);
}

OwnReader* own_reader(ParsedDocument& document, RenderCache* cache) {
  if (cache == nullptr || !cache->worker) return nullptr;
  if (cache->reader && cache->reader->bytes == document.bytes) return cache->reader.get();
  if (cache->reader_failed || document.repaired || !document.bytes) return nullptr;
  auto reader = std::make_shared<OwnReader>();
  reader->bytes = document.bytes;
  bool repaired = false;
  // The reader is its worker's alone and never cloned: its context needs no locks.
  const auto pages = open_handle(*reader, nullptr, READER_STORE, document.bytes,
                                 document.password, &repaired);
  // The reader must see the document the shared parse saw.
  if (!pages || *pages != document.pages || repaired) {
    cache->reader_failed = true;
    return nullptr;
  }
  cache->reader = std::move(reader);
  return cache->reader.get();
}

DocumentHandle& job_handle(ParsedDocument& document, RenderCache* cache,
                           std::unique_lock<std::mutex>& lock) {
  if (cache != nullptr && cache->reader && cache->reader->bytes == document.bytes)
    return *cache->reader;
  // One worker keeps the shared document and every other opens its own reader at its first
  // job. Workers that took turns on the shared document, as they did while its lock happened
  // to be free, recorded their pages one at a time and drew them on clones of one context,
  // meeting on its allocation and glyph-cache locks for every glyph.
  if (cache != nullptr && cache->worker) {
    const RenderCache* first = nullptr;
    if (!document.reading_worker.compare_exchange_strong(first, cache) && first != cache) {
      if (OwnReader* reader = own_reader(document, cache)) return *reader;
    }
  }
  if (lock.try_lock()) return document;
  if (OwnReader* reader = own_reader(document, cache)) return *reader;
  lock.lock();
  return document;
}

}  // namespace folium_render::raster
