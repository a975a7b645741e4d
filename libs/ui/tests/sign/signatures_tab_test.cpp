// The Signatures tab: its order, titles and actions over hand-made signature lists, the
// rows drawn and clicked in the inspector, and a document signed here trusted through the
// confirmation, opened in its signed version and validated again.

#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "folium/cos/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/sign/panel.hpp"
#include "i18n_test_support.hpp"
#include "ui_harness.hpp"
#include "folium/ui/panels/dock.hpp"
#include "held_jobs.hpp"
#include "held_reads.hpp"

namespace folium_ui::sign_ui {
namespace signatures_tab_test {

namespace x509 = folium_sign::x509;
namespace pdf = folium_sign::pdf;

// Makes a self-signed certificate around a P-256 key generated on each call and dropped on return.
// The serial number, dates and organisation are fixed, so it is the name and the fresh key that
// tell two results apart, which is what lets a test compare certificates by their `der` bytes.
x509::Certificate certificate(std::string_view name) {
  auto key = folium_sign::keys::PrivateKey::generate_p256();
  EXPECT_TRUE(key);
  const std::vector<std::uint8_t> serial{0x01, 0x02};
  auto cert = x509::Certificate::self_signed(x509::Name::build(name, "", "Example", "", "BR"), *key,
                                             folium_sign::der::Time::from_unix(1700000000), 5,
                                             serial);
  EXPECT_TRUE(cert);
  return *cert;
}

// Fills in only the fields that sorting and titles depend on; the rest of SignatureInfo keeps its
// defaults, with no signer name, certificate or details. `revision` lands in `revisions`, the
// number shown as "Rev. N" in a signed entry's title.
SignatureInfo entry(std::string field, bool is_signed, std::uint64_t revision,
                    std::uint8_t verdict = SignatureInfo::Unknown) {
  SignatureInfo e;
  e.field_name = std::move(field);
  e.is_signed = is_signed;
  e.revisions = revision;
  e.verdict = verdict;
  return e;
}

TEST(SignaturesTab, EntriesAreListedSignedFirstByRevisionWithTheirTitles) {
  // The input is out of order on purpose. Revision 1 comes first, then the two entries at revision
  // 3 keep their input order, Late before Second. Empty goes last although its revision 0 is the
  // lowest number, because being unsigned outweighs the revision.
  const std::vector<SignatureInfo> list = {entry("Late", true, 3), entry("Empty", false, 0),
                                           entry("Early", true, 1), entry("Second", true, 3)};
  std::vector<std::string> order;
  for (const auto* e : listed_order(list)) order.push_back(e->field_name);
  EXPECT_EQ(order, (std::vector<std::string>{"Early", "Late", "Second", "Empty"}));

  // Three inputs choose the title: `certified` picks the verb, a missing signer becomes "an
  // unknown signer", and an unsigned field drops the revision and shows its field name instead.
  struct Case {
    std::optional<std::string> signer;
    bool certified;
    bool is_signed;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"Ana", false, true, "Rev. 2: Signed by Ana"},
      {"Ana", true, true, "Rev. 2: Certified by Ana"},
      {std::nullopt, false, true, "Rev. 2: Signed by an unknown signer"},
      {std::nullopt, true, true, "Rev. 2: Certified by an unknown signer"},
      {std::nullopt, false, false, "Unsigned signature field: Box"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Field name and revision are the same in all cases, so "Box" must show up in the unsigned
    // title alone and "Rev. 2" in the signed ones.
    auto e = entry("Box", c.is_signed, 2);
    e.signer_name = c.signer;
    e.certified = c.certified;
    EXPECT_EQ(entry_title(e), c.title);
  }
}

// The signing time reads as the interface writes dates, its offset without the PDF's
// apostrophes; what is no date is shown as the file has it.
TEST(SignaturesTab, SigningTimesReadAsTheInterfaceWritesDates) {
  // The offset is read with or without apostrophes: +02'00' gives +02:00 and -0330 gives -03:30,
  // while Z becomes UTC. The "D:" prefix is optional, and a bare day reads as midnight with no
  // offset. A year alone is not enough for a date, so "D:2023" comes back unchanged.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"D:20230615120550+02'00'", "2023-06-15 12:05:50 +02:00"},
      {"D:20230615120550-0330", "2023-06-15 12:05:50 -03:30"},
      {"D:20230615120550Z", "2023-06-15 12:05:50 UTC"},
      {"20230615", "2023-06-15 00:00:00"},
      {"D:2023", "D:2023"},
      {"yesterday", "yesterday"},
  };
  // Inside this loop `pdf` is the raw date string and hides the namespace alias of the same name.
  for (const auto& [pdf, shown] : cases) EXPECT_EQ(signing_time_text(pdf), shown) << pdf;
}

// Trust is offered only while the verdict is Unknown and there is a certificate to add; a Valid or
// Invalid verdict drops that action. The certificate actions need a certificate, while the signed
// version is offered in all four cases. The order of the actions is part of the check.
TEST(SignaturesTab, ActionsFollowTheCertificateAndTheVerdict) {
  const auto signer = certificate("Tab Signer");
  const auto root = certificate("Tab Root");
  struct Case {
    std::string what;
    bool with_certificate;
    std::uint8_t verdict;
    std::vector<std::string_view> actions;
  };
  const std::vector<Case> cases = {
      {"no certificate", false, SignatureInfo::Unknown, {"View signed version"}},
      {"unknown", true, SignatureInfo::Unknown,
       {"Add to trusted certificates", "View signed version", "Show certificate\xE2\x80\xA6",
        "Export certificate\xE2\x80\xA6"}},
      {"valid", true, SignatureInfo::Valid,
       {"View signed version", "Show certificate\xE2\x80\xA6", "Export certificate\xE2\x80\xA6"}},
      {"invalid", true, SignatureInfo::Invalid,
       {"View signed version", "Show certificate\xE2\x80\xA6", "Export certificate\xE2\x80\xA6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = entry("S", true, 1, c.verdict);
    if (c.with_certificate) e.signer_certificate = signer;
    EXPECT_EQ(signed_actions(e), c.actions);
  }
  // The viewer gets the signer once and first, then the rest of the chain in its order.
  auto e = entry("S", true, 1);
  e.signer_certificate = signer;
  // The chain repeats the signer, and in second place, so {root, signer} must come out as {signer,
  // root}: moved to the front and not listed twice.
  e.chain = {root, signer};
  const auto shown = viewer_list(e);
  // The size is asserted, not just expected, because the next lines index both elements.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].der, signer.der);
  EXPECT_EQ(shown[1].der, root.der);
}

TEST(SignaturesTab, SignedVersionsAreNamedAfterTheDocument) {
  // Trailing ".pdf" endings are removed until none is left, so "a.pdf.pdf" is cut down to "a"
  // before the suffix is added. The match is case-sensitive: "report.PDF" keeps its ending inside
  // the new name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"report.pdf", "report (signed version).pdf"},
      {"a.pdf.pdf", "a (signed version).pdf"},
      {"report.PDF", "report.PDF (signed version).pdf"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(signed_version_name(name), expected) << name;
}

TEST(SignaturesTab, ChevronClicksToggleEveryCopyOfTheName) {
  // The name is in the list twice to start with. If the toggle removed just one copy, the row
  // would still count as expanded after a click meant to close it. The second toggle finds no copy
  // and appends the name, hence "B" before "A".
  std::vector<std::string> expanded{"A", "B", "A"};
  toggle_expanded(expanded, "A");
  EXPECT_EQ(expanded, std::vector<std::string>{"B"});
  toggle_expanded(expanded, "A");
  EXPECT_EQ(expanded, (std::vector<std::string>{"B", "A"}));
}

// The tab drawn on its own, as the inspector draws it.
struct Tab {
  Harness h{{400, 900}};
  double now = 0;
  // The last action the panel returned. It is not cleared between draws, so a test that expects a
  // new one has to check which kind it holds.
  std::optional<PanelAction> action;
  // Draws two frames, so that a change made while the first handles a queued click, such as a row
  // opening, is in the widgets that `find` sees afterwards.
  void draw(const folium_engine::SharedSignatures& list, std::vector<std::string>& expanded) {
    for (int i = 0; i < 2; ++i) {
      now += 0.016;
      folium_ui::testing::frame(h, now, [&](Ui& ui) {
        panels::Column col(ui.child("tab", ui.rect()));
        auto a = panel(col, theme::Tokens::get(ui.ctx()), list, expanded);
        // Only a returned action is stored; otherwise the second frame, which has no click to
        // answer, would wipe the one from the first.
        if (a) action = std::move(a);
      });
    }
  }
  std::optional<WidgetNode> find(Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  // The click is only queued here and takes effect during the draw that follows. `expanded` is
  // passed by reference, so the caller sees the row change in its own vector.
  void click(const WidgetNode& n, const folium_engine::SharedSignatures& list,
             std::vector<std::string>& expanded) {
    h.ctx().registry().queue({n.id, ActionKind::Click, {}});
    draw(list, expanded);
  }
};

TEST(SignaturesTab, RowsExpandToTheirDetailsAndLinks) {
  Tab tab;
  std::vector<std::string> expanded;
  // The list is empty but not null: a document that was read and found to have no signatures.
  // "Validate all" is still drawn for it.
  tab.draw(std::make_shared<const std::vector<SignatureInfo>>(), expanded);
  EXPECT_TRUE(tab.find(Role::Button, "Validate all"));
  EXPECT_TRUE(tab.find(Role::Label, "This document has no signatures."));

  auto signed_entry = entry("Approval", true, 1, SignatureInfo::Valid);
  signed_entry.page = 0;
  signed_entry.reason = "Agreed";
  signed_entry.details = {pdf::Detail::plain("The signer's identity is valid.")};
  const auto list = std::make_shared<const std::vector<SignatureInfo>>(
      std::vector<SignatureInfo>{signed_entry, entry("Blank", false, 0)});
  tab.draw(list, expanded);
  auto title = tab.find(Role::Button, "Rev. 1: Signed by an unknown signer");
  ASSERT_TRUE(title);
  // The verdict line belongs to the details, so it must be absent until the title is clicked.
  EXPECT_FALSE(tab.find(Role::Label, "Signature is valid:"));
  tab.click(*title, list, expanded);
  EXPECT_EQ(expanded, std::vector<std::string>{"Approval"});
  EXPECT_TRUE(tab.find(Role::Label, "Signature is valid:"));
  EXPECT_TRUE(tab.find(Role::Label, "\xE2\x80\xA2 The signer's identity is valid."));
  EXPECT_TRUE(tab.find(Role::Label, "Reason: Agreed"));
  // Page index 0 is page 1; the link goes there.
  auto link = tab.find(Role::Link, "Field: Approval on page 1");
  ASSERT_TRUE(link);
  tab.click(*link, list, expanded);
  ASSERT_TRUE(tab.action);
  ASSERT_TRUE(std::holds_alternative<PanelAction::GoToPage>(tab.action->value));
  EXPECT_EQ(std::get<PanelAction::GoToPage>(tab.action->value).page, 0u);
  // Another document's field of the same name shows expanded too: the rows are kept by name.
  auto other = entry("Approval", true, 4, SignatureInfo::Invalid);
  // `expanded` still holds "Approval" from the click above, so this list shows its details without
  // a click of its own.
  const auto second = std::make_shared<const std::vector<SignatureInfo>>(std::vector{other});
  tab.draw(second, expanded);
  EXPECT_TRUE(tab.find(Role::Label, "Signature is INVALID:"));
  // The registry describes the last frames drawn, so the first list has to be drawn again before
  // its buttons can be looked up.
  tab.draw(list, expanded);
  // Without a certificate the actions row holds the signed version alone.
  EXPECT_TRUE(tab.find(Role::Button, "View signed version"));
  EXPECT_FALSE(tab.find(Role::Button, "Show certificate\xE2\x80\xA6"));
  // The unsigned field's chevron opens its Sign button.
  auto chevron = tab.h.ctx().registry().last_frame();
  // The search runs on without a break and keeps the last "Expand" button. Blank is the last
  // entry, and the check of the field name at the end of the test confirms that its row was the
  // one opened.
  std::optional<WidgetNode> expand;
  for (const auto& n : chevron)
    if (n.role == Role::Button && n.label == "Expand") expand = n;
  ASSERT_TRUE(expand);
  tab.click(*expand, list, expanded);
  auto sign = tab.find(Role::Button, "Sign this field\xE2\x80\xA6");
  ASSERT_TRUE(sign);
  tab.click(*sign, list, expanded);
  // `action` held the page link's GoToPage until now, so finding Sign here proves that this click
  // produced a new action.
  ASSERT_TRUE(std::holds_alternative<PanelAction::Sign>(tab.action->value));
  EXPECT_EQ(std::get<PanelAction::Sign>(tab.action->value).field, "Blank");
}

TEST(SignaturesTab, DetailsAreSaidInTheLanguageOfTheWindow) {
  // Must be a named local declared before the draw: the tab is drawn while this scope is alive,
  // and the expected texts below are the German ones.
  i18n_test::LanguageScope german("de");
  auto e = entry("Approval", true, 1, SignatureInfo::Valid);
  e.signer_name = "Ada";
  // Details carry the English sentence and its arguments apart, and are translated when drawn. The
  // list items are translated one by one and then joined, so "form fill" and "comments" become
  // "Formularausfüllung, Kommentare" in place of the braces.
  e.details = {pdf::Detail::of("The document has been modified since this signature was applied, "
                               "but the changes are permitted ({}).",
                               pdf::Detail::List{{"form fill", "comments"}}),
               pdf::Detail::plain("The signer's identity is valid.")};
  const auto list = std::make_shared<const std::vector<SignatureInfo>>(std::vector{e});
  // Starting with the field's name already in the list draws the details at once, with no click.
  std::vector<std::string> expanded{"Approval"};
  Tab tab;
  tab.draw(list, expanded);
  EXPECT_TRUE(tab.find(Role::Button, "Rev. 1: Signiert von Ada"));
  EXPECT_TRUE(tab.find(Role::Label, "Die Signatur ist gültig:"));
  EXPECT_TRUE(tab.find(Role::Label,
                       "\xE2\x80\xA2 Das Dokument wurde seit dem Anbringen dieser Signatur geändert, die "
                       "Änderungen sind jedoch zulässig (Formularausfüllung, Kommentare)."));
  EXPECT_TRUE(tab.find(Role::Label, "\xE2\x80\xA2 Die Identität des Unterzeichners ist gültig."));
}

// A digital ID of its own, made here, for the documents the tab shows signed.
std::optional<folium_sign::pkcs12::DigitalId> tab_signer() {
  auto key = folium_sign::keys::PrivateKey::generate_p256();
  // A failure is handed back as an empty optional, which the tests assert on before they use the
  // identity.
  if (!key) return std::nullopt;
  auto cert = x509::Certificate::self_signed(x509::Name::build("Tab Signer", "", "Example", "", "BR"),
                                             *key, folium_sign::der::Time::from_unix(1700000000), 5,
                                             std::vector<std::uint8_t>{0x05});
  if (!cert) return std::nullopt;
  return folium_sign::pkcs12::DigitalId{*key, *cert, {}, std::string("Tab Signer")};
}

// A one-page document signed here by `id`.
std::vector<std::uint8_t> signed_document(const folium_sign::pkcs12::DigitalId& id) {
  auto doc = folium_cos::document::Document::open(
      folium_cos::bytes::make_buffer(folium_testing::blank_pdf_bytes(1)));
  EXPECT_TRUE(doc);
  pdf::SignOptions o;
  o.date = "D:20240315143000Z";
  // Signing adds a revision to the blank file, which is why the tests below look for "Rev. 2" on a
  // document signed once.
  auto bytes = pdf::sign(*doc, id, o);
  EXPECT_TRUE(bytes);
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// The whole window's inspector and dialog host in one harness.
struct Window {
  // Declared before `app`, so it is built first and destroyed last; the app holds a pointer to
  // this harness's context and must not outlive it.
  Harness h{{1200, 900}};
  double now = 0;
  std::unique_ptr<FoliumApp> app = FoliumApp::create();
  Window() {
    icons::install_decoder(h.ctx());
    app->ctx = &h.ctx();
  }
  // Draws three frames of the inspector and then the dialogs over it. Call it after changing state
  // directly, since `find` and the clicks work from what was last drawn. The dialogs coming second
  // also puts their widgets later in the frame, which `click_last` relies on.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      now += 0.05;
      folium_ui::testing::frame(h, now, [&](Ui& ui) {
        panels::right_panel(*app, ui);
        dialogs::show(*app, h.ctx());
      });
    }
  }
  std::optional<WidgetNode> find(Role role, std::string_view label) {
    return h.ctx().registry().find(role, label);
  }
  // Clicks the widget and settles. If it is missing, the buttons and labels that were on screen
  // are reported as failures, and false lets the caller's ASSERT stop the test.
  bool click(Role role, std::string_view label) {
    auto n = find(role, label);
    if (!n) {
      for (const auto& w : h.ctx().registry().last_frame())
        if (w.role == Role::Button || w.role == Role::Label) ADD_FAILURE() << "shown: " << w.label;
      return false;
    }
    h.ctx().registry().queue({n->id, ActionKind::Click, {}});
    settle();
    return true;
  }
  // The last one drawn of several with the label: the one on the topmost layer.
  bool click_last(Role role, std::string_view label) {
    std::optional<WidgetNode> last;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == role && n.label == label) last = n;
    if (!last) return false;
    h.ctx().registry().queue({last->id, ActionKind::Click, {}});
    settle();
    return true;
  }
  // Needs an active tab whose signatures have been read and are not empty; `at` throws on an empty
  // list. The entries are shared as const, so a new verdict comes with a new list: call this again
  // after a validation instead of keeping the reference.
  const SignatureInfo& first() {
    return app->session.get(app->tabs[*app->active_tab]->view.doc)->signatures->at(0);
  }
};

TEST(SignaturesTab, TrustIsConfirmedAndSignedVersionsOpenAsTabs) {
  const auto id = tab_signer();
  ASSERT_TRUE(id);
  Window w;
  // Opened from bytes with no path, so nothing touches the disk. The panel is switched before
  // settling because only the chosen one is drawn.
  ASSERT_TRUE(opener_of(*w.app).open_bytes_with_focus("report.pdf", std::nullopt, signed_document(*id),
                                                   true));
  dock_of(*w.app).state().right = RightPanel::Signatures;
  w.settle();
  // The actions sit inside the row, so it has to be expanded before any of them can be clicked.
  ASSERT_TRUE(w.click(Role::Button, "Rev. 2: Signed by Tab Signer"));
  EXPECT_EQ(w.first().verdict, SignatureInfo::Unknown);
  // Trusting asks first; Cancel leaves the list as it was.
  ASSERT_TRUE(w.click(Role::Button, "Add to trusted certificates"));
  ASSERT_TRUE(signing_state_of(*w.app).signatures.trust_asked);
  EXPECT_TRUE(w.find(Role::Label, "Trust this certificate?"));
  ASSERT_TRUE(w.click(Role::Button, "Cancel"));
  EXPECT_FALSE(signing_state_of(*w.app).signatures.trust_asked);
  // Both forms of "nothing trusted" pass: no list at all, or an empty one.
  EXPECT_FALSE(w.app->session.trusted && !w.app->session.trusted->certificates.empty());
  ASSERT_TRUE(w.click(Role::Button, "Add to trusted certificates"));
  ASSERT_TRUE(w.click(Role::Button, "Trust"));
  ASSERT_TRUE(w.app->session.trusted);
  ASSERT_EQ(w.app->session.trusted->certificates.size(), 1u);
  // The verdict goes from Unknown to Valid with no validate command in between: answering the
  // question validates again by itself.
  EXPECT_EQ(w.first().verdict, SignatureInfo::Valid);
  EXPECT_TRUE(w.find(Role::Label, "\xE2\x80\xA2 The signer's identity is valid."));
  EXPECT_FALSE(w.find(Role::Button, "Add to trusted certificates"));
  // Trusting it again keeps one copy; validating again keeps the verdict.
  trust_certificate(*w.app, id->certificate);
  EXPECT_EQ(w.app->session.trusted->certificates.size(), 1u);
  w.app->run_command("sign.validate");
  EXPECT_EQ(w.first().verdict, SignatureInfo::Valid);
  EXPECT_EQ(dock_of(*w.app).state().right, RightPanel::Signatures);

  // The signed version, and a length past the file that opens all of it.
  const std::size_t size = w.app->session.get(w.app->tabs[0]->view.doc)->bytes->size();
  ASSERT_TRUE(w.click(Role::Button, "View signed version"));
  ASSERT_EQ(w.app->tabs.size(), 2u);
  EXPECT_EQ(w.app->active_tab, 1u);
  const auto* opened = w.app->session.get(w.app->tabs[1]->view.doc);
  EXPECT_EQ(opened->name, "report (signed version).pdf");
  EXPECT_FALSE(opened->path);
  // The signed version became the active tab, so the original is made active again before the next
  // call, which is given only the app and a length.
  w.app->active_tab = 0;
  view_signed_version(*w.app, size * 4);
  ASSERT_EQ(w.app->tabs.size(), 3u);
  EXPECT_EQ(w.app->session.get(w.app->tabs[2]->view.doc)->bytes->size(), size);
  // A revision that is not there is told.
  open_revision(*w.app, 9);
  ASSERT_TRUE(w.app->notice.text);
  // Only the start of the sentence is compared, leaving the count that follows open. The failed
  // request opens no tab, so the good one after it brings the total from three to four.
  EXPECT_TRUE(w.app->notice.text->starts_with("Couldn't open revision 9: the document has "))
      << *w.app->notice.text;
  open_revision(*w.app, 1);
  EXPECT_EQ(w.app->tabs.size(), 4u);

  // The certificate viewer opens over the signer.
  w.app->active_tab = 0;
  w.settle();
  // No click on the title is needed: the row is still expanded from earlier, as the expanded names
  // outlive tab changes.
  ASSERT_TRUE(w.click(Role::Button, "Show certificate\xE2\x80\xA6"));
  ASSERT_EQ(w.app->dialog, Dialog{"CertificateViewer"});
  ASSERT_TRUE(signing_state_of(*w.app).signatures.viewer);
  // The certificate is self-signed, so the signer is all there is to show.
  EXPECT_EQ(signing_state_of(*w.app).signatures.viewer->certs.size(), 1u);
  ASSERT_TRUE(w.click(Role::Button, "Trust"));
  EXPECT_TRUE(w.find(Role::Label, "This certificate is in your list of trusted certificates."));
  ASSERT_TRUE(w.click(Role::Button, "OK"));
  EXPECT_FALSE(w.app->dialog);

  // The viewer asks before trusting too; its answer re-validates at once.
  w.app->session.set_trusted_certificates({});
  EXPECT_EQ(w.first().verdict, SignatureInfo::Unknown);
  show_certificates(*w.app, {id->certificate});
  // Goes straight to the page that the "Trust" button opened above, where the certificate can be
  // added.
  signing_state_of(*w.app).signatures.viewer->tab = 2;
  w.settle();
  ASSERT_TRUE(w.click(Role::Button, "Add to Trusted Certificates"));
  ASSERT_TRUE(signing_state_of(*w.app).signatures.trust_asked);
  EXPECT_EQ(w.first().verdict, SignatureInfo::Unknown);
  // Two buttons read "Trust" now, one in the viewer and one in the confirmation over it. The
  // confirmation is drawn later, so the last match is the one that answers the question.
  ASSERT_TRUE(w.click_last(Role::Button, "Trust"));
  EXPECT_FALSE(signing_state_of(*w.app).signatures.trust_asked);
  EXPECT_EQ(w.first().verdict, SignatureInfo::Valid);
  EXPECT_TRUE(w.find(Role::Label, "This certificate is in your list of trusted certificates."));
  EXPECT_EQ(w.app->dialog, Dialog{"CertificateViewer"});

  // A click on the signed field on the page shows its row, expanded.
  signing_state_of(*w.app).signatures.expanded.clear();
  dock_of(*w.app).state().right = RightPanel::Pages;
  auto& view = w.app->tabs[0]->view;
  auto& form = folium_ui::form_view_of(*w.app, view.doc);
  // Stands in for the click on the page: the form holds the field's name and the call below acts
  // on it. As this field is already signed, the request leads to its row.
  form.sign_request = w.first().field_name;
  forms_ui::sign_request(*w.app, view, form);
  EXPECT_EQ(dock_of(*w.app).state().right, RightPanel::Signatures);
  EXPECT_EQ(signing_state_of(*w.app).signatures.expanded, std::vector<std::string>{w.first().field_name});
}

// A signed file opened on a job shows its page first: the signature and field lists say they
// are being read until the reads come in, then show what was read.
TEST(SignaturesTab, TheListsSayTheyAreBeingReadUntilTheReadsComeIn) {
  const auto id = tab_signer();
  ASSERT_TRUE(id);
  folium_testing::TempDir dir;
  const auto bytes = signed_document(*id);
  folium_testing::write_file(dir / "report.pdf", std::string(bytes.begin(), bytes.end()));
  Window w;
  // Jobs given to the app collect here and run only when the test calls them, which makes the
  // moment of opening exact.
  std::vector<std::function<void()>> held;
  folium_ui::testing::hold_jobs(w.app->jobs, held);
  // The signatures are held until the test lets them go.
  folium_ui::testing::HeldReads reads(w.app->session, [](const folium_engine::ReadAsk& ask) {
    return ask.kind == folium_engine::ReadKind::Signatures;
  });
  // Has to be set before the open call, so that opening the file becomes a job instead of
  // happening in place.
  opener_of(*w.app).open_on_jobs = true;
  opener_of(*w.app).open_path_later((dir / "report.pdf").string());
  ASSERT_EQ(held.size(), 1u);
  // The order matters: the job reads the file, and `take_opened` then turns its result into a tab.
  // Before that there is no document to look up.
  held[0]();
  opener_of(*w.app).take_opened();
  ASSERT_EQ(w.app->tabs.size(), 1u);
  folium_engine::Document& doc = *w.app->session.get_mut(w.app->tabs[0]->view.doc);
  // Makes sure the reads are still outstanding; without this the checks for the "being read"
  // sentences would have nothing to wait on.
  ASSERT_TRUE(doc.later_reads.pending());

  const std::pair<RightPanel, const char*> reading[] = {
      {RightPanel::Signatures, "Reading the signatures\u2026"},
      {RightPanel::Fields, "Reading the form fields\u2026"}};
  for (const auto& [tab, sentence] : reading) {
    dock_of(*w.app).state().right = tab;
    w.settle();
    EXPECT_TRUE(w.find(Role::Label, sentence)) << sentence;
  }
  EXPECT_FALSE(w.find(Role::Button, "Rev. 2: Signed by Tab Signer"));

  // Must come before the loop below, which yields until `settle_reads` reports that everything is
  // in; with the signature read still held it would never end.
  reads.release();
  while (!w.app->session.settle_reads(doc)) std::this_thread::yield();
  // The loop over the two panels left the form fields showing, so the signatures are chosen again
  // before drawing.
  dock_of(*w.app).state().right = RightPanel::Signatures;
  w.settle();
  EXPECT_FALSE(w.find(Role::Label, "Reading the signatures\u2026"));
  EXPECT_TRUE(w.find(Role::Button, "Rev. 2: Signed by Tab Signer"));
}

}  // namespace signatures_tab_test
}  // namespace folium_ui::sign_ui
