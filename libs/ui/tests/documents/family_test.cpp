// The documents family built from fake services and a store over the fakes' session, with
// no window and no application: its save commands write the document's file or ask where,
// and a save that can't be written is told and leaves the file and the document as they
// were.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fake_services.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/documents/atomic_write.hpp"
#include "folium/ui/documents/family.hpp"

namespace documents_family_tests {

using folium_engine::DocId;
using folium_ui::DocumentFiles;
using folium_ui::fakes::FakeServices;
namespace fs = std::filesystem;

// The session's side of saving on the fakes' own session, recording what it was asked.
struct FakeStore final : folium_ui::documents::Store {
  explicit FakeStore(folium_engine::Session& session) : session(session) {}
  std::expected<void, folium_engine::EditError> flatten_fill_sign(DocId id) override {
    return session.apply(id, folium_engine::Edit::FlattenFillSign{});
  }
  std::expected<folium_cos::bytes::Buffer, folium_engine::EditError> save_bytes(DocId id) override {
    return session.save_bytes(id);
  }
  std::expected<void, folium_engine::EditError> mark_saved(DocId id, folium_cos::bytes::Buffer bytes,
                                                           const std::string& path) override {
    marked.push_back(path);
    return session.mark_saved(id, std::move(bytes), path);
  }
  void wrote_file(DocId, const std::string& path) override { written.push_back(path); }
  void forget_recovery(DocId) override { ++forgotten; }

  folium_engine::Session& session;
  std::vector<std::string> marked;
  std::vector<std::string> written;
  int forgotten = 0;
};

struct DocumentsFamily : ::testing::Test {
  folium_testing::TempDir dir;
  FakeServices fake;
  folium_ui::services::Services services = fake.all();
  FakeStore store{fake.session_};
  DocumentFiles files{services, store};
  std::string original = folium_testing::blank_pdf(2);
  std::string path;
  DocId id;

  void SetUp() override {
    folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
    path = (dir / "report.pdf").string();
    folium_testing::write_file(path, original);
    auto opened = fake.session_.open(
        "report.pdf", path,
        folium_cos::bytes::make_buffer(std::vector<std::uint8_t>(original.begin(), original.end())),
        std::nullopt);
    ASSERT_TRUE(opened);
    id = *opened;
    fake.active_doc = fake.shown = id;
    fake.the_view.doc = id;
    // A change to save.
    ASSERT_TRUE(fake.session_.apply(id, folium_engine::Edit::RotatePages{{0}, 90}));
  }
  void TearDown() override { folium_ui::editing::detail::set_fault(nullptr); }
  // Runs the family's command `name` as its registration does.
  void run(std::string_view name) {
    for (const DocumentFiles::Entry& entry : DocumentFiles::entries())
      if (entry.id == name) return (files.*entry.action)();
    ADD_FAILURE() << "no command " << name;
  }
  bool modified() const { return fake.session_.get(id)->modified; }
};

TEST_F(DocumentsFamily, SaveWritesTheDocumentsOwnFileAndTellsIt) {
  run("file.save");
  EXPECT_EQ(fake.notices, std::vector<std::string>{"Saved {name}"});
  EXPECT_NE(folium_testing::read_file(path), original);
  EXPECT_FALSE(modified());
  EXPECT_EQ(store.written, std::vector<std::string>{path});
  EXPECT_EQ(store.marked, std::vector<std::string>{path});
  EXPECT_EQ(store.forgotten, 1);
  EXPECT_EQ(fake.refreshed, std::vector<DocId>{id});
  EXPECT_TRUE(fake.asked.empty());
}

// Every refused save is told, writes nothing, leaves the file byte for byte and keeps the
// document's changes to save again.
TEST_F(DocumentsFamily, ARefusedSaveLeavesTheFileAndTheChanges) {
  struct Case {
    const char* what;
    // The Save As answer; none saves to the document's own file.
    std::optional<std::string> save_as;
    int fault;  // the error the write's sync step meets, 0 for none
    std::string notice;
  };
  const std::string folder_is_a_file = (dir / "report.pdf" / "copy.pdf").string();
  const Case cases[] = {
      {"the folder can't take the file", std::nullopt, EROFS, "Couldn't save {name}: {e}"},
      {"the disk is full", std::nullopt, ENOSPC, "Couldn't save {name}: {e}"},
      {"a folder that is a file", folder_is_a_file, 0, "Couldn't save {name}: {e}"},
      {"an XML name", (dir / "nota.xml").string(), 0,
       "Em hipótese alguma o sistema salva sobre um arquivo XML. Por favor, escolha um nome com "
       "extensão .pdf."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.notices.clear();
    fake.asked.clear();
    folium_ui::editing::detail::set_fault(
        [fault = c.fault](std::string_view step) { return step == "sync" ? fault : 0; });
    if (c.save_as) {
      run("file.save_as");
      ASSERT_EQ(fake.asked.size(), 1u);
      EXPECT_EQ(fake.asked[0].kind, folium_ui::pickers::AskKind::SaveFile);
      EXPECT_EQ(fake.asked[0].file_name, "report.pdf");
      EXPECT_TRUE(fake.notices.empty());
      fake.path_answer(*c.save_as);
      EXPECT_FALSE(fs::exists(*c.save_as));
    } else {
      run("file.save");
      EXPECT_TRUE(fake.asked.empty());
    }
    EXPECT_EQ(fake.notices, std::vector<std::string>{c.notice});
    EXPECT_EQ(folium_testing::read_file(path), original);
    EXPECT_TRUE(modified());
    EXPECT_TRUE(store.written.empty());
    EXPECT_TRUE(store.marked.empty());
    EXPECT_EQ(store.forgotten, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

}  // namespace documents_family_tests
