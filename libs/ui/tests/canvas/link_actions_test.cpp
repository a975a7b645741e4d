// Following links: what each kind of target does in the tab, the address checks before the
// confirmation, and links into other PDF files with the checks on what they name, their
// destinations, passwords and the change watch. qpdf makes the encrypted file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "folium/ui/app/family_entries.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/passwords.hpp"
#include "folium/ui/documents/document_links.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/canvas/link_actions.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/documents/family.hpp"

namespace link_actions_test {

using folium_render::inspect::DestView;
using folium_render::inspect::LayerChange;
using folium_render::inspect::LayerSwitch;
using folium_render::inspect::LinkTarget;
using namespace folium_ui;
using namespace folium_ui::canvas;

// Makes a destination with a default view. Page numbers count from 0, so page_dest(4) is the fifth
// page.
RemoteDestination page_dest(std::size_t page) {
  return {RemoteDestination::Page{DestView{}, page}};
}

// Each test gets its own folder and application. The folder is declared first and so destroyed
// last, after the application that may have files from it open.
struct Links : ::testing::Test {
  folium_testing::TempDir dir;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();

  // The tests compare whole messages, so the language is fixed to English whatever was current
  // before.
  void SetUp() override { folium_ui::i18n::set_current(folium_ui::i18n::Lang::english()); }

  // Writes a file into the folder and gives its path.
  std::string file(const std::string& name, std::string_view bytes) {
    folium_testing::write_file(dir / name, bytes);
    return (dir / name).string();
  }
  // Opens a blank document of `pages` pages, saved at `name` in the folder or unsaved.
  DocView& open(int pages, std::optional<std::string> name = std::nullopt,
                const std::string& catalog = "") {
    // The optional catalog text goes into the generated PDF. Giving a name also decides whether
    // the document has a path, and without one a relative link has no folder to start from.
    const std::string pdf = folium_testing::blank_pdf(pages, catalog);
    std::optional<std::string> path;
    if (name) path = file(*name, pdf);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(opener_of(*app).try_open(name.value_or("unsaved.pdf"), path,
                                         folium_testing::buffer_of(pdf), std::nullopt, true));
    // The new document is in the last tab, whichever tab is active.
    return app->tabs.back()->view;
  }
  // Gives "" when there is no notice, so tests that must tell "none" from an empty text look at
  // app->notice.text itself.
  std::string notice() const { return app->notice.text.value_or(""); }
};

// ---- Addresses ----

TEST_F(Links, AddressesAreCheckedBeforeTheyWaitForTheConfirmation) {
  const std::string at_limit = "https://a.example/" + std::string(2048 - 18, 'x');
  const std::string too_long = at_limit + "x";
  const std::string web_tail =
      ". Only web (http, https) and email (mailto) links open from documents.";
  // Each row has an address, who asked for it and the expected outcome. The asker chooses how the
  // message begins: "A link", "A button" or "A script". The mailto row with an attachment lacks
  // the common ending about allowed schemes, because its scheme is allowed and only its attach
  // field is refused.
  struct Row {
    std::string address;
    LinkSource who;
    std::optional<std::string> refusal;  // none: it waits for the confirmation
  } rows[] = {
      {"javascript:alert(1)", LinkSource::Link,
       "A link in this document tried to open an address Folium won't open: it is a "
       "\u201cjavascript:\u201d address" +
           web_tail},
      {"mailto:a@b.example?attach=/etc/passwd", LinkSource::Script,
       "A script in this document tried to open an address Folium won't open: it asks your "
       "email app to attach or insert a file from your computer."},
      {"file:///etc/passwd", LinkSource::Button,
       "A button in this document tried to open an address Folium won't open: it is a "
       "\u201cfile:\u201d address" +
           web_tail},
      {too_long, LinkSource::Link,
       "A link in this document tried to open an address Folium won't open: the address is "
       "2049 characters long" +
           web_tail},
      {"   ", LinkSource::Link,
       "A link in this document tried to open an address Folium won't open: the address is "
       "empty" +
           web_tail},
      {at_limit, LinkSource::Link, std::nullopt},
      {"  https://a.example/page  ", LinkSource::Button, std::nullopt},
      {"mailto:a@b.example", LinkSource::Script, std::nullopt},
  };
  for (const auto& row : rows) {
    // Both are cleared for each row: a request still waiting would keep the next address out, and
    // an old notice would look like a refusal of an accepted one.
    app->notice.text.reset();
    app->dialog_host.link_request.reset();
    document_links::request_document_url(*app, row.address, row.who);
    if (row.refusal) {
      EXPECT_EQ(notice(), *row.refusal);
      // A refused address gets the notice only; no confirmation is prepared for it.
      EXPECT_FALSE(app->dialog_host.link_request);
    } else {
      EXPECT_FALSE(app->notice.text) << notice();
      ASSERT_TRUE(app->dialog_host.link_request) << row.address.substr(0, 40);
      EXPECT_EQ(app->dialog_host.link_request->url,
                std::string(folium_cos::utf8::trim_white_space(row.address)));
      EXPECT_EQ(app->dialog_host.link_request->source, row.who);
    }
  }
}

TEST_F(Links, TheFirstPendingAddressWinsUntilItIsAnswered) {
  document_links::request_document_url(*app, "https://first.example", LinkSource::Link);
  document_links::request_document_url(*app, "https://second.example", LinkSource::Button);
  ASSERT_TRUE(app->dialog_host.link_request);
  EXPECT_EQ(app->dialog_host.link_request->url, "https://first.example");
  // The second address is dropped without a message, since it was acceptable and merely came too
  // late.
  EXPECT_FALSE(app->notice.text);
  // A refusal is still told while one waits.
  document_links::request_document_url(*app, "javascript:x", LinkSource::Link);
  EXPECT_TRUE(app->notice.text);
  // The refused address neither replaces nor cancels the one that waits.
  EXPECT_EQ(app->dialog_host.link_request->url, "https://first.example");
  // Answered (the prompt takes the request): the next one waits.
  app->dialog_host.link_request.reset();
  document_links::request_document_url(*app, "https://second.example", LinkSource::Button);
  EXPECT_EQ(app->dialog_host.link_request->url, "https://second.example");
}

// ---- Destinations in a PDF that just opened ----

TEST_F(Links, RemoteDestinationsApplyToTheLastTab) {
  // Rows run against a document of 5 pages: index 4 is the last valid page and 9 is past the end.
  // A destination that can't be applied leaves the view on page 0 and explains itself in a notice,
  // while an unspecified one stays on page 0 silently.
  struct Row {
    RemoteDestination dest;
    std::uint64_t page;
    std::optional<std::string> notice;
  } rows[] = {
      {page_dest(2), 2, std::nullopt},
      {page_dest(4), 4, std::nullopt},
      {page_dest(9), 0, "The linked PDF opened, but its page destination was out of range."},
      {{RemoteDestination::Named{"chapter"}},
       0,
       "The linked PDF opened, but its named destination was not applied."},
      {{RemoteDestination::Unspecified{}}, 0, std::nullopt},
  };
  // Nothing to apply it to: nothing happens.
  document_links::apply_remote_destination(*app, page_dest(9));
  // Without a tab even an out-of-range page gives no notice.
  EXPECT_FALSE(app->notice.text);
  for (const auto& row : rows) {
    app->notice.text.reset();
    // Tabs pile up over the rows, two for each. The one just opened with 5 pages is always last,
    // and the first tab of all keeps showing page 0 throughout.
    open(1);
    open(5);
    app->active_tab = 0;  // the last tab need not be the active one
    // Through the hook the password prompt calls, which the application installs.
    document_links::apply_remote_destination(*app, row.dest);
    EXPECT_EQ(app->tabs.back()->view.page, row.page);
    // The active tab is the front one here, so this catches a destination applied to the active
    // tab instead of the last.
    EXPECT_EQ(app->tabs.front()->view.page, 0u);
    EXPECT_EQ(app->notice.text, row.notice);
  }
}

// ---- Link targets in the tab ----

TEST_F(Links, PageAddressAndUnsupportedTargets) {
  DocView& view = open(5);
  // Receives a link into another file. follow_link_target() only fills it in; opening the file is
  // the job of follow_remote_link(), tested further down.
  std::optional<RemoteLink> kept;
  follow_link_target(*app, view, {LinkTarget::Page{3, DestView{}}}, kept);
  EXPECT_EQ(view.page, 3u);
  follow_link_target(*app, view, {LinkTarget::Uri{"https://a.example/x"}}, kept);
  ASSERT_TRUE(app->dialog_host.link_request);
  // A web address in a link takes the same path as request_document_url(): it waits for the
  // confirmation, with the link named as its source.
  EXPECT_EQ(app->dialog_host.link_request->url, "https://a.example/x");
  EXPECT_EQ(app->dialog_host.link_request->source, LinkSource::Link);
  // The notice names the action kind as the PDF spells it, and the view is left alone.
  for (const std::string kind : {"Launch", "ImportData", "JavaScript", "Hide"}) {
    follow_link_target(*app, view, {LinkTarget::Action{kind}}, kept);
    EXPECT_EQ(notice(), "This PDF uses the unsupported " + kind + " action.");
  }
  // Pages, addresses and unsupported actions must leave the out-parameter empty, or a caller would
  // go on to open a file.
  EXPECT_FALSE(kept);
  follow_link_target(*app, view, {LinkTarget::Remote{"other.pdf", page_dest(1), std::nullopt}},
                     kept);
  // The kept link carries the id of the document it came from, which is needed later to resolve a
  // relative name such as "other.pdf" against that document's folder.
  EXPECT_EQ(kept, (RemoteLink{"other.pdf", page_dest(1), view.doc}));
  EXPECT_EQ(view.page, 3u);
}

// The PDF has one layer that starts out visible. The test drives it through On, Off and Toggle and
// watches the key of a cached page texture to see whether a redraw was asked for.
TEST_F(Links, ALayerLinkDrawsThePagesAgainOnlyWhenALayerChanged) {
  const std::string pdf = folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R] /D << /ON [4 0 R] >> >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /OCG /Name (Notes) >>"});
  ASSERT_TRUE(opener_of(*app).try_open("layers.pdf", std::nullopt, folium_testing::buffer_of(pdf),
                                       std::nullopt, true));
  DocView& layered = app->tabs.back()->view;
  const auto* doc = app->session.get(layered.doc);
  ASSERT_EQ(doc->info.layers.size(), 1u);
  ASSERT_TRUE(doc->info.layers[0].visible);
  // Copied out, so the later link targets don't depend on the document pointer staying valid.
  const auto id = doc->info.layers[0].id;
  // A pretend cached page with an arbitrary key. It turns into kStaleKey when the page has to be
  // drawn again.
  layered.render.textures[0] = PageTex{"page-0", 10, 10, nullptr, 42};
  std::optional<RemoteLink> kept;
  // Builds a link target that makes one change to the single layer.
  const auto layers = [&](LayerSwitch s) {
    LinkTarget::Layers l;
    l.changes = {LayerChange{s, id}};
    return LinkTarget{l};
  };
  follow_link_target(*app, layered, layers(LayerSwitch::On), kept);
  EXPECT_EQ(layered.render.textures[0].key, 42u) << "nothing changed: the pages stay";
  follow_link_target(*app, layered, layers(LayerSwitch::Off), kept);
  // Reads the document from the session again, to see the layer's state after the change and not
  // through the earlier pointer.
  EXPECT_FALSE(app->session.get(layered.doc)->info.layers[0].visible);
  EXPECT_EQ(layered.render.textures[0].key, kStaleKey) << "the layer went off: drawn again";
  // Puts a normal key back; otherwise the next check would pass on the stale key left over from
  // Off.
  layered.render.textures[0].key = 42;
  // The layer is off at this point, so Toggle turns it on, and that too is a change that needs a
  // redraw.
  follow_link_target(*app, layered, layers(LayerSwitch::Toggle), kept);
  EXPECT_TRUE(app->session.get(layered.doc)->info.layers[0].visible);
  EXPECT_EQ(layered.render.textures[0].key, kStaleKey);
}

// ---- Links into other PDF files ----

TEST_F(Links, RefusedLinkedFilesAreNeverReadAndOpenNoTab) {
  // A complete PDF under a .txt name, so its refusal can only come from the name and not from the
  // content.
  file("notes.txt", folium_testing::blank_pdf());
  // Reading /dev/zero has no end, so the check on the file type has to come before any attempt to
  // read. The name ends in .pdf to get past a check on the name alone.
  std::filesystem::create_symlink("/dev/zero", dir / "zero.pdf");
  // Points at an ordinary file and is refused all the same: the link itself is judged, not what it
  // leads to.
  std::filesystem::create_symlink(dir / "notes.txt", dir / "alias.pdf");
  std::filesystem::create_directory(dir / "folder.pdf");
  const std::string reason = "Couldn't follow linked PDF: ";
  // saved_source tells whether the linking document has a path. Without one, a relative name fails
  // for lack of a folder, while the absolute path to zero.pdf gets as far as the file type check.
  // The "\x01" row puts a control character into the name.
  struct Row {
    std::string spec;
    bool saved_source;
    std::string notice;
  } rows[] = {
      {"other.pdf", false, reason + "a relative link needs a source document path"},
      {"zero.pdf", true, reason + "the linked path is not a regular file"},
      {(dir / "zero.pdf").string(), false, reason + "the linked path is not a regular file"},
      {"alias.pdf", true, reason + "the linked path is not a regular file"},
      {"folder.pdf", true, reason + "the linked path is not a regular file"},
      {"notes.txt", true, reason + "the linked file is not a .pdf file"},
      {"file:///tmp/other.pdf", true, reason + "only local document paths are supported"},
      {"http://a.example/other.pdf", true, reason + "only local document paths are supported"},
      {"//server/share/other.pdf", true, reason + "only local document paths are supported"},
      {"", true, reason + "the file specification is empty"},
      {"a\x01.pdf", true, reason + "the file specification contains hidden or control characters"},
      {"missing.pdf", true, reason + "the linked file couldn't be read: No such file or directory"},
  };
  for (const auto& row : rows) {
    // A new application for each row, so that the notice and the tab count belong to that row
    // alone.
    app = FoliumApp::create();
    DocView& source = row.saved_source ? open(1, "source.pdf") : open(1);
    const folium_engine::DocId id = source.doc;
    follow_remote_link(*app, RemoteLink{row.spec, page_dest(0), id});
    EXPECT_EQ(notice(), row.notice) << row.spec;
    // The one tab is the source document's own; the refused file added none.
    EXPECT_EQ(app->tabs.size(), 1u) << row.spec;
    EXPECT_FALSE(document_files_of(*app).passwords().password_prompt);
  }
}

TEST_F(Links, ALinkedFileOpensInANewWatchedTabAtItsDestination) {
  // Five pages, so index 3 is valid and 9 is out of range. An unusable destination doesn't stop
  // the file from opening; it shows page 0 with a notice.
  const std::string target = file("target.pdf", folium_testing::blank_pdf(5));
  struct Row {
    RemoteDestination dest;
    std::uint64_t page;
    std::optional<std::string> notice;
  } rows[] = {
      {page_dest(3), 3, std::nullopt},
      {page_dest(9), 0, "The linked PDF opened, but its page destination was out of range."},
      {{RemoteDestination::Named{"Intro"}},
       0,
       "The linked PDF opened, but its named destination was not applied."},
      {{RemoteDestination::Unspecified{}}, 0, std::nullopt},
  };
  for (const auto& row : rows) {
    app = FoliumApp::create();
    const folium_engine::DocId id = open(1, "source.pdf").doc;
    // Cleared after the source document opened, so that the check below sees what following the
    // link sets.
    app->document_requested = false;
    follow_remote_link(*app, RemoteLink{"target.pdf", row.dest, id});
    ASSERT_EQ(app->tabs.size(), 2u);
    // The linked document becomes the active tab, behind the source at index 0.
    EXPECT_EQ(app->active_tab, 1u);
    EXPECT_TRUE(app->document_requested);
    const DocView& opened = app->tabs.back()->view;
    EXPECT_EQ(opened.page, row.page);
    EXPECT_EQ(app->notice.text, row.notice);
    const auto* doc = app->session.get(opened.doc);
    // The relative name was joined to the folder of source.pdf, giving the full path of the
    // target.
    EXPECT_EQ(doc->path, target);
    EXPECT_EQ(doc->name, "target.pdf");
    // Being listed here by document id is what puts the new tab's file under the change watch.
    EXPECT_TRUE(document_files_of(*app).known().contains(opened.doc.value));
  }
  // An absolute specification needs no saved source.
  app = FoliumApp::create();
  // This source has no path, yet the link works because its specification is already a full path.
  const folium_engine::DocId unsaved = open(1).doc;
  follow_remote_link(*app, RemoteLink{target, page_dest(1), unsaved});
  ASSERT_EQ(app->tabs.size(), 2u);
  EXPECT_EQ(app->tabs.back()->view.page, 1u);
}

// The stamp is what the watch compares, and a path that gets none can't be watched. The symlink's
// target is the very file that gets a stamp when named directly, so it is the indirection that
// rules it out. A folder and a missing file give no stamp either.
TEST_F(Links, OnlyARegularFileReachedDirectlyIsWatched) {
  const std::string target = file("target.pdf", folium_testing::blank_pdf());
  std::filesystem::create_symlink(target, dir / "alias.pdf");
  std::filesystem::create_directory(dir / "folder.pdf");
  EXPECT_TRUE(linked_file_stamp(target));
  EXPECT_FALSE(linked_file_stamp(dir / "alias.pdf"));
  EXPECT_FALSE(linked_file_stamp(dir / "folder.pdf"));
  EXPECT_FALSE(linked_file_stamp(dir / "missing.pdf"));
}

TEST_F(Links, BytesThatAreNoDocumentAreNamedInTheMessage) {
  // A regular file with the right ending, so it passes the path checks and fails only when its
  // bytes are opened as a PDF.
  file("broken.pdf", "not a PDF at all");
  const folium_engine::DocId id = open(1, "source.pdf").doc;
  follow_remote_link(*app, RemoteLink{"broken.pdf", page_dest(0), id});
  // Only the beginning is compared, because the rest is the reason given by the code that opens
  // the document.
  EXPECT_TRUE(notice().starts_with("Couldn't open broken.pdf: ")) << notice();
  EXPECT_EQ(app->tabs.size(), 1u);
}

TEST_F(Links, AnEncryptedLinkedFileAsksFirstAndThenShowsTheDestination) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // "secret" is the password that opens the file. It has 4 pages, so destination index 2 exists.
  file("locked.pdf", folium_testing::qpdf_encrypt(folium_testing::blank_pdf(4), "secret", "owner"));
  const folium_engine::DocId id = open(1, "source.pdf").doc;
  follow_remote_link(*app, RemoteLink{"locked.pdf", page_dest(2), id});
  ASSERT_TRUE(document_files_of(*app).passwords().password_prompt);
  // The destination waits together with the prompt, as there is no tab yet to apply it to.
  EXPECT_EQ(document_files_of(*app).passwords().password_prompt->destination, page_dest(2));
  EXPECT_EQ(app->tabs.size(), 1u);
  document_files_of(*app).passwords().submit_password("wrong");
  // A wrong password keeps the prompt, and with it the destination, so the next attempt still
  // lands on the right page.
  ASSERT_TRUE(document_files_of(*app).passwords().password_prompt);
  EXPECT_EQ(document_files_of(*app).passwords().password_prompt->destination, page_dest(2));
  document_files_of(*app).passwords().submit_password("secret");
  EXPECT_FALSE(document_files_of(*app).passwords().password_prompt);
  ASSERT_EQ(app->tabs.size(), 2u);
  // The destination was applied once the right password opened the tab: page index 2 rather than
  // the first page.
  EXPECT_EQ(app->tabs.back()->view.page, 2u);
  // No message is left over, neither from the wrong password nor from applying the destination.
  EXPECT_FALSE(app->notice.text);
}

}  // namespace link_actions_test
