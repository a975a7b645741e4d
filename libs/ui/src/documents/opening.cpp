// Opening documents: from a path or from bytes to a new tab, with the recent list, the
// change-watch stamp, the password prompt and the initial view.

#include "folium/ui/documents/opening.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ascii_text.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/i18n/translate.hpp"

namespace folium_ui {

namespace {

constexpr std::size_t kRecentFiles = 12;
// Larger files than this are not read into memory.
constexpr std::uint64_t kReadLimit = std::uint64_t{4} << 30;

std::string file_name_of(std::string_view path) {
  const std::filesystem::path p{std::string(path)};
  const auto name = p.filename().string();
  return name;
}

std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

// ---- The tab's view ----
namespace canvas {

void DocView::begin_frame() {
  drawn_pages.clear();
  thumbnails_wanted.clear();
  pages_wanted.clear();
}

}  // namespace canvas

// ---- The change-watch stamp ----
namespace file_watch {

std::optional<Stamp> Stamp::at(const std::string& path) {
  struct statx st {};
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_SIZE | STATX_BTIME | STATX_MTIME | STATX_TYPE, &st) !=
      0)
    return std::nullopt;
  if (!S_ISREG(st.stx_mode)) return std::nullopt;
  Stamp stamp;
  stamp.size = st.stx_size;
  if (st.stx_mask & STATX_BTIME)
    stamp.created_ns =
        static_cast<std::int64_t>(st.stx_btime.tv_sec) * 1'000'000'000 + st.stx_btime.tv_nsec;
  stamp.modified_ns =
      static_cast<std::int64_t>(st.stx_mtime.tv_sec) * 1'000'000'000 + st.stx_mtime.tv_nsec;
  return stamp;
}

}  // namespace file_watch

InitialView opening_view(const folium_organize::view::InitialView& asked) {
  namespace v = folium_organize::view;
  InitialView out;
  switch (asked.navigation) {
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
    case K::Percent:
      out.zoom = InitialView::ZoomKind::Percent;
      out.percent = asked.zoom.percent;
      break;
  }
  out.page = asked.page;
  return out;
}

bool is_xml_path(std::string_view path) {
  const std::string name = file_name_of(path);
  if (name.empty() || name == "..") return false;
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || name.find('.') == 0) return false;
  const std::string_view ext = std::string_view(name).substr(dot + 1);
  return ext.size() == 3 && ascii_upper(ext) == "XML";
}

// ---- Files ----
namespace files {

std::string display_name(const std::string& path, std::string_view fallback) {
  const std::string name = file_name_of(path);
  return valid_utf8(name.empty() ? fallback : name);
}

std::expected<std::vector<std::uint8_t>, std::string> read_regular(const std::string& path) {
  // Non-blocking, so that a pipe or device handed over cannot hold the frame on open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(std::string(std::strerror(errno)));
  if (!S_ISREG(st.st_mode)) return std::unexpected(std::string("not a regular file"));
  if (static_cast<std::uint64_t>(st.st_size) > kReadLimit)
    return std::unexpected(std::string("the file is too large"));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::string(std::strerror(errno)));
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > kReadLimit)
      return std::unexpected(std::string("the file is too large"));
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

std::pair<std::string, std::expected<std::vector<std::uint8_t>, std::string>> read_named(
    const std::string& path) {
  return {display_name(path, "file.pdf"), read_regular(path)};
}

std::string file_stem_from_user(std::string_view text) {
  std::string_view s = ascii::trim(text);
  if (s.size() > 3 && ascii_upper(s.substr(s.size() - 4)) == ".PDF") s.remove_suffix(4);
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // C1 controls are two bytes in UTF-8: C2 80 to C2 9F.
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
      out += '_';
      i += 2;
      continue;
    }
    if (c < 0x20 || c == 0x7F || std::strchr("\"*/:<>?\\|", static_cast<int>(c)) != nullptr)
      out += '_';
    else
      out += static_cast<char>(c);
    ++i;
  }
  if (out.size() > 200) {
    std::size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  std::string_view t = ascii::trim(out);
  while (!t.empty() && (t.back() == '.' || t.back() == ' ')) t.remove_suffix(1);
  std::string result(t);
  const std::string head = ascii_upper(result.substr(0, result.find('.')));
  static constexpr std::string_view kReserved[] = {"CON", "PRN", "AUX", "NUL"};
  bool reserved =
      std::find(std::begin(kReserved), std::end(kReserved), head) != std::end(kReserved);
  if (head.size() == 4 && (head.starts_with("COM") || head.starts_with("LPT")) && head[3] >= '1' &&
      head[3] <= '9')
    reserved = true;
  if (reserved) result.insert(result.begin(), '_');
  return result;
}

}  // namespace files

// ---- Opening into the application ----

void FoliumApp::open_path(const std::string& path) {
  if (is_xml_path(path)) {
    if (commands.open_xml_path) commands.open_xml_path(path);
    return;
  }
  const std::string name = files::display_name(path, path);
  const std::optional<file_watch::Stamp> stamp = file_watch::Stamp::at(path);
  const std::size_t tabs_before = doc_views.size();
  auto bytes = files::read_regular(path);
  if (!bytes) {
    notify_fmt(i18n::t("Couldn't read {name}: {e}"), {{"name", name}, {"e", bytes.error()}});
    return;
  }
  document_requested = true;
  auto opened = open_bytes_with_focus(name, path, std::move(*bytes), true);
  if (!opened) {
    notify_fmt(i18n::t("Couldn't open {name}: {e}"), {{"name", name}, {"e", opened.error()}});
    return;
  }
  if (doc_views.size() > tabs_before && stamp) known_stamps[doc_views.back().doc.value] = *stamp;
}

std::expected<void, std::string> FoliumApp::open_bytes_with_focus(std::string name,
                                                                  std::optional<std::string> path,
                                                                  std::vector<std::uint8_t> bytes,
                                                                  bool focus) {
  const SourceKind kind =
      commands.source_kind ? commands.source_kind(name, bytes) : SourceKind::Unrecognised;
  auto buffer = folium_cos::bytes::make_buffer(std::move(bytes));
  if (kind == SourceKind::Image || kind == SourceKind::Text) {
    const auto dot = name.rfind('.');
    std::string pdf_name = (dot == std::string::npos ? name : name.substr(0, dot)) + ".pdf";
    std::expected<folium_cos::bytes::Buffer, std::string> converted =
        commands.convert_to_pdf ? commands.convert_to_pdf(name, buffer)
                                : std::unexpected(std::string("the conversion is not available"));
    const auto before = active_tab;
    auto result = open_created_bytes(std::move(pdf_name), std::move(converted));
    if (!focus) active_tab = before;
    return result;
  }
  return try_open(std::move(name), std::move(path), std::move(buffer), std::nullopt, focus);
}

std::expected<void, std::string> FoliumApp::try_open(std::string name,
                                                     std::optional<std::string> path,
                                                     folium_cos::bytes::Buffer bytes,
                                                     std::optional<std::string> password,
                                                     bool focus) {
  using Kind = folium_render::OpenError::Kind;
  auto opened = session.open(name, path, bytes, password);
  if (!opened) {
    const auto& error = opened.error();
    if (error.kind == Kind::PasswordRequired || error.kind == Kind::WrongPassword) {
      PasswordPrompt prompt;
      prompt.name = std::move(name);
      prompt.path = std::move(path);
      if (error.kind == Kind::WrongPassword)
        prompt.error = std::string(i18n::t("Incorrect password. Try again."));
      prompt.bytes = std::move(bytes);
      prompt.focus = focus;
      password_prompt = std::move(prompt);
      return {};
    }
    return std::unexpected(error.message());
  }
  password_prompt.reset();
  const folium_engine::DocId id = *opened;
  session.set_reading_colors(id, reading_colors);
  folium_engine::Document* doc = session.get_mut(id);
  if (doc == nullptr) return std::unexpected(std::string("the document could not be opened"));

  const Mode effective = forced_mode.value_or(default_mode);
  if (focus && !docking_right && effective != Mode::Read) {
    if (!doc->info.annotations.empty())
      docking_right = RightPanel::Comments;
    else if (!doc->info.outline.empty())
      docking_right = RightPanel::Bookmarks;
  }
  const InitialView initial =
      doc->editor && commands.initial_view ? commands.initial_view(*doc) : InitialView{};

  doc_views.push_back(canvas::DocView::make(id, doc->info, view_defaults));
  if (focus) active_tab = doc_views.size() - 1;
  canvas::DocView& view = doc_views.back();

  if (active_tab && *active_tab == doc_views.size() - 1 && initial.page_mode) {
    switch (*initial.page_mode) {
      case InitialView::PageMode::Outlines:
        docking_right = RightPanel::Bookmarks;
        break;
      case InitialView::PageMode::Thumbnails:
        docking_right = RightPanel::Pages;
        break;
      case InitialView::PageMode::Attachments:
        docking_right = RightPanel::Attachments;
        break;
      case InitialView::PageMode::OptionalContent:
        docking_right = RightPanel::Layers;
        break;
    }
  }
  if (initial.layout) {
    using L = InitialView::Layout;
    const L l = *initial.layout;
    const bool two_up = l != L::SinglePage && l != L::OneColumn;
    view.layout = two_up ? canvas::PageLayout::TwoUp : canvas::PageLayout::Single;
    view.continuous = l == L::OneColumn || l == L::TwoColumnLeft || l == L::TwoColumnRight;
    view.first_page_alone = l == L::TwoPageRight || l == L::TwoColumnRight;
  }
  if (initial.zoom) {
    const float cx = view.viewport_width / 2;
    const float cy = view.viewport_height / 2;
    switch (*initial.zoom) {
      case InitialView::ZoomKind::Hundred:
        view.zoom_at(1.0f, cx, cy);
        break;
      case InitialView::ZoomKind::Percent:
        view.zoom_at(static_cast<float>(initial.percent / 100.0), cx, cy);
        break;
      case InitialView::ZoomKind::Fit:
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
  if (initial.page != 0 && initial.page < doc->info.pages.size()) view.go_to_page(initial.page);

  if (focus) {
    if (tools_panel_visible) {
      if (const auto* tool_group = std::get_if<LeftPanel::Tool>(&left_panel.value);
          tool_group && tool_group->group == "organize")
        view.organize_grid = true;
    }
    if (forced_mode) {
      mode = *forced_mode;
    } else if (mode != default_mode) {
      const bool visible = tools_panel_visible;
      select_mode(default_mode);
      tools_panel_visible = visible;
    }
  }

  if (path) {
    std::erase_if(recent, [&](const RecentFile& r) { return r.path == *path; });
    recent.insert(recent.begin(),
                  RecentFile{name, *path, doc->info.pages.size(), bytes ? bytes->size() : 0});
    if (recent.size() > kRecentFiles) recent.resize(kRecentFiles);
  }
  if (focus) {
    auto scripts = std::exchange(doc->script_output, {});
    handle_js(std::move(scripts));
  }
  return {};
}

void FoliumApp::open_recent(const std::string& path) {
  for (std::size_t i = 0; i < doc_views.size(); ++i) {
    const auto* doc = session.get(doc_views[i].doc);
    if (doc != nullptr && doc->path && *doc->path == path) {
      active_tab = i;
      return;
    }
  }
  open_path(path);
}

std::expected<void, std::string> FoliumApp::open_created_bytes(
    std::string name, std::expected<folium_cos::bytes::Buffer, std::string> bytes) {
  if (!bytes) return std::unexpected(bytes.error());
  auto opened = session.open(std::move(name), std::nullopt, *bytes, std::nullopt);
  if (!opened) return std::unexpected(opened.error().message());
  session.set_reading_colors(*opened, reading_colors);
  folium_engine::Document* doc = session.get_mut(*opened);
  if (doc == nullptr) return std::unexpected(std::string("the new document could not be opened"));
  // Unsaved work: closing the tab asks to save it.
  doc->modified = true;
  ++doc->generation;
  doc_views.push_back(canvas::DocView::make(*opened, doc->info, view_defaults));
  active_tab = doc_views.size() - 1;
  return {};
}

void FoliumApp::open_created(std::string name, folium_cos::bytes::Buffer bytes,
                             std::string_view message) {
  auto opened = open_created_bytes(std::move(name), std::move(bytes));
  if (!opened) {
    notify_fmt(i18n::t("Couldn't open the result: {e}"), {{"e", opened.error()}});
    return;
  }
  notify_tr(message);
}

std::string FoliumApp::window_title() const {
  if (active_tab && *active_tab < doc_views.size()) {
    if (const auto* doc = session.get(doc_views[*active_tab].doc))
      return files::valid_utf8(doc->display_name()) + " — Quire";
  }
  if (!active_tab && combine_open && combine_front)
    return std::string(i18n::t("Combine files")) + " — Quire";
  return "Quire";
}

}  // namespace folium_ui
