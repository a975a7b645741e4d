// Bringing a document's derived state up to date after a change: the bytes the pages are
// drawn from, the structure summary, the lists, and the render pool; and the view
// settings that need a new pool.
//
// A refresh that fails leaves the document as it was: the new values are computed into
// locals and stored only once all of them exist, and the render pool released at the
// start is rebuilt over the previous display bytes.

#include <algorithm>

#include "errors.hpp"
#include "gated_reads.hpp"
#include "folium/cos/slot_diff.hpp"
#include "folium/cos/writer.hpp"
#include "folium/edit/added.hpp"
#include "folium/forms/forms.hpp"
#include "folium/engine/run_edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"
#include "folium/model/pages.hpp"
#include "folium/render/inspect/inspector.hpp"
#include "store_bytes.hpp"
#include "folium/xfa/xfa.hpp"

namespace folium_engine {
namespace {

using folium_render::inspect::DocInfo;

// The current bytes of the store, undated.
std::expected<Buffer, EditError> produce_bytes(const Store& store) {
  return incremental_bytes(store, detail::write_options(std::nullopt));
}

// The pool of `doc` without workers, so that the old workers stop; bytes stay.
void drop_workers(Document& doc) {
  doc.pool = folium_render::raster::RenderPool::with_mode(folium_cos::bytes::make_buffer({}), 0,
                                                          doc.render, true);
}

// The document's forms report over the store as it is now: the layout kept for the
// store when there is one, else the last report; nothing when the document had none. A
// layout read back from the store tells no undrawn fields: only a layout just made does.
struct RefreshedReport {
  std::optional<folium_xfa::Report> report;
  std::vector<UndrawnField> undrawn;

  void into(Document& doc) && {
    doc.xfa_report = held(std::move(report));
    doc.xfa_undrawn = std::move(undrawn);
  }
};

RefreshedReport refreshed_report(const Document& doc) {
  RefreshedReport out{doc.xfa_report ? std::optional(*doc.xfa_report) : std::nullopt,
                      doc.xfa_undrawn};
  if (out.report)
    if (auto layout = folium_xfa::existing_layout(doc.editor->store).value_or(std::nullopt)) {
      out.report = std::move(layout);
      out.undrawn.clear();
    }
  return out;
}

// The failure of a refresh that let the render pool go: the pool is rebuilt over the
// previous display bytes, so the document stays drawn as it was.
std::unexpected<EditError> released_failure(const Session& session, Document& doc, EditError e) {
  detail::SessionSteps::show_released(session, doc);
  return std::unexpected(std::move(e));
}

// Takes the store's new bytes, `readable` the form of them the pages are read from, and
// what is drawn from them. Signatures are checked again only on a document that has any.
void take_bytes(const Session& session, Document& doc, const Buffer& bytes,
                const Buffer& readable) {
  Editor& editor = *doc.editor;
  doc.info.file_size = bytes->size();
  if (doc.signatures && !doc.signatures->empty())
    doc.signatures = signatures_of(editor.store, bytes, *doc.trust, *doc.digests, session.faults);
  doc.display_bytes = display_bytes(&editor, readable, doc.drawn_from_rewrite);
  doc.bytes = bytes;
  doc.pool = detail::SessionSteps::working_pool(session, doc);
}

std::optional<std::string> trimmed(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  std::string& s = *text;
  const auto strip = [&](auto pred) {
    std::size_t a = 0, b = s.size();
    while (a < b && pred(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && pred(static_cast<unsigned char>(s[b - 1]))) --b;
    s = s.substr(a, b - a);
  };
  strip([](unsigned char c) { return c == 0; });
  strip([](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
  if (s.empty()) return std::nullopt;
  return text;
}

// The six information entries of the store's trailer /Info.
void read_info_entries(const Store& store, DocInfo& info) {
  std::optional<folium_cos::object::Dict> dict;
  if (const auto* entry = store.trailer.get("Info")) dict = store.dict(*entry);
  const auto read = [&](const char* key) -> std::optional<std::string> {
    if (!dict) return std::nullopt;
    const auto* value = dict->get(key);
    if (!value) return std::nullopt;
    auto resolved = store.resolve(*value);
    if (const auto* s = resolved->as_string())
      return trimmed(folium_render::inspect::text_string(s->bytes));
    return std::nullopt;
  };
  info.title = read("Title");
  info.author = read("Author");
  info.subject = read("Subject");
  info.keywords = read("Keywords");
  info.creator = read("Creator");
  info.producer = read("Producer");
}

// The entries of a page object that nothing of the structure summary but that page's own
// geometry is read from.
constexpr std::string_view GEOMETRY_KEYS[] = {"Rotate", "MediaBox", "CropBox", "UserUnit"};

// More changed pages than this are read with the whole document: each is looked up in
// the rasteriser's page tree on its own.
constexpr std::size_t MAX_CHANGED_PAGES = 64;

std::optional<folium_cos::object::Dict> page_without_geometry(const Store& store,
                                                              std::uint32_t num) {
  const auto obj = store.get(num);
  const auto* dict = obj->as_dict();
  if (!dict || dict->name("Type") != std::optional<std::string_view>("Page")) return std::nullopt;
  folium_cos::object::Dict rest = *dict;
  for (auto key : GEOMETRY_KEYS) rest.remove(key);
  return rest;
}

// The pages whose objects differ between `before`, the store the summary was read from,
// and `now` in nothing but their geometry entries; nothing when anything else may differ
// (then the summary must be read in full). Both stores must read the same bytes the same
// way, so that a number edited in neither reads the same object from both.
std::optional<std::vector<folium_render::inspect::ChangedPage>> geometry_changes(
    const Store& before, const Store& now) {
  if (now.source() != before.source() || &now.xref() != &before.xref() ||
      now.security != before.security || now.output_handler() != before.output_handler() ||
      now.security_changed != before.security_changed ||
      now.needs_full_rewrite != before.needs_full_rewrite || !(now.trailer == before.trailer))
    return std::nullopt;
  std::vector<std::uint32_t> differing;
  const bool few = folium_cos::document::each_differing_slot(
      now.slots, before.slots, [&](std::uint32_t num) {
        differing.push_back(num);
        return differing.size() <= MAX_CHANGED_PAGES;
      });
  if (!few) return std::nullopt;
  std::vector<folium_render::inspect::ChangedPage> changed;
  if (differing.empty()) return changed;
  for (std::uint32_t num : differing) {
    if (now.generation(num) != before.generation(num)) return std::nullopt;
    const auto rest_now = page_without_geometry(now, num);
    const auto rest_before = page_without_geometry(before, num);
    if (!rest_now || !rest_before || !(*rest_now == *rest_before)) return std::nullopt;
  }
  // Only leaves of the tree changed, and none of their links: the tree and its order are
  // those of `before`.
  const auto page_list = folium_model::page_list(now);
  const auto& pages = *page_list;
  for (std::uint32_t num : differing) {
    const auto it = std::find_if(pages.begin(), pages.end(),
                                 [&](const auto& p) { return p.reference.num == num; });
    if (it == pages.end()) return std::nullopt;
    changed.push_back({static_cast<std::size_t>(it - pages.begin()), num, it->reference.gen});
  }
  return changed;
}

std::string field_value_text(const folium_forms::Field& field) {
  using Kind = folium_forms::FieldKind;
  if (field.kind == Kind::CheckBox || field.kind == Kind::Radio)
    return field.value.empty() ? std::string("Off") : field.value.front();
  std::string out;
  for (std::size_t i = 0; i < field.value.size(); ++i) {
    if (i) out += ", ";
    out += field.value[i];
  }
  return out;
}

}  // namespace

Rescan rescan_of(const Edit& edit) { return traits_of(edit).rescan; }

std::expected<void, EditError> Session::refresh_content(Document& doc, const Edit* edit) const {
  return refresh_content(doc, edit ? rescan_of(*edit) : Rescan::MarksAndAdded);
}

namespace {

// The bytes the inspector and the rasteriser read for `doc` over its new `bytes`: the bytes
// themselves, or a full rewrite of the store for a document whose own bytes the rasteriser
// refused.
Buffer readable_bytes(const Document& doc, const Buffer& bytes) {
  if (!doc.drawn_from_rewrite || !doc.editor) return bytes;
  return rewritten_bytes(doc.editor->store).value_or(bytes);
}

// Sets one of the choices the pages of `doc` are drawn with; a change draws them again and
// says so by a new generation. False when there is no document or the choice stands.
template <class T>
bool set_drawing_choice(const Session& session, Document* doc,
                        T folium_render::raster::RenderConfig::*choice, const T& value) {
  if (!doc || doc->render.*choice == value) return false;
  doc->render.*choice = value;
  doc->pool = detail::SessionSteps::working_pool(session, *doc);
  doc->generation += 1;
  return true;
}

}  // namespace

bool Session::refresh_fonts(DocId id) {
  Document* doc = get_mut(id);
  if (doc == nullptr || !settle_fonts(*doc)) return false;
  if (doc->fonts_generation == doc->generation) return true;
  doc->fonts_generation = doc->generation;
  doc->later_fonts =
      LaterFonts([gate = faults.read_gate, bytes = readable_bytes(*doc, doc->bytes),
                  password = doc->password, had = doc->info.fonts](
                     const std::stop_token& stop) -> std::optional<LaterFonts::Fonts> {
        if (stop.stop_requested()) return had;
        auto info = gated::summary(gate, bytes, password, nullptr, nullptr);
        if (!info) return had;
        return std::move(info->fonts);
      });
  return false;
}

void Session::use_layer_choices(Document& doc) const {
  std::vector<folium_render::raster::LayerChoice> choices;
  for (const auto& layer : doc.info.layers)
    choices.push_back({static_cast<std::int32_t>(layer.id.num),
                       static_cast<std::int32_t>(layer.id.gen), layer.visible});
  doc.render.layers =
      std::make_shared<const std::vector<folium_render::raster::LayerChoice>>(std::move(choices));
  doc.pool = working_pool(doc);
}

std::expected<void, EditError> Session::refresh(Document& doc) const {
  await_reads(doc);
  if (!doc.editor) return {};
  Editor& editor = *doc.editor;
  editor.appearances.clear();
  drop_workers(doc);
  const auto fail = [&](EditError e) { return released_failure(*this, doc, std::move(e)); };

  RefreshedReport report = refreshed_report(doc);

  auto bytes = produce_bytes(editor.store);
  if (!bytes) return fail(bytes.error());
  const Buffer readable = readable_bytes(doc, *bytes);
  // The summary of a change that only turned or resized pages is the previous one with
  // those pages read again; anything else is read in full.
  std::optional<DocInfo> kept;
  if (doc.summarised && !doc.info_stale)
    if (auto changed = geometry_changes(*doc.summarised, editor.store))
      kept = gated::pages_again(faults.read_gate, readable, doc.password, doc.info, *changed);
  Store summarised = editor.store.clone();
  DocInfo info;
  if (kept) {
    info = std::move(*kept);
  } else {
    auto inspected = gated::summary(faults.read_gate, readable, doc.password, nullptr, nullptr);
    if (!inspected) return fail(errors::reopen_failed(Reason::open(inspected.error())));
    info = std::move(*inspected);
  }

  for (auto& layer : info.layers)
    for (const auto& old : doc.info.layers)
      if (old.id == layer.id) layer.visible = old.visible;
  note_warnings(info.warnings, doc.warnings);

  // A job's document keeps none of the page reads: its steps read what they need.
  std::optional<PageReads> reads;
  if (!doc.job_reads) {
    auto adopted = folium_forms::fields_with_adopted(editor.store);
    folium_xfa::mark_script_buttons(editor.store, adopted.list);
    auto markers =
        folium_edit::added::scan_markers(editor.store).value_or(folium_edit::added::Markers{});
    reads.emplace();
    reads->fields =
        std::make_shared<const std::vector<folium_forms::Field>>(std::move(adopted.list));
    reads->marks = std::move(markers.marks);
    reads->added = std::move(markers.added);
    reads->links = gated::links(faults.read_gate, editor.store);
    reads->signatures = signatures_of(editor.store, *bytes, *doc.trust, *doc.digests, faults);
  }

  std::move(report).into(doc);
  doc.info = std::move(info);
  // A file drawn from a copy in the clear is encrypted all the same.
  if (editor.store.output_handler()) doc.info.encrypted = true;
  // A summary read in full holds its fonts; one with pages read again keeps the list still
  // being read, which page geometry does not change.
  if (!kept) doc.later_fonts = LaterFonts();
  doc.summarised = std::move(summarised);
  doc.info_stale = false;
  if (reads) {
    doc.fields = std::move(reads->fields);
    doc.marks = std::move(reads->marks);
    doc.added = std::move(reads->added);
    doc.links = std::move(reads->links);
    doc.signatures = std::move(reads->signatures);
  }
  doc.display_bytes = display_bytes(&editor, readable, doc.drawn_from_rewrite);
  doc.bytes = *bytes;
  doc.pool = working_pool(doc);
  return {};
}

std::expected<void, EditError> Session::refresh_scoped(Document& doc, Scope scope) const {
  // After a comment edit made before the page reads and the summary's parts are in, the
  // lists they give are read again once they are (`take_owed_comments`); the bytes, and what
  // is drawn from them, follow the edit now.
  const bool owed = scope == Scope::Comments && doc.comments_owed > 0 && doc.reads_pending();
  if (!owed) await_reads(doc);
  if (scope == Scope::Full) return refresh(doc);
  const bool store_encrypted = doc.editor && doc.editor->store.output_handler() != nullptr;
  if (store_encrypted != doc.info.encrypted) return refresh(doc);
  if (scope == Scope::Content) return refresh_content(doc, Rescan::MarksAndAdded);
  if (!doc.editor) return {};
  Editor& editor = *doc.editor;

  const bool released = scope != Scope::Info;
  if (released) drop_workers(doc);
  const auto fail = [&](EditError e) -> std::expected<void, EditError> {
    if (released) show_released(doc);
    return std::unexpected(std::move(e));
  };
  if (scope == Scope::Comments || scope == Scope::Fields) editor.appearances.clear();

  auto bytes = produce_bytes(editor.store);
  if (!bytes) return fail(bytes.error());

  // The summary is patched below, no longer read in full.
  doc.summarised.reset();
  if (scope == Scope::Info) {
    read_info_entries(editor.store, doc.info);
    doc.info.file_size = (*bytes)->size();
    if (doc.signatures && !doc.signatures->empty())
      doc.signatures = signatures_of(editor.store, *bytes, *doc.trust, *doc.digests, faults);
    doc.bytes = *bytes;
    return {};
  }

  if (owed) {
    take_bytes(*this, doc, *bytes, readable_bytes(doc, *bytes));
    return {};
  }
  // A job's document reads no fields for a comment edit: its comment list is all it keeps.
  if (doc.job_reads && scope == Scope::Comments) {
    doc.info.annotations = comment_list(editor.store);
    take_bytes(*this, doc, *bytes, readable_bytes(doc, *bytes));
    return {};
  }
  auto adopted = folium_forms::fields_with_adopted(editor.store);
  folium_xfa::mark_script_buttons(editor.store, adopted.list);
  if (scope == Scope::Fields) {
    for (auto& entry : doc.info.fields)
      for (const auto& field : adopted.list)
        if (field.name == entry.name) entry.value = field_value_text(field);
  } else {
    doc.info.annotations = comment_list(editor.store);
  }
  doc.fields = std::make_shared<const std::vector<folium_forms::Field>>(std::move(adopted.list));
  take_bytes(*this, doc, *bytes, readable_bytes(doc, *bytes));
  return {};
}

std::expected<void, EditError> Session::refresh_content(Document& doc,
                                                        std::optional<Rescan> rescan) const {
  await_reads(doc);
  if (!doc.editor) return {};
  Editor& editor = *doc.editor;
  drop_workers(doc);
  const auto fail = [&](EditError e) { return released_failure(*this, doc, std::move(e)); };

  RefreshedReport report = refreshed_report(doc);

  auto bytes = produce_bytes(editor.store);
  if (!bytes) return fail(bytes.error());
  Buffer readable = readable_bytes(doc, *bytes);
  auto checked = folium_render::inspect::check_pages(readable, doc.password, doc.info.pages.size());
  // A plain file opens without the rasteriser, so its refusal of the file may first show
  // here: from now on the document is drawn from the object layer's rewrite, as an open
  // that saw the refusal would have chosen.
  if (!checked && !doc.drawn_from_rewrite) {
    if (auto rewritten = rewritten_bytes(editor.store)) {
      if (folium_render::inspect::check_pages(*rewritten, doc.password, doc.info.pages.size())) {
        readable = std::move(*rewritten);
        doc.drawn_from_rewrite = true;
        checked.emplace();
      }
    }
  }
  if (!checked) return fail(errors::reopen_failed(Reason::open(checked.error())));

  doc.summarised.reset();  // the summary goes stale
  const Rescan what = doc.job_reads ? Rescan::Neither : rescan.value_or(Rescan::MarksAndAdded);
  if (what != Rescan::Neither) {
    auto markers =
        folium_edit::added::scan_markers(editor.store).value_or(folium_edit::added::Markers{});
    if (what == Rescan::MarksAndAdded || what == Rescan::Marks)
      doc.marks = std::move(markers.marks);
    if (what == Rescan::MarksAndAdded || what == Rescan::Added)
      doc.added = std::move(markers.added);
  }
  std::move(report).into(doc);
  take_bytes(*this, doc, *bytes, readable);
  doc.info_stale = true;
  return {};
}

std::optional<EditError> Session::refresh_step(Document& doc, Scope scope, const Edit* edit) const {
  auto refreshed = guard([&] {
    return scope == Scope::Content ? refresh_content(doc, edit) : refresh_scoped(doc, scope);
  });
  if (!refreshed) return EditError::reopen_failed(Reason::fault(refreshed.error()));
  if (!*refreshed) return refreshed->error();
  return std::nullopt;
}

bool Session::set_reading_colors(DocId id,
                                 std::optional<folium_render::reading::ReadingColors> colors) {
  return set_drawing_choice(*this, get_mut(id), &folium_render::raster::RenderConfig::reading_colors,
                            colors);
}

bool Session::set_hide_comments(DocId id, bool hide) {
  return set_drawing_choice(*this, get_mut(id), &folium_render::raster::RenderConfig::hide_comments,
                            hide);
}

bool Session::set_layer_visible(DocId id, std::size_t layer, bool visible) {
  Document* doc = get_mut(id);
  if (!doc || layer >= doc->info.layers.size() || doc->info.layers[layer].visible == visible)
    return false;
  doc->info.layers[layer].visible = visible;
  use_layer_choices(*doc);
  return true;
}

bool Session::set_layer_state(DocId id, const std::vector<LayerStateChange>& changes,
                              bool preserve_radio_groups) {
  Document* doc = get_mut(id);
  if (!doc) return false;
  auto& layers = doc->info.layers;
  std::vector<bool> before;
  for (const auto& l : layers) before.push_back(l.visible);
  for (const auto& change : changes) {
    auto it = std::find_if(layers.begin(), layers.end(),
                           [&](const auto& l) { return l.id == change.layer; });
    if (it == layers.end()) continue;
    const bool was = it->visible;
    it->visible = change.kind == 0 ? true : change.kind == 1 ? false : !was;
    const bool switched_on = change.kind == 0 || (change.kind != 1 && !was);
    if (switched_on && preserve_radio_groups) {
      for (const auto& group : doc->info.radio_groups) {
        if (std::find(group.begin(), group.end(), change.layer) == group.end()) continue;
        for (auto& other : layers)
          if (other.id != change.layer &&
              std::find(group.begin(), group.end(), other.id) != group.end())
            other.visible = false;
      }
    }
  }
  bool changed = false;
  for (std::size_t i = 0; i < layers.size(); ++i) changed |= layers[i].visible != before[i];
  if (changed) use_layer_choices(*doc);
  return changed;
}

void Session::set_trusted_certificates(std::vector<folium_sign::x509::Certificate> certificates) {
  auto store = std::make_shared<folium_sign::pdf::TrustStore>();
  store->certificates = std::move(certificates);
  trusted = store;
  for (Document& doc : documents()) {
    // Reads still being made check the signatures against the old certificates.
    await_reads(doc);
    doc.trust = trusted;
    if (doc.editor)
      doc.signatures =
          signatures_of(doc.editor->store, doc.bytes, *trusted, *doc.digests, faults);
  }
}

}  // namespace folium_engine
