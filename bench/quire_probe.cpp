// A whole-process probe for timing the program's own work from outside, beside the peer
// tools' processes on the same file: `pages FILE` opens the file as the program opens a
// document (the session's open with the program's allocator policy) and prints its page
// count (`session-pages FILE` the same through the session's one-call open); `comment FILE OUT` opens it the same way, adds a rectangle comment to its first
// and to its last page and writes the incremental save to OUT, as a user's two comments and
// a save do; `comment-first FILE OUT` puts both comments on the first page, so that the edit
// reads one page as a user's two comments on the page in view do; `text FILE` prints the text of every page as the program reads it. Not a user
// feature: it exists so that a start, an open and a read are measured as users pay for them.
// `fonts FILE` opens the file the same way and prints the font list the window's fonts
// panel shows, once the thread that reads it after the open is done. `compare OLD NEW`
// opens both versions the same way and compares them as Compare Files does (the words, then
// the pictures of the pages whose objects differ, at 72 dpi), printing the counts.
// `rewrite FILE OUT` opens it the same way and writes the full rewrite (with object streams)
// to OUT. `render FILE DPI OUT` draws every page and writes them to OUT as PAM images.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "folium/annot/annot.hpp"
#include "folium/cos/bytes.hpp"
#include "folium/engine/comparing.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/platform/atomic_file.hpp"
#include "folium/platform/memory.hpp"
#include "folium/render/raster/renderer.hpp"
#include "folium/render/text/queries.hpp"

namespace {

// The file's bytes, read as the window reads a document (a large file straight into mapped
// storage), or nothing; at most 1 GiB, as the program reads no larger document.
std::optional<folium_cos::bytes::Buffer> read_all(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<folium_cos::bytes::Buffer> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    if (auto read = folium_cos::bytes::read_file(fd, std::uint64_t{1} << 30)) out = std::move(*read);
  ::close(fd);
  return out;
}

// The open the window makes: it returns once the first page can be drawn, and the page
// reads (fields, marks, links, signatures) and the summary's parts follow on threads of their
// own. The window holds those back until the first page is on the screen (or for at most 2 s,
// or until something waits for one of them), so that they do not share the processors with
// the first page: the probe holds them the same way.
std::expected<folium_engine::DocId, folium_render::OpenError> open_as_the_window(
    folium_engine::Session& session, const char* path, folium_cos::bytes::Buffer bytes) {
  folium_engine::PreparedOpen prepared = session.prepare_open(path, std::string(path), std::nullopt);
  prepared.reads_later = true;
  prepared.later_start = std::make_shared<folium_engine::LaterStart>(
      std::chrono::steady_clock::now() + std::chrono::seconds(2));
  return session.adopt(prepared.run(std::move(bytes)));
}

// Writes a save to `out` as the window saves: through a temporary file, with the file's
// shared pages copied by the system rather than read through this process. False, with the
// reason said, when the save or the write failed.
bool write_saved(const std::expected<folium_cos::bytes::Buffer, folium_engine::EditError>& saved,
                 const char* out) {
  if (!saved) {
    std::fprintf(stderr, "quire_probe: %s\n", saved.error().message().c_str());
    return false;
  }
  const folium_cos::bytes::Storage& data = **saved;
  if (auto written = folium_platform::write_atomically(
          out, [&data](int fd) { return folium_cos::bytes::write_to(data, fd); }, {.sync = false});
      !written) {
    std::fprintf(stderr, "quire_probe: can't write %s\n", out);
    return false;
  }
  return true;
}

int pages(const char* path, folium_cos::bytes::Buffer bytes) {
  folium_engine::Session session;
  auto id = open_as_the_window(session, path, std::move(bytes));
  if (!id) {
    std::fprintf(stderr, "quire_probe: %s\n", id.error().message().c_str());
    return 1;
  }
  std::printf("%zu\n", session.get(*id)->info.pages.size());
  // The page reads still being made end with the process, as they end with a window closed
  // at once; nothing is left to tear down that they might still be using.
  std::fflush(stdout);
  std::_Exit(0);
}

// The same through the session's one-call open, as the jobs that open files for their work
// (runs over files, searchable copies, combining) open them.
int session_pages(const char* path, folium_cos::bytes::Buffer bytes) {
  folium_engine::Session session;
  auto id = session.open(path, std::string(path), std::move(bytes), std::nullopt);
  if (!id) {
    std::fprintf(stderr, "quire_probe: %s\n", id.error().message().c_str());
    return 1;
  }
  std::printf("%zu\n", *folium_engine::page_count(session, *id));
  std::fflush(stdout);
  std::_Exit(0);
}

int comment(const char* path, folium_cos::bytes::Buffer bytes, const char* out, bool first_only) {
  folium_engine::Session session;
  auto id = open_as_the_window(session, path, std::move(bytes));
  if (!id) {
    std::fprintf(stderr, "quire_probe: %s\n", id.error().message().c_str());
    return 1;
  }
  const std::size_t count = session.get(*id)->info.pages.size();
  for (const std::size_t page : {std::size_t{0}, first_only ? 0 : count - 1}) {
    folium_annot::NewAnnotation box;
    box.contents = "box";
    box.shape = folium_annot::shapes::Rectangle{{100, 100, 200, 200}};
    box.page = static_cast<std::uint32_t>(page);
    if (auto added = session.apply(*id, folium_engine::Edit::AddAnnotation{box}); !added) {
      std::fprintf(stderr, "quire_probe: %s\n", added.error().message().c_str());
      return 1;
    }
  }
  if (!write_saved(session.save_bytes(*id), out)) return 1;
  std::printf("%zu\n", count);
  // The reads the edits did not need end with the process, as in `pages`.
  std::fflush(stdout);
  std::_Exit(0);
}

// The full rewrite a user's Save As asks for (object streams packed), written as the window
// writes it.
int rewrite(const char* path, folium_cos::bytes::Buffer bytes, const char* out) {
  folium_engine::Session session;
  auto id = open_as_the_window(session, path, std::move(bytes));
  if (!id) {
    std::fprintf(stderr, "quire_probe: %s\n", id.error().message().c_str());
    return 1;
  }
  if (!write_saved(session.save_full_bytes(*id), out)) return 1;
  std::fflush(stdout);
  std::_Exit(0);
}

int fonts(const char* path, folium_cos::bytes::Buffer bytes) {
  folium_engine::Session session;
  auto id = open_as_the_window(session, path, std::move(bytes));
  if (!id) {
    std::fprintf(stderr, "quire_probe: %s\n", id.error().message().c_str());
    return 1;
  }
  folium_engine::Document& doc = *session.get_mut(*id);
  for (const auto& font : session.fonts(doc))
    std::printf("%s\t%s\t%s\t%s%s\n", font.name.c_str(), font.subtype.c_str(),
                font.encoding ? font.encoding->c_str() : "-",
                font.embedded ? "embedded" : "not embedded", font.subset ? ", subset" : "");
  std::fflush(stdout);
  std::_Exit(0);
}

int compare(const char* old_path, folium_cos::bytes::Buffer old_bytes, const char* new_path) {
  auto new_bytes = read_all(new_path);
  if (!new_bytes) {
    std::fprintf(stderr, "quire_probe: can't read %s\n", new_path);
    return 1;
  }
  folium_engine::Session session;
  auto old_id = open_as_the_window(session, old_path, std::move(old_bytes));
  auto new_id = open_as_the_window(session, new_path, std::move(*new_bytes));
  if (!old_id || !new_id) {
    std::fprintf(stderr, "quire_probe: %s\n",
                 (!old_id ? old_id.error() : new_id.error()).message().c_str());
    return 1;
  }
  auto old_doc = session.snapshot(*old_id);
  auto new_doc = session.snapshot(*new_id);
  if (!old_doc || !new_doc) {
    std::fprintf(stderr, "quire_probe: %s\n",
                 (!old_doc ? old_doc.error() : new_doc.error()).message().c_str());
    return 1;
  }
  auto found = folium_engine::compare_versions(*old_doc, *new_doc, 72);
  if (!found) {
    std::fprintf(stderr, "quire_probe: %s\n", found.error().message().c_str());
    return 1;
  }
  std::printf("%zu changes, %zu visual\n", found->comparison.changes.size(), found->visual.size());
  std::fflush(stdout);
  std::_Exit(0);
}

int text(folium_cos::bytes::Buffer bytes) {
  folium_render::raster::PageRenderer renderer(std::move(bytes), {});
  folium_render::raster::RenderRequest request;
  request.kind = folium_render::raster::RequestKind::Text;
  std::string out;
  for (std::size_t page = 0;; ++page) {
    request.page = page;
    const auto done = renderer.render(request);
    if (done.error || !done.text) break;
    out = folium_render::text::plain_text(*done.text);
    out += "\n\f";
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  return 0;
}

// Every page drawn at `dpi` and written to `out` as one PAM image after another (RGBA, as the
// renderer gives it), as `mutool draw -F pam` draws and writes them.
int render(folium_cos::bytes::Buffer bytes, const char* dpi_text, const char* out) {
  const float dpi = std::strtof(dpi_text, nullptr);
  if (!(dpi > 0 && dpi <= 2400)) {
    std::fprintf(stderr, "quire_probe: the resolution must be a number of dots per inch\n");
    return 2;
  }
  std::FILE* file = std::fopen(out, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "quire_probe: can't write %s\n", out);
    return 1;
  }
  folium_render::raster::PageRenderer renderer(std::move(bytes), {});
  folium_render::raster::RenderRequest request;
  request.scale = dpi / 72.0F;
  int status = 0;
  for (std::size_t page = 0;; ++page) {
    request.page = page;
    const auto done = renderer.render(request);
    if (done.error || done.width == 0) break;
    const std::string header = "P7\nWIDTH " + std::to_string(done.width) + "\nHEIGHT " +
                               std::to_string(done.height) +
                               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    const auto pixels = done.pixels.bytes();
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size() ||
        std::fwrite(pixels.data(), 1, pixels.size(), file) != pixels.size()) {
      status = 1;
      break;
    }
  }
  if (std::fclose(file) != 0) status = 1;
  if (status != 0) std::fprintf(stderr, "quire_probe: can't write %s\n", out);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  folium_platform::keep_working_memory();
  constexpr const char* usage =
      "usage: quire_probe pages|session-pages|fonts|text FILE | comment|comment-first|rewrite FILE OUT"
      " | compare OLD NEW | render FILE DPI OUT\n";
  const std::string_view what = argc > 1 ? argv[1] : "";
  const bool commenting = what == "comment" || what == "comment-first";
  const bool writing = commenting || what == "rewrite" || what == "compare";
  const int wanted = what == "render" ? 5 : writing ? 4 : 3;
  if (argc != wanted) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  auto bytes = read_all(argv[2]);
  if (!bytes) {
    std::fprintf(stderr, "quire_probe: can't read %s\n", argv[2]);
    return 1;
  }
  if (what == "render") return render(std::move(*bytes), argv[3], argv[4]);
  if (what == "pages") return pages(argv[2], std::move(*bytes));
  if (what == "session-pages") return session_pages(argv[2], std::move(*bytes));
  if (commenting) return comment(argv[2], std::move(*bytes), argv[3], what == "comment-first");
  if (what == "rewrite") return rewrite(argv[2], std::move(*bytes), argv[3]);
  if (what == "fonts") return fonts(argv[2], std::move(*bytes));
  if (what == "text") return text(std::move(*bytes));
  if (what == "compare") return compare(argv[2], std::move(*bytes), argv[3]);
  std::fprintf(stderr, "%s", usage);
  return 2;
}
