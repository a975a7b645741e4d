// The page reads (fields, marks, added items, links, signatures) an open leaves for later: the
// open returns before them, what they give is what the open would have read itself, what
// needs them waits for them, and a document that goes away stops them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "folium/engine/actions.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/job_open.hpp"
#include "helpers.hpp"
#include "first_page.hpp"
#include "qpdf_page.hpp"
#include "folium/sign/pdf.hpp"

namespace folium_engine::test {
namespace {

using folium_render::OpenError;

// The open the window makes: the first page drawable when it returns, the page reads after.
std::expected<DocId, OpenError> open_later(Session& s, const std::string& name, Buffer bytes) {
  PreparedOpen prepared = s.prepare_open(name, "/tmp/" + name, std::nullopt);
  prepared.reads_later = true;
  return s.adopt(prepared.run(std::move(bytes)));
}

// The open that reads the pages before it returns, which the reads left for later must equal.
std::expected<DocId, OpenError> open_at_once(Session& s, const std::string& name, Buffer bytes) {
  return s.adopt(s.prepare_open(name, "/tmp/" + name, std::nullopt).run(std::move(bytes)));
}

// `pages` pages sharing one content stream, each with a link to the next page. With
// `unlisted_fields`, a form whose field list leaves out the two fields the first page's
// annotations hold: the open adopts them and notes the repair.
std::string linked_pages_for_reads(int pages, bool unlisted_fields = false) {
  std::vector<std::string> objects{
      unlisted_fields ? "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] >> >>"
                      : "<< /Type /Catalog /Pages 2 0 R >>",
      ""};
  const int widgets = 4 + 2 * pages;
  const std::string content = "BT /F1 12 Tf 72 720 Td (Page) Tj ET";
  objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                    "\nendstream");
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    const int page = 4 + 2 * i;
    const int next = i + 1 < pages ? page + 2 : 4;
    kids += std::to_string(page) + " 0 R ";
    const std::string fields = unlisted_fields && i == 0
                                   ? " " + std::to_string(widgets) + " 0 R " +
                                         std::to_string(widgets + 1) + " 0 R"
                                   : "";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 3 0 R "
                      "/Annots [" + std::to_string(page + 1) + " 0 R" + fields + "] >>");
    objects.push_back("<< /Type /Annot /Subtype /Link /Rect [72 72 144 96] /Dest [" +
                      std::to_string(next) + " 0 R /Fit] >>");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
  if (unlisted_fields)
    for (const char* name : {"one", "two"})
      objects.push_back(std::string("<< /Type /Annot /Subtype /Widget /FT /Tx /T (") + name +
                        ") /Rect [72 600 272 620] /P 4 0 R >>");
  return folium_testing::write_pdf(objects, 1);
}

// The pages of the long document whose reads a test holds back while it works on it.
constexpr int LONG_PAGES = 50000;

// The long document opened with its later reads still to come and every page listed;
// nothing, after saying why, when it did not open so.
std::optional<DocId> open_long(Session& s) {
  auto id = open_later(s, "long.pdf", buffer_of(linked_pages_for_reads(LONG_PAGES)));
  EXPECT_TRUE(id) << id.error().message();
  if (!id) return std::nullopt;
  const std::size_t pages = s.get(*id)->info.pages.size();
  EXPECT_EQ(pages, std::size_t{LONG_PAGES});
  if (pages != std::size_t{LONG_PAGES}) return std::nullopt;
  return *id;
}

// The reads two documents hold, compared field by field.
void expect_same_reads(const Document& whole, const Document& later) {
  ASSERT_TRUE(whole.fields && later.fields);
  EXPECT_EQ(*whole.fields, *later.fields);
  EXPECT_EQ(whole.marks, later.marks);
  EXPECT_EQ(whole.added, later.added);
  EXPECT_EQ(whole.links, later.links);
  ASSERT_TRUE(whole.signatures && later.signatures);
  ASSERT_EQ(whole.signatures->size(), later.signatures->size());
  for (std::size_t i = 0; i < whole.signatures->size(); ++i) {
    const auto& a = (*whole.signatures)[i];
    const auto& b = (*later.signatures)[i];
    SCOPED_TRACE(a.field_name);
    EXPECT_EQ(a.field_name, b.field_name);
    EXPECT_EQ(a.page, b.page);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.is_signed, b.is_signed);
    EXPECT_EQ(a.certified, b.certified);
    EXPECT_EQ(a.verdict, b.verdict);
    EXPECT_EQ(a.signer_name, b.signer_name);
    EXPECT_EQ(a.revisions, b.revisions);
    EXPECT_EQ(a.signed_length, b.signed_length);
    EXPECT_EQ(a.details.size(), b.details.size());
  }
  EXPECT_EQ(whole.info, later.info);
  EXPECT_EQ(whole.editor.has_value(), later.editor.has_value());
  EXPECT_EQ(whole.edit_error, later.edit_error);
  EXPECT_EQ(whole.repair_log(), later.repair_log());
  EXPECT_EQ(whole.warnings, later.warnings);
}

// The same bytes opened whole beside `later` and, once both have listed their fonts, the two
// documents' reads compared; the whole one, or null after saying why it did not open.
const Document* expect_reads_as_whole(Session& s, const Buffer& bytes, Document& later) {
  auto whole = open_at_once(s, "whole.pdf", bytes);
  EXPECT_TRUE(whole) << whole.error().message();
  if (!whole) return nullptr;
  Document& a = *s.get_mut(*whole);
  (void)s.fonts(a);
  (void)s.fonts(later);
  expect_same_reads(a, later);
  return &a;
}

// A rectangle comment saying `text` on page `page` (0-based).
Edit::AddAnnotation comment_at(std::uint32_t page, const char* text) {
  folium_annot::NewAnnotation box;
  box.contents = text;
  box.shape = folium_annot::shapes::Rectangle{{100, 100, 200, 200}};
  box.page = page;
  return Edit::AddAnnotation{box};
}

// The first page of `doc` is drawn, and the reads it left for later are still to come.
void expect_first_page_drawn_before_reads(Session& s, Document& doc) {
  const auto drawn = first_page_drawn(doc);
  ASSERT_TRUE(drawn);
  EXPECT_FALSE(drawn->error) << *drawn->error;
  EXPECT_FALSE(drawn->pixels.empty());
  EXPECT_FALSE(s.settle_reads(doc));
}

// The long document of `pages` pages saved as `saved` holds the comment "far down" on page
// 40,000, after that page's link, where qpdf finds it.
void expect_far_comment_saved(const std::string& saved, std::size_t pages) {
  const QpdfComment comment = qpdf_comment(saved, 39999, 1);
  const QpdfPage& page = comment.page;
  ASSERT_EQ(page.problem, "");
  ASSERT_EQ(page.page_count, pages);
  ASSERT_GE(page.annots.size(), 2u);
  EXPECT_NE(comment.object.find("/Contents (far down)"), std::string::npos) << comment.object;
  EXPECT_NE(comment.object.find("/Subtype /Square"), std::string::npos) << comment.object;
}

// Every file of the outside corpus: the reads left for later are those the open makes itself,
// and so is everything else the document holds once they are in.
TEST(LaterReads, ReadsLeftForLaterAreTheOpensOwnOverTheCorpus) {
  const auto dir = folium_testing::corpus_dir();
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::ranges::sort(files);
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::size_t left = 0;
  std::size_t parts_left = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    const Buffer bytes = buffer_of(folium_testing::read_file(path));
    Session s;
    auto whole = open_at_once(s, "whole.pdf", bytes);
    auto later = open_later(s, "whole.pdf", bytes);
    ASSERT_EQ(whole.has_value(), later.has_value());
    if (!whole) {
      EXPECT_EQ(whole.error().kind(), later.error().kind());
      EXPECT_EQ(whole.error().message(), later.error().message());
      continue;
    }
    Document& a = *s.get_mut(*whole);
    Document& b = *s.get_mut(*later);
    EXPECT_FALSE(a.later_reads.pending());
    // Every editable file without XFA that is drawn from its own bytes leaves them for later.
    const bool leaves = b.editor && !b.info.xfa && !b.drawn_from_rewrite;
    EXPECT_EQ(b.later_reads.pending(), leaves);
    left += leaves ? 1 : 0;
    EXPECT_FALSE(a.later_parts.pending());
    parts_left += b.later_parts.pending() ? 1 : 0;
    s.await_reads(b);
    EXPECT_FALSE(b.later_reads.pending());
    (void)s.fonts(a);
    (void)s.fonts(b);
    expect_same_reads(a, b);
  }
  EXPECT_GT(left, files.size() / 2);
  // The plain files leave the summary's comments, links and attachments for later too.
  EXPECT_GT(parts_left, 0u);
}

// What the open leaves for later, and what every reader gives without it, on small files the
// readers have something to say about: links, fields the form's list omits, a failing reader.
TEST(LaterReads, ReadsLeftForLaterEqualTheOpensOwn) {
  struct Case {
    const char* name;
    std::function<void(Faults&)> change;
    bool editable = true;
    bool unlisted_fields = false;
  };
  const Case cases[] = {
      {"links", [](Faults&) {}},
      {"fields only the annotations list", [](Faults&) {}, true, true},
      {"a reader that fails",
       [](Faults& f) {
         f.read_gate = [](const ReadAsk& ask) -> std::optional<OpenError> {
           if (ask.kind != ReadKind::Links) return std::nullopt;
           return OpenError::of(OpenError::Kind::NotAPdf);
         };
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    c.change(s.faults);
    const Buffer bytes = buffer_of(linked_pages_for_reads(3, c.unlisted_fields));
    auto later = open_later(s, "later.pdf", bytes);
    ASSERT_TRUE(later) << later.error().message();
    Document& b = *s.get_mut(*later);
    s.await_reads(b);
    ASSERT_TRUE(b.fields && b.signatures);
    EXPECT_EQ(b.editor.has_value(), c.editable);
    if (!c.editable) {
      // The open itself fails as the reader does; the document opened before it failed stays
      // readable, not editable.
      EXPECT_FALSE(open_at_once(s, "whole.pdf", bytes));
      EXPECT_TRUE(b.fields->empty());
      EXPECT_TRUE(b.links.empty());
      EXPECT_TRUE(b.edit_error.has_value());
      continue;
    }
    ASSERT_TRUE(expect_reads_as_whole(s, bytes, b));
    EXPECT_EQ(b.links.size(), 3u);
    EXPECT_EQ(b.fields->size(), c.unlisted_fields ? 2u : 0u);
  }
}

// The one-call open holds the page reads and the summary's parts back: the open and a page
// count read no link, signature or part; the first look-up of the document reads them then, and
// gives what an open that reads them at once gives. A reader that fails leaves the document
// readable and not editable, as the window's open does.
TEST(LaterReads, TheOneCallOpenReadsThePagesOnlyWhenTheDocumentIsLookedUp) {
  struct Case {
    const char* name;
    bool unlisted_fields = false;
    bool failing_links = false;
  };
  const Case cases[] = {
      {"links"},
      {"fields only the annotations list", true},
      {"a reader that fails", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct Counts {
      std::atomic<int> links{0}, signatures{0}, parts{0};
    };
    auto counts = std::make_shared<Counts>();
    Session s;
    s.faults.read_gate = [counts, failing = c.failing_links](
                             const ReadAsk& ask) -> std::optional<OpenError> {
      if (ask.kind == ReadKind::Links) ++counts->links;
      if (ask.kind == ReadKind::Signatures) ++counts->signatures;
      if (ask.kind == ReadKind::Parts && !ask.ended) ++counts->parts;
      if (failing && ask.kind == ReadKind::Links) return OpenError::of(OpenError::Kind::NotAPdf);
      return std::nullopt;
    };
    const Buffer bytes = buffer_of(linked_pages_for_reads(3, c.unlisted_fields));
    auto id = s.open("held.pdf", "/tmp/held.pdf", bytes, std::nullopt);
    ASSERT_TRUE(id) << id.error().message();
    EXPECT_EQ(page_count(s, *id), std::optional<std::size_t>(3));
    const Document& held = *s.documents().begin();
    EXPECT_TRUE(held.later_reads.pending());
    EXPECT_TRUE(held.later_parts.pending());
    EXPECT_EQ(held.fields, nullptr);
    EXPECT_EQ(counts->links.load(), 0);
    EXPECT_EQ(counts->signatures.load(), 0);
    EXPECT_EQ(counts->parts.load(), 0);

    Document& doc = *s.get_mut(*id);
    EXPECT_FALSE(doc.reads_pending());
    EXPECT_EQ(counts->links.load(), 1);
    EXPECT_EQ(counts->parts.load(), 1);
    ASSERT_TRUE(doc.fields && doc.signatures);
    if (c.failing_links) {
      EXPECT_FALSE(doc.editor.has_value());
      EXPECT_TRUE(doc.fields->empty());
      EXPECT_TRUE(doc.edit_error.has_value());
      continue;
    }
    EXPECT_EQ(counts->signatures.load(), 1);
    EXPECT_EQ(doc.links.size(), 3u);
    EXPECT_EQ(doc.fields->size(), c.unlisted_fields ? 2u : 0u);
    Session other;
    auto whole = open_at_once(other, "held.pdf", bytes);
    ASSERT_TRUE(whole) << whole.error().message();
    Document& a = *other.get_mut(*whole);
    (void)other.fonts(a);
    (void)s.fonts(doc);
    expect_same_reads(a, doc);
  }
}

// Holds a reader of the page reads until the test lets it go, and says when it was reached.
struct ReadsGate {
  std::atomic<bool> was_reached{false};
  std::promise<void> reached;
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
};

// A read gate under which the link read waits at `gate` and the signature reads are counted;
// every other read goes to `then`, when given.
ReadGate links_held_at(const std::shared_ptr<ReadsGate>& gate,
                       const std::shared_ptr<std::atomic<int>>& signature_reads,
                       ReadGate then = nullptr) {
  return [gate, signature_reads, then](const ReadAsk& ask) -> std::optional<OpenError> {
    if (ask.kind == ReadKind::Links) {
      // The refresh after an edit reads the links again, past the gate.
      if (!gate->was_reached.exchange(true)) gate->reached.set_value();
      gate->opened.wait();
    } else if (ask.kind == ReadKind::Signatures) {
      ++*signature_reads;
    } else if (then) {
      return then(ask);
    }
    return std::nullopt;
  };
}

// A session whose link read waits at `gate` and whose signature reads are counted.
Session gated_session(const std::shared_ptr<ReadsGate>& gate,
                      const std::shared_ptr<std::atomic<int>>& signature_reads) {
  Session s;
  s.faults.read_gate = links_held_at(gate, signature_reads);
  return s;
}

TEST(LaterReads, ALongDocumentIsDrawnBeforeItsReadsAndACommentGoesInBeforeThem) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  auto gate = std::make_shared<ReadsGate>();
  auto signature_reads = std::make_shared<std::atomic<int>>(0);
  Session s = gated_session(gate, signature_reads);
  // Saves at one date write the same bytes.
  s.clock = [] { return std::int64_t{1767225600}; };
  const auto id = open_long(s);
  ASSERT_TRUE(id);
  Document& doc = *s.get_mut(*id);
  // The open returned with the links still to come: the reads are not in.
  gate->reached.get_future().wait();
  EXPECT_TRUE(doc.later_reads.pending());
  EXPECT_FALSE(doc.fields);
  EXPECT_FALSE(doc.signatures);
  EXPECT_TRUE(doc.links.empty());
  EXPECT_EQ(signature_reads->load(), 0);

  // The first page is drawn while they are read.
  expect_first_page_drawn_before_reads(s, doc);
  EXPECT_TRUE(doc.later_reads.pending());

  // A comment on page 40,000 at once: the edit goes in while the reads are still held, and
  // its incremental save is written before they end.
  ASSERT_TRUE(s.apply(*id, comment_at(39999, "far down")));
  EXPECT_TRUE(doc.later_reads.pending());
  EXPECT_TRUE(doc.modified);
  auto saved = s.save_bytes(*id);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(doc.later_reads.pending());
  EXPECT_EQ(signature_reads->load(), 0);
  gate->open.set_value();
  s.await_reads(doc);
  EXPECT_FALSE(doc.later_reads.pending());
  ASSERT_TRUE(doc.fields);
  ASSERT_TRUE(doc.signatures);
  EXPECT_EQ(doc.links.size(), std::size_t{LONG_PAGES});
  // Once the reads are in, the summary lists the comment once; saving again writes the same.
  ASSERT_EQ(doc.info.annotations.size(), 1u);
  EXPECT_EQ(doc.info.annotations[0].page, 39999u);
  auto again = s.save_bytes(*id);
  ASSERT_TRUE(again);
  EXPECT_TRUE(text_of(*again) == text_of(*saved));
  // The page's link first, the new comment after it.
  expect_far_comment_saved(text_of(*saved), LONG_PAGES);
  // Undo takes it out again.
  ASSERT_TRUE(s.undo(*id));
  EXPECT_TRUE(doc.info.annotations.empty());
  EXPECT_FALSE(doc.modified);
}

TEST(LaterReads, ClosingTheDocumentStopsItsReadsWithoutWaitingForThem) {
  auto gate = std::make_shared<ReadsGate>();
  auto signature_reads = std::make_shared<std::atomic<int>>(0);
  std::weak_ptr<ReadsGate> held = gate;
  Session s = gated_session(gate, signature_reads);
  auto id = open_later(s, "closed.pdf", buffer_of(linked_pages_for_reads(20)));
  ASSERT_TRUE(id) << id.error().message();
  gate->reached.get_future().wait();
  ASSERT_TRUE(s.get(*id)->later_reads.pending());
  // Closing returns while the reading is held inside a reader.
  s.close(*id);
  EXPECT_EQ(s.get(*id), nullptr);
  EXPECT_FALSE(s.any_reads_pending());
  // Only the reading still holds the gate once the session's readers are gone; it lets it go
  // when it ends.
  s.faults = Faults::defaults();
  auto opened = std::move(gate->open);
  gate.reset();
  opened.set_value();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!held.expired() && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  ASSERT_TRUE(held.expired());
  // It ended at the reader it was in: the signatures were never read.
  EXPECT_EQ(signature_reads->load(), 0);
}


// What became of the readings of a summary's comments, links and attachments and of its font
// list that an open left for later, as a test that holds them sees them.
struct HeldParts {
  std::promise<void> open;
  std::shared_future<void> opened = open.get_future().share();
  std::promise<void> reached;
  std::atomic<bool> was_reached{false};
  // The font list's reading, held the same way: a test that closes the document once both
  // have begun knows each was asked to stop rather than never started.
  std::promise<void> fonts_reached;
  std::atomic<bool> fonts_were_reached{false};
  std::atomic<int> parts_given{0};
  std::atomic<int> parts_ended{0};
  std::atomic<int> fonts_given{0};
  std::atomic<int> fonts_ended{0};
};

// A read gate under which the summary's parts and font list, when left for later, wait for
// `held` to open before they are read, and say how they ended.
ReadGate parts_gate(const std::shared_ptr<HeldParts>& held) {
  return [held](const ReadAsk& ask) -> std::optional<OpenError> {
    const bool parts = ask.kind == ReadKind::Parts;
    if (!parts && ask.kind != ReadKind::Fonts) return std::nullopt;
    if (ask.ended) {
      if (ask.gave) ++(parts ? held->parts_given : held->fonts_given);
      ++(parts ? held->parts_ended : held->fonts_ended);
      return std::nullopt;
    }
    if (parts && !held->was_reached.exchange(true)) held->reached.set_value();
    if (!parts && !held->fonts_were_reached.exchange(true)) held->fonts_reached.set_value();
    held->opened.wait();
    return std::nullopt;
  };
}

// A session whose summary's parts, when left for later, wait for `held` to open before they
// are read, and whose readings say how they ended.
Session parts_held_at(const std::shared_ptr<HeldParts>& held) {
  Session s;
  s.faults.read_gate = parts_gate(held);
  return s;
}

// Files whose comments, links and attachments say something: they are not in the summary the
// open returns, and once in they are what the whole open reads.
TEST(LaterReads, TheSummarysPartsLeftForLaterAreTheOpensOwn) {
  const auto stream = [](const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
  };
  struct Case {
    const char* name;
    std::vector<std::string> objects;
    std::size_t comments = 0;
    std::size_t links = 0;
    std::vector<std::string> attachments;
    bool javascript = false;
  };
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] ";
  const Case cases[] = {
      {"nothing to say",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        page + ">>"}},
      {"comments on two pages, a reply and one above another",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        page + "/Annots [5 0 R 6 0 R] >>", page + "/Annots [7 0 R] >>",
        "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (low) /NM (a) >>",
        "<< /Type /Annot /Subtype /Square /Rect [10 500 90 600] /Contents (high) /T (Ann) >>",
        "<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /IRT 5 0 R /Contents (re) >>"},
       3},
      {"links, one running a script",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        page + "/Annots [4 0 R 5 0 R] >>",
        "<< /Type /Annot /Subtype /Link /Rect [0 0 50 50] /Dest [3 0 R /Fit] >>",
        "<< /Type /Annot /Subtype /Link /Rect [60 0 90 50] /A << /S /JavaScript /JS (1) >> >>"},
       0, 2, {}, true},
      {"a file on the page before the named ones",
       {"<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(z) 5 0 R (a) 7 0 R] "
        ">> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page + "/Annots [4 0 R] >>",
        "<< /Type /Annot /Subtype /FileAttachment /Rect [10 10 30 30] /FS 8 0 R >>",
        "<< /Type /Filespec /F (zed.txt) /EF << /F 6 0 R >> >>",
        stream("/Type /EmbeddedFile", "zed"), "<< /Type /Filespec /F (ay.txt) >>",
        "<< /Type /Filespec /F (on-page.doc) >>"},
       1, 0, {"on-page.doc", "zed.txt", "ay.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto held = std::make_shared<HeldParts>();
    Session s = parts_held_at(held);
    const Buffer bytes = buffer_of(folium_testing::write_pdf(c.objects, 1));
    auto later = open_later(s, "later.pdf", bytes);
    ASSERT_TRUE(later) << later.error().message();
    Document& b = *s.get_mut(*later);
    ASSERT_TRUE(b.later_parts.pending());
    EXPECT_TRUE(b.info.annotations.empty());
    EXPECT_TRUE(b.info.links.empty());
    EXPECT_TRUE(b.info.attachments.empty());
    EXPECT_FALSE(s.settle_reads(b));
    held->open.set_value();
    s.await_reads(b);
    EXPECT_FALSE(b.reads_pending());
    EXPECT_EQ(held->parts_given.load(), 1);

    const Document* a = expect_reads_as_whole(s, bytes, b);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->later_parts.pending());
    EXPECT_EQ(b.info.annotations.size(), c.comments);
    EXPECT_EQ(b.info.links.size(), c.links);
    std::vector<std::string> names;
    for (const auto& f : b.info.attachments) names.push_back(f.name);
    EXPECT_EQ(names, c.attachments);
    EXPECT_EQ(b.info.javascript, c.javascript);
  }
}

// 50,000 pages with a link each: the first page is drawn while the summary's parts are still
// held, and a comment added at once on page 40,000 goes in before them, is listed with them
// and is saved where qpdf finds it.
TEST(LaterReads, ALongDocumentIsDrawnBeforeItsSummarysPartsAndACommentGoesInBeforeThem) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  auto held = std::make_shared<HeldParts>();
  Session s = parts_held_at(held);
  const auto id = open_long(s);
  ASSERT_TRUE(id);
  Document& doc = *s.get_mut(*id);
  held->reached.get_future().wait();
  EXPECT_TRUE(doc.later_parts.pending());
  EXPECT_TRUE(doc.info.links.empty());

  expect_first_page_drawn_before_reads(s, doc);
  EXPECT_TRUE(doc.later_parts.pending());
  EXPECT_EQ(held->parts_ended.load(), 0);

  ASSERT_TRUE(s.apply(*id, comment_at(39999, "far down")));
  EXPECT_TRUE(doc.later_parts.pending());
  EXPECT_EQ(held->parts_ended.load(), 0);
  held->open.set_value();
  s.await_reads(doc);
  EXPECT_FALSE(doc.reads_pending());
  EXPECT_EQ(held->parts_given.load(), 1);
  EXPECT_EQ(doc.info.links.size(), std::size_t{LONG_PAGES});
  ASSERT_EQ(doc.info.annotations.size(), 1u);
  EXPECT_EQ(doc.info.annotations[0].page, 39999u);
  EXPECT_EQ(doc.info.annotations[0].contents, std::optional<std::string>("far down"));
  auto saved = s.save_bytes(*id);
  ASSERT_TRUE(saved);
  expect_far_comment_saved(text_of(*saved), LONG_PAGES);
}

// Comment edits made while the page reads and the summary's parts are both held end as the
// same edits made once they are in: the lists, the summary, the repair notes and the undo
// steps; and so does undoing them.
TEST(LaterReads, CommentsMadeBeforeTheReadsEndAsCommentsMadeAfterThem) {
  struct Case {
    const char* name;
    bool unlisted_fields = false;
  };
  const Case cases[] = {
      {"links on every page"},
      {"fields only the annotations list", true},
  };
  // The annotations' unique names are drawn at random.
  const auto unnamed = [](Document& doc) {
    for (auto& a : doc.info.annotations) a.name.reset();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Buffer bytes = buffer_of(linked_pages_for_reads(3, c.unlisted_fields));
    auto gate = std::make_shared<ReadsGate>();
    auto signature_reads = std::make_shared<std::atomic<int>>(0);
    auto held = std::make_shared<HeldParts>();
    Session before = parts_held_at(held);
    before.faults.read_gate = links_held_at(gate, signature_reads, parts_gate(held));
    Session after;
    for (Session* s : {&before, &after}) s->clock = [] { return std::int64_t{1767225600}; };
    auto b_id = open_later(before, "comments.pdf", bytes);
    auto a_id = open_later(after, "comments.pdf", bytes);
    ASSERT_TRUE(b_id && a_id);
    Document& b = *before.get_mut(*b_id);
    Document& a = *after.get_mut(*a_id);
    after.await_reads(a);
    gate->reached.get_future().wait();
    held->reached.get_future().wait();
    for (const auto& [page, text] : {std::pair{0u, "first"}, std::pair{2u, "last"},
                                     std::pair{0u, "again"}}) {
      ASSERT_TRUE(after.apply(*a_id, comment_at(page, text)));
      ASSERT_TRUE(before.apply(*b_id, comment_at(page, text)));
    }
    // All three went in with the reads still held.
    EXPECT_TRUE(b.later_reads.pending());
    EXPECT_TRUE(b.later_parts.pending());
    EXPECT_EQ(signature_reads->load(), 0);
    EXPECT_EQ(held->parts_ended.load(), 0);
    EXPECT_FALSE(before.settle_reads(b));
    gate->open.set_value();
    held->open.set_value();
    before.await_reads(b);
    EXPECT_EQ(held->parts_given.load(), 1);
    (void)after.fonts(a);
    (void)before.fonts(b);
    unnamed(a);
    unnamed(b);
    expect_same_reads(a, b);
    EXPECT_EQ(b.info.annotations.size(), 3u);
    ASSERT_TRUE(b.editor && a.editor);
    ASSERT_EQ(b.editor->undo.size(), a.editor->undo.size());
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE(step);
      ASSERT_TRUE(after.undo(*a_id));
      ASSERT_TRUE(before.undo(*b_id));
      unnamed(a);
      unnamed(b);
      expect_same_reads(a, b);
    }
    EXPECT_TRUE(b.info.annotations.empty());
  }
}

// A document closed while its summary's parts and its font list are held: closing does not
// wait, and once let go each reading stops at once, giving nothing.
TEST(LaterReads, ClosingTheDocumentStopsItsSummarysPartsBeforeTheyAreRead) {
  auto held = std::make_shared<HeldParts>();
  Session s = parts_held_at(held);
  auto id = open_later(s, "closed.pdf", buffer_of(linked_pages_for_reads(2000)));
  ASSERT_TRUE(id) << id.error().message();
  held->reached.get_future().wait();
  held->fonts_reached.get_future().wait();
  ASSERT_TRUE(s.get(*id)->later_parts.pending());
  s.close(*id);
  EXPECT_EQ(s.get(*id), nullptr);
  EXPECT_FALSE(s.any_reads_pending());
  held->open.set_value();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while ((held->parts_ended.load() == 0 || held->fonts_ended.load() == 0) &&
         std::chrono::steady_clock::now() < give_up)
    std::this_thread::yield();
  EXPECT_EQ(held->parts_ended.load(), 1);
  EXPECT_EQ(held->parts_given.load(), 0);
  EXPECT_EQ(held->fonts_ended.load(), 1);
  EXPECT_EQ(held->fonts_given.load(), 0);
}


// Which readers of an open's later work have begun: the page reads (their link reader) and
// the summary's comments, links and attachments and its font list.
struct BegunReaders {
  std::atomic<int> links{0};
  std::atomic<int> parts{0};
  std::atomic<int> fonts{0};
  std::promise<void> first;
  std::atomic<bool> any{false};
  std::shared_future<void> begun = first.get_future().share();

  void note(std::atomic<int>& which) {
    ++which;
    if (!any.exchange(true)) first.set_value();
  }
  int total() const { return links.load() + parts.load() + fonts.load(); }
};

// A session whose later readers say when they begin.
Session noting_session(const std::shared_ptr<BegunReaders>& begun) {
  Session s;
  s.faults.read_gate = [begun](const ReadAsk& ask) -> std::optional<OpenError> {
    if (ask.ended) return std::nullopt;
    if (ask.kind == ReadKind::Links) begun->note(begun->links);
    if (ask.kind == ReadKind::Parts) begun->note(begun->parts);
    if (ask.kind == ReadKind::Fonts) begun->note(begun->fonts);
    return std::nullopt;
  };
  return s;
}

// The open the window makes with its later work held back by `start`.
std::expected<DocId, OpenError> open_held(Session& s, const std::string& name, Buffer bytes,
                                          std::shared_ptr<LaterStart> start) {
  PreparedOpen prepared = s.prepare_open(name, "/tmp/" + name, std::nullopt);
  prepared.reads_later = true;
  prepared.later_start = std::move(start);
  return s.adopt(prepared.run(std::move(bytes)));
}

// Work held back until the first page is on the screen begins only when it is let go: by its
// release, by something waiting for it, or at its deadline; what it gives then is what the
// open reads itself.
TEST(LaterReads, HeldReadsBeginOnlyWhenLetGoAndGiveTheOpensOwn) {
  using namespace std::chrono_literals;
  enum class LetGo { Released, WaitedFor, FontsWaitedFor, Deadline };
  struct Case {
    const char* name;
    LetGo how;
  };
  const Case cases[] = {
      {"released", LetGo::Released},
      {"waited for", LetGo::WaitedFor},
      {"the font list waited for", LetGo::FontsWaitedFor},
      {"at the deadline", LetGo::Deadline},
  };
  const Buffer bytes = buffer_of(linked_pages_for_reads(3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto begun = std::make_shared<BegunReaders>();
    Session s = noting_session(begun);
    const auto deadline = std::chrono::steady_clock::now() + (c.how == LetGo::Deadline ? 300ms : 1h);
    auto start = std::make_shared<LaterStart>(deadline);
    auto id = open_held(s, "held.pdf", bytes, start);
    ASSERT_TRUE(id) << id.error().message();
    Document& doc = *s.get_mut(*id);
    ASSERT_TRUE(doc.later_reads.pending());
    ASSERT_TRUE(doc.later_parts.pending());
    ASSERT_TRUE(doc.later_fonts.pending());
    EXPECT_EQ(doc.later_start, start);
    if (c.how != LetGo::Deadline) {
      // Nothing begins meanwhile: no reader, however long the page takes.
      EXPECT_EQ(begun->begun.wait_for(250ms), std::future_status::timeout);
      EXPECT_EQ(begun->total(), 0);
      EXPECT_FALSE(s.settle_reads(doc));
      EXPECT_FALSE(start->released());
    }
    switch (c.how) {
      case LetGo::Released:
        start->release();
        break;
      case LetGo::WaitedFor:
        break;
      case LetGo::FontsWaitedFor:
        // The font list's reading waits for the summary's parts: waiting for it lets them go.
        (void)s.fonts(doc);
        EXPECT_EQ(begun->parts.load(), 1);
        EXPECT_EQ(begun->fonts.load(), 1);
        break;
      case LetGo::Deadline:
        begun->begun.wait();
        break;
    }
    s.await_reads(doc);
    EXPECT_FALSE(doc.reads_pending());
    EXPECT_EQ(begun->links.load(), 1);
    EXPECT_EQ(begun->parts.load(), 1);

    ASSERT_TRUE(expect_reads_as_whole(s, bytes, doc));
    EXPECT_EQ(doc.links.size(), 3u);
  }
}

// A document closed while its later work is still held back ends that work unread, without
// waiting for its release.
TEST(LaterReads, ClosingADocumentWhoseReadsAreHeldEndsThemUnread) {
  auto begun = std::make_shared<BegunReaders>();
  Session s = noting_session(begun);
  auto start = std::make_shared<LaterStart>(std::chrono::steady_clock::now() + std::chrono::hours(1));
  auto id = open_held(s, "closed.pdf", buffer_of(linked_pages_for_reads(20)), start);
  ASSERT_TRUE(id) << id.error().message();
  ASSERT_TRUE(s.get(*id)->later_reads.pending());
  s.close(*id);
  EXPECT_FALSE(s.any_reads_pending());
  // Only the held readings still share the counters once the session's readers are gone;
  // they let them go when they end, which they do without being released, and unread.
  s.faults = Faults::defaults();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (begun.use_count() > 1 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::yield();
  ASSERT_EQ(begun.use_count(), 1);
  EXPECT_FALSE(start->released());
  EXPECT_EQ(begun->total(), 0);
}

// The threads of this process, as the system lists them.
std::size_t thread_count() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// Values held back by one start wait without a thread each (one thread watches the deadline
// for them all); a value stopped while held lets go of its reading at once, on the thread
// that stops it, and ends unmade, while the others are made once released.
TEST(LaterReads, HeldValuesWaitWithoutAThreadEachAndAStoppedOneEndsUnread) {
  using Fonts = LaterFonts::Fonts;
  auto start =
      std::make_shared<LaterStart>(std::chrono::steady_clock::now() + std::chrono::hours(1));
  auto ran = std::make_shared<std::atomic<int>>(0);
  auto held_by_b = std::make_shared<int>(0);
  const auto reading = [ran](const std::stop_token&) -> std::optional<Fonts> {
    ++*ran;
    Fonts one(1);
    one[0].name = "Held";
    return one;
  };
  // Threads that other tests left may still be ending: the count can only fall meanwhile.
  const std::size_t before = thread_count();
  Later<Fonts> a(reading, start);
  Later<Fonts> b(
      [ran, held_by_b](const std::stop_token&) -> std::optional<Fonts> {
        ++*ran;
        return Fonts();
      },
      start);
  Later<Fonts> c(reading, start);
  EXPECT_LE(thread_count(), before + 1);
  EXPECT_EQ(held_by_b.use_count(), 2);

  b.cancel();
  EXPECT_EQ(held_by_b.use_count(), 1);
  EXPECT_FALSE(start->released());

  start->release();
  for (Later<Fonts>* later : {&a, &c}) {
    const auto fonts = later->wait();
    ASSERT_TRUE(fonts);
    ASSERT_EQ(fonts->size(), 1u);
    EXPECT_EQ((*fonts)[0].name, "Held");
  }
  EXPECT_EQ(ran->load(), 2);

  // A value held by a start already released is made at once.
  Later<Fonts> d(reading, start);
  std::optional<Fonts> late;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!d.try_take(late) && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  EXPECT_TRUE(late);
}

// A full rewrite asked for while the page reads are still held back learns whether the file is
// signed from its signatures alone: the reads stay held, a signed file is refused, and an
// unsigned one is written whole (qpdf judges it); the reads given later agree.
TEST(LaterReads, AFullRewriteReadsOnlyTheSignaturesWhileThePageReadsAreHeld) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  for (const bool is_signed : {false, true}) {
    SCOPED_TRACE(is_signed ? "signed" : "unsigned");
    Session maker = test_session();
    const DocId made = open_ok(maker, simple_pdf(2));
    store_changes::add_signature_field(maker.get_mut(made)->editor->store, "Sig", is_signed);
    auto bytes = maker.save_bytes(made);
    ASSERT_TRUE(bytes) << bytes.error().message();

    Session s = test_session();
    auto start = std::make_shared<LaterStart>(std::chrono::steady_clock::now() + std::chrono::hours(1));
    auto id = open_held(s, "held.pdf", *bytes, start);
    ASSERT_TRUE(id) << id.error().message();
    Document& doc = *s.get_mut(*id);
    ASSERT_TRUE(doc.later_reads.pending());
    auto full = s.save_full_bytes(*id);
    EXPECT_TRUE(doc.later_reads.pending());
    EXPECT_FALSE(start->released());
    if (is_signed) {
      ASSERT_FALSE(full);
      EXPECT_EQ(full.error().kind(), EditError::Kind::SignedNeedsIncremental);
    } else {
      ASSERT_TRUE(full) << full.error().message();
      EXPECT_EQ(qpdf_check(text_of(*full)), "");
    }
    s.await_reads(doc);
    ASSERT_TRUE(doc.signatures);
    ASSERT_EQ(doc.signatures->size(), 1u);
    EXPECT_EQ(doc.signatures->front().is_signed, is_signed);
  }
}


// A document opened for a job (`open_for_job`) makes no page read as it opens, as it is looked
// up, as the Action Wizard's steps go in or as it is saved; only the signatures are read, where
// an edit or the save must know whether the file is signed. Every save writes what the
// one-call open's document writes after the same steps: the fields only the page annotations
// list still make the first save of a change write the file whole.
TEST(JobReads, AJobsDocumentReadsNoPageAndSavesWhatTheOneCallOpenSaves) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  using actions::Kind;
  using actions::Step;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool unlisted_fields = false;
    bool incremental = false;
    bool written_whole = true;
    bool reads_signatures = true;
  };
  const Case cases[] = {
      {"a watermark, saved whole", {{Kind::AddWatermark, "DRAFT"}}},
      {"a header, a footer and a title, saved as an update",
       {{Kind::AddHeader, "Top"}, {Kind::AddFooter, "Page <<1>> of <<n>>"}, {Kind::SetTitle, "T"}},
       false, true, false, false},
      {"the title of a form only the annotations list, saved as an update", {{Kind::SetTitle, "T"}},
       true, true},
      {"sanitized, then flattened", {{Kind::Sanitize, ""}, {Kind::FlattenComments, ""},
                                     {Kind::FlattenFields, ""}}, true},
      {"hidden information removed, saved as an update",
       {{Kind::RemoveHiddenInformation, ""}}, false, true},
  };
  const auto fixed = [] { return std::int64_t{1767225600}; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Buffer bytes = buffer_of(linked_pages_for_reads(3, c.unlisted_fields));
    struct Counts {
      std::atomic<int> links{0}, signatures{0};
    };
    auto counts = std::make_shared<Counts>();
    Session job = test_session();
    job.clock = fixed;
    job.faults.read_gate = [counts](const ReadAsk& ask) -> std::optional<OpenError> {
      if (ask.kind == ReadKind::Links) ++counts->links;
      if (ask.kind == ReadKind::Signatures) ++counts->signatures;
      return std::nullopt;
    };
    auto id = open_for_job(job, "job.pdf", bytes, std::nullopt);
    ASSERT_TRUE(id) << id.error().message();
    Session whole = test_session();
    whole.clock = fixed;
    const DocId other = open_ok(whole, text_of(bytes));

    const Document* doc = job.get(*id);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->job_reads);
    EXPECT_FALSE(doc->later_reads.pending());
    EXPECT_EQ(doc->fields, nullptr);
    std::vector<actions::StepNote> notes, other_notes;
    DocId at = *id, other_at = other;
    for (const Step& step : c.steps) {
      auto r = actions::apply_step(job, at, step, notes);
      ASSERT_TRUE(r) << r.error().message();
      if (*r) at = **r;
      auto o = actions::apply_step(whole, other_at, step, other_notes);
      ASSERT_TRUE(o) << o.error().message();
      if (*o) other_at = **o;
    }
    for (const auto& note : notes) EXPECT_FALSE(note.failed()) << note.text();
    auto saved = c.incremental ? job.save_bytes(at) : job.save_full_bytes(at);
    auto expected = c.incremental ? whole.save_bytes(other_at) : whole.save_full_bytes(other_at);
    ASSERT_TRUE(saved && expected);
    EXPECT_EQ(counts->links.load(), 0);
    EXPECT_EQ(counts->signatures.load() > 0, c.reads_signatures);
    EXPECT_EQ(job.get(at)->fields, nullptr);
    EXPECT_EQ(signed_now(job, at), signed_now(whole, other_at));
    const std::string written = text_of(*saved);
    EXPECT_TRUE(written == text_of(*expected)) << "the saves differ";
    // A form only the annotations list is repaired by its first save, and what an edit
    // removed goes only with a rewrite: each is written whole.
    EXPECT_EQ(written.starts_with(text_of(bytes)), !c.written_whole);
    EXPECT_EQ(qpdf_check(written), "");
  }
}

// A job's edit that would rewrite a signed document whole is refused, as the one-call open's
// is, its signatures read alone over the store; the Action Wizard's reduction of a signed file
// is refused the same way.
TEST(JobReads, AJobsDocumentLearnsItIsSignedFromItsSignaturesAlone) {
  for (const bool is_signed : {false, true}) {
    SCOPED_TRACE(is_signed ? "signed" : "unsigned");
    Session maker = test_session();
    const DocId made = open_ok(maker, linked_pages_for_reads(2));
    store_changes::add_signature_field(maker.get_mut(made)->editor->store, "Sig", is_signed);
    auto bytes = maker.save_bytes(made);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto links = std::make_shared<std::atomic<int>>(0);
    Session s = test_session();
    s.faults.read_gate = [links](const ReadAsk& ask) -> std::optional<OpenError> {
      if (ask.kind == ReadKind::Links) ++*links;
      return std::nullopt;
    };
    auto id = open_for_job(s, "job.pdf", *bytes, std::nullopt);
    ASSERT_TRUE(id) << id.error().message();
    EXPECT_EQ(signed_now(s, *id), is_signed);
    auto sanitized = s.apply(*id, Edit::Sanitize{});
    EXPECT_EQ(sanitized.has_value(), !is_signed);
    if (is_signed) {
      EXPECT_EQ(sanitized.error().kind(), EditError::Kind::SignedDocument);
    }
    std::vector<actions::StepNote> notes;
    auto reduced = actions::apply_step(s, *id, {actions::Kind::ReduceFileSize, ""}, notes);
    EXPECT_EQ(reduced.has_value(), !is_signed);
    if (reduced && *reduced) {
      EXPECT_TRUE(s.get(**reduced)->job_reads);
    }
    EXPECT_EQ(links->load(), 0);
  }
}

}  // namespace
}  // namespace folium_engine::test
