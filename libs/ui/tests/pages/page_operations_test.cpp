// Pages from files and files from pages, without a window: split and extract names,
// inserting chosen files where the view says, replacing, extracting into a tab or into a
// folder, splitting into a folder and the Rotate Pages draft, with the files judged by
// qpdf and pdftotext.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "documents/scripted_app.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/pages/page_dialogs.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/pages/page_files.hpp"

namespace page_operations_tests {

using namespace folium_engine;
using namespace folium_ui;
namespace dialogs = folium_ui::dialogs;
namespace page_files = folium_ui::page_files;
namespace pk = folium_ui::pickers;

// The page dialogs' drafts in the application's store.
dialogs::ReplaceDraft* replace_draft(FoliumApp& app) {
  // Returned as a pointer because having no draft is a state the tests check: it is null once a
  // replacement is done, after an unreadable file, and after the tab that a pending file was meant
  // for is closed.
  return dialogs::draft<dialogs::ReplaceDraft>(app, DialogId{"ReplacePages"});
}
dialogs::ExtractDraft& extract_draft(FoliumApp& app) {
  // Dereferenced without a check, so the store must already hold this draft. One test below uses
  // it without opening the dialog first.
  return *dialogs::draft<dialogs::ExtractDraft>(app, DialogId{"Extract"});
}
dialogs::RotateDraft& rotate_draft(FoliumApp& app) {
  return *dialogs::draft<dialogs::RotateDraft>(app, DialogId{"RotatePages"});
}

// Pages that say their name ("A1", "A2", …) in Helvetica, each `sizes[i]` big (612 × 792
// when not given), with top-level bookmarks (title, page) and an optional text field.
std::string named_pdf(const std::string& prefix, int count,
                      const std::vector<std::pair<std::string, int>>& bookmarks = {},
                      const std::vector<std::pair<int, int>>& sizes = {},
                      const std::string& field = {}) {
  // 1 catalog, 2 pages, 3 font, then per page: the page and its contents; then the
  // outline root and its items, then the field.
  std::vector<std::string> objects{"", "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  // Object numbers are positions in the vector plus one. The first two entries start empty because
  // the catalog and the page tree need references that are known after the loops, and they are
  // filled in just before writing.
  std::string kids;
  const int first_page = 4;
  // Each page takes two objects, so with two pages the pages are 4 and 6, their contents 5 and 7,
  // and the outline root is 8.
  const int outline = first_page + 2 * count;
  // The field comes after the outline root and its items. With two pages and no bookmarks this is
  // 8 + 1 + 0 = 9, so slot 8 has to be filled even when there is no outline.
  const int field_obj = outline + 1 + static_cast<int>(bookmarks.size());
  for (int i = 0; i < count; ++i) {
    const int page = first_page + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    // A `sizes` list shorter than `count` is fine: the remaining pages get the default size.
    const auto size = i < static_cast<int>(sizes.size()) ? sizes[i] : std::pair{612, 792};
    // Only the first page carries the widget, which matches the /P entry written for the field
    // below.
    std::string annots = !field.empty() && i == 0 ? " /Annots [" + std::to_string(field_obj) + " 0 R]" : "";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(size.first) +
                      " " + std::to_string(size.second) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                      std::to_string(page + 1) + " 0 R" + annots + " >>");
    // The prefix goes unescaped into a PDF literal string, so it must not hold unbalanced
    // parentheses or backslashes. The number is the index plus one: index 0 with prefix "A" shows
    // "A1".
    const std::string content = "BT /F1 24 Tf 72 500 Td (" + prefix + std::to_string(i + 1) + ") Tj ET";
    objects.push_back(folium_testing::stream_object(content));
  }
  std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
  if (!bookmarks.empty()) {
    catalog += " /Outlines " + std::to_string(outline) + " 0 R";
    // Item k is object `first + k`. The /Prev and /Next links and the field number above depend on
    // the items being pushed in this order, right after the root.
    const int first = outline + 1;
    const int last = outline + static_cast<int>(bookmarks.size());
    objects.push_back("<< /Type /Outlines /First " + std::to_string(first) + " 0 R /Last " +
                      std::to_string(last) + " 0 R /Count " + std::to_string(bookmarks.size()) + " >>");
    for (std::size_t k = 0; k < bookmarks.size(); ++k) {
      const int self = first + static_cast<int>(k);
      // The bookmark's page is a zero-based index turned into an object number: {"Intro", 1}
      // points at object 4 + 2 * 1 = 6, the second page. Like the prefix, the title is written
      // unescaped.
      std::string item = "<< /Title (" + bookmarks[k].first + ") /Parent " + std::to_string(outline) +
                         " 0 R /Dest [" + std::to_string(first_page + 2 * bookmarks[k].second) +
                         " 0 R /Fit]";
      // The first item has no /Prev and the last no /Next, so the siblings form a chain that ends
      // at the root's /First and /Last.
      if (k > 0) item += " /Prev " + std::to_string(self - 1) + " 0 R";
      if (k + 1 < bookmarks.size()) item += " /Next " + std::to_string(self + 1) + " 0 R";
      objects.push_back(item + " >>");
    }
  } else if (!field.empty()) {
    objects.push_back("<< >>");  // keeps the field's object number
  }
  if (!field.empty()) {
    catalog += " /AcroForm << /Fields [" + std::to_string(field_obj) + " 0 R] >>";
    // Field and widget are one merged dictionary, so the same object is listed both in /Fields and
    // in the first page's /Annots. It needs at least one page to sit on.
    objects.push_back("<< /T (" + field + ") /FT /Tx /V (x) /Subtype /Widget /P " +
                      std::to_string(first_page) + " 0 R /Rect [10 10 110 30] >>");
  }
  // The catalog is closed here because the outline and form entries were added to it along the
  // way.
  objects[0] = catalog + " >>";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>";
  return folium_testing::write_pdf(objects);
}

folium_cos::bytes::Buffer buffer(const std::string& text) {
  return std::make_shared<const folium_cos::bytes::Storage>(folium_testing::bytes_of(text));
}

// ---- Names ----

TEST(SplitNames, BaseNamesPagesBookmarksAndClashes) {
  // The extension goes when it is written ".pdf" or ".PDF", and just once: a mixed-case ".Pdf"
  // stays, and "a.pdf.pdf" loses only its last part.
  EXPECT_EQ(page_files::base_name("report.PDF"), "report");
  EXPECT_EQ(page_files::base_name("notes.Pdf"), "notes.Pdf");
  EXPECT_EQ(page_files::base_name("a.pdf.pdf"), "a.pdf");
  // Each character that can't stay becomes one underscore, so the slash, the colon and the
  // question mark give three. Spaces, accented letters and other scripts are kept, while the stray
  // byte 0xff and the tab are replaced one for one.
  EXPECT_EQ(page_files::clean_title("A/B: C?"), "A_B_ C_");
  EXPECT_EQ(page_files::clean_title("Über-1, (été)_v.2"), "Über-1, (été)_v.2");
  EXPECT_EQ(page_files::clean_title("日本語\xff\t"), "日本語__");

  // Parts are one-based page ranges with both ends included, while a bookmark holds a zero-based
  // page index. The bookmark {2, "Intro"} therefore names the part {3, 5}, and a part that starts
  // at no bookmark falls back to its page numbers.
  struct Case {
    std::string base;
    std::vector<page_files::PartPages> parts;
    std::vector<BookmarkSplit> bookmarks;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"report", {{1, 1}, {2, 2}, {3, 3}}, {},
       {"report (page 1).pdf", "report (page 2).pdf", "report (page 3).pdf"}},
      {"notes.Pdf", {{1, 2}, {3, 4}}, {}, {"notes.Pdf (pages 1-2).pdf", "notes.Pdf (pages 3-4).pdf"}},
      {"book", {{1, 2}, {3, 5}}, {{0, "Intro"}, {2, "Intro"}}, {"book - Intro.pdf", "book - Intro (2).pdf"}},
      {"book", {{1, 1}, {2, 3}}, {{1, "A/B: C?"}}, {"book (page 1).pdf", "book - A_B_ C_.pdf"}},
      // Letter case does not make a name free.
      {"b", {{1, 1}, {2, 2}, {3, 3}}, {{0, "x"}, {1, "X"}, {2, "x (2)"}},
       {"b - x.pdf", "b - X (2).pdf", "b - x (2) (2).pdf"}},
  };
  // In the last case "X" clashes with "x" and becomes "X (2)". The third title, "x (2)", then
  // clashes with that name, so it gets a counter of its own and ends as "x (2) (2)".
  for (const Case& c : cases) EXPECT_EQ(page_files::split_names(c.base, c.parts, c.bookmarks), c.names);

  // Pages are zero-based here and one-based in the names: indexes 1 and 3 give "page 2" and "page
  // 4".
  EXPECT_EQ(page_files::extract_names("a", {1, 3}, false),
            (std::vector<std::string>{"a (page 2).pdf", "a (page 4).pdf"}));
  // With the flag set, the base is the whole name and the page number is left out.
  EXPECT_EQ(page_files::extract_names("x", {2}, true), std::vector<std::string>{"x.pdf"});
}

TEST(SplitNames, LongTitlesAreCutToAFileNameWithRoomForTheCounter) {
  std::string title;
  // One-byte and two-byte characters alternate, so a cut made at a byte count alone could fall
  // inside an "é".
  for (int i = 0; i < 400; ++i) title += i % 2 ? "é" : "a";  // 600 bytes
  const auto names =
      page_files::split_names("book", {{1, 1}, {2, 2}, {3, 3}}, {{0, title}, {1, title}, {2, title}});
  ASSERT_EQ(names.size(), 3u);
  for (const auto& n : names) {
    // The limit counts bytes, not characters, and includes the extension.
    EXPECT_LE(n.size(), page_files::kMaxNameBytes) << n;
    EXPECT_TRUE(n.ends_with(".pdf"));
    // Cut between characters: the name is still UTF-8 (no lone lead byte before ".pdf").
    EXPECT_EQ(folium_ui::files::valid_utf8(n), n);
  }
  EXPECT_TRUE(names[1].ends_with(" (2).pdf")) << names[1];
  EXPECT_TRUE(names[2].ends_with(" (3).pdf")) << names[2];
  EXPECT_NE(names[0], names[1]);
  // The first name kept room for " (2)": the second differs only by its counter.
  EXPECT_EQ(names[1], names[0].substr(0, names[0].size() - 4) + " (2).pdf");
}

// ---- The operations in the application ----

struct PageFiles : scripted_pickers::AppTest {
  void open(const std::string& bytes, const std::string& name) {
    // An ASSERT in a helper returns from the helper alone, so the calling test goes on after a
    // failed open.
    ASSERT_TRUE(opener_of(*app).open_bytes_with_focus(name, std::nullopt,
                                                   folium_testing::bytes_of(bytes), true));
  }
  // Looked up anew on each call, so after a tab is opened, closed or brought to the front,
  // `view()` and `doc()` mean another document. A document must be active, as the optional is
  // dereferenced unchecked.
  folium_ui::canvas::DocView& view() { return app->tabs[*app->active_document()]->view; }
  const folium_engine::Document& doc() { return *app->session.get(view().doc); }
  // Gives the path back as text, ready to be used as a scripted dialog answer.
  std::string file(const std::string& name, const std::string& bytes) {
    folium_testing::write_file(dir / name, bytes);
    return (dir / name).string();
  }
  // The active document saved as `name` in the scratch folder; none when it does not save.
  std::optional<std::filesystem::path> saved_as(const std::string& name) {
    // Saving goes through the session rather than a file dialog, so it uses up no scripted answer
    // and adds nothing to `asked`.
    auto bytes = app->session.save_bytes(view().doc);
    if (!bytes) return std::nullopt;
    const auto path = dir / name;
    folium_testing::write_file(path, std::string((*bytes)->begin(), (*bytes)->end()));
    return path;
  }
  // The form fields of `path` as qpdf's JSON shows them.
  static std::string acroform_json(const std::filesystem::path& path) {
    return folium_testing::run_tool({"qpdf", "--json", "--json-key=acroform", path.string()}).out;
  }
  // The text of every page of the active document as saved, one entry per page.
  std::vector<std::string> page_texts() {
    // The same scratch file is overwritten on each call, so the texts always come from the state
    // at the time of the call.
    const auto path = saved_as("saved.pdf");
    EXPECT_TRUE(path.has_value());
    if (!path) return {};
    return texts_of(*path);
  }
  static std::vector<std::string> texts_of(const std::filesystem::path& path) {
    std::vector<std::string> out;
    // A failed check is reported but does not stop the reading, so the texts are still compared
    // and show what went wrong.
    EXPECT_EQ(folium_testing::run_tool({"qpdf", "--check", path.string()}).exit_code, 0) << path;
    const auto info = folium_testing::run_tool({"qpdf", "--show-npages", path.string()});
    // Output that is not a number gives 0, hence an empty list, which then fails the caller's
    // comparison.
    const int pages = std::atoi(info.out.c_str());
    for (int p = 1; p <= pages; ++p) {
      // Asking for one page at a time keeps the texts apart. Their order in the list is the page
      // order of the file.
      auto text = folium_testing::run_tool(
          {"pdftotext", "-f", std::to_string(p), "-l", std::to_string(p), path.string(), "-"}).out;
      // pdftotext adds line ends and a form feed after a page, and all of it is removed so that
      // "A1" compares equal. The cast is needed because `std::isspace` is undefined for negative
      // values, which a plain `char` can hold.
      text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                 text.end());
      out.push_back(text);
    }
    return out;
  }
  // The command with the file dialog answering `paths`, then the frame's delivery.
  void pick(std::string_view id, std::vector<std::string> paths) {
    // The answer has to be queued before the command runs, because the scripted dialog takes it
    // from there.
    answers.push_back(scripted_pickers::paths(std::move(paths)));
    EXPECT_TRUE(app->execute(id)) << id;
    // The picked files reach the document only in this call, which stands in for the next frame.
    // Checks made before it would still see the old pages.
    file_dialogs_of(*app).take_file_dialog_results();
  }
};

TEST_F(PageFiles, InsertGoesAfterThePageSetOrBeforeTheGivenPage) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const std::string b = file("b.pdf", named_pdf("B", 2));
  struct Case {
    // All page numbers in a case are zero-based indexes. `selected_after` gives the places of the
    // inserted pages in the new document.
    std::vector<std::uint64_t> selected;
    std::uint64_t current;
    std::optional<std::uint64_t> before;
    std::vector<std::string> texts;
    std::vector<std::uint64_t> selected_after;
  };
  // The first case has no selection, so the files go after the current page, index 1. In the
  // second the largest selected index, 4, decides and the current page 0 is ignored. In the third
  // the page given by the grid wins over both.
  const Case cases[] = {
      {{}, 1, std::nullopt, {"A1", "A2", "B1", "B2", "A3", "A4", "A5", "A6"}, {2, 3}},
      {{1, 4}, 0, std::nullopt, {"A1", "A2", "A3", "A4", "A5", "B1", "B2", "A6"}, {5, 6}},
      {{3}, 3, 0, {"B1", "B2", "A1", "A2", "A3", "A4", "A5", "A6"}, {0, 1}},
  };
  // Each round opens its own copy in a new tab with focus, so the edits of one case do not reach
  // the next.
  for (const Case& c : cases) {
    open(named_pdf("A", 6), "a.pdf");
    view().selected_pages = c.selected;
    view().page = c.current;
    answers.push_back(scripted_pickers::paths({b}));
    // "Insert a file before page {label}" in the grid leaves its action for the frame.
    if (c.before) {
      view().pending_action = folium_ui::editing::PendingAction{
          folium_ui::editing::PendingAction::Kind::InsertFromFileAt, false, *c.before};
      // The action waits on the view until this call, which opens the file dialog. The result is
      // then collected in the same way as for the command.
      EXPECT_TRUE(app->process_pending_edits());
    } else {
      EXPECT_TRUE(app->execute("page.insert"));
    }
    file_dialogs_of(*app).take_file_dialog_results();
    EXPECT_EQ(page_texts(), c.texts);
    EXPECT_EQ(view().selected_pages, c.selected_after);
    EXPECT_FALSE(pages_of(*app).insert_target(view().doc)) << "the target is taken with the files";
  }
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front().first, pk::AskKind::OpenFiles);
}

TEST_F(PageFiles, AnUnusableFileAmongThreeIsToldAndTheOthersGoInOneAfterTheOther) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  open(named_pdf("A", 2), "a.pdf");
  view().page = 1;
  // The broken file is in the middle on purpose: the third file must still land behind the second
  // page of the first, at index 4, with no gap and no change of order.
  pages_of(*app).insert_files({{"b.pdf", buffer(named_pdf("B", 2))},
                             {"broken.pdf", buffer("%PDF-1.4 not really")},
                             {"c.pdf", buffer(named_pdf("C", 1))}});
  EXPECT_EQ(page_texts(), (std::vector<std::string>{"A1", "A2", "B1", "B2", "C1"}));
  EXPECT_EQ(view().selected_pages, (std::vector<std::uint64_t>{2, 3, 4}));
  // Each file is its own undo step.
  ASSERT_TRUE(app->session.undo(view().doc));
  // One undo takes back just the single page of c.pdf: five pages become four, and both pages of
  // b.pdf stay.
  EXPECT_EQ(doc().info.pages.size(), 4u);
}

TEST_F(PageFiles, PickedPathsAreAllReadFirstAndAClashingFieldIsRenamed) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  open(named_pdf("A", 1, {}, {}, "Name"), "a.pdf");
  const std::string b = file("b.pdf", named_pdf("B", 1, {}, {}, "Name"));
  // The second cannot be read: nothing goes in.
  pick("page.insert", {b, (dir / "missing.pdf").string()});
  // The readable b.pdf came first in the list, so a count of 1 shows that reading is finished for
  // the whole list before anything is inserted.
  EXPECT_EQ(doc().info.pages.size(), 1u);
  EXPECT_TRUE(notice().starts_with("Couldn't read missing.pdf: ")) << notice();
  pick("page.insert", {b});
  EXPECT_EQ(doc().info.pages.size(), 2u);
  const auto saved = saved_as("with-field.pdf");
  ASSERT_TRUE(saved);
  const auto json = acroform_json(*saved);
  EXPECT_NE(json.find("\"fullname\": \"Name\""), std::string::npos) << json;
  // The inserted field's name no longer clashes with the document's own.
  const auto second = json.find("\"fullname\":", json.find("\"fullname\": \"Name\"") + 10);
  ASSERT_NE(second, std::string::npos) << json;
  // `second` is the key of the next field, found by starting ten characters into the first match
  // so that the same one is not found again. The closing quote is part of the search, so a longer
  // name that begins with "Name" does not count as a clash.
  EXPECT_EQ(json.find("\"fullname\": \"Name\"", second), std::string::npos) << json;
}

TEST_F(PageFiles, ReplaceUsesTheFirstPickedFileAndItsDraftGoesWithItsDocument) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  open(named_pdf("A", 4), "a.pdf");
  // These zero-based indexes show up in the draft as the one-based range 2 to 3.
  view().selected_pages = {1, 2};
  const std::string b = file("b.pdf", named_pdf("B", 3));
  const std::string c = file("c.pdf", named_pdf("C", 3));
  pick("page.replace", {b, c});
  EXPECT_EQ(app->dialog, Dialog{"ReplacePages"});
  ASSERT_TRUE(replace_draft(*app));
  // This reference ends with the draft, so it must not be read after `replace_with_draft()` has
  // removed it.
  const auto& draft = *replace_draft(*app);
  EXPECT_EQ(draft.name, "b.pdf");
  EXPECT_EQ(draft.count, 3u);
  EXPECT_EQ(draft.from, 2u);
  EXPECT_EQ(draft.to, 3u);
  EXPECT_EQ(draft.start, 1u);
  // Starting from the second page of b.pdf puts B2 and B3 in place of A2 and A3. The draft's own
  // start of 1 would give B1 and B2.
  replace_draft(*app)->start = 2;
  EXPECT_TRUE(pages_of(*app).replace_with_draft());
  EXPECT_FALSE(replace_draft(*app));
  EXPECT_EQ(page_texts(), (std::vector<std::string>{"A1", "B2", "B3", "A4"}));

  // An unreadable replacement makes no draft.
  pages_of(*app).start_replace("bad.pdf", buffer("not a pdf"));
  EXPECT_TRUE(notice().starts_with("Couldn't use bad.pdf: ")) << notice();
  EXPECT_FALSE(replace_draft(*app));
  // A closed document's replacement file is not kept.
  pages_of(*app).start_replace("b.pdf", buffer(named_pdf("B", 3)));
  ASSERT_TRUE(replace_draft(*app));
  // The draft is dropped together with the tab it belongs to. Otherwise the file could later be
  // put into a document it was not chosen for.
  closing_of(*app).close_tab(0);
  EXPECT_FALSE(replace_draft(*app));
  // Without a document there is nothing to replace into.
  pages_of(*app).replace_pages_dialog();
  EXPECT_EQ(notice(), "Open a document first");
}

TEST_F(PageFiles, ExtractIntoANewTabThenDeleteAsOneUndoStep) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  open(named_pdf("A", 6), "book.pdf");
  const auto source = view().doc;
  view().selected_pages = {2, 3, 4};
  ASSERT_TRUE(app->execute("page.extract"));
  EXPECT_EQ(app->dialog, Dialog{"Extract"});
  // The draft suggests the document's name without its extension. Left as it is, that name gets "
  // (extract)" added, while a changed name is used alone.
  EXPECT_EQ(extract_draft(*app).name, "book");
  pages_of(*app).extract_selection();
  EXPECT_EQ(notice(), "Extracted 3 pages");
  EXPECT_EQ(doc().name, "book (extract).pdf");
  EXPECT_EQ(page_texts(), (std::vector<std::string>{"A3", "A4", "A5"}));

  // One page under a name of the user's: "x.pdf"; with delete after, the source tab is in
  // front again without the page, and one undo brings it back.
  app->active_tab = 0;
  // With the selection empty, the current page, index 0, is the one extracted.
  view().selected_pages.clear();
  view().page = 0;
  pages_of(*app).open_extract_dialog();
  extract_draft(*app).name = "x";
  extract_draft(*app).delete_after = true;
  pages_of(*app).extract_selection();
  // The new tab is added at the back although the source is brought to the front again, so it is
  // reached through `tabs.back()` and not through `view()`.
  EXPECT_EQ(app->tabs.back()->view.doc != source, true);
  EXPECT_EQ(app->session.get(app->tabs.back()->view.doc)->name, "x.pdf");
  EXPECT_EQ(view().doc, source);
  EXPECT_EQ(page_texts(), (std::vector<std::string>{"A2", "A3", "A4", "A5", "A6"}));
  ASSERT_TRUE(app->session.undo(source));
  EXPECT_EQ(doc().info.pages.size(), 6u);
  // The earlier extraction without deletion left no undo step in the source either.
  EXPECT_FALSE(app->session.undo(source)) << "the deletion was the only step";
}

TEST_F(PageFiles, ExtractAsSeparateFilesWritesEachPageAndDeletesOnlyWhenNothingChanged) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  open(named_pdf("A", 5), "a.pdf");
  view().selected_pages = {1, 3};
  pages_of(*app).open_extract_dialog();
  // The reference is kept for the whole test. The second extraction runs without opening the
  // dialog again and relies on `separate` and `delete_after` still being set.
  auto& draft = extract_draft(*app);
  draft.separate = true;
  draft.delete_after = true;
  const auto out = dir / "out";
  std::filesystem::create_directory(out);
  answers.push_back(scripted_pickers::paths({out.string()}));
  pages_of(*app).extract_selection();
  file_dialogs_of(*app).take_file_dialog_results();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, pk::AskKind::PickFolder);
  EXPECT_EQ(asked[0].second.title, "Choose a folder for the extracted pages");
  EXPECT_EQ(texts_of(out / "a (page 2).pdf"), std::vector<std::string>{"A2"});
  EXPECT_EQ(texts_of(out / "a (page 4).pdf"), std::vector<std::string>{"A4"});
  // Two of the five pages are gone. This count is also the starting point for the second half of
  // the test.
  EXPECT_EQ(doc().info.pages.size(), 3u) << notice();

  // The document changes while the folder is chosen: the files are written, no page goes.
  view().selected_pages = {0};
  // Runs the picker's work at once, but edits the document first. This places a change between the
  // request for a folder and its answer, at a point the test can repeat.
  file_dialogs_of(*app).pickers.start =
      [this](std::function<void()> body) -> std::expected<void, folium_engine::jobs::JobsError> {
    // Index 2 is the last of the three remaining pages. A rotation changes the document without
    // changing the page count, so the count checked below can only fall through a deletion.
    EXPECT_TRUE(app->apply_edit(folium_engine::Edit{folium_engine::Edit::RotatePages{{2}, 90}}));
    body();
    return {};
  };
  answers.push_back(scripted_pickers::paths({out.string()}));
  pages_of(*app).extract_selection();
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(notice(), "The pages were extracted but not deleted, because the document changed "
                      "while you were choosing a folder.");
  EXPECT_EQ(doc().info.pages.size(), 3u);
  // The numbers in the names follow the document as it is now, so the first remaining page is
  // written as page 1.
  EXPECT_TRUE(std::filesystem::exists(out / "a (page 1).pdf"));
}

TEST_F(PageFiles, ExtractIntoAFolderThatCannotBeWrittenWritesNothing) {
  open(named_pdf("A", 3), "a.pdf");
  view().selected_pages = {0, 1, 2};
  // The dialog is not opened here, so the draft's name was never filled in by it. The expected
  // file name still starts with the document's "a".
  extract_draft(*app).separate = true;
  // The parent folders are missing too, so the write of the first file already fails and the
  // notice names that file.
  answers.push_back(scripted_pickers::paths({(dir / "no" / "such" / "folder").string()}));
  pages_of(*app).extract_selection();
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_TRUE(notice().starts_with("Couldn't write a (page 1).pdf: ")) << notice();
  EXPECT_EQ(doc().info.pages.size(), 3u);
}

TEST_F(PageFiles, SplitWritesEveryPartIntoTheChosenFolder) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  std::string long_title(400, 'L');
  // The bookmarks sit at indexes 1, 3 and 4, so page 1 comes before the first of them and forms a
  // part of its own, named by its number.
  open(named_pdf("A", 5, {{"Intro", 1}, {"Intro", 3}, {long_title, 4}}), "book.pdf");
  const auto out = dir / "parts";
  std::filesystem::create_directory(out);
  struct Case {
    dialogs::SplitPlan plan;
    std::vector<std::pair<std::string, std::vector<std::string>>> files;
  };
  // The mode is left at its default, which splits after every `every` pages. Five pages in twos
  // leave a last part with one page, named "page 5" in the singular.
  dialogs::SplitPlan every2;
  every2.every = 2;
  dialogs::SplitPlan marks;
  marks.mode = dialogs::SplitMode::Bookmarks;
  dialogs::SplitPlan before;
  before.mode = dialogs::SplitMode::BeforeSelected;
  // A zero-based index: the cut falls before the fourth page and gives pages 1-3 and 4-5.
  before.before = {3};
  // Of 255 bytes, 7 go to "book - ", 4 to ".pdf" and 4 are kept free for " (2)". This leaves 240
  // letters and a name of 251 bytes, even though no second file needs the counter here.
  const std::string long_name = "book - " + std::string(255 - 7 - 4 - 4, 'L') + ".pdf";
  const Case cases[] = {
      {every2, {{"book (pages 1-2).pdf", {"A1", "A2"}}, {"book (pages 3-4).pdf", {"A3", "A4"}},
                {"book (page 5).pdf", {"A5"}}}},
      {marks, {{"book (page 1).pdf", {"A1"}}, {"book - Intro.pdf", {"A2", "A3"}},
               {"book - Intro (2).pdf", {"A4"}}, {long_name, {"A5"}}}},
      {before, {{"book (pages 1-3).pdf", {"A1", "A2", "A3"}}, {"book (pages 4-5).pdf", {"A4", "A5"}}}},
  };
  for (const Case& c : cases) {
    // The folder is emptied for each plan, as the count below would otherwise include the files of
    // the plan before.
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
    answers.push_back(scripted_pickers::paths({out.string()}));
    pages_of(*app).split_active(c.plan);
    file_dialogs_of(*app).take_file_dialog_results();
    EXPECT_EQ(asked.back().second.title, "Choose a folder for the split files");
    std::size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) (void)entry, ++written;
    // The count catches files that should not be there, which the comparison by name would miss.
    EXPECT_EQ(written, c.files.size()) << notice();
    for (const auto& [name, texts] : c.files) EXPECT_EQ(texts_of(out / name), texts) << name;
  }
  // By size: every part of a big limit is the whole document; a tiny one gives one page each.
  dialogs::SplitPlan size;
  size.mode = dialogs::SplitMode::FileSize;
  // No page fits into one byte, so a part that is too big with a single page is still written and
  // the split ends at one page per file.
  size.max_bytes = 1;
  std::filesystem::remove_all(out);
  std::filesystem::create_directory(out);
  answers.push_back(scripted_pickers::paths({out.string()}));
  pages_of(*app).split_active(size);
  file_dialogs_of(*app).take_file_dialog_results();
  EXPECT_EQ(notice(), "Wrote 5 files to " + out.string());
  EXPECT_EQ(texts_of(out / "book (page 3).pdf"), std::vector<std::string>{"A3"});
}

TEST_F(PageFiles, RotateChoosesPagesByRangeParityAndOrientation) {
  // Pages 1 and 5 are upright, 2 and 4 are wide, and page 3 is square to show which orientation a
  // square page belongs to.
  open(named_pdf("A", 5, {}, {{612, 792}, {792, 612}, {500, 500}, {792, 612}, {612, 792}}), "a.pdf");
  view().selected_pages = {2};
  ASSERT_TRUE(app->execute("page.rotate_dialog"));
  EXPECT_EQ(app->dialog, Dialog{"RotatePages"});
  auto& draft = rotate_draft(*app);
  EXPECT_EQ(draft.to, 5u);
  // Range 1 means the selected pages and is chosen because there is a selection. Below, 0 takes
  // all pages and 2 takes the pages from `from` to `to`.
  EXPECT_EQ(draft.range, 1u);
  struct Case {
    std::uint8_t range;
    std::uint64_t from, to;
    PageParity parity;
    PageOrientation orientation;
    std::vector<int> rotated;  // the page rotations after, or none when nothing matched
  };
  // A reversed range (5 to 3) matches nothing, and neither does page 2 with odd parity. The range
  // 0 to 9 is accepted on five pages. The square page 3 is turned as Portrait and left alone as
  // Landscape, as the last two cases show.
  const Case cases[] = {
      {0, 1, 1, PageParity::Even, PageOrientation::Any, {0, 90, 0, 90, 0}},
      {2, 5, 3, PageParity::All, PageOrientation::Any, {}},
      {2, 2, 2, PageParity::Odd, PageOrientation::Any, {}},
      {2, 0, 9, PageParity::All, PageOrientation::Portrait, {90, 0, 90, 0, 90}},
      {1, 1, 1, PageParity::All, PageOrientation::Landscape, {}},
      {1, 1, 1, PageParity::All, PageOrientation::Portrait, {0, 0, 90, 0, 0}},
  };
  for (const Case& c : cases) {
    draft.range = c.range;
    draft.from = c.from;
    draft.to = c.to;
    draft.parity = c.parity;
    draft.orientation = c.orientation;
    // Cleared so that the message of an earlier case can't satisfy the check in this one.
    app->notice.text.reset();
    const auto steps_before = doc().generation;
    pages_of(*app).rotate_with_draft();
    if (c.rotated.empty()) {
      EXPECT_EQ(notice(), "No pages match those choices");
      // An equal generation shows that a choice without matches makes no edit at all, not even an
      // empty undo step.
      EXPECT_EQ(doc().generation, steps_before);
      continue;
    }
    std::vector<int> rotations;
    for (const auto& page : doc().info.pages) rotations.push_back(page.rotation);
    EXPECT_EQ(rotations, c.rotated);
    // Takes the rotation back, so each case starts from pages at 0 degrees. The expected values
    // would otherwise add up.
    ASSERT_TRUE(app->session.undo(view().doc));
  }
}

TEST_F(PageFiles, WithoutADocumentInsertAndReplaceAskForOne) {
  pages_of(*app).insert_from_file_at(std::nullopt);
  EXPECT_EQ(notice(), "Open a document first");
  app->notice.text.reset();
  pages_of(*app).replace_pages_dialog();
  EXPECT_EQ(notice(), "Open a document first");
  // The refusal comes before the file dialog, so the user is not asked for a file that has nowhere
  // to go.
  EXPECT_TRUE(asked.empty());
  // Unlike the other two, this dialog opens without a document, with an empty name.
  pages_of(*app).open_extract_dialog();
  EXPECT_EQ(app->dialog, Dialog{"Extract"});
  EXPECT_EQ(extract_draft(*app).name, "");
}

// ---- The page clipboard ----

// The labels of the active document's undo steps, oldest first.
std::vector<std::string> undo_labels(FoliumApp& app, folium_engine::DocId id) {
  std::vector<std::string> out;
  // The document must still be open, as the lookup is dereferenced unchecked.
  for (const auto& step : app.session.get(id)->editor->undo) out.emplace_back(step.label.text());
  return out;
}

TEST_F(PageFiles, CopyAndCutTakeThePageSetAndSayHowManyPages) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  struct Case {
    std::string_view command;
    std::vector<std::uint64_t> selected;
    std::uint64_t current;
    std::string notice;
    std::vector<std::size_t> clip;
    std::vector<std::string> texts;
  };
  // The clip holds zero-based indexes in page order, whatever the order of selection: {4, 0} is
  // kept as {0, 4}. With a selection the current page plays no part.
  const Case cases[] = {
      // No selection: the current page.
      {"page.copy", {}, 2, "Copied 1 page", {2}, {"A1", "A2", "A3", "A4", "A5"}},
      {"page.copy", {4, 0}, 1, "Copied 2 pages", {0, 4}, {"A1", "A2", "A3", "A4", "A5"}},
      {"page.cut", {3, 1, 2}, 0, "Cut 3 pages", {1, 2, 3}, {"A1", "A5"}},
      {"page.cut", {}, 4, "Cut 1 page", {4}, {"A1", "A2", "A3", "A4"}},
      // Every page may be copied, never cut.
      {"page.copy", {0, 1, 2, 3, 4}, 0, "Copied 5 pages", {0, 1, 2, 3, 4},
       {"A1", "A2", "A3", "A4", "A5"}},
  };
  for (const Case& c : cases) {
    open(named_pdf("A", 5), "a.pdf");
    view().selected_pages = c.selected;
    view().page = c.current;
    ASSERT_TRUE(app->execute(c.command)) << c.command;
    EXPECT_EQ(notice(), c.notice);
    const auto& clip = pages_of(*app).clip();
    ASSERT_TRUE(clip) << c.notice;
    EXPECT_EQ(clip->pages, c.clip) << c.notice;
    EXPECT_EQ(clip->source_name, "a.pdf");
    // The clip remembers the document it came from as well as its name. After a cut that document
    // stays open with fewer pages.
    EXPECT_EQ(clip->source, view().doc);
    EXPECT_EQ(page_texts(), c.texts) << c.notice;
    if (c.command == "page.cut") {
      // The cut is one undo step, and undoing it gives every page back.
      EXPECT_EQ(undo_labels(*app, view().doc).size(), 1u);
      ASSERT_TRUE(app->session.undo(view().doc));
      EXPECT_EQ(doc().info.pages.size(), 5u);
    }
  }
}

// Copied pages with no document to go into, or a new PDF asked of the system clipboard that
// holds nothing: the notice says where the pages are and how they are pasted.
TEST_F(PageFiles, CopiedPagesAreNamedWhereTheyCannotGoYet) {
  const std::string waiting =
      "The copied pages are on the page clipboard: open a document and paste them there with "
      "Ctrl+V";
  // A clipboard with nothing but a space counts as empty, so the first message is about the system
  // clipboard.
  app->shell.paste_text = [] { return std::string(" "); };
  open(named_pdf("A", 2), "a.pdf");
  opener_of(*app).create_from_clipboard();
  EXPECT_EQ(notice(), "The clipboard has no image or text");
  ASSERT_TRUE(app->execute("page.copy"));
  // The system clipboard is unchanged. The copied pages alone make the difference between this
  // notice and the one before.
  opener_of(*app).create_from_clipboard();
  EXPECT_EQ(notice(), waiting);
  closing_of(*app).close_tab(0);
  ASSERT_TRUE(app->tabs.empty());
  app->notice.text.reset();
  (void)app->execute("page.paste");
  EXPECT_EQ(notice(), waiting);
  // Another command on Home still asks for a document.
  app->notice.text.reset();
  (void)app->execute("page.rotate");
  EXPECT_EQ(notice(), "Open a document first");
}

TEST_F(PageFiles, CuttingEveryPageIsRefusedAndLeavesTheClipAsItWas) {
  open(named_pdf("A", 3), "a.pdf");
  // The earlier copy of index 1 is the clip that the refused cut must not replace.
  view().page = 1;
  ASSERT_TRUE(app->execute("page.copy"));
  view().selected_pages = {0, 1, 2};
  // The command still reports that it ran. The refusal shows in the notice, the clip and the page
  // count.
  ASSERT_TRUE(app->execute("page.cut"));
  EXPECT_EQ(notice(), "A document needs at least one page: copy instead");
  ASSERT_TRUE(pages_of(*app).clip());
  EXPECT_EQ(pages_of(*app).clip()->pages, std::vector<std::size_t>{1});
  EXPECT_EQ(doc().info.pages.size(), 3u);
  EXPECT_TRUE(undo_labels(*app, view().doc).empty());
}

TEST_F(PageFiles, PastingGivesThePagesAsCopiedAfterThePageSetEachTimeAndSelectsThem) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  open(named_pdf("A", 4), "a.pdf");
  const auto id = view().doc;
  ASSERT_TRUE(app->execute("page.paste"));
  EXPECT_EQ(notice(), "Copy or cut pages first");
  EXPECT_EQ(doc().info.pages.size(), 4u);
  view().selected_pages = {0, 1};
  ASSERT_TRUE(app->execute("page.copy"));
  // The copied pages go from the document after the copy: the clip still has them.
  ASSERT_TRUE(app->execute("page.delete"));
  // With A1 and A2 gone from the document, the paste below can only take them from the clip.
  EXPECT_EQ(page_texts(), (std::vector<std::string>{"A3", "A4"}));
  view().selected_pages.clear();
  // Without a selection the paste goes after the current page, A3, and so lands at indexes 1 and
  // 2.
  view().page = 0;
  ASSERT_TRUE(app->execute("page.paste"));
  EXPECT_EQ(page_texts(), (std::vector<std::string>{"A3", "A1", "A2", "A4"}));
  EXPECT_EQ(view().selected_pages, (std::vector<std::uint64_t>{1, 2}));
  // The step is named after the document that the pages were copied from.
  EXPECT_EQ(undo_labels(*app, id).back(), "Insert pages from a.pdf");
  // Again: after the largest selected page, selected in their turn.
  ASSERT_TRUE(app->execute("page.paste"));
  // The first paste left indexes 1 and 2 selected, so the second goes in after index 2 and selects
  // 3 and 4.
  EXPECT_EQ(page_texts(), (std::vector<std::string>{"A3", "A1", "A2", "A1", "A2", "A4"}));
  EXPECT_EQ(view().selected_pages, (std::vector<std::uint64_t>{3, 4}));

  // Into another document, after the source was closed: from the clip's own bytes.
  const auto shared = pages_of(*app).clip()->bytes;
  closing_of(*app).close_tab(*app->active_document());
  open(named_pdf("B", 1), "b.pdf");
  ASSERT_TRUE(app->execute("page.paste"));
  EXPECT_EQ(page_texts(), (std::vector<std::string>{"B1", "A1", "A2"}));
  EXPECT_EQ(view().selected_pages, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(pages_of(*app).clip()->bytes.get(), shared.get()) << "the bytes are shared, not copied";
}

TEST_F(PageFiles, AFailedPasteSelectsNothingAndKeepsTheClip) {
  open(named_pdf("A", 2), "a.pdf");
  ASSERT_TRUE(app->execute("page.copy"));
  open(named_pdf("B", 2), "b.pdf");
  view().selected_pages.clear();
  view().page = 1;
  // The fault is set after the copy and after b.pdf is open, so both of those run normally and the
  // paste is the step that meets it.
  app->session.faults.open_store = [](folium_engine::Buffer, const std::optional<std::string>&,
                                      std::uint64_t)
      -> std::expected<folium_engine::Store, folium_cos::CosError> {
    // It throws instead of returning an error value, so the paste has to turn an exception into a
    // notice too.
    throw std::runtime_error("boom");
  };
  ASSERT_TRUE(app->execute("page.paste"));
  EXPECT_TRUE(notice().starts_with("Insert pages from a.pdf failed")) << notice();
  // Neither the selection nor the current page has moved, and with the clip kept the paste can be
  // tried again.
  EXPECT_TRUE(view().selected_pages.empty());
  EXPECT_EQ(view().page, 1u);
  EXPECT_EQ(doc().info.pages.size(), 2u);
  EXPECT_TRUE(pages_of(*app).clip());
}

TEST_F(PageFiles, PagesPastedBackIntoTheirDocumentKeepTheirFieldNames) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  open(named_pdf("A", 1, {}, {}, "Name"), "a.pdf");
  ASSERT_TRUE(app->execute("page.copy"));
  ASSERT_TRUE(app->execute("page.paste"));
  ASSERT_EQ(doc().info.pages.size(), 2u);
  const auto saved = saved_as("pasted.pdf");
  ASSERT_TRUE(saved);
  const auto json = acroform_json(*saved);
  // Both widgets answer to the one name, as a duplicated page's do.
  const auto first = json.find("\"fullname\": \"Name\"");
  ASSERT_NE(first, std::string::npos) << json;
  // A second match with the closing quote means the pasted field has exactly the same name. A file
  // inserted from disk with a clashing field gets a new name instead.
  EXPECT_NE(json.find("\"fullname\": \"Name\"", first + 10), std::string::npos) << json;
}

}  // namespace page_operations_tests
