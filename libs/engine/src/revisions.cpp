// Re-reading an open document without an edit: unlocking it with its permissions
// password, opening an earlier revision as a new document, reloading it after its file
// changed on disk, and reverting it to the bytes it was last opened or saved from.

#include "folium/engine/revisions.hpp"

#include <algorithm>

#include "errors.hpp"
#include "folium/cos/document.hpp"
#include "folium/crypt/security_handler.hpp"
#include "folium/engine/session.hpp"
#include "folium/engine/session_steps.hpp"

namespace folium_engine {
namespace {

bool restricted(const Store& store) { return store.security && store.security->restricted(); }

// Unlocks one store; an unlocked store without pending protection takes the password
// as the owner password of its keys, so that reloading and reverting reopen with it.
std::expected<void, folium_cos::CosError> unlock_store(Store& store, Keys& keys,
                                                       const std::string& password) {
  auto unlocked = store.unlock(password);
  if (!unlocked) return unlocked;
  if (!store.security_changed) keys.owner = password;
  return {};
}

// The name of a revision's document: trailing ".pdf" removed, then "{stem} (revision N).pdf".
std::string revision_name(std::string name, std::size_t revision) {
  while (name.ends_with(".pdf")) name.resize(name.size() - 4);
  return name + " (revision " + std::to_string(revision) + ").pdf";
}

}  // namespace

std::expected<RevisionFile, EditError> revision_file(const Session& session, DocId id,
                                                     std::size_t revision) {
  auto doc = session.snapshot(id);
  if (!doc) return std::unexpected(std::move(doc.error()));
  const std::vector<std::uint64_t> ends =
      doc->store ? doc->store->revision_ends() : std::vector<std::uint64_t>{};
  if (revision == 0 || revision > ends.size())
    return std::unexpected(EditError::Message{
        Reason::of(ReasonKind::NoSuchRevision, {{"count", folium_feature::number(ends.size())}})});
  const auto& current = *doc->bytes;
  const std::size_t end = std::min<std::uint64_t>(ends[revision - 1], current.size());
  Buffer bytes = folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(
      current.begin(), current.begin() + static_cast<std::ptrdiff_t>(end)));
  return RevisionFile{revision_name(doc->name, revision), std::move(bytes), doc->password};
}

std::expected<DocId, EditError> open_revision(Session& session, DocId id, std::size_t revision) {
  auto file = revision_file(session, id, revision);
  if (!file) return std::unexpected(std::move(file.error()));
  auto opened = session.open(std::move(file->name), std::nullopt, std::move(file->bytes),
                             std::move(file->password));
  if (!opened) return std::unexpected(EditError::Message{Reason::open(opened.error())});
  return *opened;
}

std::expected<void, EditError> Session::unlock(DocId id, const std::string& password) {
  Document* doc = get_mut(id);
  if (!doc) return std::unexpected(errors::no_such_document());
  await_reads(*doc);
  if (!doc->editor) return std::unexpected(errors::cannot_edit(doc->edit_error));
  Editor& editor = *doc->editor;
  if (!restricted(editor.store)) return {};
  auto unlocked = unlock_store(editor.store, editor.keys, password);
  if (!unlocked) {
    if (unlocked.error().kind() == folium_cos::CosError::Kind::WrongPassword)
      return std::unexpected(EditError::WrongPassword{});
    return std::unexpected(EditError::Message{Reason::cos(unlocked.error())});
  }
  // The steps hold their own stores: undoing after an unlock must not bring the
  // restrictions back.
  for (auto* steps : {&editor.undo, &editor.redo})
    for (UndoItem& step : *steps)
      if (restricted(step.store)) (void)unlock_store(step.store, step.keys, password);
  return {};
}

std::expected<void, folium_render::OpenError> Session::reload(DocId id, Buffer bytes) {
  using folium_render::OpenError;
  const auto position = [&](DocId which) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < documents_.size(); ++i)
      if (documents_[i]->id == which) return i;
    return std::nullopt;
  };
  const auto old_at = position(id);
  if (!old_at) return std::unexpected(OpenError::of(OpenError::Kind::NotOpen));
  const Document& old = *documents_[*old_at];
  std::string name = old.name;
  std::optional<std::string> path = old.path;
  const std::uint64_t generation = old.generation;
  std::optional<std::string> password;
  if (old.editor && old.editor->keys.owner)
    password = old.editor->keys.owner;
  else
    password = old.password;

  auto opened = open(name, std::move(path), std::move(bytes), std::move(password));
  if (!opened) return std::unexpected(opened.error());
  const auto new_at = position(*opened);
  if (!new_at) return std::unexpected(OpenError::of(OpenError::Kind::VersionNotKept));
  Document fresh = std::move(*documents_[*new_at]);
  documents_.erase(documents_.begin() + static_cast<std::ptrdiff_t>(*new_at));
  fresh.id = id;
  fresh.generation = generation + 1;
  fresh.autosaved_generation = generation + 1;
  // The old document's place, looked up again: opening only appends, but the list is
  // searched rather than trusted.
  const auto at = position(id);
  if (!at) return std::unexpected(OpenError::of(OpenError::Kind::NotOpen));
  // The new version moves into the old one's place in memory, so what holds the document
  // by address holds the new version.
  *documents_[*at] = std::move(fresh);
  return {};
}

std::expected<void, EditError> Session::revert(DocId id) {
  Document* doc = get_mut(id);
  if (!doc) return std::unexpected(errors::no_such_document());
  await_reads(*doc);
  if (!doc->editor) return std::unexpected(errors::cannot_edit(doc->edit_error));
  Editor& editor = *doc->editor;
  const Buffer source = editor.store.source();

  // An earlier step may hold the passwords that opened the file before a protection
  // edit changed them.
  std::vector<Keys> candidates{editor.keys};
  for (auto step = editor.undo.rbegin(); step != editor.undo.rend(); ++step)
    candidates.push_back(step->keys);
  candidates.push_back(Keys{});

  std::optional<Store> reopened;
  Keys winner;
  for (const Keys& keys : candidates) {
    auto store = guard([&] { return faults.open_store(source, keys.owner, 1073741824ull); });
    if (store && *store) {
      reopened = std::move(**store);
      winner = keys;
      break;
    }
  }
  if (!reopened) return std::unexpected(errors::reopen_failed(Reason::of(ReasonKind::SavedFileUnopenable)));

  editor.store = std::move(*reopened);
  editor.keys = std::move(winner);
  editor.undo.clear();
  editor.redo.clear();
  detail::adopt_keys(*doc);
  return refresh_as_saved(*doc);
}

}  // namespace folium_engine
