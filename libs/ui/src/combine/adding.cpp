// Files reaching the combine workspace: staged batches, open documents, folders, dropped
// contents, and unlocking locked files with a typed password. All of it runs on the UI
// thread; only the folder dialog has a thread of its own ("file-picker").

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include <set>
#include <tuple>
#include "folium/engine/edit_error.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/shared/file_texts.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/engine/creating.hpp"

namespace folium_ui {

// Named, not anonymous: the files of this folder are compiled together in batches.
namespace adding_detail {

using combine_ui::CombineFile;
using combine_ui::Incoming;

// Brings files into the combine list and opens locked ones. Open documents, and paths given
// directly or found in a folder, become Incoming batches that meet in stage_with. There they are
// turned into PDF, assessed and appended together, with entries that can't be read kept beside
// their problem text. Each new entry gets an id that is also its source; unlock works by source,
// so one accepted password reaches the entries sharing it.
std::optional<combine_ui::FileTime> modified_time(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return folders_ui::file_time(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

// The conversion's refusal in the user's words, without the file's name when the refusal
// is about that file: the problem text is shown beside the name already.
std::string without_name(const folium_engine::EditError& error, std::string_view name) {
  using folium_create::CreateError;
  // Strips the name just when the refusal is about this very file. A refusal naming another file
  // keeps that name, as the user would not see it otherwise.
  if (const auto* created = error.get_if<folium_engine::EditError::Create>();
      created && created->error.kind() == CreateError::Kind::File && created->error.name() == name)
    return i18n::describe(created->error.without_name());
  return i18n::describe(error);
}

}  // namespace adding_detail
using namespace adding_detail;

// An active document takes the place of the workspace, even while its tab is open and marked as
// showing.
bool CombineWorkspace::showing() const {
  return !documents_.active() && tab.open && tab.showing;
}

// Walks the list rather than the set, so the indices come out in list order and selected ids no
// longer listed drop out.
std::vector<std::size_t> CombineWorkspace::selection() const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (tab.selected.contains(files[i].id)) out.push_back(i);
  return out;
}

std::vector<std::size_t> CombineWorkspace::expanded() const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < files.size(); ++i)
    if (tab.expanded.contains(files[i].id)) out.push_back(i);
  return out;
}

// Builds the whole batch aside first, so the list is touched once, after the conversions and
// checks are done.
void CombineWorkspace::stage_with(std::vector<Incoming> files) {
  std::vector<CombineFile> made;
  for (Incoming& in : files) {
    CombineFile file;
    file.name = in.name;
    file.note = in.note;
    file.modified = in.modified;
    auto pdf = folium_engine::as_pdf(documents_.session().new_files(), in.name, in.bytes);
    // A file that can't be converted still gets a row, with its original bytes, no page sizes and
    // the reason.
    if (!pdf) {
      file.bytes = in.bytes;
      file.sizes = std::make_shared<const std::vector<std::pair<float, float>>>();
      file.take(combine_ui::Assessed{}, std::nullopt);
      file.problem = i18n::fmt(i18n::t("Can't be read: {e}"),
                               {{"e", without_name(pdf.error(), in.name)}});
      made.push_back(std::move(file));
      continue;
    }
    file.bytes = *pdf;
    auto assessed = combine_ui::assess(file.bytes, std::nullopt, documents_.session().faults);
    // Unlike an unreadable file, this one gets no row, just a notice.
    if (std::holds_alternative<combine_ui::WrongPassword>(assessed)) {
      notices_.notify(
          "Couldn't add {name}: {e}",
          {{"name", in.name}, {"e", i18n::describe(folium_cos::CosError::wrong_password())}});
      continue;
    }
    if (auto* bad = std::get_if<combine_ui::Unreadable>(&assessed)) {
      combine_ui::Assessed none;
      none.sizes = std::make_shared<const std::vector<std::pair<float, float>>>();
      none.problem = i18n::fmt(i18n::t("Can't be read: {e}"), {{"e", bad->message}});
      file.take(std::move(none), std::nullopt);
    } else {
      file.take(std::get<combine_ui::Assessed>(std::move(assessed)), std::nullopt);
    }
    made.push_back(std::move(file));
  }
  // A batch that left no entries changes nothing, so nothing is recorded either.
  if (!made.empty()) {
    // Recorded once, before the first append, so the batch counts as one change.
    record();
    for (CombineFile& file : made) {
      // Ids are drawn here, after the dropped files are known. With next_id at 7, two files become
      // 7 and 8, each its own source.
      file.id = file.source = tab.next_id++;
      this->files.push_back(std::move(file));
    }
    // An active sort is applied again so that the new files don't just stand at the end.
    if (tab.sort) sort(tab.sort->first, tab.sort->second);
  }
  show();
}

void CombineWorkspace::add_open_documents(const std::vector<std::size_t>& tabs) {
  std::vector<Incoming> files;
  const std::vector<folium_engine::DocId> open = documents_.tab_documents();
  for (const std::size_t tab : tabs) {
    // Skips indices past the open tabs, and below, documents that are no longer there.
    if (tab >= open.size()) continue;
    const folium_engine::Document* doc = documents_.document(open[tab]);
    if (doc == nullptr) continue;
    Incoming in;
    in.name = doc->display_name();
    // Compares the last four characters without regard to case: "Report.PDF" stays as it is,
    // "notes" becomes "notes.pdf". A name shorter than four characters gives an empty tail and
    // gets the ending too.
    std::string tail = in.name.size() >= 4 ? in.name.substr(in.name.size() - 4) : std::string();
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tail != ".pdf") in.name += ".pdf";
    in.bytes = doc->bytes;
    // The file's time on disk would not describe edited bytes, so a changed document carries a
    // note instead of a time.
    if (doc->modified)
      in.note = std::string(i18n::t("Includes unsaved changes"));
    else if (doc->path)
      in.modified = modified_time(*doc->path);
    files.push_back(std::move(in));
  }
  stage_with(std::move(files));
}

// Returns before a folder is chosen; the callback carries on with add_folder_path and keeps the
// `subfolders` choice.
void CombineWorkspace::add_folder(bool subfolders) {
  pickers::DialogRequest request;
  request.title = std::string(subfolders ? i18n::t("Add folder and subfolders")
                                         : i18n::t("Add folder"));
  (void)dialogs_.ask_path(pickers::AskKind::PickFolder, request,
                          [this, subfolders](std::string folder) {
                            add_folder_path(std::filesystem::u8path(folder), subfolders);
                          });
}

void CombineWorkspace::add_folder_path(const std::filesystem::path& folder, bool subfolders) {
  const auto found = combine_ui::combinable_in(folder, subfolders);
  std::string shown = files::valid_utf8(folder.filename().string());
  if (shown.empty()) {
    // "/home/me/" has an empty last component: the folder's name is the one before it.
    shown = files::valid_utf8(folder.parent_path().filename().string());
    // For "/" both the last component and the parent's are empty, so the whole path is shown.
    if (shown.empty()) shown = files::valid_utf8(folder.string());
  }
  if (found.paths.empty()) {
    notices_.notify("No PDFs, images or text files found in {folder}", {{"folder", shown}});
    // The workspace is shown even when nothing was found, as stage_with would have done.
    show();
    return;
  }
  std::vector<std::string> paths;
  paths.reserve(found.paths.size());
  for (const auto& p : found.paths) paths.push_back(p.string());
  add_paths(paths);
  if (found.capped)
    notices_.notify("Added the first {n} files in {folder}",
                    {{"n", std::to_string(combine_ui::kFolderFiles)}, {"folder", shown}});
}

void CombineWorkspace::add_paths(const std::vector<std::string>& paths) {
  std::vector<Incoming> files;
  files.reserve(paths.size());
  for (const std::string& path : paths) {
    auto [name, bytes] = files::read_named(path);
    if (!bytes) {
      notices_.notify("Couldn't read {name}: {e}", {{"name", name}, {"e", i18n::describe(bytes.error())}});
      return;
    }
    files.push_back(Incoming{std::move(name), folium_cos::bytes::make_buffer(std::move(*bytes)),
                             std::nullopt, modified_time(path)});
  }
  // An empty path list stops here, so it does not bring the workspace to the front.
  if (!files.empty()) stage_with(std::move(files));
}

void CombineWorkspace::ask_password(std::vector<std::uint64_t> ids, std::pair<float, float> at) {
  // Without ids there is nothing to unlock, and a prompt that is already open stays as it was.
  if (ids.empty()) return;
  tab.unlock = combine_ui::UnlockPrompt{std::move(ids), {}, std::nullopt, at, false, false};
}

bool CombineWorkspace::unlock(const std::vector<std::uint64_t>& ids,
                               const std::string& password) {
  // Collects sources rather than entries, so a file split into several entries is tried once.
  // Entries without a lock are passed over.
  std::set<std::uint64_t> sources;
  for (const CombineFile& file : files)
    if (file.lock != combine_ui::Lock::None &&
        std::find(ids.begin(), ids.end(), file.id) != ids.end())
      sources.insert(file.source);
  if (sources.empty()) return false;
  std::vector<std::pair<std::uint64_t, combine_ui::Assessed>> kept;
  for (const std::uint64_t source : sources) {
    // Always finds an entry: the sources were read from this list, which has not changed since.
    const auto first = std::find_if(files.begin(), files.end(),
                                    [&](const CombineFile& f) { return f.source == source; });
    auto assessed = combine_ui::assess(first->bytes, password, documents_.session().faults);
    if (auto* ok = std::get_if<combine_ui::Assessed>(&assessed))
      kept.emplace_back(source, std::move(*ok));
  }
  // Nothing was recorded or altered yet, so a password that fits none of the files leaves the
  // workspace as it was.
  if (kept.empty()) return false;
  record();
  std::size_t opened = 0;
  for (auto& [source, assessed] : kept) {
    std::optional<std::uint64_t> stamp;
    bool open_now = false;
    // Runs over the whole list, so entries of the same source outside `ids` take the password as
    // well.
    for (CombineFile& file : files) {
      if (file.source != source) continue;
      file.take(assessed, password);
      // Every entry of one source carries the stamp drawn for the first of them.
      if (stamp) file.auth = *stamp;
      stamp = file.auth;
      if (file.lock == combine_ui::Lock::None) open_now = true;
    }
    // Counts sources, not entries: with three sources of which two lost their lock, the notice
    // says 2 of 3. A source that was assessed but is still locked doesn't count.
    if (open_now) ++opened;
  }
  if (sources.size() > 1)
    notices_.notify("Unlocked {n} of {m} files",
                    {{"n", std::to_string(opened)}, {"m", std::to_string(sources.size())}});
  return true;
}

}  // namespace folium_ui
