// The default fault entries, the readers, and the reads the session makes through the gate.

#include "folium/engine/faults.hpp"

#include <chrono>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "folium/model/pages.hpp"
#include "folium/platform/processors.hpp"
#include "folium/render/inspect/inspect.hpp"
#include "folium/engine/ocr.hpp"
#include "folium/engine/signing.hpp"
#include "gated_reads.hpp"

namespace folium_engine {
namespace {

// The inspector's view of the store's bytes takes the page-tree objects the store's page
// walks read, as its own document would load them: only through the same cross-reference
// entry, under the same kind of decryption, and from an object stream only when the
// stream decodes within the view's own limit. The view asks for every page, so what holds
// for the whole view is found once: whether its cross-reference table is the store's, and
// per object stream whether it decodes within the view's limit. When the tables are the
// same, each number's entry is read from the store's table itself, a few steps on from the
// one found last (the view asks for the pages mostly in rising order): a copy of the table
// by number would be one more table of the document's size held for the view's life.
// A number's entry: none, one outside any object stream, or the number of the object
// stream it is in.
constexpr std::int64_t NO_ENTRY = -1;
constexpr std::int64_t NOT_IN_STREAM = -2;
constexpr std::size_t STEPS_BEFORE_SEARCH = 8;

// The view may outlive the open that made it (its font list is read later, on a thread of
// its own), so it answers from a copy of the store: copies share the loaded objects. A page
// (a leaf) the walk only skimmed is not handed over: the view then loads it through the
// document's caches, which keep what they hold within their budgets, where reading the
// walk's record whole would keep the whole page with that record for the document's life
// (the font list asks every page for its resources: 36 MiB more kept after it at 50,000
// pages).
folium_render::structure::LazyStructure::Kept objects_read_by(const Store& opened) {
  auto held = std::make_shared<const Store>(opened.clone());
  const Store& store = *held;
  auto tree = folium_model::kept_tree_objects(store);
  if (!tree) return nullptr;
  using Table = folium_cos::document::XrefIndex;
  struct Seen {
    const Table* xref = nullptr;  // the view's, last compared
    bool same_xref = false;
    Table::const_iterator at;  // in the store's table, when the tables are the same
    std::uint64_t limit = 0;  // the view's decoding limit the streams were judged by
    std::unordered_map<std::uint32_t, bool> streams;  // object stream: within the limit
  };
  auto seen = std::make_shared<Seen>();
  return [held, tree = std::move(tree), seen](const Store& view,
                                                std::uint32_t num) -> folium_cos::document::SharedObject {
    const Store& store = *held;
    using Kind = folium_cos::document::XrefEntry::Kind;
    if (view.source() != store.source() ||
        (view.security == nullptr) != (store.security == nullptr))
      return nullptr;
    const Table& table = store.xref();
    if (seen->xref != &view.xref()) {
      seen->xref = &view.xref();
      seen->same_xref = view.xref() == table;
      seen->at = table.begin();
    }
    std::int64_t stream = NO_ENTRY;
    if (seen->same_xref) {
      auto& at = seen->at;
      for (std::size_t steps = 0;
           at != table.end() && at->first < num && steps < STEPS_BEFORE_SEARCH; ++steps)
        ++at;
      if (at == table.end() || at->first != num) at = table.find(num);
      if (at != table.end())
        stream =
            at->second.kind == Kind::Compressed ? std::int64_t{at->second.stream} : NOT_IN_STREAM;
    } else {
      const auto entry = store.xref_entry(num);
      if (entry && entry == view.xref_entry(num))
        stream = entry->kind == Kind::Compressed ? std::int64_t{entry->stream} : NOT_IN_STREAM;
    }
    if (stream == NO_ENTRY) return nullptr;
    if (stream >= 0) {
      if (seen->limit != view.decode_limit) {
        seen->limit = view.decode_limit;
        seen->streams.clear();
      }
      const auto number = static_cast<std::uint32_t>(stream);
      auto [at, fresh] = seen->streams.try_emplace(number, false);
      if (fresh) {
        const auto size = store.objstm_size(number);
        at->second = size && *size <= view.decode_limit;
      }
      if (!at->second) return nullptr;
    }
    // Only a leaf: an inner node read whole is shared by every walk of the tree.
    if (const auto page = folium_model::skimmed_page_object(store, num); page && !page->get("Kids"))
      return nullptr;
    return tree(num);
  };
}

}  // namespace

std::expected<folium_render::inspect::DocInfo, folium_render::OpenError> inspect_summary(
    const Buffer& bytes, const std::optional<std::string>& password, const Store* store,
    folium_render::inspect::FontsReading* later) {
  if (!store || store->source() != bytes)
    return folium_render::inspect::inspect(bytes, password, nullptr, later);
  return folium_render::inspect::inspect(bytes, password, objects_read_by(*store), later, store);
}

std::expected<folium_render::inspect::DocInfo, folium_render::OpenError> inspect_leaving_parts(
    const Buffer& bytes, const std::optional<std::string>& password, const Store* store,
    folium_render::inspect::FontsReading* later, folium_render::inspect::PartsReading* parts) {
  if (!store || store->source() != bytes)
    return folium_render::inspect::inspect(bytes, password, nullptr, later, parts, nullptr);
  return folium_render::inspect::inspect(bytes, password, objects_read_by(*store), later, parts,
                                         store);
}

std::optional<folium_render::inspect::DocInfo> reinspect_pages(
    const Buffer& bytes, const std::optional<std::string>& password,
    const folium_render::inspect::DocInfo& previous,
    const std::vector<folium_render::inspect::ChangedPage>& changed) {
  return folium_render::inspect::reinspect_pages(bytes, password, previous, changed);
}

std::vector<folium_annot::links::LinkItem> read_links(const Store& store) {
  return folium_annot::links::list(store);
}

std::vector<folium_sign::pdf::SignatureInfo> read_signatures(
    const Store& store, const Buffer& bytes, const folium_sign::pdf::TrustStore& trust,
    folium_sign::pdf::DigestCache& digests) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return folium_sign::pdf::list_signatures(store, bytes, trust, digests, now)
      .value_or(std::vector<folium_sign::pdf::SignatureInfo>{});
}

Faults Faults::defaults() {
  Faults f;
  f.open_store = [](Buffer bytes, const std::optional<std::string>& password, std::uint64_t limit) {
    auto store = Store::open_with_stream_limit(std::move(bytes), password, limit);
    // Pages written directly inside /Kids get object numbers, so that they list, draw and
    // edit like every other page; a save writes them as objects.
    if (store) {
      folium_model::number_direct_kids(*store);
      // A branch that loops or nests past the walk's depth limit is left out of the pages;
      // the repair notes say so.
      folium_model::note_tree_shape(*store);
      // The walk just read every page from the object streams: what the readers after it ask
      // of a page it answers from its own record, and the decoded streams (a tenth of a long
      // document's open) are parsed again only for what is asked again.
      store->release_object_streams();
    }
    return store;
  };
  // The processors the process may run on, not the machine's: a window confined to two of
  // sixteen ran seven render workers that only took turns.
  f.processors = [] { return folium_platform::usable_processors(); };
  // The session's signatures carry no time-stamp: it reaches no authority itself.
  f.sign_inner = library_signing();
  f.recognize_text = [](const ocr::OcrJob& job)
      -> std::expected<std::vector<ocr::OcrPage>, folium_ocr::OcrError> {
    auto engine = ocr::engine();
    if (!engine) return std::unexpected(engine.error());
    return ocr::recognize_pages(job, **engine);
  };
  return f;
}

}  // namespace folium_engine

namespace folium_engine::gated {

std::optional<folium_render::OpenError> ask(const ReadGate& gate, ReadKind kind,
                                            const std::optional<std::string>& password,
                                            std::stop_token stop) {
  if (!gate) return std::nullopt;
  return gate(ReadAsk{kind, password, std::move(stop)});
}

std::expected<folium_render::inspect::DocInfo, folium_render::OpenError> summary(
    const ReadGate& gate, const Buffer& bytes, const std::optional<std::string>& password,
    const Store* store, folium_render::inspect::FontsReading* later) {
  if (auto refused = ask(gate, ReadKind::Summary, password)) return std::unexpected(*refused);
  return inspect_summary(bytes, password, store, later);
}

std::expected<folium_render::inspect::DocInfo, folium_render::OpenError> summary_leaving_parts(
    const ReadGate& gate, const Buffer& bytes, const std::optional<std::string>& password,
    const Store* store, folium_render::inspect::FontsReading* later,
    folium_render::inspect::PartsReading* parts) {
  if (auto refused = ask(gate, ReadKind::Summary, password)) return std::unexpected(*refused);
  return inspect_leaving_parts(bytes, password, store, later, parts);
}

std::optional<folium_render::inspect::DocInfo> pages_again(
    const ReadGate& gate, const Buffer& bytes, const std::optional<std::string>& password,
    const folium_render::inspect::DocInfo& previous,
    const std::vector<folium_render::inspect::ChangedPage>& changed) {
  if (ask(gate, ReadKind::ReinspectPages, password)) return std::nullopt;
  return folium_engine::reinspect_pages(bytes, password, previous, changed);
}

std::vector<folium_annot::links::LinkItem> links(const ReadGate& gate, const Store& store) {
  if (auto refused = ask(gate, ReadKind::Links, std::nullopt))
    throw std::runtime_error(refused->message());
  return read_links(store);
}

std::vector<folium_sign::pdf::SignatureInfo> signatures(const ReadGate& gate, const Store& store,
                                                        const Buffer& bytes,
                                                        const folium_sign::pdf::TrustStore& trust,
                                                        folium_sign::pdf::DigestCache& digests) {
  if (auto refused = ask(gate, ReadKind::Signatures, std::nullopt))
    throw std::runtime_error(refused->message());
  return read_signatures(store, bytes, trust, digests);
}

namespace {

// `reading`, asking `gate` for `kind` as it begins and telling it as it ends.
template <class Reading>
Reading asking_first(const ReadGate& gate, ReadKind kind, Reading reading,
                     const std::optional<std::string>& password) {
  if (!reading || !gate) return reading;
  using Value = std::invoke_result_t<const Reading&, const std::stop_token&>;
  return [gate, kind, read = std::move(reading),
          password](const std::stop_token& stop) -> Value {
    Value out;
    if (!gate(ReadAsk{kind, password, stop})) out = read(stop);
    (void)gate(ReadAsk{kind, password, stop, true, out.has_value()});
    return out;
  };
}

}  // namespace

folium_render::inspect::FontsReading fonts_reading(const ReadGate& gate,
                                                   folium_render::inspect::FontsReading reading,
                                                   const std::optional<std::string>& password) {
  return asking_first(gate, ReadKind::Fonts, std::move(reading), password);
}

folium_render::inspect::PartsReading parts_reading(const ReadGate& gate,
                                                   folium_render::inspect::PartsReading reading,
                                                   const std::optional<std::string>& password) {
  return asking_first(gate, ReadKind::Parts, std::move(reading), password);
}

}  // namespace folium_engine::gated
