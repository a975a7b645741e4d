// The documents family built from fake services and a store over the fakes' session, with
// no window and no application: its save commands write the document's file or ask where,
// and a save that can't be written is told and leaves the file and the document as they
// were; closing a document with changes asks first, and the answer saves, drops or keeps
// them; a password prompt's answer opens or unlocks the document and carries out what
// waited for it, and a wrong one asks again.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fake_services.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/documents/family.hpp"
#include "loom/ui/gui/harness.hpp"
#include "screen_names.hpp"

namespace documents_family_tests {

using namespace screen_test_names;
using folium_ui::DocumentFiles;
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
  bool has_unsaved_work(DocId id) const override {
    const auto* doc = session.get(id);
    return doc != nullptr && doc->modified;
  }
  // The fakes' tabs lose the document's and the session closes it.
  void close_tab(DocId id) override {
    closed.push_back(id);
    std::erase(tabs->tab_docs, id);
    if (tabs->shown == id) tabs->shown.reset();
    if (tabs->active_doc == id) tabs->active_doc.reset();
    session.close(id);
  }

  folium_engine::Session& session;
  std::vector<std::string> marked;
  std::vector<std::string> written;
  int forgotten = 0;
  // The open password is "secret": the right one opens a tab, a wrong one brings the prompt
  // back with its error, as the opening does.
  std::expected<void, folium_ui::OpenFailure> open_with_password(std::string name,
                                                      std::optional<std::string>,
                                                      folium_cos::bytes::Buffer,
                                                      std::optional<std::string> password,
                                                      bool) override {
    if (password != "secret") {
      prompts->password_prompt = folium_ui::PasswordPrompt{.name = std::move(name)};
      prompts->password_prompt->error = "wrong";
      return {};
    }
    tabs->tab_docs.push_back(DocId(900));
    return {};
  }
  void show_destination(const folium_ui::RemoteDestination&) override { ++destinations; }
  void finish_recovery(const folium_ui::recovery::RecoveryMeta&) override { ++recovered; }
  void offer_recovery_again(folium_ui::recovery::RecoveryMeta) override { ++offered_again; }
  bool execute(std::string_view id) override {
    executed.emplace_back(id);
    return true;
  }
  // Opens `path` as a two-page document in a tab of its own.
  void open_path(const std::string& path) override {
    const std::string pdf = folium_testing::blank_pdf(2);
    auto opened = session.open("opened.pdf", path, folium_testing::buffer_of(pdf), std::nullopt);
    if (!opened) return;
    opened_paths.push_back(path);
    tabs->tab_docs.push_back(*opened);
  }
  void show_page(DocId id, std::uint64_t page) override { pages_shown.emplace_back(id, page); }
  // The permissions password is "owner".
  std::expected<void, folium_engine::EditError> unlock(DocId, const std::string& password) override {
    if (password == "owner") return {};
    return std::unexpected(folium_engine::EditError(folium_engine::EditError::WrongPassword{}));
  }

  std::vector<DocId> closed;
  FakeServices* tabs = nullptr;
  folium_ui::Passwords* prompts = nullptr;
  int destinations = 0;
  int recovered = 0;
  int offered_again = 0;
  std::vector<std::string> executed;
  std::vector<std::string> opened_paths;
  std::vector<std::pair<DocId, std::uint64_t>> pages_shown;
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
    auto opened =
        fake.session_.open("report.pdf", path, folium_testing::buffer_of(original), std::nullopt);
    ASSERT_TRUE(opened);
    id = *opened;
    fake.active_doc = fake.shown = id;
    fake.the_view.doc = id;
    fake.tab_docs = {id};
    store.tabs = &fake;
    store.prompts = &files.passwords();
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

// Closing a document whose changes aren't saved asks first and closes nothing; each answer
// then does what it says to the file and the tab, and a document without changes closes at
// once.
TEST_F(DocumentsFamily, ClosingAModifiedDocumentAsksAndTheAnswerDecides) {
  using folium_ui::closing::CloseChoice;
  using folium_ui::closing::PendingClose;
  struct Case {
    const char* what;
    CloseChoice answer;
    bool closed;
    bool file_written;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      {"Don't save drops the changes", CloseChoice::DontSave, true, false, {}},
      {"Save writes the file, then closes", CloseChoice::Save, true, true, {"Saved {name}"}},
      {"Cancel keeps the tab and its changes", CloseChoice::Cancel, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeServices fresh;
    folium_ui::services::Services all = fresh.all();
    FakeStore kept{fresh.session_};
    DocumentFiles family{all, kept};
    folium_testing::write_file(path, original);
    auto opened =
        fresh.session_.open("report.pdf", path, folium_testing::buffer_of(original), std::nullopt);
    ASSERT_TRUE(opened);
    const DocId doc = *opened;
    fresh.active_doc = fresh.shown = doc;
    fresh.the_view.doc = doc;
    fresh.tab_docs = {doc};
    kept.tabs = &fresh;
    ASSERT_TRUE(fresh.session_.apply(doc, folium_engine::Edit::RotatePages{{0}, 90}));

    for (const DocumentFiles::Entry& entry : DocumentFiles::entries())
      if (entry.id == "file.close") (family.*entry.action)();
    EXPECT_EQ(family.closing().pending_close, PendingClose::tab(doc));
    EXPECT_TRUE(kept.closed.empty());

    loom_ui::gui::Harness harness;
    family.closing().resolve_close(harness.ctx(), c.answer);
    EXPECT_FALSE(family.closing().pending_close);
    EXPECT_EQ(kept.closed, c.closed ? std::vector<DocId>{doc} : std::vector<DocId>{});
    EXPECT_EQ(folium_testing::read_file(path) != original, c.file_written);
    EXPECT_EQ(fresh.notices, c.notices);
    if (!c.closed) {
      EXPECT_TRUE(fresh.session_.get(doc)->modified);
    }
  }
}

TEST_F(DocumentsFamily, CloseAllClosesTheSavedTabsAndAsksForTheOthers) {
  auto other = fake.session_.open("notes.pdf", std::nullopt, folium_testing::buffer_of(original),
                                  std::nullopt);
  ASSERT_TRUE(other);
  fake.tab_docs = {*other, id};
  run("file.close_all");
  EXPECT_EQ(store.closed, std::vector<DocId>{*other});
  EXPECT_EQ(fake.tab_docs, std::vector<DocId>{id});
  EXPECT_EQ(files.closing().pending_close, folium_ui::closing::PendingClose::all_tabs());

  // A document without changes closes at once.
  auto clean = fake.session_.open("clean.pdf", std::nullopt, folium_testing::buffer_of(original),
                                  std::nullopt);
  ASSERT_TRUE(clean);
  files.closing().pending_close.reset();
  fake.tab_docs = {id, *clean};
  fake.active_doc = *clean;
  run("file.close");
  EXPECT_EQ(store.closed, (std::vector<DocId>{*other, *clean}));
  EXPECT_FALSE(files.closing().pending_close);
}

// A wrong open password asks again and keeps what waits for the document; the right one
// opens it, then shows the place asked for, puts the recovery copy back and runs the
// command; dismissing the prompt offers the recovery copy again.
TEST_F(DocumentsFamily, TheOpenPasswordOpensAndCarriesOutWhatWaited) {
  folium_ui::Passwords& passwords = files.passwords();
  const auto ask = [&] {
    passwords.password_prompt = folium_ui::PasswordPrompt{.name = "locked.pdf"};
    passwords.password_prompt->password = "typed";
    passwords.password_prompt->command = "help.about";
    passwords.password_prompt->recovery = folium_ui::recovery::RecoveryMeta{};
    passwords.password_prompt->destination = folium_ui::RemoteDestination{};
  };
  ask();
  passwords.submit_password(std::string("guess"));
  ASSERT_TRUE(passwords.password_prompt);
  EXPECT_EQ(passwords.password_prompt->error, "wrong");
  EXPECT_EQ(passwords.password_prompt->command, "help.about");
  EXPECT_TRUE(passwords.password_prompt->recovery);
  EXPECT_TRUE(passwords.password_prompt->destination);
  EXPECT_TRUE(store.executed.empty());

  passwords.submit_password(std::string("secret"));
  EXPECT_FALSE(passwords.password_prompt);
  EXPECT_EQ(fake.tab_docs.size(), 2u);
  EXPECT_EQ(store.destinations, 1);
  EXPECT_EQ(store.recovered, 1);
  EXPECT_EQ(store.executed, std::vector<std::string>{"help.about"});
  EXPECT_EQ(store.offered_again, 0);

  ask();
  passwords.submit_password(std::nullopt);
  EXPECT_FALSE(passwords.password_prompt);
  EXPECT_EQ(store.offered_again, 1);
  EXPECT_EQ(store.executed.size(), 1u);
}

// The permissions password: a wrong one asks again with the reason and an emptied field;
// the right one runs the command that waited while its document is in front, else says the
// restrictions are lifted.
TEST_F(DocumentsFamily, ThePermissionsPasswordUnlocksOrAsksAgain) {
  struct Case {
    const char* what;
    std::string answer;
    std::optional<std::string> command;
    bool in_front;
    bool asks_again;
    std::vector<std::string> executed;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      {"a wrong password", "guess", "protect.remove", true, true, {}, {}},
      {"the command that waited", "owner", "protect.remove", true, false, {"protect.remove"}, {}},
      {"no command", "owner", std::nullopt, true, false, {}, {"Restrictions lifted"}},
      {"another document in front", "owner", "protect.remove", false, false, {},
       {"Restrictions lifted"}},
  };
  folium_ui::Passwords& passwords = files.passwords();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store.executed.clear();
    fake.notices.clear();
    fake.active_doc = id;
    passwords.request_unlock(c.command);
    ASSERT_TRUE(passwords.unlock_prompt);
    EXPECT_EQ(passwords.unlock_prompt->name, "report.pdf");
    EXPECT_EQ(passwords.unlock_prompt->doc, id);
    passwords.unlock_prompt->password = c.answer;
    if (!c.in_front) fake.active_doc = DocId(901);
    passwords.submit_unlock(c.answer);
    EXPECT_EQ(passwords.unlock_prompt.has_value(), c.asks_again);
    if (c.asks_again) {
      EXPECT_EQ(passwords.unlock_prompt->error, "Incorrect password. Try again.");
      EXPECT_TRUE(passwords.unlock_prompt->password.empty());
      EXPECT_EQ(passwords.unlock_prompt->command, c.command);
      passwords.unlock_prompt.reset();
    }
    EXPECT_EQ(store.executed, c.executed);
    EXPECT_EQ(fake.notices, c.notices);
  }
}

// The last session's files open again at their pages, except those named at the start
// and those open already; with reopening off, none opens. Either way the record read back
// is used once.
TEST_F(DocumentsFamily, TheLastSessionOpensItsFilesAgainOnce) {
  const std::string a = (dir / "a.pdf").string();
  const std::string b = (dir / "b.pdf").string();
  const std::string named = (dir / "named.pdf").string();
  for (const bool reopen : {true, false}) {
    SCOPED_TRACE(reopen ? "reopened" : "not reopened");
    store.opened_paths.clear();
    store.pages_shown.clear();
    fake.tab_docs = {id};
    fake.prefs.reopen_last_session = reopen;
    files.sessions().last = {{{a, 3}, {path, 1}, {named, 0}, {b, 0}}, b};
    files.reopen_last_files({named});
    EXPECT_EQ(files.sessions().last, folium_ui::last_session::LastSession{});
    if (!reopen) {
      EXPECT_TRUE(store.opened_paths.empty());
      continue;
    }
    EXPECT_EQ(store.opened_paths, (std::vector<std::string>{a, b}));
    ASSERT_EQ(fake.tab_docs.size(), 3u);
    EXPECT_EQ(store.pages_shown, (std::vector<std::pair<DocId, std::uint64_t>>{
                                     {fake.tab_docs[1], 3}, {fake.tab_docs[2], 0}}));
  }
}

}  // namespace documents_family_tests
