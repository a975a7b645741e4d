// Saving and signing: the bytes the user interface writes (through a temporary file),
// adopting written bytes as the document's new starting point, signatures, new files,
// and the dates these writes stamp.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "byte_sequences.hpp"
#include "errors.hpp"
#include "folium/cos/writer.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/job_open.hpp"
#include "folium/engine/permissions.hpp"
#include "folium/engine/session.hpp"
#include "lift_error.hpp"
#include "folium/engine/session_steps.hpp"
#include "folium/forms/forms.hpp"
#include "folium/model/pages.hpp"
#include "new_file.hpp"
#include "store_bytes.hpp"
#include "folium/engine/creating.hpp"

namespace folium_engine {
namespace {

std::string file_name_of(const std::string& path) {
  const std::filesystem::path p(path);
  if (!p.has_filename()) return path;
  // Invalid sequences in the name become U+FFFD rather than failing.
  std::string name = p.filename().string();
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t len = detail::sequence_length(name, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    out.append(name, i, len);
    i += len;
  }
  return out;
}

// Whether the store was repaired as the document opened: the fields its form's list omits
// (read from the page annotations) count too, as the page reads' note of them would, for a
// job whose page reads were never made.
bool opened_with_repairs(const Document& doc, const Store& store) {
  if (read_with_repairs(store)) return true;
  return doc.job_reads && doc.job_opened &&
         folium_forms::fields_with_adopted(*doc.job_opened).adopted > 0;
}

}  // namespace

namespace {

// Whether the store as it stands holds a signature, its signatures read now rather than
// taken from the page reads.
bool store_signed(const Session& session, const Document& doc) {
  const auto signatures =
      signatures_of(doc.editor->store, doc.bytes, *doc.trust, *doc.digests, session.faults);
  return std::ranges::any_of(*signatures, [](const auto& s) { return s.is_signed; });
}

}  // namespace

bool signed_now(const Session& session, Document& doc) {
  if (doc.job_reads && doc.editor) return store_signed(session, doc);
  session.await_reads(doc);
  return doc.is_signed();
}

bool signed_now(Session& session, DocId id) {
  Document* doc = session.get_mut(id);
  return doc && signed_now(session, *doc);
}

std::optional<std::int64_t> Session::now() const {
  if (clock) return clock();
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  if (seconds < 0) return std::nullopt;
  return static_cast<std::int64_t>(seconds);
}

folium_cos::writer::WriteOptions detail::write_options(std::optional<std::string> mod_date) {
  folium_cos::writer::WriteOptions options;
  options.mod_date = std::move(mod_date);
  options.tag = SESSION_WRITER_TAG;
  options.object_streams = true;
  return options;
}

std::expected<Buffer, EditError> incremental_bytes(
    const Store& store, const folium_cos::writer::WriteOptions& options) {
  if (!holds_changes(store)) return store.source();
  auto written =
      guard([&] { return folium_cos::writer::write_incremental_buffer(store, options); });
  if (!written) return std::unexpected(errors::write_failed(Reason::fault(written.error())));
  if (!*written) return std::unexpected(errors::write_failed(Reason::cos(written->error())));
  return std::move(**written);
}

std::expected<Buffer, EditError> Session::save_bytes(DocId id) const {
  const Document* doc = get(id);
  if (!doc) return std::unexpected(errors::no_such_document());
  if (!doc->editor) return doc->bytes;
  const Store& store = doc->editor->store;
  if (!holds_changes(store)) return store.source();
  // A repaired document's first save of a change writes the repaired structure whole (a
  // later one reads back sound and is incremental again); a signed one stays incremental, to
  // keep its signatures, which are waited for.
  const bool repaired = opened_with_repairs(*doc, store);
  // Written whole, the file holds the pages of the session's own walk: only when those are
  // the pages it shows (a tree deeper than the walk descends shows pages the walk leaves
  // out, and would lose them). Every document is the session's own, held without const.
  const bool rewrite = repaired && !signed_now(*this, const_cast<Document&>(*doc)) &&
                       folium_model::page_list(store)->size() == doc->info.pages.size();
  const auto t = now();
  const auto options =
      detail::write_options(t ? std::optional(folium_cos::writer::pdf_date(*t)) : std::nullopt);
  if (rewrite) return repaired_bytes(store, options);
  return incremental_bytes(store, options);
}

std::expected<Buffer, EditError> Session::save_full_bytes(DocId id) const {
  const Document* doc = get(id);
  if (!doc) return std::unexpected(errors::no_such_document());
  // Whether the file is signed decides. While the page reads are still held back or being
  // made, the signatures alone are read over the store as it stands, which is what those reads
  // and the comment edits made meanwhile end with: the fields, marks and links of every page
  // are no part of a rewrite. Every document is the session's own, held without const.
  const bool is_signed = doc->editor && doc->later_reads.pending()
                             ? store_signed(*this, *doc)
                             : signed_now(*this, const_cast<Document&>(*doc));
  if (is_signed) return std::unexpected(errors::signed_needs_incremental());
  if (!doc->editor) return std::unexpected(errors::cannot_edit(doc->edit_error));
  const auto t = now();
  const auto options =
      detail::write_options(t ? std::optional(folium_cos::writer::pdf_date(*t)) : std::nullopt);
  auto written = guard([&] { return folium_cos::writer::write_full(doc->editor->store, options); });
  if (!written) return std::unexpected(errors::write_failed(Reason::fault(written.error())));
  if (!*written) return std::unexpected(errors::write_failed(Reason::cos(written->error())));
  return folium_cos::bytes::make_buffer(std::move(**written));
}

std::expected<void, EditError> Session::mark_saved(DocId id, Buffer saved,
                                                   std::optional<std::string> new_path) {
  Document* doc = get_mut(id);
  if (!doc) return std::unexpected(errors::no_such_document());
  await_reads(*doc);
  if (doc->editor) {
    // The owner password opens with full access; a file with only an open password
    // needs that one, or the saved bytes could never be read back.
    const Keys& keys = doc->editor->keys;
    const std::optional<std::string> password = keys.owner ? keys.owner : keys.open;
    auto reopened = guard([&] {
      return faults.open_store(saved, password, folium_cos::document::FULL_DECODE_LIMIT);
    });
    if (!reopened) return std::unexpected(errors::reopen_failed(Reason::fault(reopened.error())));
    if (!*reopened) return std::unexpected(errors::reopen_failed(Reason::cos(reopened->error())));
    doc->editor->store = std::move(**reopened);
  }
  if (new_path) {
    doc->name = file_name_of(*new_path);
    doc->path = std::move(new_path);
  }
  return refresh_as_saved(*doc);
}

std::expected<void, EditError> Session::refresh_as_saved(Document& doc) const {
  await_reads(doc);
  doc.modified = false;
  if (doc.editor) {
    doc.editor->new_state();
    doc.editor->saved = doc.editor->state;
  }
  doc.generation += 1;
  auto refreshed = refresh(doc);
  if (!refreshed) {
    show_released(doc);
    return std::unexpected(refreshed.error());
  }
  return {};
}

std::expected<void, EditError> Session::mark_signed(DocId id, Buffer saved,
                                                    std::optional<std::string> new_path) {
  auto marked = mark_saved(id, std::move(saved), std::move(new_path));
  if (!marked) return marked;
  Document* doc = get_mut(id);
  if (doc && doc->editor) {
    doc->editor->undo.clear();
    doc->editor->redo.clear();
  }
  return {};
}

std::string Session::signing_date() const {
  std::int64_t seconds = 0;
  long offset = 0;
  if (clock) {
    seconds = clock();
  } else {
    seconds = now().value_or(0);
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&t, &local)) offset = local.tm_gmtoff;
  }
  std::string text = folium_cos::writer::pdf_date(seconds + offset);
  while (!text.empty() && text.back() == 'Z') text.pop_back();
  if (offset == 0) return text + "Z";
  const long magnitude = offset < 0 ? -offset : offset;
  char tail[48];
  std::snprintf(tail, sizeof tail, "%c%02ld'%02ld'", offset > 0 ? '+' : '-', magnitude / 3600,
                (magnitude % 3600) / 60);
  return text + tail;
}

std::expected<Buffer, EditError> write_new_file(const Store& store,
                                               std::optional<std::int64_t> date) {
  const auto options = detail::write_options(
      date ? std::optional(folium_cos::writer::pdf_date(*date)) : std::nullopt);
  auto written = guard([&] { return folium_cos::writer::write_full(store, options); });
  if (!written) return std::unexpected(errors::write_failed(Reason::fault(written.error())));
  if (!*written) return std::unexpected(errors::write_failed(Reason::cos(written->error())));
  return folium_cos::bytes::make_buffer(std::move(**written));
}

NewFiles Session::new_files() const { return {faults, now()}; }

std::expected<Buffer, EditError> write_new(const NewFiles& with, const Store& store) {
  return write_new_file(store, with.date);
}

}  // namespace folium_engine
