#pragma once
// The native file dialogs as the application asks for them: the broker and its workers,
// the requests that ask for files for a purpose, for one path or for one file's bytes, and
// the frame's last stage that takes the answers in, in order (documents/pickers.cpp). The
// application owns one, built from the services: a continuation captures what it works on.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "folium/cos/bytes.hpp"

#include "folium/engine/doc_id.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/documents/pickers.hpp"

namespace folium_ui {

class FileDialogs : services::Uses<services::Documents, services::Notices, services::Jobs, services::Dialogs> {
 public:
  explicit FileDialogs(services::Services& services) : Uses(services) {}
  FileDialogs(const FileDialogs&) = delete;
  FileDialogs& operator=(const FileDialogs&) = delete;

  // Files for a purpose (none: to open); `many` asks for several.
  void pick(std::optional<pickers::PickFor> purpose, const pickers::DialogRequest& request,
            bool many);
  void pick_files(pickers::PickPurpose purpose, bool many);
  // What picked files are used for, by purpose (the purposes not taken here do nothing).
  void use_picked_paths(pickers::PickFor purpose, std::vector<std::string> paths);
  // True when the dialog is on its way; false when refused (the notification says why).
  bool ask(pickers::AskKind kind, const pickers::DialogRequest& request,
           std::optional<folium_engine::DocId> target, pickers::Continuation then);
  // The same with the first picked path; nothing runs when nothing was picked.
  bool ask_one(pickers::AskKind kind, const pickers::DialogRequest& request,
               std::optional<folium_engine::DocId> target,
               std::function<void(std::string)> then);
  // Asks for one existing file and reads it, at most `limit` bytes, on the dialog's worker;
  // `then` runs in a later frame with the path and the bytes or why they couldn't be read.
  // Nothing runs when nothing was picked.
  using ReadThen =
      std::function<void(std::string path,
                         std::expected<std::vector<std::uint8_t>, files::ReadFailure> bytes)>;
  bool ask_and_read(const pickers::DialogRequest& request,
                    std::optional<folium_engine::DocId> target, std::uint64_t limit, ReadThen then);
  // Whether an answer for `target` may still be used; reports it when not.
  bool still_pick_target(const pickers::PickTarget& target);
  // The frame's last stage: the answers of file dialogs, in order.
  void take_file_dialog_results();

  pickers::Pickers pickers;

  // What takes the picked files of the purposes other families carry out: adding them to
  // the combine workspace, making searchable copies, loading a font into the page being
  // edited, inserting or replacing pages with files read first, writing each file as a
  // PDF into a folder and making one PDF of them all. The composition root installs them;
  // a purpose without one leaves its files unused.
  struct Takers {
    std::function<void(std::vector<std::string> paths)> convert_to_folder;
    std::function<void(const std::vector<std::string>& paths)> create_pdf;
    std::function<void(const std::vector<std::string>& paths)> combine;
    std::function<void(const std::vector<std::string>& paths)> recognize;
    std::function<void(std::uint64_t page, const std::string& path)> font;
    std::function<void(std::vector<std::pair<std::string, folium_cos::bytes::Buffer>> files)>
        insert_pages;
    std::function<void(std::string name, folium_cos::bytes::Buffer bytes)> replace_pages;
  };
  Takers takers;

 private:
  pickers::PickTarget target_of(std::optional<folium_engine::DocId> doc) const;
  bool accept_request(pickers::PickTarget target, pickers::AskKind kind,
                      const pickers::DialogRequest& request, pickers::Continuation then,
                      pickers::WorkerStep step = {});
};

}  // namespace folium_ui
