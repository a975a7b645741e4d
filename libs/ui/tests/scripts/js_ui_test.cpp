// The JavaScript console and the document scripts editor without a window, driven through
// the widget registry, and what script runs carry out: the console's lines in their
// order, the last alert as the notification, page moves, submits that send nothing,
// printing and saving only for runs the user started, and the scripts-off notice once.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "folium/engine/edit.hpp"
#include "folium/forms/scripting.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/file_dialogs.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/pickers.hpp"
#include "folium/ui/scripts/script_console.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/scripts/js_ui.hpp"
#include "dialogs/dialog_screen.hpp"
#include "screen_names.hpp"

namespace js_ui_tests {

using namespace screen_test_names;
using folium_engine::js::JsOutput;
using namespace folium_ui;
using folium_ui::js_ui::RunBy;
namespace request = folium_js::request;

constexpr auto kCtrl = static_cast<unsigned>(loom_ui::gui::Modifier::Control);
constexpr std::string_view kHint = "JavaScript, e.g. getField(\"total\").value";
constexpr std::string_view kNoScripts = "This document has no document-level scripts.";
// Used only in inequality checks: a print request must reach the print dialog or be refused with
// an error line, and must not end in this notice.
constexpr std::string_view kPrintRefusal = "`print.dialog` is not built yet";

std::string two_pages_pdf() { return folium_testing::blank_pdf(2); }

// Fields a and total = a + 1; the total's calculation also asks to print when `printing`.
std::string form_pdf(bool printing) {
  // Balanced parentheses need no escapes in a PDF string.
  const std::string calc = std::string(printing ? "print(); " : "") +
                           "event.value = Number(getField(\"a\").value) + 1;";
  // The references fix each object's number by its place in the list: 1 is the catalog, 4 is a and
  // 5 is total. Moving an entry means renumbering every "n 0 R". /CO names total as the calculated
  // field, and the starting values 1 and 2 already agree with its script.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] /CO [5 0 R] "
       "/DA (/Helv 0 Tf 0 g) >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>",
       "<< /T (a) /FT /Tx /V (1) /Subtype /Widget /F 4 /Rect [72 700 272 720] /P 3 0 R >>",
       "<< /T (total) /FT /Tx /V (2) /Subtype /Widget /F 4 /Rect [72 660 272 680] /P 3 0 R "
       "/AA << /C << /S /JavaScript /JS (" +
           calc + ") >> >> >>"});
}

std::string scripted_pdf() {
  // The names init and helpers are deliberately not in alphabetical order here, which a later test
  // relies on to see them come back sorted. The backslashes before the parentheses belong to the
  // PDF string, so the script read from it is "function twice(x) ...".
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /Names << /JavaScript << /Names [(init) 4 0 R (helpers) "
       "5 0 R] >> >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /S /JavaScript /JS (var ready = 1;) >>",
       "<< /S /JavaScript /JS (function twice\\(x\\) { return 2 * x; }) >>"});
}

struct Rig : folium_ui::testing::DialogScreen {
  using DialogScreen::click;
  // A one-argument click declared here would hide the base's overloads, so the using declaration
  // above is what lets this body call the one that takes a role.
  void click(std::string_view button) { click(Role::Button, button); }
  void set(std::string_view field, std::string text) {
    act(Role::TextField, field, ActionKind::SetValue, std::move(text));
  }
  // Refers to the live list, so each call sees the lines of the latest run without a new lookup by
  // the test.
  const std::vector<std::string>& output() const { return script_console_of(*app).console.output; }
};

// ---- The console dialog ----

TEST(JsConsoleDialog, RunsShowsItsLinesClearsAndKeepsItsStateWhenReopened) {
  Rig r;
  r.open(two_pages_pdf());
  r.command("tools.js_console");
  ASSERT_EQ(r.app->dialog, Dialog{"JsConsole"});
  EXPECT_TRUE(r.shows("JavaScript Console"));
  EXPECT_TRUE(r.shows("Output appears here."));
  EXPECT_FALSE(r.shows("JavaScript is turned off (Preferences \u25b8 JavaScript)."));
  ASSERT_TRUE(r.find(Role::TextField, kHint).has_value());

  // White space only adds nothing.
  r.set(kHint, "  \n\t ");
  // The run is dropped before the echo is written, so there is no bare "> " line either.
  r.click("Run");
  EXPECT_TRUE(r.output().empty());
  EXPECT_TRUE(r.shows("Output appears here."));

  r.set(kHint, "  6 * 7\n");
  r.click("Run");
  // The echo is the trimmed input, "  6 * 7\n" giving "> 6 * 7", and the value of the last
  // expression follows as its own line.
  EXPECT_EQ(r.output(), (std::vector<std::string>{"> 6 * 7", "42"}));
  EXPECT_TRUE(r.shows("> 6 * 7"));
  EXPECT_TRUE(r.shows("42"));
  EXPECT_FALSE(r.shows("Output appears here."));
  // The input stays in the box, untrimmed.
  EXPECT_EQ(r.node(Role::TextField, kHint).value, "  6 * 7\n");

  // Closing and reopening keeps both.
  r.click("Close");
  EXPECT_FALSE(r.app->dialog.has_value());
  r.command("tools.js_console");
  EXPECT_TRUE(r.shows("42"));
  EXPECT_EQ(r.node(Role::TextField, kHint).value, "  6 * 7\n");

  // Two equal lines are two labels.
  r.click("Run");
  // The reopened dialog still held the first run's two lines, so the second run makes four, two of
  // them "42". Counting the labels shows that equal texts do not collapse into one widget.
  int answers = 0;
  for (const auto& n : r.last()) answers += n.role == Role::Label && n.label == "42";
  EXPECT_EQ(answers, 2);

  r.click("Clear");
  EXPECT_TRUE(r.output().empty());
  EXPECT_TRUE(r.shows("Output appears here."));
  EXPECT_EQ(r.node(Role::TextField, kHint).value, "  6 * 7\n");
}

TEST(JsConsoleDialog, CtrlEnterRunsOnlyWhileTheInputHasTheFocus) {
  Rig r;
  r.open(two_pages_pdf());
  r.command("tools.js_console");
  r.set(kHint, "1 + 1");
  // Dropping the focus and drawing a frame makes sure that the key press arrives while no field
  // holds it; the same key press further down differs only in the focus.
  r.h.ctx().surrender_focus();
  r.draw();
  r.h.key(loom_ui::gui::Key::Enter, kCtrl);
  r.settle();
  EXPECT_TRUE(r.output().empty());

  r.act(Role::TextField, kHint, ActionKind::Focus);
  r.h.key(loom_ui::gui::Key::Enter, kCtrl);
  r.settle();
  EXPECT_EQ(r.output(), (std::vector<std::string>{"> 1 + 1", "2"}));
  // Enter alone breaks the line instead of running.
  r.h.key(loom_ui::gui::Key::Enter);
  r.settle();
  EXPECT_EQ(r.output().size(), 2u);
  EXPECT_EQ(r.node(Role::TextField, kHint).value, "1 + 1\n");
}

TEST(JsConsoleDialog, SaysWhenJavaScriptIsOffAndTheRefusalIsAnErrorLine) {
  Rig r;
  r.open(two_pages_pdf());
  // The switch belongs to the session, not the document. It neither keeps the dialog from opening
  // nor stops the echo: the refused run still writes "> 1" before its error.
  r.app->session.javascript_off = true;
  r.command("tools.js_console");
  EXPECT_TRUE(r.shows("JavaScript is turned off (Preferences \u25b8 JavaScript)."));
  r.set(kHint, "1");
  r.click("Run");
  ASSERT_EQ(r.output().size(), 2u);
  EXPECT_EQ(r.output()[0], "> 1");
  EXPECT_TRUE(r.output()[1].starts_with("Error: JavaScript is turned off")) << r.output()[1];
}

// ---- Console runs ----

TEST(RunConsole, LinesComeInOrderAndTheLastAlertIsTheNotification) {
  struct Case {
    const char* script;
    std::vector<std::string> lines;
    std::optional<std::string> notification;
  };
  // The echo comes first, then what the script printed, then its value or its error. In "Error:
  // Error: stop" the first "Error: " is the console's prefix and the rest is the thrown object as
  // text. A submit leaves its explanation as the notice only when no alert follows, since the
  // alert takes its place.
  const Case cases[] = {
      {"console.println('one'); 5", {"> console.println('one'); 5", "one", "5"}, std::nullopt},
      {"console.println('a'); console.println('b'); throw new Error('stop');",
       {"> console.println('a'); console.println('b'); throw new Error('stop');", "a", "b",
        "Error: Error: stop"},
       std::nullopt},
      {"app.alert('1'); app.alert('2'); app.alert('3');", {}, "3"},
      {"submitForm('https://example.com/in'); app.alert('sent?');", {}, "sent?"},
      {"submitForm('https://example.com/in');", {},
       "The form asks to be submitted to https://example.com/in; Folium doesn't send form data. "
       "Save the document to keep your entries."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Rig r;
    r.open(two_pages_pdf());
    // The input is set on the console's state and run directly, with no dialog open, so these
    // cases depend on no widget.
    script_console_of(*r.app).console.input = c.script;
    script_console_of(*r.app).run_console();
    // An empty list means that the full output is not compared, not that it is empty: the echo
    // checked below is there in every case. A missing notification is likewise left unchecked.
    if (!c.lines.empty()) {
      EXPECT_EQ(r.output(), c.lines);
    }
    EXPECT_EQ(r.output().front(), std::string("> ") + c.script);
    if (c.notification) {
      EXPECT_EQ(r.app->notice.text, c.notification);
    }
  }
}

TEST(RunConsole, WithoutADocumentNothingRuns) {
  Rig r;
  // Unlike a run refused because JavaScript is off, a run with no document does not even echo its
  // input.
  script_console_of(*r.app).console.input = "1";
  script_console_of(*r.app).run_console();
  EXPECT_TRUE(r.output().empty());
}

TEST(RunConsole, AFieldChangeIsOneUndoableEditAndRecalculates) {
  Rig r;
  const auto id = r.open(form_pdf(false));
  script_console_of(*r.app).console.input = "getField(\"a\").value = 20";
  script_console_of(*r.app).run_console();
  // The second line is the value of the assignment itself, not a printed result.
  EXPECT_EQ(r.output(), (std::vector<std::string>{"> getField(\"a\").value = 20", "20"}));
  const auto* doc = r.app->session.get(id);
  ASSERT_NE(doc, nullptr);
  std::map<std::string, std::string> values;
  // Fields without a value are stored as empty text, so the map can be compared with plain
  // strings. Setting a to 20 makes total's calculation give 20 + 1 = 21, although the script never
  // names total.
  for (const auto& f : doc->info.fields) values[f.name] = f.value.value_or("");
  EXPECT_EQ(values["a"], "20");
  EXPECT_EQ(values["total"], "21");
  EXPECT_TRUE(doc->modified);
}

TEST(RunConsole, AnEndlessLoopEndsWithItsErrorLine) {
  Rig r;
  r.open(two_pages_pdf());
  // The script never returns by itself, so this test finishes only because the engine cuts the run
  // short. The wording of the error is left open; what counts is one echo and one error line.
  script_console_of(*r.app).console.input = "while (true) {}";
  script_console_of(*r.app).run_console();
  ASSERT_EQ(r.output().size(), 2u);
  EXPECT_TRUE(r.output()[1].starts_with("Error: ")) << r.output()[1];
}

TEST(RunConsole, ASubmitOpensNoConnection) {
  // A listener on the loopback interface: a submit that sent anything would reach it.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed address asks for port 0, so the system picks a free one and parallel test runs do
  // not clash. The getsockname call below reads the chosen port back into the same struct, and it
  // must come before the URL is built.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/form";
  // Each open descriptor is a link under /proc/self/fd, and a socket's link reads
  // "socket:[number]" with a number of its own. Comparing the sets therefore notices a new socket
  // even if it reuses an old descriptor. This works on Linux only.
  const auto sockets = [] {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      // The overload with an error code skips an entry whose link can no longer be read instead of
      // throwing out of the loop.
      std::error_code ec;
      const auto target = std::filesystem::read_symlink(e.path(), ec).string();
      if (!ec && target.starts_with("socket:")) out.insert(target);
    }
    return out;
  };

  Rig r;
  r.open(two_pages_pdf());
  // Taken after the document is open, so that sockets from starting up do not count against the
  // submit. The listener is in both sets.
  const auto before = sockets();
  // Both ways of calling submitForm are tried, the plain address and the object with cURL, since
  // each is a separate way in.
  script_console_of(*r.app).console.input = "submitForm('" + url + "'); submitForm({cURL: '" + url + "'});";
  script_console_of(*r.app).run_console();
  r.settle();
  // The two checks cover each other: this one finds a socket that is still open, and the accept
  // below finds a connection that was made and already closed, because it would still wait in the
  // listener's queue.
  EXPECT_EQ(sockets(), before);
  EXPECT_LT(::accept(listener, nullptr, nullptr), 0);
  // The listener is non-blocking, so with nobody waiting accept fails at once with EAGAIN instead
  // of hanging the test. Any other error would mean that the listener itself was broken.
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_NE(r.app->notice.text.value_or("").find(url), std::string::npos);
  ::close(listener);
}

// ---- What runs carry out ----

TEST(HandleJs, PrintingAndSavingOnlyForRunsTheUserStarted) {
  // One request, who started the run, and what must be left afterwards. Here an empty list and a
  // missing notification are compared exactly, so they do mean that nothing was written.
  struct Case {
    folium_js::Request request;
    RunBy by;
    std::vector<std::string> lines;
    std::optional<std::string> notification;
    bool opens_print = false;
  };
  const Case cases[] = {
      {request::Print{}, RunBy::Document,
       {"Error: a script may only print when a button is clicked; ignored"}, std::nullopt},
      {request::Save{}, RunBy::Document,
       {"Error: a script may only save when a button is clicked; ignored"}, std::nullopt},
      {request::Print{}, RunBy::User, {}, std::nullopt, true},
      {request::Beep{}, RunBy::Document, {}, std::nullopt},
      {request::Focus{"a"}, RunBy::User, {}, std::nullopt},
      {request::Reset{{"a"}}, RunBy::User, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    Rig r;
    const auto id = r.open(two_pages_pdf());
    // Clears whatever opening the document may have announced, so the comparison below sees only
    // what handle sets.
    r.app->notice.text.reset();
    // JsOutput's lists are, in order, alerts, console lines, requests and errors. Filling only the
    // third tests the request apart from any script.
    script_console_of(*r.app).handle(id, JsOutput{{}, {}, {c.request}, {}}, c.by);
    EXPECT_EQ(r.output(), c.lines);
    EXPECT_EQ(r.app->notice.text, c.notification);
    EXPECT_EQ(r.app->dialog.has_value(), c.opens_print);
    if (c.opens_print) {
      EXPECT_EQ(r.app->dialog, folium_ui::Dialog{DialogId{"Print"}});
    }
    // No row holds a save started by the user, so a busy file picker would mean that a refused
    // save went ahead.
    EXPECT_FALSE(file_dialogs_of(*r.app).pickers.busy->load());
  }
}

TEST(HandleJs, PagesMoveTheirOwnTabOnlyAndAddressesWaitForTheUser) {
  Rig r;
  const auto first = r.open(two_pages_pdf(), "one.pdf");
  r.open(two_pages_pdf(), "two.pdf");
  std::vector<std::string> opened;
  // Records addresses instead of opening them, so the empty list below proves that nothing left
  // the application before the user answered.
  r.app->shell.open_url = [&](const std::string& url) { opened.push_back(url); };

  // Pages count from 0, so Page{1} is the second of the two. The request names the first document,
  // and the tab to move is found by that document's id; the other tab has to stay on page 0.
  script_console_of(*r.app).handle(first, JsOutput{{}, {}, {request::Page{1}}, {}}, RunBy::Document);
  EXPECT_EQ(r.app->tabs[0]->view.page, 1u);
  EXPECT_EQ(r.app->tabs[1]->view.page, 0u);
  // A document without a tab moves nothing.
  script_console_of(*r.app).handle(folium_engine::DocId{987654}, JsOutput{{}, {}, {request::Page{1}}, {}},
                   RunBy::User);
  EXPECT_EQ(r.app->tabs[1]->view.page, 0u);

  script_console_of(*r.app).handle(first, JsOutput{{}, {}, {request::LaunchUrl{"https://example.com/"}}, {}},
                   RunBy::Document);
  // The address is parked as a pending request marked as coming from a script. Settling the screen
  // afterwards shows that drawing alone does not confirm it.
  ASSERT_TRUE(r.app->dialog_host.link_request.has_value());
  EXPECT_EQ(r.app->dialog_host.link_request->url, "https://example.com/");
  EXPECT_EQ(r.app->dialog_host.link_request->source, folium_ui::LinkSource::Script);
  r.settle();
  EXPECT_TRUE(opened.empty());
  // An address no document may open is refused outright.
  r.app->dialog_host.link_request.reset();
  // Being started by the user lifts the refusal to print or save, but not this one: a file address
  // does not even become a request to confirm. The reset above is needed, or the earlier request
  // would still be found.
  script_console_of(*r.app).handle(first, JsOutput{{}, {}, {request::LaunchUrl{"file:///etc/passwd"}}, {}},
                   RunBy::User);
  EXPECT_FALSE(r.app->dialog_host.link_request.has_value());
  EXPECT_TRUE(opened.empty());
}

TEST(HandleJs, ConsoleAndErrorLinesThenTheScriptsOffNoticeOncePerTab) {
  Rig r;
  const auto id = r.open(two_pages_pdf());
  // Sets the flag directly rather than letting a script run too long, which keeps the test quick
  // and leaves no error line of its own.
  r.app->session.get_mut(id)->scripts_off = true;
  // Console lines go out before error lines, whatever order the script produced them in, because
  // they arrive in separate lists.
  script_console_of(*r.app).handle(id, JsOutput{{}, {"printed"}, {}, {"it broke"}}, RunBy::Document);
  EXPECT_EQ(r.output(), (std::vector<std::string>{"printed", "Error: it broke"}));
  EXPECT_EQ(r.app->notice.text,
            "This form's scripts are turned off because one ran too long. Reopen the document "
            "to run them again.");
  r.app->notice.text.reset();
  // An output with nothing in it still passes the scripts-off check, so only the remembered flag
  // for this document keeps the notice from coming back.
  script_console_of(*r.app).handle(id, JsOutput{}, RunBy::Document);
  EXPECT_FALSE(r.app->notice.text.has_value());
  // An alert comes after the notice and replaces it.
  r.app->session.get_mut(id)->scripts_off = true;
  // Makes the notice due again. Without this the alert would have nothing to replace and the last
  // check would prove nothing about their order.
  script_console_of(*r.app).tabs()[id].off_noticed = false;
  script_console_of(*r.app).handle(id, JsOutput{{"hello"}, {}, {}, {}}, RunBy::Document);
  EXPECT_EQ(r.app->notice.text, "hello");
}

TEST(HandleJs, ACalculationThatPrintsOpensNothingAndSaysWhy) {
  Rig r;
  r.open(form_pdf(true));
  script_console_of(*r.app).console.output.clear();
  r.app->notice.text.reset();
  // The user makes this edit, yet the calculation it sets off counts as the document's own run, so
  // its print() is refused. Changing a is enough to run total's script.
  ASSERT_TRUE(r.app->apply_edit(Edit::SetFieldValue{"a", folium_forms::FieldValue::text("5")}));
  // Searched for rather than compared as the whole output, so that other lines do not matter.
  EXPECT_NE(std::find(r.output().begin(), r.output().end(),
                      "Error: a script may only print when a button is clicked; ignored"),
            r.output().end());
  EXPECT_NE(r.app->notice.text, std::optional<std::string>(kPrintRefusal));
  EXPECT_FALSE(r.app->dialog.has_value());
}

TEST(RunButtonScript, ItsPrintReachesThePrintDialogAndARefusalNamesTheField) {
  Rig r;
  const auto id = r.open(form_pdf(false));
  script_console_of(*r.app).run_button(id, "a", "print();");
  EXPECT_EQ(r.app->dialog, folium_ui::Dialog{DialogId{"Print"}});
  EXPECT_NE(r.app->notice.text, std::optional<std::string>(kPrintRefusal));
  script_console_of(*r.app).run_button(id, "a", "throw new Error('no');");
  // A script that starts and then throws leaves its error in the console. A run that is refused
  // before it starts, as below, is told in the notice, with the field's name in front.
  EXPECT_EQ(r.output().back(), "Error: Error: no");
  r.app->session.javascript_off = true;
  script_console_of(*r.app).run_button(id, "a", "1");
  EXPECT_TRUE(r.app->notice.text.value_or("").starts_with("a: JavaScript is turned off"))
      << r.app->notice.text.value_or("");
}

// ---- The document scripts editor ----

using Named = std::vector<std::pair<std::string, std::string>>;

// The scripts of the document in the first tab, by name, as its store now holds them.
Named scripts_of(FoliumApp& app) {
  // Reads the document behind the first tab, so a tab must be open. The scripts are taken from the
  // editor's store, which shows what an edit really wrote rather than what the dialog displays.
  const auto* doc = app.session.get(app.tabs[0]->view.doc);
  return folium_forms::scripting::document_scripts_named(doc->editor->store);
}
// How many edits the document has been given.
std::size_t edits_of(FoliumApp& app) {
  // The undo list grows by one entry for each edit, so an unchanged size shows that a click on
  // Save or Delete was turned down.
  return app.session.get(app.tabs[0]->view.doc)->editor->undo.size();
}

TEST(DocumentJsDialog, ListsTheScriptsAndCopiesOneIntoTheDraft) {
  Rig r;
  r.open(scripted_pdf());
  // Leftover text is planted so that the empty field seen afterwards is the command's doing and
  // not just the starting state.
  script_console_of(*r.app).doc_draft = {"left over", "x"};
  r.command("tools.document_js");
  ASSERT_EQ(r.app->dialog, Dialog{"DocumentJs"});
  // The command empties the draft first.
  EXPECT_EQ(r.node(Role::TextField, "Script Name:").value, "");
  EXPECT_TRUE(r.shows("Document JavaScripts"));
  EXPECT_FALSE(r.shows(kNoScripts));
  ASSERT_TRUE(r.find(Role::Button, "init").has_value());
  ASSERT_TRUE(r.find(Role::Button, "helpers").has_value());
  r.click("helpers");
  EXPECT_EQ(script_console_of(*r.app).doc_draft.name, "helpers");
  EXPECT_EQ(script_console_of(*r.app).doc_draft.text, "function twice(x) { return 2 * x; }");
  // The selection follows the click to the script now in the draft, and the other row stays
  // unselected.
  EXPECT_TRUE(r.node(Role::Button, "helpers").flags.selected);
  EXPECT_FALSE(r.node(Role::Button, "init").flags.selected);
  EXPECT_EQ(r.node(Role::TextField, "JavaScript").value, "function twice(x) { return 2 * x; }");
}

TEST(DocumentJsDialog, SavesTrimmedNamesWithTheTextAsTypedAndDeletesOnlyListedNames) {
  Rig r;
  r.open(scripted_pdf());
  r.command("tools.document_js");

  r.set("Script Name:", "   ");
  // The name is empty once trimmed, so no edit is made at all, not even one that changes nothing.
  r.click("Save");
  EXPECT_EQ(edits_of(*r.app), 0u);

  r.set("Script Name:", "  setup \t");
  r.set("JavaScript", "  var a = 1;\n");
  r.click("Save");
  ASSERT_EQ(edits_of(*r.app), 1u);
  // The name is stored as "setup", while the text keeps its leading spaces and line break. The
  // list comes back sorted by name, although the file held init before helpers.
  EXPECT_EQ(scripts_of(*r.app), (Named{{"helpers", "function twice(x) { return 2 * x; }"},
                                       {"init", "var ready = 1;"},
                                       {"setup", "  var a = 1;\n"}}));
  const auto* doc = r.app->session.get(r.app->tabs[0]->view.doc);
  ASSERT_FALSE(doc->editor->undo.empty());
  EXPECT_EQ(doc->editor->undo.back().label.text(), "Edit document JavaScript");
  // The draft is left as it was.
  EXPECT_EQ(script_console_of(*r.app).doc_draft.name, "  setup \t");

  // A name that no script has deletes nothing and keeps the draft.
  r.set("Script Name:", " unlisted ");
  // The undo count stays at 1, so a name without a match does not leave an empty edit for the user
  // to undo.
  r.click("Delete");
  EXPECT_EQ(edits_of(*r.app), 1u);
  EXPECT_EQ(script_console_of(*r.app).doc_draft.text, "  var a = 1;\n");

  r.set("Script Name:", " init ");
  // Deletion goes by the trimmed name alone: the text in the draft is still that of setup, yet
  // init is the script removed. Only a deletion that finds its script empties both fields.
  r.click("Delete");
  ASSERT_EQ(edits_of(*r.app), 2u);
  EXPECT_EQ(scripts_of(*r.app), (Named{{"helpers", "function twice(x) { return 2 * x; }"},
                                       {"setup", "  var a = 1;\n"}}));
  EXPECT_EQ(r.node(Role::TextField, "Script Name:").value, "");
  EXPECT_EQ(r.node(Role::TextField, "JavaScript").value, "");

  r.click("Close");
  EXPECT_FALSE(r.app->dialog.has_value());
}

TEST(DocumentJsDialog, WithoutScriptsOrADocumentItSaysSoAndANewScriptCanBeSaved) {
  {
    // The editor stays open when its document's tab closes.
    Rig r;
    // Set directly, as there is no document for the command to act on. The dialog has to draw
    // without one.
    r.app->dialog = Dialog{"DocumentJs"};
    r.settle();
    EXPECT_TRUE(r.shows(kNoScripts));
  }
  Rig r;
  r.open(two_pages_pdf());
  r.command("tools.document_js");
  EXPECT_TRUE(r.shows(kNoScripts));
  r.set("Script Name:", "first");
  r.set("JavaScript", "app.alert(1);");
  r.click("Save");
  // Saving works with no script to start from, and the first one is a single undoable edit like
  // any other.
  ASSERT_EQ(edits_of(*r.app), 1u);
  EXPECT_EQ(scripts_of(*r.app), (Named{{"first", "app.alert(1);"}}));
}

// ---- The button row ----

TEST(JsButtons, ReturnTheEnglishLabelOfTheClickAndWrapWhenNarrow) {
  // The language is shared by the whole process, so it has to be set back to English at the end,
  // or later tests would look for English labels on a German screen.
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::from_pref("de"));
  Harness h{{400, 300}};
  std::optional<std::string_view> clicked;
  float bottom = 0;
  double now = 1;
  // Draws one frame at the given width, moving the clock on each time. The variable clicked is
  // overwritten on every frame, so it must be read right after the frame that handles the click.
  const auto frame = [&](float width) {
    folium_ui::testing::frame(h, now += 0.05, [&](loom_ui::gui::Ui& ui) {
      loom_ui::gui::Ui row = ui.child("row", loom_ui::gui::Rect{0, 0, width, 300});
      float y = 10;
      // The call moves y down past the buttons it lays out, and that is how the test measures the
      // height they took.
      clicked = folium_ui::js_ui::buttons(row, y, "Run", {"Close", "Clear"});
      bottom = y;
    });
  };
  frame(400);
  frame(400);
  const float one_row = bottom;
  std::vector<WidgetNode> pills;
  for (const auto& n : h.ctx().registry().last_frame())
    if (n.role == Role::Button) pills.push_back(n);
  // The default button and the two others are all plain buttons here, in the order given, so index
  // 1 is "Close".
  ASSERT_EQ(pills.size(), 3u);
  // Shown translated, answered in English.
  EXPECT_EQ(pills[1].label, folium_ui::i18n::t("Close"));
  // The click is only queued; the next frame carries it out, and that frame's return value is the
  // answer.
  h.ctx().registry().queue({pills[1].id, ActionKind::Click, {}});
  frame(400);
  EXPECT_EQ(clicked, std::optional<std::string_view>("Close"));
  frame(90);
  frame(90);
  // Both measurements start from y = 10, so the growth comes only from buttons that no longer fit
  // into 90 and move to further rows.
  EXPECT_GT(bottom, one_row + 30);
  folium_ui::i18n::set_current(folium_ui::i18n::Lang::english());
}

}  // namespace js_ui_tests
