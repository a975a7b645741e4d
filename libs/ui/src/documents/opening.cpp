// Opening documents: from a path or from bytes to a new tab, with the recent list, the
// change-watch stamp, the password prompt and the initial view.

#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/opening.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <span>
#include <variant>

#include "look/ascii_text.hpp"
#include "folium/cos/ascii.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/create/create.hpp"
#include "folium/create/images.hpp"
#include "folium/engine/jobs.hpp"
#include "folium/engine/sources.hpp"
#include "folium/platform/log.hpp"
#include "folium/organize/combine.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/look/regional.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/documents/start_opens.hpp"
#include "folium/ui/shared/settings_registry.hpp"
#include <tuple>
#include "folium/engine/edit_error.hpp"
#include "folium/engine/session.hpp"
#include "folium/render/reading/reading_colors.hpp"
#include "folium/ui/shared/right_panel.hpp"
#include "folium/ui/recent_file.hpp"
#include "folium/ui/dialog_drafts.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/documents/convert_folder.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/shared/waker.hpp"
#include "folium/engine/creating.hpp"
#include "folium/sign/pdf.hpp"

namespace folium_ui {

namespace {

// show_opened cuts the recent list to this length after putting the newest entry in front, so a
// thirteenth file pushes the oldest one out.
constexpr std::size_t kRecentFiles = 12;
// Goes by the last path component: "/a/b.xml" gives "b.xml", while a path that ends in a slash
// gives an empty name, which is_xml_path has to allow for.
std::string file_name_of(std::string_view path) {
  const std::filesystem::path p{std::string(path)};
  const auto name = p.filename().string();
  return name;
}

}  // namespace

// ---- The tab's view ----
namespace canvas {

// Empties what the last frame recorded as drawn or wanted. The textures and render errors stay,
// because release_later_reads looks at them to tell whether a visible page has been dealt with.
void DocView::begin_frame() {
  render.drawn_pages.clear();
  render.thumbnails_wanted.clear();
  render.pages_wanted.clear();
}

}  // namespace canvas

// ---- The change-watch stamp ----
namespace file_watch {

// Follows symbolic links, as statx does without flags, so the stamp is that of the file behind a
// link. A path that cannot be examined yields no stamp, and callers then simply remember none for
// the tab.
std::optional<Stamp> Stamp::at(const std::string& path) {
  struct statx st {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_SIZE | STATX_BTIME | STATX_MTIME | STATX_TYPE, &st) !=
      0)
    return std::nullopt;
  // A folder, pipe or device gets no stamp. The type can be tested here because STATX_TYPE is
  // among the fields asked for.
  if (!S_ISREG(st.stx_mode)) return std::nullopt;
  Stamp stamp;
  stamp.size = st.stx_size;
  // Not every file system records a creation time; the kernel says through the mask whether it
  // filled the field in. Without the bit, created_ns keeps its initial value.
  if (st.stx_mask & STATX_BTIME)
    stamp.created_ns =
        static_cast<std::int64_t>(st.stx_btime.tv_sec) * 1'000'000'000 + st.stx_btime.tv_nsec;
  // Seconds and nanoseconds become one count that compares directly: 2 s and 5 ns give
  // 2'000'000'005.
  stamp.modified_ns =
      static_cast<std::int64_t>(st.stx_mtime.tv_sec) * 1'000'000'000 + st.stx_mtime.tv_nsec;
  return stamp;
}

}  // namespace file_watch

// Translates the view a document asks for into the one show_opened applies. Whatever the document
// leaves at its default stays unset in the result, and show_opened then keeps the window's own
// choice for that part.
InitialView opening_view(const folium_organize::view::InitialView& asked) {
  namespace v = folium_organize::view;
  InitialView out;
  switch (asked.navigation) {
    // Leaves page_mode unset, so this request neither opens a side panel nor closes one that is
    // already showing.
    case v::Navigation::PageOnly:
      break;
    case v::Navigation::Bookmarks:
      out.page_mode = InitialView::PageMode::Outlines;
      break;
    case v::Navigation::Pages:
      out.page_mode = InitialView::PageMode::Thumbnails;
      break;
    case v::Navigation::Attachments:
      out.page_mode = InitialView::PageMode::Attachments;
      break;
    case v::Navigation::Layers:
      out.page_mode = InitialView::PageMode::OptionalContent;
      break;
  }
  // The layouts after Default are in the same order.
  if (asked.layout != v::Layout::Default)
    out.layout = static_cast<InitialView::Layout>(static_cast<int>(asked.layout) - 1);
  using K = v::OpenZoom::Kind;
  switch (asked.zoom.kind) {
    case K::Default:
      break;
    case K::ActualSize:
      out.zoom = InitialView::ZoomKind::Hundred;
      break;
    case K::FitPage:
      out.zoom = InitialView::ZoomKind::Fit;
      break;
    case K::FitWidth:
      out.zoom = InitialView::ZoomKind::FitH;
      break;
    case K::FitHeight:
      out.zoom = InitialView::ZoomKind::FitV;
      break;
    case K::FitVisible:
      out.zoom = InitialView::ZoomKind::FitB;
      break;
    // The value stays a percentage here; show_opened divides it by 100, so 150 becomes a zoom
    // factor of 1.5.
    case K::Percent:
      out.zoom = InitialView::ZoomKind::Percent;
      out.percent = asked.zoom.percent;
      break;
  }
  // Taken over unchecked; show_opened compares it with the page count before it moves there.
  out.page = asked.page;
  return out;
}

// Decides by the name alone, without touching the file, so it can be asked before anything is
// read. The case of the extension does not matter: "Data.XML" counts.
bool is_xml_path(std::string_view path) {
  const std::string name = file_name_of(path);
  if (name.empty() || name == "..") return false;
  const auto dot = name.rfind('.');
  // A name without a dot has no extension, and a name that begins with a dot is not taken as XML
  // either, so a file called just ".xml" is opened like any other document.
  if (dot == std::string::npos || name.find('.') == 0) return false;
  const std::string_view ext = std::string_view(name).substr(dot + 1);
  return folium_cos::ascii::ascii_iequal(ext, "xml");
}


// ---- Opening into the application ----

namespace {

// Image and text files open as the PDFs the creation library makes of them.
SourceKind kind_of_source(std::string_view name, std::span<const std::uint8_t> bytes) {
  // A view of the same bytes in the character type the creation library takes; nothing is copied,
  // so it must not outlive the span.
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const auto kind = folium_create::source_kind(name, view);
  // Unrecognised does not mean refused: both the job and open_buffer_with_focus still try such
  // bytes as a PDF, and the reader's own error is what the user gets to see.
  if (!kind) return SourceKind::Unrecognised;
  switch (*kind) {
    case folium_create::SourceKind::Pdf: return SourceKind::Pdf;
    case folium_create::SourceKind::Image: return SourceKind::Image;
    case folium_create::SourceKind::Text: return SourceKind::Text;
  }
  return SourceKind::Unrecognised;
}

}  // namespace

Opener::Opener(services::Services& services, OpenerHost& host, dialogs::DraftStore& drafts)
    : Uses(services), host_(host), drafts_(drafts) {}

// One file being read and opened on a job: what the tab needs once it is done.
struct Opener::Later {
  // What the job hands back: the bytes (or why they could not be read) and, for a PDF, the
  // document they opened as; other kinds are converted on the window's thread as before.
  struct Read {
    // A default-constructed ReadFailure has a meaning of its own here: the job threw on the way.
    // take_opened reports that differently from a file that could not be read.
    std::expected<folium_cos::bytes::Buffer, files::ReadFailure> bytes;
    // Stays empty when the bytes could not be read and for images and text, which take_opened
    // hands to open_buffer_with_focus instead.
    std::optional<std::expected<folium_engine::Document, folium_render::OpenError>> opened;
  };
  // What the job and the window share: the job leaves its outcome here and wakes the window
  // with the waker the last frame left, so that no frame waits and none is missed.
  struct Slot {
    // Guards both fields below, which the job and the window's thread each read and write.
    std::mutex mutex;
    std::optional<Read> read;
    std::shared_ptr<Waker> waker;
  };
  std::string name;
  std::string path;
  // Taken before the job is submitted, so before the file is read: if the file changes during the
  // read, the stamp is the older one and can be told from the file's new state.
  std::optional<file_watch::Stamp> stamp;
  // Shared with the job's closure, so the job can still leave its outcome after this object has
  // been moved or destroyed.
  std::shared_ptr<Slot> slot = std::make_shared<Slot>();
  // Written by submit on the caller's side and not touched by the job. take_opened asks it whether
  // the job failed, as the slot alone cannot show that no outcome will come.
  folium_engine::jobs::Result<bool> job;

  // Submits the job that reads the file and opens it as `prepared` says; with `hold`, what
  // the open leaves for later waits for the document's first page on the screen.
  folium_engine::jobs::Started submit(folium_engine::jobs::Jobs& jobs,
                                      folium_engine::PreparedOpen prepared, bool hold);
};

// The longest the reads an open leaves for later wait for its first page on the screen: a
// document whose tab is not shown, or whose first page is slow to come, has them all the
// same.
constexpr std::chrono::milliseconds kLaterReadsHold{2000};

// Name, path and slot must be filled in before the call, because the job takes copies of them. On
// an error no job runs and the slot stays empty, so the caller must open the file another way or
// drop this object.
folium_engine::jobs::Started Opener::Later::submit(folium_engine::jobs::Jobs& jobs,
                                                   folium_engine::PreparedOpen prepared,
                                                   bool hold) {
  // The job's open returns once the first page can be drawn; the page reads follow on a
  // thread of their own and the frame loop takes them in.
  prepared.reads_later = true;
  // A dynamic form comes back as its placeholder; take_opened starts the layout once the tab is
  // there.
  prepared.layout_later = true;
  // The hold has two ends: release_later_reads lifts it when a visible page is drawn or has
  // failed, and otherwise it runs out 2000 ms from now.
  if (hold)
    prepared.later_start = std::make_shared<folium_engine::LaterStart>(
        std::chrono::steady_clock::now() + kLaterReadsHold);
  // The closure captures copies and not this object, since the Later is moved between queues and
  // may be gone before the job ends.
  auto submitted = jobs.submit(
      "open " + name, [path = path, name = name, slot = slot, prepared = std::move(prepared)](
                          const folium_engine::jobs::Token&) {
        // Stays empty until the file has been read, and is emptied again if anything throws; the
        // step under the lock below tells the two outcomes apart.
        std::optional<Later::Read> out;
        try {
          out.emplace(Later::Read{files::read_document(path), std::nullopt});
          const SourceKind kind =
              out->bytes ? kind_of_source(name, (*out->bytes)->span()) : SourceKind::Pdf;
          // Images and text are left as bytes for the window's thread to convert. Bytes of no
          // known kind are run as a PDF, so that the error comes from the reader.
          if (out->bytes && kind != SourceKind::Image && kind != SourceKind::Text)
            out->opened = prepared.run(*out->bytes);
        } catch (...) {
          // Out of memory on the way: the tab is not made, and the window says so.
          out.reset();
        }
        // Copied out under the lock but called after it, so that a window woken at once does not
        // run into a slot that is still locked.
        std::shared_ptr<Waker> waker;
        {
          std::lock_guard lock(slot->mutex);
          // A failed open still leaves an outcome, one with the default ReadFailure. With the slot
          // left empty, take_opened would go on waiting, because the job itself ends normally by
          // returning true.
          slot->read = out ? std::move(out) : std::optional<Later::Read>(Later::Read{
                                                  std::unexpected(files::ReadFailure{}), std::nullopt});
          waker = slot->waker;
        }
        // There is no waker yet when an open begun by StartOpens ends before the opener takes it
        // over; the outcome then waits in the slot.
        if (waker) waker->wake();
        return true;
      });
  if (!submitted) return std::unexpected(submitted.error());
  job = std::move(*submitted);
  return {};
}

// Holds the opens begun ahead of the opener, until open_path_later takes them over one by one or
// end_start drops the rest. The settings are written once, in the constructor of StartOpens, while
// the list is guarded by the mutex once others can reach it.
struct StartOpens::Impl {
  // The session settings an open takes, as far as they can be compared: an open begun with
  // other ones is not taken over.
  struct OpenSettings {
    bool javascript_off = false;
    // The certificates' encoded bytes, compared in order: the same certificates listed in another
    // order count as different settings, which costs no more than opening the file again.
    std::vector<std::vector<std::uint8_t>> trusted;

    static OpenSettings of(const folium_engine::Session& session) {
      OpenSettings out;
      out.javascript_off = session.javascript_off;
      if (session.trusted)
        for (const auto& c : session.trusted->certificates) out.trusted.push_back(c.der);
      return out;
    }
    bool operator==(const OpenSettings&) const = default;
  };
  folium_engine::jobs::Jobs jobs{2};
  OpenSettings settings;
  std::mutex mutex;
  std::vector<std::unique_ptr<Opener::Later>> begun;
};

// Begins opening the given files before there is a session of the window to ask. A session of its
// own is filled from the settings text just to prepare the opens, and its settings are kept so
// that open_path_later can check them against the real session.
StartOpens::StartOpens(const std::vector<std::string>& paths,
                       std::optional<std::string> settings_text,
                       folium_engine::jobs::Jobs::Starter starter, bool hold_later_reads)
    : impl_(std::make_unique<Impl>()) {
  // Has to come before the loop below, whose submits already use the starter.
  if (starter) impl_->jobs.set_starter(std::move(starter));
  folium_engine::Session session;
  if (settings_text) settings::restore_session(session, *settings_text);
  impl_->settings = Impl::OpenSettings::of(session);
  for (const auto& path : paths) {
    // XML files go a way of their own in the opener. A path given twice is begun once; the
    // comparison is by text, so "a.pdf" and "./a.pdf" are both begun, and take_opened later finds
    // that they are one file and keeps one tab.
    if (is_xml_path(path) ||
        std::ranges::any_of(impl_->begun, [&](const auto& l) { return l->path == path; }))
      continue;
    auto later = std::make_unique<Opener::Later>();
    later->name = files::display_name(path, path);
    later->path = path;
    later->stamp = file_watch::Stamp::at(path);
    // One that cannot start is opened by the opener as any other.
    if (!later->submit(impl_->jobs, session.prepare_open(later->name, path, std::nullopt),
                       hold_later_reads))
      continue;
    // Only opens that really started are listed, so whatever open_path_later finds here has a job
    // behind it.
    impl_->begun.push_back(std::move(later));
  }
}

StartOpens::~StartOpens() = default;

// The paths begun and not yet taken over; open_path_later and end_start shorten the list.
std::vector<std::string> StartOpens::waiting() const {
  std::lock_guard lock(impl_->mutex);
  std::vector<std::string> out;
  for (const auto& later : impl_->begun) out.push_back(later->path);
  return out;
}

// Defined here, where Later is a complete type, because destroying the queue of opens destroys the
// Later objects it owns.
Opener::~Opener() = default;

// taking_start_ is set only together with a non-null start_, which is what lets open_path_later
// follow the pointer after testing the flag alone.
void Opener::take_start(std::shared_ptr<StartOpens> start) {
  start_ = std::move(start);
  taking_start_ = start_ != nullptr;
}

// After this, files go through the opener's own jobs again. Opens that nobody took over are
// dropped, while start_ itself stays held along with its job service.
void Opener::end_start() {
  taking_start_ = false;
  if (!start_) return;
  std::lock_guard lock(start_->impl_->mutex);
  start_->impl_->begun.clear();
}

// Queues a file to be opened on a job; take_opened makes the tab later. An open already begun by
// StartOpens is preferred, then a new job, and if no job can be started the file is opened at once
// on this thread.
void Opener::open_path_later(const std::string& path) {
  // Asking again for a file that is still on its way adds nothing, so an impatient second click
  // does not queue it twice.
  if (std::ranges::any_of(later_, [&](const auto& l) { return l->path == path; })) return;
  // A file a tab shows already, fiscal XML and the kind seams of tests keep their own ways.
  if (!open_on_jobs || tab_of_file(path) || is_xml_path(path) || host_.kind_seams()) {
    open_path(path);
    return;
  }
  if (taking_start_) {
    StartOpens::Impl& start = *start_->impl_;
    std::unique_ptr<Later> begun;
    {
      // The entry leaves the list under the lock, whether or not it turns out to be usable, so an
      // open cannot be taken over twice.
      std::lock_guard lock(start.mutex);
      const auto found =
          std::ranges::find_if(start.begun, [&](const auto& l) { return l->path == path; });
      if (found != start.begun.end()) {
        begun = std::move(*found);
        start.begun.erase(found);
      }
    }
    // With other settings, say scripts switched off in one of the two sessions, the open begun
    // earlier is dropped at the end of this block and the file is opened afresh below.
    if (begun && start.settings == StartOpens::Impl::OpenSettings::of(host_.session())) {
      {
        // The job is already running and may be looking at the slot, hence the lock. If it has
        // ended before this point it woke nobody, but its outcome is found the next time
        // take_opened runs.
        std::lock_guard lock(begun->slot->mutex);
        begun->slot->waker = host_.waker();
      }
      host_.document_requested();
      later_.push_back(std::move(begun));
      return;
    }
  }
  auto later = std::make_unique<Later>();
  later->name = files::display_name(path, path);
  later->path = path;
  later->stamp = file_watch::Stamp::at(path);
  // Set before the job exists, so no lock is needed and a job that ends at once still finds
  // someone to wake.
  later->slot->waker = host_.waker();
  if (!later->submit(jobs_.jobs(), host_.session().prepare_open(later->name, path, std::nullopt),
                     hold_later_reads)) {
    open_path(path);
    return;
  }
  host_.document_requested();
  later_.push_back(std::move(later));
}

// Lets the held reads of a document begin as soon as one of its visible pages has a texture or an
// error, so they do not compete with the first page. A tab with no visible page is skipped and
// left to the time limit.
void Opener::release_later_reads() {
  for (std::size_t i = 0; i < host_.tab_count(); ++i) {
    const canvas::DocView& view = host_.view_at(i);
    folium_engine::Document* doc = host_.session().get_mut(view.doc);
    if (doc == nullptr || !doc->later_start) continue;
    // A page that could not be drawn waits for nothing either.
    if (std::ranges::none_of(view.render.visible, [&](std::uint64_t page) {
          return view.render.textures.contains(page) || view.render.render_errors.contains(page);
        }))
      continue;
    doc->later_start->release();
    // Dropping the pointer marks the document as done, so later calls pass over it.
    doc->later_start.reset();
  }
}

// The display names of files asked for whose tabs have not been made, in the order they were asked
// for.
std::vector<std::string> Opener::opening() const {
  std::vector<std::string> out;
  for (const auto& later : later_) out.push_back(later->name);
  return out;
}

// Turns finished jobs into tabs, strictly from the front of the queue. If the second file is ready
// before the first, it waits; the loop ends at the first open that has no outcome yet, and a
// failed one gives a notice and makes way for the next.
void Opener::take_opened() {
  take_layouts();
  // In the order asked, so that the tabs come in the order of the command line.
  while (!later_.empty()) {
    std::optional<Later::Read> read;
    {
      Later::Slot& slot = *later_.front()->slot;
      std::lock_guard lock(slot.mutex);
      // Taking the outcome and, failing that, leaving a waker happen under one lock. Between two
      // separate locks a job could end unseen and wake nobody.
      read = std::exchange(slot.read, std::nullopt);
      // A job that ends after this look wakes the window for the next.
      if (!read) slot.waker = host_.waker();
    }
    // A job dropped unrun (the service stopping) leaves nothing to wait for.
    if (!read && !later_.front()->job.failed()) break;
    // Leaves the queue before its outcome is handled, so that each `continue` below goes on to the
    // next file and cannot meet this one again.
    std::unique_ptr<Later> done = std::move(later_.front());
    later_.erase(later_.begin());
    const std::string& name = done->name;
    // Nothing usable came back: either the job never ran, or it threw and left the default
    // ReadFailure. Both are told as a failed open, while real read errors get their own message
    // below.
    if (!read || (!read->bytes && read->bytes.error() == files::ReadFailure{})) {
      notices_.notify("Couldn't open {name}: {e}",
                 {{"name", name},
                  {"e", i18n::describe(folium_render::OpenError::of(
                            folium_render::OpenError::Kind::ReadFailed))}});
      continue;
    }
    if (!read->bytes) {
      notices_.notify("Couldn't read {name}: {e}",
                 {{"name", name}, {"e", i18n::describe(read->bytes.error())}});
      continue;
    }
    // The same file opened meanwhile by another way keeps its one tab.
    if (const auto open = tab_of_file(done->path)) {
      host_.set_active_tab(*open);
      continue;
    }
    // Success does not prove that there is a new tab, since a locked PDF only raises the password
    // prompt. The count tells whether a tab was added, and thus whether the last one may be given
    // the stamp.
    const std::size_t tabs_before = host_.tab_count();
    std::expected<void, OpenFailure> shown;
    if (read->opened) {
      auto adopted = host_.session().adopt(std::move(*read->opened));
      // The id is copied out first because show_opened takes the result by move, and the layout
      // can start only after the tab is shown.
      const std::optional<folium_engine::DocId> id =
          adopted ? std::optional(*adopted) : std::nullopt;
      shown = show_opened(name, done->path, *read->bytes, true, std::move(adopted));
      // When the password prompt comes up, show_opened reports success but there is no id, and so
      // no layout to start.
      if (shown && id) start_layout(*id, name, done->path, *read->bytes);
    } else
      shown = open_buffer_with_focus(name, done->path, std::move(*read->bytes), true);
    if (!shown) {
      notices_.notify("Couldn't open {name}: {e}", {{"name", name}, {"e", i18n::describe(shown.error())}});
      continue;
    }
    if (host_.tab_count() > tabs_before && done->stamp)
      host_.remember_stamp(host_.view_at(host_.tab_count() - 1).doc, *done->stamp);
  }
  if (later_.empty() && !options_after_open.empty()) {
    // The list is emptied before the options are applied, so each is applied once even if setting
    // one leads back here. An option that is refused is only logged and the others still follow.
    for (const auto& [option, value] : std::exchange(options_after_open, {}))
      if (auto done = host_.set_option(option, value); !done)
        folium_platform::log::warn("folium", "--" + option + " " + value + ": " + done.error());
  }
}

// Reads and opens the file on the calling thread. It serves open_path_later both for the kinds
// that keep their own ways and when no job can be started.
void Opener::open_path(const std::string& path) {
  // A second tab on one file would let two edits of it race to the same save.
  if (const auto open = tab_of_file(path)) {
    host_.set_active_tab(*open);
    return;
  }
  if (is_xml_path(path)) {
    // The host's seam comes first and the callback second; with neither, the path is dropped. In
    // no case does an XML file go on to be read as a PDF.
    if (host_.open_xml_seam(path)) {
    } else if (open_xml) {
      open_xml(path);
    }
    return;
  }
  const std::string name = files::display_name(path, path);
  // Taken before the read, as for opens on a job, so a change made during the read leaves a stamp
  // that no longer matches the file.
  const std::optional<file_watch::Stamp> stamp = file_watch::Stamp::at(path);
  const std::size_t tabs_before = host_.tab_count();
  auto bytes = files::read_document(path);
  if (!bytes) {
    notices_.notify("Couldn't read {name}: {e}", {{"name", name}, {"e", i18n::describe(bytes.error())}});
    return;
  }
  host_.document_requested();
  auto opened = open_buffer_with_focus(name, path, std::move(*bytes), true);
  if (!opened) {
    notices_.notify("Couldn't open {name}: {e}", {{"name", name}, {"e", i18n::describe(opened.error())}});
    return;
  }
  if (host_.tab_count() > tabs_before && stamp)
    host_.remember_stamp(host_.view_at(host_.tab_count() - 1).doc, *stamp);
}

std::expected<void, OpenFailure> Opener::open_bytes_with_focus(std::string name,
                                                               std::optional<std::string> path,
                                                               std::vector<std::uint8_t> bytes,
                                                               bool focus) {
  return open_buffer_with_focus(std::move(name), std::move(path),
                                folium_cos::bytes::make_buffer(std::move(bytes)), focus);
}

// Sends the bytes one of two ways: images and text are converted and shown as a new, unsaved
// document, while the rest, including bytes of no known kind, goes to try_open as a PDF.
std::expected<void, OpenFailure> Opener::open_buffer_with_focus(std::string name,
                                                                std::optional<std::string> path,
                                                                folium_cos::bytes::Buffer buffer,
                                                                bool focus) {
  const std::optional<SourceKind> seen = host_.source_kind_seam(name, buffer);
  const SourceKind kind = seen ? *seen : kind_of_source(name, buffer->span());
  if (kind == SourceKind::Image || kind == SourceKind::Text) {
    const auto dot = name.rfind('.');
    // Only the last extension is replaced: "scan.v2.png" becomes "scan.v2.pdf" and "notes" becomes
    // "notes.pdf". The source path is not passed on, so the new document is not tied to the image
    // or text file and adds nothing to the recent list.
    std::string pdf_name = (dot == std::string::npos ? name : name.substr(0, dot)) + ".pdf";
    std::expected<folium_cos::bytes::Buffer, OpenFailure> converted;
    if (auto by_seam = host_.convert_seam(name, buffer)) {
      converted = std::move(*by_seam);
    } else if (auto made = folium_engine::convert_to_pdf(host_.session().new_files(), name, buffer)) {
      converted = std::move(made->bytes);
    } else {
      converted = std::unexpected(OpenFailure(std::move(made.error())));
    }
    // open_created_bytes switches to the tab it makes, so the earlier active tab is noted here and
    // brought back when the caller wanted no focus.
    const auto before = host_.active_tab();
    auto result = open_created_bytes(std::move(pdf_name), std::move(converted));
    if (!focus) host_.set_active_tab(before);
    return result;
  }
  return try_open(std::move(name), std::move(path), std::move(buffer), std::nullopt, focus);
}

// Opens on the calling thread in both branches. With jobs in use it goes through the same prepare,
// run and adopt steps as a queued open, so the page reads follow later instead of holding up the
// frame.
std::expected<folium_engine::DocId, folium_render::OpenError> Opener::open_here(
    std::string name, std::optional<std::string> path, folium_cos::bytes::Buffer bytes,
    std::optional<std::string> password, bool layout_later) {
  folium_engine::Session& session = host_.session();
  if (!open_on_jobs)
    return session.open(std::move(name), std::move(path), std::move(bytes), std::move(password),
                        layout_later);
  folium_engine::PreparedOpen prepared =
      session.prepare_open(std::move(name), std::move(path), std::move(password));
  prepared.reads_later = true;
  prepared.layout_later = layout_later;
  if (hold_later_reads)
    prepared.later_start = std::make_shared<folium_engine::LaterStart>(
        std::chrono::steady_clock::now() + kLaterReadsHold);
  return session.adopt(prepared.run(std::move(bytes)));
}

// Name, path and bytes are passed on by copy because the layout job needs them again after the tab
// is shown; the password is used once and moved.
std::expected<void, OpenFailure> Opener::try_open(std::string name, std::optional<std::string> path,
                                                  folium_cos::bytes::Buffer bytes,
                                                  std::optional<std::string> password, bool focus) {
  // On jobs a dynamic form opens as its placeholder, laid out by a job of its own (after the
  // password prompt too), instead of on the frame.
  auto opened = open_here(name, path, bytes, std::move(password), open_on_jobs);
  const std::optional<folium_engine::DocId> id = opened ? std::optional(*opened) : std::nullopt;
  auto shown = show_opened(name, path, bytes, focus, std::move(opened));
  if (shown && id) start_layout(*id, name, path, bytes);
  return shown;
}

// Brings an opened document to the screen, or asks for its password. Later steps override earlier
// ones: the panel picked from the content gives way to the one the document asks for, and layout,
// zoom and page are set on the tab just added.
std::expected<void, OpenFailure> Opener::show_opened(
    std::string name, std::optional<std::string> path, folium_cos::bytes::Buffer bytes, bool focus,
    std::expected<folium_engine::DocId, folium_render::OpenError> opened) {
  using Kind = folium_render::OpenError::Kind;
  if (!opened) {
    const auto& error = opened.error();
    // A missing or wrong password is not a failure. The prompt keeps the bytes, path and focus, so
    // another try needs no second read of the file. The method then returns success without a tab,
    // which is why callers count tabs or check the id.
    if (error.kind() == Kind::PasswordRequired || error.kind() == Kind::WrongPassword) {
      PasswordPrompt prompt;
      prompt.name = std::move(name);
      prompt.path = std::move(path);
      if (error.kind() == Kind::WrongPassword)
        prompt.error = std::string(i18n::t("Incorrect password. Try again."));
      prompt.bytes = std::move(bytes);
      prompt.focus = focus;
      host_.set_password_prompt(std::move(prompt));
      return {};
    }
    return std::unexpected(OpenFailure(error));
  }
  // The open succeeded, so a prompt left from an earlier try is taken down.
  host_.set_password_prompt(std::nullopt);
  const folium_engine::DocId id = *opened;
  host_.session().set_reading_colors(id, host_.reading_colors());
  folium_engine::Document* doc = host_.session().get_mut(id);
  if (doc == nullptr) return std::unexpected(OpenFailure::of(OpenFailure::Kind::NotShown));

  const Mode effective = host_.mode_for_opened();
  // A panel is offered only when none is showing and the mode is not plain reading. Comments win
  // over bookmarks when a document has both.
  if (focus && !host_.right_panel() && effective != Mode::Read) {
    if (!doc->info.annotations.empty())
      host_.set_right_panel(RightPanel::Comments);
    else if (!doc->info.outline.empty())
      host_.set_right_panel(RightPanel::Bookmarks);
  }
  InitialView initial;
  // Without an editor the initial view is not read, everything in it stays unset, and the blocks
  // below change nothing.
  if (doc->editor) {
    auto by_seam = host_.initial_view_seam(*doc);
    initial = by_seam ? std::move(*by_seam) : opening_view(doc->initial_view());
  }

  canvas::DocView& view =
      host_.add_tab(canvas::DocView::make(id, doc->info, host_.view_defaults()));
  const std::size_t added = host_.tab_count() - 1;
  if (focus) host_.set_active_tab(added);

  // The panel belongs to the window and not to the tab, so a document opened in the background
  // must not change it.
  if (host_.active_tab() == added && initial.page_mode) {
    switch (*initial.page_mode) {
      case InitialView::PageMode::Outlines:
        host_.set_right_panel(RightPanel::Bookmarks);
        break;
      case InitialView::PageMode::Thumbnails:
        host_.set_right_panel(RightPanel::Pages);
        break;
      case InitialView::PageMode::Attachments:
        host_.set_right_panel(RightPanel::Attachments);
        break;
      case InitialView::PageMode::OptionalContent:
        host_.set_right_panel(RightPanel::Layers);
        break;
    }
  }
  if (initial.layout) {
    using L = InitialView::Layout;
    const L l = *initial.layout;
    // For example, TwoPageRight gives two pages side by side, not continuous, with the first page
    // alone, and OneColumn gives single pages that scroll continuously.
    const bool two_up = l != L::SinglePage && l != L::OneColumn;
    view.layout = two_up ? canvas::PageLayout::TwoUp : canvas::PageLayout::Single;
    view.continuous = l == L::OneColumn || l == L::TwoColumnLeft || l == L::TwoColumnRight;
    view.first_page_alone = l == L::TwoPageRight || l == L::TwoColumnRight;
  }
  if (initial.zoom) {
    // A fixed zoom is applied around the middle of the viewport; the fit modes need no point, as
    // they only set a rule on the view.
    const float cx = view.drawn.viewport_width / 2;
    const float cy = view.drawn.viewport_height / 2;
    switch (*initial.zoom) {
      case InitialView::ZoomKind::Hundred:
        view.zoom_at(1.0f, cx, cy);
        break;
      case InitialView::ZoomKind::Percent:
        view.zoom_at(static_cast<float>(initial.percent / 100.0), cx, cy);
        break;
      case InitialView::ZoomKind::Fit:
      // The view has no fit for the visible content alone, so that request is shown as fitting the
      // page.
      case InitialView::ZoomKind::FitB:
        view.fit = canvas::Fit::Page;
        break;
      case InitialView::ZoomKind::FitH:
        view.fit = canvas::Fit::Width;
        break;
      case InitialView::ZoomKind::FitV:
        view.fit = canvas::Fit::Height;
        break;
    }
  }
  // Counted from zero: in a document of 10 pages, 9 leads to the last page, and 10 is ignored so
  // that the view stays where it is.
  if (initial.page != 0 && initial.page < doc->info.pages.size()) view.go_to_page(initial.page);

  if (focus) host_.focus_opened(view);

  // Documents without a file are not listed. An older entry with the same path is removed first,
  // so reopening moves the file to the front with its new page count and size and leaves no
  // duplicate.
  if (path) {
    std::vector<RecentFile>& recent = host_.recent();
    std::erase_if(recent, [&](const RecentFile& r) { return r.path == *path; });
    recent.insert(recent.begin(),
                  RecentFile{name, *path, doc->info.pages.size(), bytes ? bytes->size() : 0});
    if (recent.size() > kRecentFiles) recent.resize(kRecentFiles);
  }
  if (focus) {
    // Taken out of the document so that the same output is not handed over twice. For a tab opened
    // without focus it stays in the document.
    auto scripts = std::exchange(doc->script_output, {});
    host_.run_document_scripts(id, std::move(scripts));
  }
  return {};
}

// Gives the index of the tab that shows this file, if there is one. The plain text comparison
// comes first because it spares asking the file system; documents without a path are passed over.
std::optional<std::size_t> Opener::tab_of_file(const std::string& path) const {
  for (std::size_t i = 0; i < host_.tab_count(); ++i) {
    const auto* doc = host_.session().get(host_.view_at(i).doc);
    if (doc == nullptr || !doc->path) continue;
    if (*doc->path == path) return i;
    // The same file reached through another spelling (a link, "./", a relative path).
    std::error_code error;
    // Uses the form with an error code, so a file deleted since it was opened counts as no match
    // instead of throwing.
    if (std::filesystem::equivalent(std::filesystem::path(*doc->path), std::filesystem::path(path), error) &&
        !error)
      return i;
  }
  return std::nullopt;
}

void Opener::open_recent(const std::string& path) { open_path_later(path); }

// Shows bytes made in memory as a new, active tab without a path. It accepts a failed result too
// and returns its error, so callers can pass on what a creation step gave them without checking it
// first.
std::expected<void, OpenFailure> Opener::open_created_bytes(
    std::string name, std::expected<folium_cos::bytes::Buffer, OpenFailure> bytes) {
  if (!bytes) return std::unexpected(bytes.error());
  auto opened = open_here(std::move(name), std::nullopt, *bytes, std::nullopt);
  if (!opened) return std::unexpected(OpenFailure(std::move(opened.error())));
  host_.session().set_reading_colors(*opened, host_.reading_colors());
  folium_engine::Document* doc = host_.session().get_mut(*opened);
  if (doc == nullptr) return std::unexpected(OpenFailure::of(OpenFailure::Kind::NewNotShown));
  // Unsaved work: closing the tab asks to save it, also after undoing every edit.
  doc->modified = true;
  if (doc->editor) doc->editor->saved.reset();
  ++doc->generation;
  (void)host_.add_tab(canvas::DocView::make(*opened, doc->info, host_.view_defaults()));
  host_.set_active_tab(host_.tab_count() - 1);
  return {};
}

// ---- Creating documents ----

namespace {

// Turns the engine's edit error into an OpenFailure, so that a creation result fits straight into
// open_created_bytes.
std::expected<folium_cos::bytes::Buffer, OpenFailure> created_text(
    std::expected<folium_cos::bytes::Buffer, folium_engine::EditError> made) {
  if (!made) return std::unexpected(OpenFailure(std::move(made.error())));
  return std::move(*made);
}

// The last component of a path as text (invalid bytes replaced), empty when it has none.
std::string file_name_of(const std::string& path) {
  // "a/b.png" gives "b.png", a path without a slash is used whole, and one that ends in a slash
  // gives an empty string.
  const auto slash = path.find_last_of('/');
  return folium_cos::utf8::lossy_utf8(slash == std::string::npos ? path : path.substr(slash + 1));
}

}  // namespace

void Opener::create_blank() {
  // The paper of the interface language: A4 where Letter is not used.
  const bool a4 = regional_defaults(i18n::current().code(), units::Unit::system()).a4_paper;
  // The sizes are in points, 72 to the inch: Letter is 612 by 792, which is 8.5 by 11 inches, and
  // A4 is rounded to 595 by 842.
  if (auto opened = open_created_bytes(
          "Untitled.pdf", created_text(folium_engine::create_blank(
                              host_.session().new_files(), a4 ? 595 : 612, a4 ? 842 : 792, 1)));
      !opened)
    notices_.notify("Couldn't create a PDF: {e}", {{"e", i18n::describe(opened.error())}});
}

// Tries the sources in a fixed order: an image wins over text, and only when both are absent is
// the user told about copied pages or an empty clipboard.
void Opener::create_from_clipboard() {
  std::optional<create_ui::ClipContent> content;
  if (paste_image) {
    if (auto image = paste_image()) content = create_ui::ClipContent{std::move(*image)};
  }
  if (!content) {
    // Text made of white space alone counts as none, but text that is used keeps its leading and
    // trailing space, as the trimming serves only the test.
    if (std::optional<std::string> text = host_.paste_text();
        text && !folium_cos::utf8::trim_white_space(*text).empty())
      content = create_ui::ClipContent{create_ui::ClipContent::Text{std::move(*text)}};
  }
  if (!content && pages_copied && pages_copied())
    return notices_.notify(kPagesWaiting);
  if (!content) return notices_.notify("The clipboard has no image or text");
  if (auto failed = create_from_clip(std::move(*content)))
    notices_.notify("Couldn't create a PDF: {e}", {{"e", i18n::describe(*failed)}});
}

// Returns the failure, or nothing when the tab was made; the caller words the notice. The content
// is taken by value so that the pixels can be released on the way.
std::optional<OpenFailure> Opener::create_from_clip(create_ui::ClipContent content) {
  std::expected<folium_cos::bytes::Buffer, OpenFailure> bytes;
  if (auto* image = std::get_if<create_ui::ClipContent::Image>(&content.value)) {
    constexpr std::size_t kTop = std::numeric_limits<std::uint32_t>::max();
    // The PNG writer takes 32-bit sizes. Without this check the casts below would wrap, and a
    // width of 4294967297 would become 1.
    if (image->width > kTop || image->height > kTop)
      return OpenFailure::of(OpenFailure::Kind::PictureTooLarge);
    auto png = folium_create::png_from_rgba(image->rgba, static_cast<std::uint32_t>(image->width),
                                            static_cast<std::uint32_t>(image->height));
    if (!png) return OpenFailure(std::move(png.error()));
    // The raw pixels are dropped once the PNG exists, so they are not held in memory while the PDF
    // is built from it.
    image->rgba = {};
    std::vector<folium_create::ImageFile> files;
    files.emplace_back("Clipboard.png", std::move(*png));
    bytes = created_text(folium_engine::create_from_images(host_.session().new_files(), files));
  } else {
    bytes = created_text(folium_engine::create_from_text(
        host_.session().new_files(), "Clipboard",
        std::get<create_ui::ClipContent::Text>(content.value).text));
  }
  if (auto opened = open_created_bytes("Clipboard.pdf", std::move(bytes)); !opened) return opened.error();
  return std::nullopt;
}

// The files are read in the picker's callback and then handed to the import dialog; choosing them
// creates nothing yet.
void Opener::create_from_images_dialog() {
  FileDialogRequest request;
  request.title = std::string(i18n::t("Choose images"));
  request.filters = {{std::string(i18n::t("Images")),
                      {"png", "jpg", "jpeg", "tif", "tiff", "gif", "bmp", "jp2", "j2k", "jpx"}}};
  request.multiple = true;
  (void)dialogs_.ask_paths(pickers::AskKind::OpenFiles, request,
                [this](std::vector<std::string> paths) {
                  std::vector<create_ui::ImageFile> files;
                  for (const auto& path : paths) {
                    auto bytes = files::read_regular(path);
                    if (!bytes) {
                      notices_.notify("Couldn't read {name}: {e}",
                                 {{"name", files::display_name(path, path)}, {"e", i18n::describe(bytes.error())}});
                      // One unreadable file ends the whole import: the files read so far are
                      // discarded and the dialog does not open.
                      return;
                    }
                    files.emplace_back(file_name_of(path), std::move(*bytes));
                  }
                  begin_image_import(std::move(files));
                });
}

// Puts the files into a new draft and opens the dialog that works on it. Without files, or when no
// draft is given, nothing opens.
void Opener::begin_image_import(std::vector<create_ui::ImageFile> files) {
  if (files.empty()) return;
  if (auto* pending = drafts_.fresh<create_ui::ImageImport>("CreateImages")) {
    pending->files = std::move(files);
    dialogs_.open("CreateImages");
  }
}

// Reads the files as the picker's callback does, but returns the message to the caller instead of
// showing a notice. An empty result means no read failed.
std::optional<i18n::Text> Opener::begin_image_import_paths(const std::vector<std::string>& paths) {
  std::vector<create_ui::ImageFile> files;
  for (const auto& path : paths) {
    auto bytes = files::read_regular(path);
    if (!bytes)
      return i18n::Text::filled("Couldn't read {name}: {e}",
                                {{"name", files::display_name(path, path)}, {"e", i18n::describe(bytes.error())}});
    files.emplace_back(file_name_of(path), std::move(*bytes));
  }
  begin_image_import(std::move(files));
  return std::nullopt;
}

void Opener::create_from_images_with_resolution(std::vector<create_ui::ImageFile> files,
                                                std::optional<double> dpi) {
  if (files.empty()) return;
  // Worked out before the list is cleared below, because the name is derived from the files.
  const std::string name = create_ui::created_name(files);
  auto made = folium_engine::create_from_images(host_.session().new_files(), files, dpi);
  files.clear();
  if (auto opened = open_created_bytes(name, created_text(std::move(made))); !opened)
    notices_.notify("Couldn't create a PDF: {e}", {{"e", i18n::describe(opened.error())}});
}

namespace create_ui {

// For the stem "scan" it tries "scan.pdf", "scan (2).pdf" and so on up to 9999. An empty result
// means that none was free. The used list must hold lower-case names, since only the candidate is
// lowered here.
std::string unused_output_name(const std::string& folder, const std::string& stem,
                               const std::vector<std::string>& used) {
  for (int i = 1; i <= 9999; ++i) {
    const std::string candidate =
        i == 1 ? stem + ".pdf" : stem + " (" + std::to_string(i) + ").pdf";
    // Ignoring case keeps "Scan.pdf" and "scan.pdf" of one run apart, which would be a single file
    // on a file system that ignores case.
    if (std::find(used.begin(), used.end(), folium_cos::ascii::ascii_lower(candidate)) != used.end())
      continue;
    std::error_code ec;
    const auto at = std::filesystem::u8path(folder) / std::filesystem::u8path(candidate);
    // Does not follow links, so a link that leads nowhere still counts as taken. A path that
    // cannot be examined is skipped as well, because only a definite "not found" makes a name
    // free.
    if (std::filesystem::symlink_status(at, ec).type() != std::filesystem::file_type::not_found)
      continue;
    return candidate;
  }
  return {};
}

}  // namespace create_ui

// Converts each file into one PDF in the chosen folder. A file that fails at any step is noted
// with its reason and the rest go on, so one run can end with both a success notice and a list of
// what was left out.
void Opener::convert_to_folder(std::vector<std::string> paths) {
  if (paths.empty()) return;
  FileDialogRequest request;
  request.title = std::string(i18n::t("Choose a folder for the exported files"));
  (void)dialogs_.ask_path(
      pickers::AskKind::PickFolder, request, [this, paths = std::move(paths)](std::string folder) {
        std::vector<std::string> used;
        std::vector<std::string> left_out;
        std::size_t written = 0;
        const auto leave = [&](const std::string& name, const std::string& reason) {
          left_out.push_back(name + " (" + reason + ")");
        };
        for (const auto& path : paths) {
          auto [name, bytes] = files::read_named(path);
          if (!bytes) {
            leave(name, i18n::describe(bytes.error()));
            continue;
          }
          auto converted = folium_engine::convert_to_pdf(
              host_.session().new_files(), name, folium_cos::bytes::make_buffer(std::move(*bytes)));
          if (!converted) {
            leave(name, i18n::describe(converted.error()));
            continue;
          }
          // Reported and not copied, so that the folder receives converted files alone.
          if (converted->kind == folium_create::SourceKind::Pdf) {
            leave(name, std::string(i18n::t("already a PDF")));
            continue;
          }
          std::string stem = files::file_stem_from_user(folium_create::stem(name));
          // A name with nothing usable left in its stem still gets an output file, numbered like
          // the others if several fall back to this.
          if (stem.empty()) stem = "document";
          const std::string output = create_ui::unused_output_name(folder, stem, used);
          if (output.empty()) {
            leave(name, std::string(i18n::t("no unused output name")));
            continue;
          }
          // Recorded before the write, in lower case as unused_output_name expects, so a name
          // whose write fails is not offered again in this run.
          used.push_back(folium_cos::ascii::ascii_lower(output));
          const auto target = (std::filesystem::u8path(folder) / std::filesystem::u8path(output)).string();
          const auto& pdf = converted->bytes;
          auto done = editing::write_atomically(target, std::span<const std::uint8_t>(pdf->data(), pdf->size()));
          if (!done) {
            leave(name, i18n::describe(done.error()));
            continue;
          }
          ++written;
        }
        if (written > 0)
          notices_.notify("Wrote {n} files to {dir}", {{"n", std::to_string(written)}, {"dir", folder}});
        if (!left_out.empty()) {
          std::string names;
          for (const auto& entry : left_out) names += (names.empty() ? "" : ", ") + entry;
          notices_.notify("Left out: {names}", {{"names", names}});
        }
      });
}

// Joins several files into one new document. A file that cannot be converted is left out and named
// in the notice, whereas one that cannot be read, or whose converted PDF cannot be opened or
// added, ends the whole action.
void Opener::create_pdf_from_files(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  folium_organize::import::Combiner combiner;
  std::size_t added = 0;
  std::string left_out;
  for (const auto& path : paths) {
    auto [name, bytes] = files::read_named(path);
    if (!bytes)
      return notices_.notify("Couldn't read {name}: {e}", {{"name", name}, {"e", i18n::describe(bytes.error())}});
    auto converted = folium_engine::convert_to_pdf(
        host_.session().new_files(), name, folium_cos::bytes::make_buffer(std::move(*bytes)));
    if (!converted) {
      left_out += (left_out.empty() ? "" : ", ") + name;
      continue;
    }
    // Counted right after the conversion. The later failures in this loop leave the method, so
    // whenever the notice is reached the number equals the parts that went in.
    ++added;
    const std::size_t dot = name.rfind('.');
    // The part is named after its file without the last extension: "a.b.txt" becomes "a.b".
    const std::string part = dot == std::string::npos ? name : name.substr(0, dot);
    auto source = folium_engine::open_source_with(part, converted->bytes, std::nullopt,
                                                  host_.session().faults);
    if (!source)
      return notices_.notify("Couldn't create a PDF: {e}", {{"e", i18n::describe(source.error())}});
    if (auto ok = combiner.add(part, *source, std::nullopt); !ok)
      return notices_.notify("Couldn't create a PDF: {e}", {{"e", i18n::describe(ok.error())}});
  }
  if (added == 0)
    return notices_.notify("None of those files can be made into a PDF; use PDFs, images or .txt files");
  // Finishing consumes the combiner, so it can be neither added to nor finished again after this.
  auto combined = std::move(combiner).finish();
  if (!combined)
    return notices_.notify("Couldn't create a PDF: {e}", {{"e", i18n::describe(combined.error())}});
  auto bytes = folium_engine::write_new(host_.session().new_files(), *combined);
  if (!bytes)
    return notices_.notify("Couldn't create a PDF: {e}", {{"e", i18n::describe(bytes.error())}});
  const std::size_t tabs = host_.tab_count();
  if (auto opened = open_created_bytes("Combined.pdf", std::move(*bytes)); !opened)
    return notices_.notify("Couldn't open the result: {e}", {{"e", i18n::describe(opened.error())}});
  if (left_out.empty())
    notices_.notify("Created a PDF from {n} files", {{"n", std::to_string(added)}});
  else
    notices_.notify("Created a PDF from {n} files; left out: {names}",
               {{"n", std::to_string(added)}, {"names", left_out}});
  // The page grid is switched on only when a tab was really added and the active index is valid;
  // otherwise it could appear on a document that was open before.
  if (const auto active = host_.active_tab();
      host_.tab_count() > tabs && active && *active < host_.tab_count())
    host_.view_at(*active).organize_grid = true;
}

// The caller's message is shown only when the tab was made; on a failure the reason takes its
// place.
void Opener::open_created(std::string name, folium_cos::bytes::Buffer bytes, i18n::Text message) {
  auto opened = open_created_bytes(std::move(name), std::move(bytes));
  if (!opened) {
    notices_.notify("Couldn't open the result: {e}", {{"e", i18n::describe(opened.error())}});
    return;
  }
  notices_.notify(std::move(message));
}

}  // namespace folium_ui
