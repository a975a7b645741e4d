// The inspection driver: the rasteriser's reader decides whether the bytes open and
// lists the pages; the structure is then read over our object layer, or over qpdf when
// that layer cannot serve, and every fault on the way becomes an error or a warning.

#include "folium/render/inspect/inspect.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/model/pages.hpp"
#include "folium/render/inspect/inspector.hpp"
#include "folium/render/raster/job.hpp"
#include "folium/render/structure/qpdf_structure.hpp"
#include "folium/render/structure/structure.hpp"
#include "mupdf/document.hpp"
#include "plain_pages.hpp"

namespace folium_render::inspect {
namespace {

// Decoded object streams and streams of our object layer may not grow past this.
constexpr std::uint64_t STREAM_LIMIT = 0x10000000;

std::string fault_text() { return raster::panic_message(std::current_exception()); }
// What the exception in flight left, as the rasteriser's panics name it.
folium_feature::Fault fault() { return folium_feature::Fault::threw(fault_text()); }

// A page's entries as the rasteriser reads them.
struct RawPage {
  float media[4];
  float crop[4];
  int rotate;
  float user_unit;
};

// The problem of an encryption dictionary the reader cannot use.
OpenError::Kind encryption_problem(std::string_view message) {
  if (message.find("unknown") != std::string_view::npos ||
      message.find("unsupported") != std::string_view::npos) {
    return OpenError::Kind::UnsupportedAlgorithm;
  }
  return OpenError::Kind::InvalidEncryption;
}

bool mentions_encryption(std::string_view message) {
  return message.find("crypt") != std::string_view::npos;
}

using Reader = std::unique_ptr<raster::ParsedDocument>;

// Opens the bytes with the rasteriser's reader and checks the password.
std::expected<Reader, OpenError> open_reader(const folium_cos::bytes::Buffer& bytes,
                                             const std::optional<std::string>& password) {
  if (!bytes) return std::unexpected(OpenError::of(OpenError::Kind::NotAPdf));
  // The render pool refuses bytes without a header in the first kilobyte; so do we, so
  // that what is summarised can also be shown.
  const std::string_view head(reinterpret_cast<const char*>(bytes->data()),
                              std::min<std::size_t>(bytes->size(), 1024));
  if (head.find("%PDF-") == std::string_view::npos) {
    return std::unexpected(OpenError::of(OpenError::Kind::NotAPdf));
  }
  auto reader = std::make_unique<raster::ParsedDocument>();
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (ctx == nullptr)
    return std::unexpected(OpenError::of(OpenError::Kind::OutOfMemory));
  reader->ctx = ctx;
  reader->bytes = bytes;
  mupdf::prepare_context(*reader);

  enum class Outcome { Open, Unreadable, NeedsPassword, BadPassword, Encryption };
  Outcome outcome = Outcome::Open;
  pdf_document* doc = nullptr;
  fz_stream* stream = nullptr;
  const char* pw = password ? password->c_str() : nullptr;
  char message[256] = {0};
  fz_var(outcome);
  fz_var(pw);
  fz_var(doc);
  fz_var(stream);
  fz_try(ctx) {
    stream = fz_open_memory(ctx, bytes->data(), bytes->size());
    doc = pdf_open_document_with_stream(ctx, stream);
    if (pdf_needs_password(ctx, doc)) {
      if (pw == nullptr) {
        if (!mupdf::read_without_password(ctx, doc)) outcome = Outcome::NeedsPassword;
      } else if (pdf_authenticate_password(ctx, doc, pw) == 0) {
        outcome = Outcome::BadPassword;
      }
    }
  }
  fz_always(ctx) fz_drop_stream(ctx, stream);
  fz_catch(ctx) {
    const char* m = fz_caught_message(ctx);
    std::strncpy(message, m != nullptr ? m : "", sizeof message - 1);
    outcome = mentions_encryption(message) ? Outcome::Encryption : Outcome::Unreadable;
  }
  reader->doc = doc;
  switch (outcome) {
    case Outcome::Open:
      break;
    case Outcome::Unreadable:
      return std::unexpected(OpenError::of(OpenError::Kind::NotAPdf));
    case Outcome::NeedsPassword:
      return std::unexpected(OpenError::password_required());
    case Outcome::BadPassword:
      return std::unexpected(OpenError::wrong_password());
    case Outcome::Encryption:
      return std::unexpected(OpenError::of(encryption_problem(message)));
  }
  return reader;
}

std::expected<Reader, OpenError> open_guarded(const folium_cos::bytes::Buffer& bytes,
                                              const std::optional<std::string>& password) {
  try {
    return open_reader(bytes, password);
  } catch (...) {
    return std::unexpected(OpenError::crashed(OpenError::Kind::ParserCrashed, fault()));
  }
}

// The number of pages, or the reader's message when the page tree fails.
std::expected<std::size_t, std::string> count_pages(raster::ParsedDocument& reader) {
  fz_context* ctx = reader.ctx;
  int pages = 0;
  bool failed = false;
  char message[256] = {0};
  fz_var(pages);
  fz_var(failed);
  fz_try(ctx) pages = pdf_count_pages(ctx, reader.doc);
  fz_catch(ctx) {
    const char* m = fz_caught_message(ctx);
    std::strncpy(message, m != nullptr ? m : "", sizeof message - 1);
    failed = true;
  }
  if (failed) return std::unexpected(std::string(message));
  return static_cast<std::size_t>(std::max(pages, 0));
}

// Page `index`'s boxes, rotation and user unit into `out`; false with the reader's
// message when the page tree does not lead to it.
// `page` is the page object when it is already known, else it is looked up.
bool read_page(fz_context* ctx, pdf_document* doc, int index, pdf_obj* known, RawPage& out,
               char (&message)[256]) {
  bool ok = true;
  fz_var(ok);
  fz_try(ctx) {
    pdf_obj* page = known != nullptr ? known : pdf_lookup_page_obj(ctx, doc, index);
    double media[4], crop[4];
    mupdf::read_page_boxes(ctx, page, media, crop);
    for (int i = 0; i < 4; ++i) {
      out.media[i] = static_cast<float>(media[i]);
      out.crop[i] = static_cast<float>(crop[i]);
    }
    out.rotate = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate)));
    pdf_obj* unit = pdf_dict_get(ctx, page, PDF_NAME(UserUnit));
    out.user_unit = pdf_is_number(ctx, unit) ? pdf_to_real(ctx, unit) : 1.0F;
  }
  fz_catch(ctx) {
    const char* m = fz_caught_message(ctx);
    std::strncpy(message, m != nullptr ? m : "", sizeof message - 1);
    ok = false;
  }
  return ok;
}

// Runs `f`, which calls only the reader, under the reader's error handling.
template <class F>
bool guarded(fz_context* ctx, F&& f) {
  bool ok = true;
  fz_var(ok);
  fz_try(ctx) f();
  fz_catch(ctx) ok = false;
  return ok;
}

struct NodeInfo {
  bool intermediate = false;
  int kids = 0;
  int count = 0;
  int num = 0;
};

bool node_info(fz_context* ctx, pdf_obj* node, NodeInfo& out) {
  return guarded(ctx, [&] {
    pdf_obj* type = pdf_dict_get(ctx, node, PDF_NAME(Type));
    pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
    out.intermediate =
        type != nullptr ? pdf_name_eq(ctx, type, PDF_NAME(Pages)) != 0
                        : kids != nullptr && pdf_dict_get(ctx, node, PDF_NAME(MediaBox)) == nullptr;
    out.kids = pdf_array_len(ctx, kids);
    out.count = pdf_dict_get_int(ctx, node, PDF_NAME(Count));
    out.num = pdf_to_num(ctx, node);
  });
}

constexpr std::size_t MAX_TREE_DEPTH = 64;
constexpr std::size_t MAX_PAGES = 1000000;

// The page objects in one walk of the tree, when the tree is consistent: every node's
// /Count equals the pages below it, no object occurs twice, and the total is the
// reader's count. The reader's own lookup by index then finds the same pages, but a
// lookup per page costs a walk of the tree each (quadratic in flat trees of thousands
// of pages). Nothing when the tree is not consistent: then each page is looked up.
std::optional<std::vector<pdf_obj*>> walk_page_tree(fz_context* ctx, pdf_document* doc,
                                                    std::size_t expected) {
  struct Frame {
    pdf_obj* node;
    int next;
    int kids;
    std::size_t pages_before;
    int count;
  };
  pdf_obj* root = nullptr;
  if (!guarded(ctx, [&] { root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages"); }) ||
      root == nullptr) {
    return std::nullopt;
  }
  NodeInfo info;
  if (!node_info(ctx, root, info)) return std::nullopt;
  std::vector<Frame> stack{{root, 0, info.kids, 0, info.count}};
  std::unordered_set<int> seen{info.num};
  std::vector<pdf_obj*> pages;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.kids) {
      if (top.count < 0 || pages.size() - top.pages_before != static_cast<std::size_t>(top.count)) {
        return std::nullopt;
      }
      stack.pop_back();
      continue;
    }
    pdf_obj* node = top.node;
    const int at = top.next++;
    pdf_obj* kid = nullptr;
    if (!guarded(ctx,
                 [&] { kid = pdf_array_get(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)), at); }) ||
        kid == nullptr || !node_info(ctx, kid, info)) {
      return std::nullopt;
    }
    if (info.num != 0 && !seen.insert(info.num).second) return std::nullopt;
    if (info.intermediate) {
      if (stack.size() >= MAX_TREE_DEPTH) return std::nullopt;
      stack.push_back({kid, 0, info.kids, pages.size(), info.count});
    } else {
      pages.push_back(kid);
      if (pages.size() > expected) return std::nullopt;
    }
  }
  if (pages.size() != expected) return std::nullopt;
  return pages;
}

// Every page of the reader's list, or the page tree's failure. The count is the file's
// own claim, so nothing is reserved for it up front: a false count fails at the first
// page that is not there.
std::expected<std::vector<PageInfo>, OpenError> list_pages(raster::ParsedDocument& reader) {
  auto count = count_pages(reader);
  if (!count) return std::unexpected(OpenError::page_tree(std::move(count.error())));
  // The page model examines at most that many tree nodes, so no more pages can be edited;
  // and a false /Count or a tree whose kids share one node would otherwise cost a lookup and
  // a record for every page it claims.
  if (*count > MAX_PAGES) return std::unexpected(OpenError::of(OpenError::Kind::TooManyPages));
  const auto walked = walk_page_tree(reader.ctx, reader.doc, *count);
  std::vector<PageInfo> pages;
  char message[256] = {0};
  for (std::size_t i = 0; i < *count; ++i) {
    RawPage p{};
    pdf_obj* known = walked ? (*walked)[i] : nullptr;
    if (!read_page(reader.ctx, reader.doc, static_cast<int>(i), known, p, message)) {
      return std::unexpected(OpenError::page_tree(message));
    }
    pages.push_back(
        PageInfo::make(std::to_string(i + 1), {p.media[0], p.media[1], p.media[2], p.media[3]},
                       {p.crop[0], p.crop[1], p.crop[2], p.crop[3]}, p.rotate, p.user_unit));
  }
  return pages;
}

// The pages are taken, not copied: a long document's page list is one of the open's larger
// holdings, and the summary it was read for is not used again.
DocInfo fresh_summary(DocInfo base) {
  DocInfo out;
  out.pages = std::move(base.pages);
  return out;
}

// The pages the view's own walk of `tree` lists. The walk's reads are made all the same, so
// that an object of the tree that would not convert fails the view as that walk would; the
// inner nodes are only checked, not kept: a node's /Kids of a long document is megabytes,
// and the readers after the summary ask its nodes for single entries.
std::vector<structure::ObjId> tree_pages(const structure::LazyStructure& view,
                                         const detail::PageTree& tree) {
  (void)view.catalog();
  for (const structure::ObjId& id : tree.inner) {
    const auto node = view.checked_references(id, "Kids");
    if (!node) continue;
    // A node given by reference to another reference is read as the walk reads it.
    if (node->itself) {
      auto dict = view.get_dictionary(id);
      if (!dict) continue;
      if (const structure::Object* kids = (*dict)->get("Kids")) (void)view.dereference(*kids);
      continue;
    }
    if (node->under_key) (void)view.dereference(structure::Object(*node->under_key));
  }
  return tree.pages;
}

// The structure over a document of our object layer, or nothing when the view cannot
// serve: an object would not convert, or it sees another page count. `tree`, when given, is
// the page tree as the view's walk would read it.
// Opened once the parts of a summary left for later have been read (or will never be), so
// that the font list's reading, on a thread of its own, does not read the view beside them.
class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // False when `stop` was requested first.
  bool wait(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    return opened_.wait(lock, stop, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any opened_;
  bool open_ = false;
};

// Opens its gate when the last copy of the parts' reading goes, run or not.
struct GateOpener {
  std::shared_ptr<Gate> gate;
  explicit GateOpener(std::shared_ptr<Gate> g) : gate(std::move(g)) {}
  GateOpener(const GateOpener&) = delete;
  GateOpener& operator=(const GateOpener&) = delete;
  ~GateOpener() { gate->open(); }
};

// The view a summary was read over and its inspector, kept for the parts read later.
struct HeldView {
  std::unique_ptr<structure::LazyStructure> view;
  Inspector in;
  // Set while parts of the summary are still to be read over the view.
  std::shared_ptr<Gate> parts_read;
};

// The font list read over the view the rest of the summary was read over, which a thread of
// its own takes over from the open. A file some object of whose fonts would not convert is
// inspected in full for its fonts, as the summary's reading would then have been.
FontsReading fonts_later(const folium_cos::bytes::Buffer& bytes,
                         const std::optional<std::string>& password,
                         std::shared_ptr<HeldView> held) {
  return [bytes, password, held = std::move(held)](
             const std::stop_token& stop) -> std::optional<std::vector<FontInfo>> {
    if (held->parts_read && !held->parts_read->wait(stop)) return std::nullopt;
    try {
      DocInfo info;
      const bool read = held->in.fonts(info, stop);
      // The list read every page's resources, decoding again each object stream the open
      // let go after its walk: they go again, as the open's readers after the walk are done
      // with them too.
      held->view->document().release_object_streams();
      if (!read) return std::nullopt;
      if (!held->view->conversion_failed()) return std::move(info.fonts);
    } catch (...) {
    }
    if (stop.stop_requested()) return std::nullopt;
    auto whole = inspect(bytes, password);
    if (!whole) return std::vector<FontInfo>();
    return std::move(whole->fonts);
  };
}

// The comments, links and attachments read over the view the rest of the summary was read
// over, after it. A file some object of whose parts would not convert is inspected in full
// for them, as the summary's reading would then have been.
PartsReading parts_later(const folium_cos::bytes::Buffer& bytes,
                         const std::optional<std::string>& password,
                         std::shared_ptr<HeldView> held) {
  auto opener = std::make_shared<GateOpener>(held->parts_read);
  return [bytes, password, held = std::move(held), opener = std::move(opener)](
             const std::stop_token& stop) -> std::optional<SummaryParts> {
    std::optional<SummaryParts> read;
    bool stopped = false;
    try {
      read = held->in.parts(stop);
      stopped = !read;
      if (held->view->conversion_failed()) read.reset();
    } catch (...) {
      read.reset();
    }
    opener->gate->open();
    if (read) return read;
    if (stopped || stop.stop_requested()) return std::nullopt;
    auto whole = inspect(bytes, password);
    if (!whole) return SummaryParts{};
    return SummaryParts{std::move(whole->annotations), std::move(whole->links),
                        std::move(whole->attachments), whole->javascript};
  };
}

std::optional<DocInfo> summary_over(folium_cos::document::Document doc, DocInfo base,
                                    structure::LazyStructure::Kept kept,
                                    const detail::PageTree* tree = nullptr,
                                    const folium_cos::bytes::Buffer* bytes = nullptr,
                                    const std::optional<std::string>* password = nullptr,
                                    FontsReading* later = nullptr, PartsReading* parts = nullptr) {
  auto view = structure::LazyStructure::create(std::move(doc), std::move(kept));
  if (!view) return std::nullopt;
  Inspector in = tree ? Inspector(**view, tree_pages(**view, *tree)) : Inspector(**view);
  if (in.page_count() != base.pages.size()) return std::nullopt;
  DocInfo info = fresh_summary(std::move(base));
  // The parts are left only with the fonts: both are read over the view kept here.
  if (!later) parts = nullptr;
  if (parts) {
    in.fill_first(info);
  } else if (later) {
    in.fill_but_fonts(info);
  } else {
    in.fill(info);
  }
  if ((*view)->conversion_failed()) return std::nullopt;
  if (later) {
    auto held = std::make_shared<HeldView>(
        HeldView{std::move(*view), std::move(in), parts ? std::make_shared<Gate>() : nullptr});
    if (parts) *parts = parts_later(*bytes, *password, held);
    *later = fonts_later(*bytes, *password, std::move(held));
  }
  return info;
}

// The structure over our object layer, or nothing when that layer cannot serve: it
// needed repairs, an object would not convert, or it sees another page count.
std::optional<DocInfo> over_object_layer(const folium_cos::bytes::Buffer& bytes,
                                         const std::optional<std::string>& password,
                                         const DocInfo& base, structure::LazyStructure::Kept kept) {
  try {
    auto doc =
        folium_cos::document::Document::open_with_stream_limit(bytes, password, STREAM_LIMIT);
    if (!doc || !doc->repairs().empty()) return std::nullopt;
    return summary_over(std::move(*doc), base, std::move(kept));
  } catch (...) {
    return std::nullopt;
  }
}

// The whole summary of a plain file from our object layer alone: its version and pages
// are those the rasteriser's reader would list (detail::plain_pages), so that reader's
// open, which parses every page object, waits for the first page drawn. Nothing for any
// other file, or when the structure cannot be read this way.
// Whether `opened` reads `bytes` as a fresh open of them would: the same bytes, no repairs,
// no edits and no encryption (a plain file's summary refuses encryption anyway).
bool reads_as_fresh(const folium_cos::document::Document& opened,
                    const folium_cos::bytes::Buffer& bytes) {
  return opened.source() == bytes && opened.repairs().empty() && opened.slots.empty() &&
         !opened.security && !opened.trailer.get("Encrypt");
}

std::optional<DocInfo> without_reader(const folium_cos::bytes::Buffer& bytes,
                                      const std::optional<std::string>& password,
                                      structure::LazyStructure::Kept kept, FontsReading* later,
                                      PartsReading* parts,
                                      const folium_cos::document::Document* opened) {
  try {
    std::optional<folium_cos::document::Document> doc;
    // The opened store's own page walk, made when it opened, lists the pages once for both.
    std::shared_ptr<const folium_model::PageList> listed;
    if (opened && reads_as_fresh(*opened, bytes)) {
      doc = opened->clone();
      doc->decode_limit = STREAM_LIMIT;
      listed = folium_model::page_list(*opened);
    } else if (auto fresh = folium_cos::document::Document::open_with_stream_limit(bytes, password,
                                                                                STREAM_LIMIT)) {
      doc = std::move(*fresh);
    }
    if (!doc) return std::nullopt;
    auto plain = detail::plain_pages(*bytes, *doc, kept, listed.get());
    if (!plain) return std::nullopt;
    DocInfo base;
    base.pages = std::move(plain->pages);
    auto filled =
        summary_over(std::move(*doc), std::move(base), std::move(kept),
                     plain->tree ? &*plain->tree : nullptr, &bytes, &password, later, parts);
    if (!filled) return std::nullopt;
    filled->version = std::move(plain->version);
    filled->file_size = bytes->size();
    return filled;
  } catch (...) {
    return std::nullopt;
  }
}

// The structure over qpdf; a failure becomes the one warning of `base`.
std::optional<DocInfo> over_qpdf(const folium_cos::bytes::Buffer& bytes,
                                 const std::optional<std::string>& password, DocInfo& base) {
  try {
    auto doc = structure::QpdfStructure::open(bytes, password);
    if (!doc) {
      base.warnings.push_back(DocWarning::structure_unreadable(doc.error()));
      return std::nullopt;
    }
    Inspector in(**doc);
    // Records carry page indices of the rasteriser's page list: a reader that sees other
    // pages would attach bookmarks, comments and fields to the wrong ones.
    if (in.page_count() != base.pages.size()) {
      base.warnings.push_back(DocWarning::structure_pages(in.page_count(), base.pages.size()));
      return std::nullopt;
    }
    DocInfo info = fresh_summary(base);
    in.fill(info);
    return info;
  } catch (...) {
    base.warnings.push_back(DocWarning::inspection_crashed(fault_text()));
    return std::nullopt;
  }
}

}  // namespace

std::expected<DocInfo, OpenError> inspect(const folium_cos::bytes::Buffer& bytes,
                                          const std::optional<std::string>& password) {
  return inspect(bytes, password, nullptr);
}

std::expected<DocInfo, OpenError> inspect(const folium_cos::bytes::Buffer& bytes,
                                          const std::optional<std::string>& password,
                                          structure::LazyStructure::Kept kept) {
  return inspect(bytes, password, std::move(kept), nullptr);
}

std::expected<DocInfo, OpenError> inspect(const folium_cos::bytes::Buffer& bytes,
                                          const std::optional<std::string>& password,
                                          structure::LazyStructure::Kept kept,
                                          FontsReading* later,
                                          const folium_cos::document::Document* opened) {
  return inspect(bytes, password, std::move(kept), later, nullptr, opened);
}

std::expected<DocInfo, OpenError> inspect(const folium_cos::bytes::Buffer& bytes,
                                          const std::optional<std::string>& password,
                                          structure::LazyStructure::Kept kept,
                                          FontsReading* later, PartsReading* parts,
                                          const folium_cos::document::Document* opened) {
  if (later) *later = nullptr;
  if (parts) *parts = nullptr;
  if (bytes)
    if (auto plain = without_reader(bytes, password, kept, later, parts, opened))
      return std::move(*plain);
  if (later) *later = nullptr;
  if (parts) *parts = nullptr;
  auto reader = open_guarded(bytes, password);
  if (!reader) return std::unexpected(reader.error());

  DocInfo base;
  try {
    int v = 17;
    fz_context* ctx = (*reader)->ctx;
    pdf_document* doc = (*reader)->doc;
    if (!guarded(ctx, [&] { v = pdf_version(ctx, doc); })) v = 17;
    const int c = std::clamp(v, 10, 29);
    base.version = std::to_string(c / 10) + "." + std::to_string(c % 10);
    auto pages = list_pages(**reader);
    if (!pages)
      return std::unexpected(std::move(pages.error()));
    base.pages = std::move(*pages);
  } catch (...) {
    return std::unexpected(OpenError::crashed(OpenError::Kind::PageTreeCrashed, fault()));
  }
  base.file_size = bytes->size();
  reader->reset();

  std::optional<DocInfo> filled = over_object_layer(bytes, password, base, std::move(kept));
  if (!filled) filled = over_qpdf(bytes, password, base);
  if (filled) {
    filled->version = base.version;
    filled->file_size = base.file_size;
    base = std::move(*filled);
  }
  if (base.pages.empty())
    return std::unexpected(OpenError::of(OpenError::Kind::NoPages));
  return base;
}

std::optional<DocInfo> reinspect_pages(const folium_cos::bytes::Buffer& bytes,
                                       const std::optional<std::string>& password,
                                       const DocInfo& previous,
                                       const std::vector<ChangedPage>& changed) {
  auto reader = open_guarded(bytes, password);
  if (!reader) return std::nullopt;
  try {
    auto count = count_pages(**reader);
    if (!count || *count != previous.pages.size()) return std::nullopt;
    fz_context* ctx = (*reader)->ctx;
    pdf_document* doc = (*reader)->doc;
    DocInfo info = previous;
    int v = 17;
    if (!guarded(ctx, [&] { v = pdf_version(ctx, doc); })) v = 17;
    const int c = std::clamp(v, 10, 29);
    info.version = std::to_string(c / 10) + "." + std::to_string(c % 10);
    char message[256] = {0};
    for (const ChangedPage& page : changed) {
      if (page.index >= info.pages.size()) return std::nullopt;
      pdf_obj* found = nullptr;
      int num = 0;
      int gen = 0;
      if (!guarded(ctx, [&] {
            found = pdf_lookup_page_obj(ctx, doc, static_cast<int>(page.index));
            num = pdf_to_num(ctx, found);
            gen = pdf_to_gen(ctx, found);
          }) ||
          found == nullptr || num != static_cast<int>(page.num) || gen != page.gen) {
        return std::nullopt;
      }
      RawPage p{};
      if (!read_page(ctx, doc, static_cast<int>(page.index), found, p, message))
        return std::nullopt;
      PageInfo& slot = info.pages[page.index];
      slot = PageInfo::make(std::move(slot.label), {p.media[0], p.media[1], p.media[2], p.media[3]},
                            {p.crop[0], p.crop[1], p.crop[2], p.crop[3]}, p.rotate, p.user_unit);
    }
    info.file_size = bytes->size();
    return info;
  } catch (...) {
    return std::nullopt;
  }
}

std::expected<void, OpenError> check_pages(const folium_cos::bytes::Buffer& bytes,
                                           const std::optional<std::string>& password,
                                           std::uint64_t expected_pages) {
  auto reader = open_guarded(bytes, password);
  if (!reader) return std::unexpected(reader.error());
  std::uint64_t found = 0;
  try {
    auto count = count_pages(**reader);
    if (!count)
      return std::unexpected(OpenError::page_tree(std::move(count.error())));
    found = *count;
  } catch (...) {
    return std::unexpected(OpenError::crashed(OpenError::Kind::ParserCrashed, fault()));
  }
  if (found != expected_pages) {
    return std::unexpected(OpenError::page_count_changed(expected_pages, found));
  }
  return {};
}

}  // namespace folium_render::inspect
