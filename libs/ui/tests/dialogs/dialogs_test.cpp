// The dialog host without a window: the stack of modal layers and who gets Escape, the
// backdrop, the outcomes' order and messages, the password, save and link prompts, the
// recovery list, Revert, About and the shortcuts list.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "folium/cos/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/testing/buffers.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/passwords.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/opener.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/updates/updates.hpp"
#include "folium/ui/documents/recovery_service.hpp"
#include "folium/ui/dialogs/credits.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/pages/page_dialogs.hpp"
#include "folium/ui/content/links.hpp"
#include "folium/ui/content/marks.hpp"
#include "folium/ui/pages/page_boxes.hpp"
#include "folium/ui/security/protect.hpp"
#include "folium/ui/shared/dialog_registry.hpp"
#include "folium/ui/print/draft.hpp"
#include "folium/ui/forms/duplicate_field.hpp"
#include "folium/ui/pages/number_pages.hpp"
#include "folium/ui/redaction/drafts.hpp"
#include "folium/ui/redaction/prefs.hpp"
#include "folium/ui/redaction/search.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/icons.hpp"
#include "dialogs/dialog_screen.hpp"
#include "folium/ui/documents/family.hpp"
#include "screen_names.hpp"

namespace {

using namespace folium_ui;
using namespace screen_test_names;
using loom_ui::gui::Rect;
namespace dialogs = folium_ui::dialogs;

// Builds a PDF from plain object strings whose place in the vector is their object number,
// counting from 1: the catalog is 1, the page tree 2, the pages start at 3 and the marks follow
// the pages. With pages = 1 and redact_marks = 2 the page is object 3 and the marks are 4 and 5.
// The references are worked out before the objects are added, so the order of the push_back calls
// must stay as it is.
std::string marked_pdf(int pages = 1, int redact_marks = 0) {
  std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  std::string annots;
  // The marks come after all the pages, so the first one is object 3 + pages. Without marks the
  // string stays empty and the page below gets no /Annots entry at all.
  for (int i = 0; i < redact_marks; ++i) annots += std::to_string(3 + pages + i) + " 0 R ";
  for (int i = 0; i < pages; ++i) {
    // Only the first page refers to the marks, whatever the page count; the other pages are bare
    // Letter-sized ones.
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]" +
                      (i == 0 && redact_marks > 0 ? " /Annots [" + annots + "]" : std::string()) +
                      " >>");
  }
  for (int i = 0; i < redact_marks; ++i)
    objects.push_back("<< /Type /Annot /Subtype /Redact /Rect [10 10 50 50] >>");
  return folium_testing::write_pdf(objects);
}

using folium_testing::bytes_of;

// Gives the layer id the host uses for a modal layer: "modal:" and the short name, hashed from
// seed 0. The painting helpers of Rig build the same name, so a change of the prefix has to be
// made in all three places.
loom_ui::gui::Id layer_of(std::string_view id) {
  const std::string name = "modal:" + std::string(id);
  return loom_ui::gui::derive_id(0, name.c_str());
}

// A DialogScreen whose services write what they were asked into `log` instead of doing it, so a
// test compares the calls and their order as plain strings. The recorders for closing and
// unlocking also clear their request, because the prompt's layer would otherwise still be pending
// in the next frame. The lambdas hold `this`, so a Rig has to stay where it was built; a test that
// needs other behaviour replaces the single service after construction.
struct Rig : folium_ui::testing::DialogScreen {
  std::vector<std::string> log;

  Rig() : DialogScreen({1200, 860}) {
    auto& s = app->dialog_host.services;
    // The choice is logged as its number: 0 is "Don't save", 1 is "Save" and 2 is "Cancel", as the
    // answers table of the save prompt test spells out.
    s.resolve_close = [this](loom_ui::gui::Context&, SaveChoice c) {
      log.push_back("resolve_close " + std::to_string(static_cast<int>(c)));
      closing_of(*app).pending_close.reset();
    };
    // Returning true reports the edit as made although the document stays untouched, so outcomes
    // take their success path. This is only the service that the dialogs call: the app's own
    // apply_edit, used by the certified change test, still edits the document.
    s.apply_edit = [this](folium_engine::Edit e) {
      log.push_back("edit " + e.label().text());
      return true;
    };
    // No value means that the prompt was cancelled, which is different from an empty password; the
    // two are logged as "unlock cancelled" and "unlock ".
    s.submit_unlock = [this](std::optional<std::string> pw) {
      log.push_back(pw ? "unlock " + *pw : std::string("unlock cancelled"));
      document_files_of(*app).passwords().unlock_prompt.reset();
    };
    // The keys are logged in the order given, each after a space, so a test sees both which
    // documents were chosen and their order.
    s.recover = [this](const std::vector<std::string>& keys) {
      std::string all = "recover";
      for (const auto& k : keys) all += " " + k;
      log.push_back(all);
    };
    s.discard_recovered = [this](const std::vector<std::string>& keys) {
      std::string all = "discard";
      for (const auto& k : keys) all += " " + k;
      log.push_back(all);
    };
    // Returning false plays a print that did not go through; the print step must then keep its
    // dialog open.
    s.print_now = [this] {
      log.push_back("print_now");
      return false;
    };
    app->shell.open_url = [this](const std::string& url) { log.push_back("open " + url); };
  }
  // Copies the nodes of one role out of the last drawn frame, in registry order. Being copies,
  // they remain readable after later frames have replaced the registry's contents, which the tests
  // need when they compare bounds.
  std::vector<WidgetNode> nodes(Role role) const {
    std::vector<WidgetNode> out;
    for (const auto& n : h.ctx().registry().last_frame())
      if (n.role == role) out.push_back(n);
    return out;
  }
  std::vector<std::string> labels(Role role) const {
    std::vector<std::string> out;
    for (const auto& n : nodes(role)) out.push_back(n.label);
    return out;
  }
  // Queues the click and draws a single frame, where click() of DialogScreen draws two. The action
  // has run when this returns, but the registry may still show what the widgets looked like before
  // it, so a test that reads changed labels draws again. A missing button is reported by node().
  void press(std::string_view button) {
    h.ctx().registry().queue({node(Role::Button, button).id, loom_ui::gui::ActionKind::Click, {}});
    draw();
  }
  // The bounds of what one modal layer painted in `colour` in the last frame.
  Rect painted(std::string_view layer, loom_ui::gui::Color colour) {
    // Asking for the layer by its name and the content rectangle after the frame gives access to
    // its draw list. The vertices are copied into a Painted, whose bounds_of finds the box around
    // those in the wanted colour.
    const std::string name = "modal:" + std::string(layer);
    ImDrawList* list = h.ctx().layer_ui(name.c_str(), h.ctx().content_rect()).painter().draw_list();
    folium_ui::testing::Painted p;
    for (int i = 0; i < list->VtxBuffer.Size; ++i) p.vertices.push_back(list->VtxBuffer[i]);
    return p.bounds_of(colour);
  }
  // Whether a modal layer painted `colour` inside `r` in the last frame.
  bool painted_in(std::string_view layer, loom_ui::gui::Color colour, Rect r) {
    const std::string name = "modal:" + std::string(layer);
    ImDrawList* list = h.ctx().layer_ui(name.c_str(), h.ctx().content_rect()).painter().draw_list();
    // The colour is compared as ImGui's packed value and must match exactly, alpha included, so
    // faded edge vertices do not count. One matching vertex inside `r`, border included, is
    // enough; a shape that merely surrounds `r` with all its corners outside is not found.
    const ImU32 want = loom_ui::gui::to_straight(colour);
    for (int i = 0; i < list->VtxBuffer.Size; ++i) {
      const auto& v = list->VtxBuffer[i];
      if (v.col == want && v.pos.x >= r.x0 && v.pos.x <= r.x1 && v.pos.y >= r.y0 && v.pos.y <= r.y1)
        return true;
    }
    return false;
  }
  // Opens a one-page document in a tab that becomes the active one. Opening two in a row therefore
  // leaves the second active and the first at tab index 0.
  folium_engine::DocId open_doc(const std::string& name, int redact_marks = 0) {
    return open(marked_pdf(1, redact_marks), name);
  }
  // The image files waiting for Create, none while none wait.
  folium_ui::create_ui::ImageImport* images() {
    return draft<folium_ui::create_ui::ImageImport>(DialogId{"CreateImages"});
  }
};

// The tests recognise a row's emphasised button by this fill and warnings by kRed. Both are
// matched exactly against painted vertices, so they must equal the colours of the theme the
// harness draws with.
constexpr loom_ui::gui::Color kAccent{27, 99, 224, 255};
constexpr loom_ui::gui::Color kRed{209, 59, 59, 255};

// Allows half a pixel on each side, since glyph quads can stick out of a label's box by a
// fraction: an inner x0 of 9.6 still counts as inside an outer x0 of 10, while 9.4 does not.
bool inside(Rect inner, Rect outer) {
  return inner.x0 >= outer.x0 - 0.5f && inner.x1 <= outer.x1 + 0.5f &&
         inner.y0 >= outer.y0 - 0.5f && inner.y1 <= outer.y1 + 0.5f;
}

// ---- The host ----

struct AllSix : Rig {
  // Makes all six kinds of layer pending at once. The document is opened first because the unlock
  // prompt refers to the first tab's document, and unsaved work is reported for every tab because
  // a window close without any resolves at once and would show no save prompt.
  AllSix() {
    open_doc("a.pdf");
    app->dialog_host.services.has_unsaved_work = [](std::size_t) { return true; };
    document_files_of(*app).passwords().password_prompt = folium_ui::PasswordPrompt{.name = "p.pdf"};
    closing_of(*app).pending_close = CloseRequest::window();
    app->dialog_host.link_request = LinkRequest{"https://e.com/", LinkSource::Link};
    update_check_of(*app).show_updates = true;
    app->dialog = Dialog{"About"};
    document_files_of(*app).passwords().unlock_prompt = UnlockPrompt{.name = "a.pdf", .doc = app->tabs[0]->view.doc};
    settle();
  }
};

TEST(Host, SixLayersStackInTheirOrder) {
  AllSix rig;
  // Listed from the bottom layer to the topmost; the last one is the first to receive Escape once
  // no close is waiting.
  const std::vector<std::string_view> want = {"password", "save_prompt", "link_prompt",
                                              "updates",  "dialog",      "unlock"};
  EXPECT_EQ(dialogs::pending_layers(*rig.app), want);
  // The toolkit may keep other layers below the modal ones, so only the tail of its order is
  // compared: with eight layers, want[0] is checked against index 2. The size assertion comes
  // first because the subtraction is unsigned and would wrap round on a shorter list.
  const auto& order = rig.h.ctx().layer_order();
  ASSERT_GE(order.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(order[order.size() - want.size() + i], layer_of(want[i])) << want[i];
}

TEST(Host, EscapeClosesOnlyTheTopmostLayer) {
  AllSix rig;
  // A close waits: the keys answer it first, and every layer stays.
  rig.h.key(loom_ui::gui::Key::Escape);
  rig.draw();
  // The 2 is SaveChoice::Cancel. The recorder has also cleared the pending close, which is why the
  // next Escape reaches the layers instead of the close.
  EXPECT_EQ(rig.log, std::vector<std::string>{"resolve_close 2"});
  EXPECT_TRUE(document_files_of(*rig.app).passwords().unlock_prompt && document_files_of(*rig.app).passwords().password_prompt &&
              rig.app->dialog_host.link_request && rig.app->dialog &&
              update_check_of(*rig.app).show_updates);
  // Without it, Escape cancels the permissions prompt only.
  rig.log.clear();
  rig.h.key(loom_ui::gui::Key::Escape);
  rig.draw();
  EXPECT_EQ(rig.log, std::vector<std::string>{"unlock cancelled"});
  EXPECT_TRUE(document_files_of(*rig.app).passwords().password_prompt && rig.app->dialog_host.link_request && rig.app->dialog &&
              update_check_of(*rig.app).show_updates);
  // Next the dialog, then the update dialog, then the link prompt.
  for (int i = 0; i < 2; ++i) rig.draw();
  rig.h.key(loom_ui::gui::Key::Escape);
  rig.draw();
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_TRUE(update_check_of(*rig.app).show_updates && rig.app->dialog_host.link_request);
}

// Checks the key mapping by itself, without an app. Shift does not stop Enter from saving while
// Control does, and N needs Alt to count; no value means that the key is not an answer to the
// prompt.
TEST(Host, CloseFlowKeys) {
  constexpr unsigned kShift = static_cast<unsigned>(loom_ui::gui::Modifier::Shift),
                     kCtrl = static_cast<unsigned>(loom_ui::gui::Modifier::Control),
                     kAlt = static_cast<unsigned>(loom_ui::gui::Modifier::Alt);
  struct Case {
    loom_ui::gui::Key key;
    unsigned mods;
    std::optional<SaveChoice> answer;
  } cases[] = {
      {loom_ui::gui::Key::Enter, 0, SaveChoice::Save},
      {loom_ui::gui::Key::Enter, kShift, SaveChoice::Save},
      {loom_ui::gui::Key::Escape, 0, SaveChoice::Cancel},
      {loom_ui::gui::Key::D, kCtrl, SaveChoice::DontSave},
      {loom_ui::gui::Key::D, kAlt, SaveChoice::DontSave},
      {loom_ui::gui::Key::N, kAlt, SaveChoice::DontSave},
      {loom_ui::gui::Key::N, 0, std::nullopt},
      {loom_ui::gui::Key::Enter, kCtrl, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case gets its own harness so that no key or modifier of the case before is still held.
    // The key is queued ahead of the frame because close_flow_keys reads the input of the running
    // one.
    Harness h;
    h.key(c.key, c.mods);
    std::optional<SaveChoice> got;
    h.frame(1, [&](loom_ui::gui::Ui&) { got = dialogs::close_flow_keys(h.ctx()); });
    EXPECT_EQ(got, c.answer) << static_cast<int>(c.key) << " " << c.mods;
  }
}

TEST(Host, OnlyAClickWhollyOnTheBackdropClosesTheDialog) {
  Rig rig;
  // The press that opened the dialog ends over the backdrop: nothing closes.
  rig.h.move({5, 5});
  // The press is drawn before the dialog exists, so the dialog first appears with the button
  // already down and sees only the release. A close decided by the release alone would shut the
  // dialog that the user has just opened.
  rig.h.press();
  rig.draw();
  rig.app->dialog = Dialog{"Revert"};
  rig.settle();
  rig.h.release();
  rig.draw();
  ASSERT_TRUE(rig.app->dialog);
  // A press inside the dialog dragged out to the backdrop closes nothing either.
  const Rect message = rig.nodes(Role::Label).front().bounds;
  // The first label is the dialog's own message, so a point two pixels inside its corner lies
  // within the dialog whatever its size and place.
  rig.h.move({message.x0 + 2, message.y0 + 2});
  rig.h.press();
  rig.draw();
  rig.h.move({5, 5});
  rig.draw();
  rig.h.release();
  rig.draw();
  ASSERT_TRUE(rig.app->dialog);
  // Press and release on the backdrop close it, without reverting.
  rig.h.click({5, 5});
  rig.draw();
  rig.draw();
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_TRUE(rig.log.empty());
}

TEST(Host, EscapeWithAMenuOpenLeavesTheDialog) {
  Rig rig;
  rig.app->dialog = Dialog{"Revert"};
  rig.settle();
  // Draws a frame with an ImGui popup open ahead of the dialogs. It calls frame() itself because
  // the popup has to be opened inside the frame and before dialogs::show looks for one, and it
  // advances `now` by hand as draw() otherwise would. The app's own key handling is left out here,
  // so the Escape is seen by the dialogs and ImGui only.
  auto with_menu = [&] {
    rig.now += 0.05;
    folium_ui::testing::frame(rig.h, rig.now, [&](loom_ui::gui::Ui&) {
      ImGui::OpenPopup("menu");
      if (ImGui::BeginPopup("menu")) ImGui::EndPopup();
      dialogs::show(*rig.app, rig.h.ctx());
    });
  };
  with_menu();
  rig.h.key(loom_ui::gui::Key::Escape);
  with_menu();
  EXPECT_TRUE(rig.app->dialog);
  // Once the menu is gone, Escape is the dialog's again.
  ImGui::SetCurrentContext(rig.h.ctx().imgui());
  // Closes every open popup without giving the focus back to a window. It acts on ImGui's current
  // context, so the harness's context has to be selected first.
  ImGui::ClosePopupToLevel(0, false);
  rig.draw();
  rig.h.key(loom_ui::gui::Key::Escape);
  rig.draw();
  EXPECT_FALSE(rig.app->dialog);
}

TEST(Host, ProtectCommandClosesTheDialogAndWidthsFollowTheKind) {
  Rig rig;
  rig.app->dialog = Dialog{"Revert"};
  dialogs::DialogOutcome o;
  o.dialog = Dialog{"Shortcuts"};
  o.command = "protect.unlock";
  // The body asked for a switch to Shortcuts and never set `close`, yet the dialog goes: a protect
  // command closes it, and the requested switch is not written back over that.
  dialogs::apply_outcome(*rig.app, o, rig.app->dialog);
  EXPECT_FALSE(rig.app->dialog);
  // Without a reason to close, the body's switch is written back.
  rig.app->dialog = Dialog{"Revert"};
  dialogs::DialogOutcome keep;
  keep.dialog = Dialog::on_page("Properties", "Fonts");
  dialogs::apply_outcome(*rig.app, keep, rig.app->dialog);
  EXPECT_EQ(rig.app->dialog, Dialog::on_page("Properties", "Fonts"));
  // Closing and switching in one frame: it closes.
  keep.close = true;
  // `keep` still carries the Properties page it was switched to, so this shows that closing takes
  // precedence over the switch and leaves no dialog at all.
  dialogs::apply_outcome(*rig.app, keep, rig.app->dialog);
  EXPECT_FALSE(rig.app->dialog);

  // The width belongs to the kind and not to its page or contents. They are whole numbers, so they
  // can be compared exactly as floats.
  struct W {
    Dialog dialog;
    float width;
  } widths[] = {{Dialog::on_page("Properties", "Security"), 640},
                {{DialogId{"About"}}, 780},
                {{DialogId{"FieldProps"}}, 600},
                {{DialogId{"BulkFieldProps"}}, 600},
                {{DialogId{"Print"}}, 820},
                {{DialogId{"Revert"}}, 520},
                {{DialogId{"Marks"}}, 720}};
  for (const W& w : widths) EXPECT_EQ(dialogs::content_width(w.dialog), w.width) << w.dialog.text();
}

// The families register the bodies the host draws, each kind once; a kind without one
// gets the stand-in.
TEST(DialogRegistry, EveryBodyIsRegisteredOnceAndASecondRegistrationIsCaught) {
  // This is the registry shared by the whole process, filled by the families, so it is only read
  // here. The deliberate clashes further down use a registry of their own to keep them out of the
  // shared list of duplicates.
  const dialogs::DialogRegistry& registry = dialogs::dialog_registry();
  EXPECT_TRUE(registry.duplicates().empty());
  for (DialogId kind : {DialogId{"Revert"},
                        DialogId{"Recovery"},
                        DialogId{"About"},
                        DialogId{"Shortcuts"},
                        DialogId{"Preferences"},
                        DialogId{"Protect"},
                        DialogId{"Properties"},
                        DialogId{"NumberPages"},
                        DialogId{"PageBoxes"},
                        DialogId{"DuplicateField"},
                        DialogId{"CreateImages"},
                        DialogId{"Split"},
                        DialogId{"ReplacePages"},
                        DialogId{"Extract"},
                        DialogId{"RotatePages"},
                        DialogId{"CommentProps"},
                        DialogId{"FieldProps"},
                        DialogId{"BulkFieldProps"},
                        DialogId{"SummarizeComments"},
                        DialogId{"CreateStamp"},
                        DialogId{"JsConsole"},
                        DialogId{"DocumentJs"},
                        DialogId{"ActionWizard"},
                        DialogId{"Marks"}})
    EXPECT_NE(registry.find(kind), nullptr) << Dialog{kind}.text();

  dialogs::DialogRegistry fresh;
  fresh.add("Revert", dialogs::hosted(dialogs::stand_in));
  fresh.add("Revert", dialogs::bound(700));
  // A draft belongs to a registered dialog: one for an id nobody registered is refused.
  fresh.add_draft("About", dialogs::draft_of<int>());
  // One list records both kinds of refusal: the second "Revert" and the draft for the unregistered
  // "About". The checks after it show that neither left a trace: the entry still has the first
  // body and the default width instead of 700, and "About" has neither entry nor draft.
  EXPECT_EQ(fresh.duplicates(), (std::vector<DialogId>{"Revert", "About"}));
  EXPECT_EQ(fresh.draft("About"), nullptr);
  EXPECT_EQ(fresh.ids(), std::vector<DialogId>{"Revert"});
  ASSERT_NE(fresh.find(DialogId{"Revert"}), nullptr);
  EXPECT_EQ(fresh.find(DialogId{"Revert"})->host_body, dialogs::stand_in);
  EXPECT_EQ(fresh.find(DialogId{"Revert"})->width, dialogs::kDialogWidth);
  EXPECT_EQ(fresh.find(DialogId{"About"}), nullptr);
}

// Every kind whose content is its family object's own is bound by that object in the
// application, once: a family that forgot its binding would show the stand-in. A second
// binding, one for a kind nobody registered and an empty one are refused, and the first
// stays.
TEST(DialogRegistry, EveryBoundKindIsBoundOnceByTheApplication) {
  const dialogs::DialogRegistry& registry = dialogs::dialog_registry();
  Rig rig;
  const dialogs::DialogBindings& bindings = rig.app->dialog_host.bindings;
  EXPECT_TRUE(bindings.refused().empty());
  std::size_t bound = 0;
  for (DialogId kind : registry.ids()) {
    SCOPED_TRACE(Dialog{kind}.text());
    const dialogs::DialogEntry* entry = registry.find(kind);
    const dialogs::DialogBinding* own = bindings.find(kind);
    if (entry != nullptr && entry->bound) {
      // Counted so that the total below can catch a kind that lost its bound mark; without the
      // count, the loop would simply skip such a kind and pass.
      ++bound;
      ASSERT_NE(own, nullptr);
      EXPECT_TRUE(own->body);
    }
    // The other direction: a binding must belong to a registered dialog, although one whose body
    // the host draws may have a binding too, as the redaction dialogs do.
    if (own != nullptr) {
      EXPECT_NE(entry, nullptr);
    }
  }
  // A dialog that becomes bound, or stops being so, has to change this number as well.
  EXPECT_EQ(bound, 21u);
  // The redaction dialogs keep the stand-in and bind what confirming does.
  for (DialogId kind : {DialogId{"RedactPages"}, DialogId{"RedactSearch"}, DialogId{"RedactApply"},
                        DialogId{"RemoveHidden"}, DialogId{"Sanitize"}}) {
    const dialogs::DialogBinding* own = bindings.find(kind);
    ASSERT_NE(own, nullptr) << Dialog{kind}.text();
    EXPECT_TRUE(own->confirm && !own->body);
  }

  dialogs::DialogBindings fresh;
  int drawn = 0;
  // Makes a binding that can be told apart from the others by the height its body returns. The
  // height is captured by value and `drawn` by reference, so the result names the binding that ran
  // and the counter shows how often any of them did.
  const auto body = [&drawn](float height) {
    return dialogs::DialogBinding{.body = [&drawn, height](loom_ui::gui::Ui&,
                                                           dialogs::DialogOutcome&) {
      ++drawn;
      return height;
    }};
  };
  fresh.bind(DialogId{"Print"}, body(1));
  fresh.bind(DialogId{"Print"}, body(2));
  fresh.bind(DialogId{"NoSuchDialog"}, body(3));  // nobody registered it
  fresh.bind(DialogId{"Export"}, {});
  // Refusals are listed in the order they happened: the second body for Print, the unregistered
  // id, and the binding with neither a body nor a confirm action.
  EXPECT_EQ(fresh.refused(), (std::vector<DialogId>{DialogId{"Print"}, DialogId{"NoSuchDialog"},
                                                    DialogId{"Export"}}));
  EXPECT_EQ(fresh.find(DialogId{"NoSuchDialog"}), nullptr);
  EXPECT_EQ(fresh.find(DialogId{"Export"}), nullptr);
  ASSERT_NE(fresh.find(DialogId{"Print"}), nullptr);
  Harness h;
  float height = 0;
  h.frame(1, [&](loom_ui::gui::Ui& ui) {
    dialogs::DialogOutcome outcome;
    // The returned height 1 identifies the first Print binding; 2 would mean that the second had
    // replaced it.
    height = fresh.find(DialogId{"Print"})->body(ui, outcome);
  });
  EXPECT_EQ(height, 1);
  EXPECT_EQ(drawn, 1);
}

// Marks the kind's draft, asks for a fresh one, as its opening does, and finds the mark
// gone from the same draft.
template <class T, class F>
void starts_over(dialogs::DraftStore& store, DialogId kind, F T::*field, F mark) {
  // The first call puts the draft in its opening state and that value of the field is remembered,
  // so no case has to repeat a default. The mark must differ from the default or the test proves
  // nothing. Its type must also match the field exactly, since F is deduced from both; this is why
  // the calls below write std::uint64_t{7} or std::string("A-") instead of bare literals.
  SCOPED_TRACE(Dialog{kind}.text());
  T* held = store.fresh<T>(kind);
  ASSERT_NE(held, nullptr);
  const F fresh = held->*field;
  held->*field = mark;
  // The address must stay the same: code that keeps a pointer to a draft, as this function does
  // with `held`, may go on using it after its dialog was opened again.
  EXPECT_EQ(store.fresh<T>(kind), held) << "started over in place";
  // The comparison is wrapped in EXPECT_TRUE so that the field types need only an equality
  // operator and no way of being printed.
  EXPECT_TRUE(held->*field == fresh);
}

// The families register their drafts, each kind once; a draft is reached only through its
// registered type, and opening its dialog starts it over.
TEST(DialogRegistry, EveryDraftIsFreshOfItsTypeOnOpeningAndAnotherTypeIsRefused) {
  // A local type that no family can have registered, so every request for a draft under it has to
  // be refused.
  struct Stranger {};
  const dialogs::DialogRegistry& registry = dialogs::dialog_registry();
  Rig rig;
  dialogs::DraftStore& store = rig.app->dialog_host.drafts;
  std::size_t registered = 0;
  for (DialogId kind : registry.ids()) {
    SCOPED_TRACE(Dialog{kind}.text());
    const dialogs::DraftKind* made = registry.draft(kind);
    // Both refused requests come before the check of what is held. That check then also shows that
    // asking with the wrong type neither created a draft nor replaced one.
    EXPECT_EQ(dialogs::draft<Stranger>(*rig.app, kind), nullptr);
    EXPECT_EQ(dialogs::fresh_draft<Stranger>(*rig.app, kind), nullptr);
    if (made == nullptr) {
      EXPECT_EQ(store.held(kind), nullptr);
      continue;
    }
    ++registered;
    // Made with the application, else absent until its opening makes it; a refused
    // type changed nothing.
    EXPECT_EQ(store.held(kind) != nullptr, made->with_app);
    // Renewing with the registered type works whether or not a draft is held already. The refused
    // renewal after it must leave that draft and its type in place.
    ASSERT_TRUE(store.renew(kind, *made->type));
    ASSERT_NE(store.held(kind), nullptr);
    EXPECT_EQ(*store.held(kind), *made->type);
    EXPECT_FALSE(store.renew(kind, typeid(Stranger)));
    EXPECT_EQ(*store.held(kind), *made->type);
    // Even a draft made together with the application can be dropped. After the loop the store
    // holds none of them, so each starts_over call below also makes its draft anew.
    store.drop(kind);
    EXPECT_EQ(store.held(kind), nullptr);
  }
  // One for each starts_over call that follows. A newly registered draft breaks this count until
  // it gets a case of its own.
  EXPECT_EQ(registered, 18u) << "each with its case below";

  using folium_ui::create_ui::ImageImport;
  starts_over(store, DialogId{"Protect"}, &folium_ui::protect::ProtectDraft::password,
              std::string("s3cret"));
  starts_over(store, DialogId{"Properties"}, &dialogs::PropertiesDraft::repair_log_open, true);
  starts_over(store, DialogId{"CreateImages"}, &ImageImport::dpi, 72.0);
  starts_over(store, DialogId{"NumberPages"}, &dialogs::NumberDraft::prefix, std::string("A-"));
  // The whole boxes draft is compared as one value, so any field that is not put back would show,
  // not only the kind that the mark sets.
  starts_over(store, DialogId{"PageBoxes"}, &folium_ui::pageboxes::BoxesDialog::draft,
              folium_ui::pageboxes::BoxesDraft{.kind = 3});
  starts_over(store, DialogId{"Split"}, &dialogs::SplitDraft::max_mb, 9.0);
  starts_over(store, DialogId{"ReplacePages"}, &dialogs::ReplaceDraft::count, std::uint64_t{7});
  starts_over(store, DialogId{"Extract"}, &dialogs::ExtractDraft::name, std::string("x"));
  starts_over(store, DialogId{"RotatePages"}, &dialogs::RotateDraft::angle, std::int64_t{180});
  starts_over(store, DialogId{"Marks"}, &folium_ui::marks_ui::MarksDraft::watermark_text,
              std::string("DRAFT"));
  starts_over(store, DialogId{"DuplicateField"}, &dialogs::DuplicateDraft::name,
              std::optional<std::string>("Name"));
  starts_over(store, DialogId{"RedactSearch"}, &folium_ui::redact_ui::SearchDraft::marked,
              std::optional<std::size_t>(3));
  starts_over(store, DialogId{"RemoveHidden"}, &dialogs::HiddenScan::entries,
              std::vector<dialogs::HiddenEntry>(2));
  starts_over(store, DialogId{"Print"}, &folium_ui::print_ui::PrintDraft::copies, std::uint32_t{7});
  starts_over(store, DialogId{"LinkProps"}, &folium_ui::link_ui::LinkDraft::url,
              std::string("https://example.org"));
  starts_over(store, DialogId{"RedactProps"}, &folium_ui::redact_ui::RedactPrefs::custom_text,
              std::string("Withheld"));
  starts_over(store, DialogId{"RedactPages"}, &folium_ui::redact_ui::PageRange::current_page, false);
  starts_over(store, DialogId{"RedactWordsRemain"}, &dialogs::WordsRemain::found,
              std::vector<folium_redact::sanitize::Finding>(2));
}

TEST(Host, PropertiesDraftsFollowTheActiveDocumentAndGoWithTheDialog) {
  Rig rig;
  std::vector<std::uint64_t> refreshed;
  rig.app->dialog_host.services.refresh_fonts = [&](folium_engine::DocId id) {
    refreshed.push_back(id.value);
  };
  const auto a = rig.open_doc("a.pdf");
  const auto b = rig.open_doc("b.pdf");
  rig.app->dialog = Dialog::on_page("Properties", "Fonts");
  rig.settle();
  ASSERT_TRUE(rig.info_draft());
  EXPECT_EQ(rig.info_draft()->doc, b);
  // settle() draws three frames and the fonts are asked for once in each, always for the active
  // document, which is b because it was opened last.
  EXPECT_EQ(refreshed, std::vector<std::uint64_t>(3, b.value));
  rig.info_draft()->title = "typed";
  // Switching tabs under the open dialog must refill the drafts from the other document. The title
  // typed for b is dropped, since applying it now would write it into a; a.pdf has no title of its
  // own, hence the empty text.
  rig.app->active_tab = 0;
  rig.draw();
  EXPECT_EQ(rig.info_draft()->doc, a);
  EXPECT_EQ(rig.info_draft()->title, "");
  ASSERT_TRUE(rig.view_draft());
  EXPECT_EQ(rig.view_draft()->doc, a);
  // Without changes one "Close"; with changes "OK" and "Cancel", and OK applies them.
  EXPECT_TRUE(rig.node(Role::Button, "Close").id != 0);
  // Replaces the comparison of the drafts with their document by one fixed change, which is enough
  // to turn the footer from "Close" into "OK" and "Cancel".
  rig.app->dialog_host.draft_changes = [] {
    return std::vector<folium_engine::Edit>{folium_engine::Edit::SetInfo{"Title", "New"}};
  };
  rig.draw();
  // The body's five tab buttons come first; the footer ends the list.
  const auto buttons = rig.labels(Role::Button);
  ASSERT_GE(buttons.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(buttons.end() - 2, buttons.end()),
            (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(std::count(buttons.begin(), buttons.end(), "Close"), 0);
  rig.press("OK");
  EXPECT_EQ(rig.log, std::vector<std::string>{"edit Change document properties"});
  EXPECT_FALSE(rig.app->dialog);
  // The outcome only clears the dialog; the drafts that go with it are gone after the next frame,
  // so one has to be drawn before looking.
  rig.draw();
  EXPECT_FALSE(rig.info_draft());
  EXPECT_FALSE(rig.view_draft());
}

TEST(Host, SplitWaitsForAPlanAndClosingCreateImagesDropsTheImport) {
  Rig rig;
  rig.app->dialog = Dialog{"Split"};
  rig.settle();
  EXPECT_TRUE(rig.node(Role::Button, "Split").flags.disabled);
  EXPECT_FALSE(rig.node(Role::Button, "Cancel").flags.disabled);

  // Starting an import both stores the files and opens the images dialog in place of Split. The
  // three bytes are no real picture, which does not matter because nothing is created here.
  opener_of(*rig.app).begin_image_import({{"a.png", {1, 2, 3}}});
  rig.settle();
  EXPECT_TRUE(rig.images());
  EXPECT_TRUE(rig.node(Role::Button, "Create").label == "Create");
  rig.h.key(loom_ui::gui::Key::Escape);
  rig.draw();
  EXPECT_FALSE(rig.app->dialog);
  EXPECT_FALSE(rig.images());

  // Without a pending import the dialog closes itself.
  rig.app->dialog = Dialog{"CreateImages"};
  rig.settle();
  EXPECT_FALSE(rig.app->dialog);
}

TEST(Host, TheImagesDialogCountsItsFilesKeepsTheResolutionInRangeAndGreysTheCustomField) {
  Rig rig;
  opener_of(*rig.app).begin_image_import({{"a.png", {1, 2, 3}}});
  rig.settle();
  EXPECT_TRUE(rig.shows("Selected image files: 1"));
  // The custom field takes input only while its choice is taken.
  EXPECT_TRUE(rig.node(Role::TextField, "Custom DPI").flags.disabled);
  rig.click(Role::CheckBox, "Use custom DPI");
  EXPECT_FALSE(rig.node(Role::TextField, "Custom DPI").flags.disabled);
  // The resolution is kept between 1 and 1200 dots per inch: 5000 becomes 1200, 0 and -3 become 1,
  // and 150 is stored as typed. The cases share one dialog, so the last value, 150, is the one the
  // following checks rely on.
  for (const auto& [typed, kept] :
       std::vector<std::pair<std::string, double>>{{"5000", 1200}, {"0", 1}, {"-3", 1}, {"150", 150}}) {
    SCOPED_TRACE(typed);
    rig.act(Role::TextField, "Custom DPI", loom_ui::gui::ActionKind::SetValue, typed);
    ASSERT_TRUE(rig.images());
    EXPECT_EQ(rig.images()->dpi, kept);
  }
  rig.click(Role::CheckBox, "Use 72 DPI (one point per pixel)");
  EXPECT_TRUE(rig.node(Role::TextField, "Custom DPI").flags.disabled);
  // The draft still holds 150 in `dpi`; resolution() picks 72 because of the choice taken. Code
  // that needs the effective value must therefore go through resolution() and not read the field.
  EXPECT_EQ(folium_ui::create_ui::resolution(*rig.images()), 72.0);
  // The value typed before waits for the switch back.
  rig.click(Role::CheckBox, "Use custom DPI");
  EXPECT_EQ(rig.node(Role::TextField, "Custom DPI").value, "150");
  EXPECT_EQ(folium_ui::create_ui::resolution(*rig.images()), 150.0);
}

// ---- Outcomes ----

TEST(Outcome, RedactionAndHiddenInformationMessages) {
  struct Case {
    int marks;
    std::string message;
  } cases[] = {
      {1, "Applied 1 redaction mark. Save to remove the content from the file."},
      {3, "Applied 3 redaction marks. Save to remove the content from the file."},
      {0, "Applied 0 redaction marks. Save to remove the content from the file."},
  };
  // The outcome is put together by hand and applied directly, so this covers the step and its
  // message without drawing the dialog. The number in the message is that of the marks in the open
  // document, and the plural is used for zero too.
  for (const Case& c : cases) {
    Rig rig;
    rig.open_doc("r.pdf", c.marks);
    rig.app->dialog = Dialog{"RedactApply"};
    dialogs::DialogOutcome o;
    o.dialog = *rig.app->dialog;
    o.then(dialogs::Stage::WhileOpen, dialogs::confirmed_step(o.dialog));
    dialogs::apply_outcome(*rig.app, o, rig.app->dialog);
    EXPECT_EQ(rig.log, std::vector<std::string>{"edit Apply redactions"});
    EXPECT_EQ(rig.app->notice.text, c.message);
  }
  Rig rig;
  using folium_redact::sanitize::Hidden;
  // Each entry is a kind, how many were found and whether it is ticked. Actions is ticked but has
  // none and FormFields has five but is not ticked, so only Comments may reach the edit, and the
  // message counts its single item.
  rig.draft<dialogs::HiddenScan>(DialogId{"RemoveHidden"})->entries = {
      {Hidden::Actions, 0, true}, {Hidden::Comments, 1, true}, {Hidden::FormFields, 5, false}};
  std::vector<Hidden> kinds;
  // Takes the place of the recorder because the label alone would not show which kinds were
  // passed. Reading the edit without a null check presumes that the step sends a RemoveHidden edit
  // and nothing else.
  rig.app->dialog_host.services.apply_edit = [&](folium_engine::Edit e) {
    kinds = e.get_if<folium_engine::Edit::RemoveHidden>()->kinds;
    return true;
  };
  dialogs::DialogOutcome o;
  o.dialog = Dialog{"RemoveHidden"};
  o.then(dialogs::Stage::WhileOpen, dialogs::confirmed_step(o.dialog));
  dialogs::apply_outcome(*rig.app, o, o.dialog);
  EXPECT_EQ(kinds, std::vector<Hidden>{Hidden::Comments});
  EXPECT_EQ(rig.app->notice.text, "Removed 1 hidden item. Save to remove them from the file.");
}

TEST(Outcome, ProtectResetsItsDraftAndAFailedPrintKeepsItsDialog) {
  Rig rig;
  // The reference is read again after the outcome was applied, which works only because the reset
  // empties the draft in place instead of making another one. The reset also keeps a typed
  // password from lying in the draft once the edit was accepted.
  auto& draft = *rig.draft<folium_ui::protect::ProtectDraft>(DialogId{"Protect"});
  draft.password = draft.confirm = "s3cret";
  draft.protection.copy = true;
  rig.app->dialog = Dialog{"Protect"};
  dialogs::DialogOutcome o;
  o.dialog = *rig.app->dialog;
  o.then(dialogs::Stage::WhileOpen, folium_ui::protect::apply_step());
  o.close = true;
  dialogs::apply_outcome(*rig.app, o, rig.app->dialog);
  EXPECT_EQ(rig.log, std::vector<std::string>{"edit Protect with password"});
  EXPECT_EQ(rig.app->notice.text, "Password protection will be applied when you save");
  EXPECT_TRUE(draft.password.empty() && draft.confirm.empty());
  EXPECT_FALSE(draft.protection.copy);

  rig.log.clear();
  rig.app->dialog = Dialog{"Print"};
  dialogs::DialogOutcome print;
  print.dialog = *rig.app->dialog;
  print.then(dialogs::Stage::WhileOpen, dialogs::print_step());
  // The dialog asks to be closed, but print_now reports false and the step takes that back;
  // otherwise the user's settings would go away together with the failed print.
  print.close = true;
  dialogs::apply_outcome(*rig.app, print, rig.app->dialog);
  EXPECT_EQ(rig.log, std::vector<std::string>{"print_now"});
  EXPECT_EQ(rig.app->dialog, Dialog{"Print"});
}

TEST(Outcome, StepsRunInTheirOrder) {
  Rig rig;
  auto& s = rig.app->dialog_host.services;
  s.revert_active = [&] { rig.log.push_back("revert"); };
  s.apply_alt_text = [&] { rig.log.push_back("alt text"); };
  s.run_accessibility_check = [&] { rig.log.push_back("accessibility"); };
  document_files_of(*rig.app).recovery().metas = {{.key = "k2"}, {.key = "k1"}};
  rig.app->dialog = Dialog{"Recovery"};
  dialogs::DialogOutcome o;
  o.dialog = *rig.app->dialog;
  using dialogs::Stage;
  // The steps are deliberately given out of order: this one runs after the discard and the revert.
  // Steps of the same stage keep the order they were given in, so the log reads discard, revert,
  // alt text, accessibility.
  o.then(Stage::AfterClose, [](dialogs::StepContext& c) { c.services.apply_alt_text(); });
  o.then(Stage::WhileOpen, dialogs::recovery_step(dialogs::RecoveryChoice::Discard));
  o.then(Stage::WhileOpen, dialogs::revert_step());
  o.then(Stage::AfterClose, [](dialogs::StepContext& c) { c.services.run_accessibility_check(); });
  o.command = "help.about";
  dialogs::apply_outcome(*rig.app, o, rig.app->dialog);
  EXPECT_EQ(rig.log,
            (std::vector<std::string>{"discard k2 k1", "revert", "alt text", "accessibility"}));
  // The command ran after the write-back, so its dialog is the one open now.
  EXPECT_EQ(rig.app->dialog, Dialog{"About"});
}

// The steps a dialog gives run by their stage, whatever the order they were given in:
// those while it is open, those that go with its closing (only when it closes), the
// command, then those after. A step while open may keep the dialog open.
TEST(Outcome, StepsRunByTheirStage) {
  using dialogs::Stage;
  using dialogs::StepContext;
  for (const bool kept_open : {false, true}) {
    SCOPED_TRACE(kept_open ? "kept open" : "closed");
    Rig rig;
    rig.app->dialog = Dialog{"Recovery"};
    std::vector<std::string> log;
    // Notes which dialog the host has at the moment a step runs, which turns the log into a trace
    // of when the dialog is written back and when the command runs: "Recovery" before the
    // write-back, "none" after it, and "About" once help.about has opened its own.
    const auto open_now = [](const StepContext& c) {
      return c.host.dialog ? c.host.dialog->text() : std::string("none");
    };
    dialogs::DialogOutcome o;
    o.dialog = *rig.app->dialog;
    o.close = true;
    o.command = "help.about";
    o.then(Stage::AfterClose, [&](StepContext& c) { log.push_back("after " + open_now(c)); });
    o.then(Stage::OnClosing, [&](StepContext& c) { log.push_back("closing " + open_now(c)); });
    o.then(Stage::WhileOpen, [&](StepContext& c) {
      log.push_back("open " + open_now(c));
      // Clearing the flag from inside a step cancels the closing, so the OnClosing step is skipped
      // altogether. The command still runs, which is why the AfterClose step sees About in both
      // cases.
      if (kept_open) c.outcome.close = false;
      // A step may give a later one; it runs in its stage's turn.
      c.outcome.then(Stage::AfterClose, [&](StepContext&) { log.push_back("added"); });
    });
    dialogs::apply_outcome(*rig.app, o, rig.app->dialog);
    if (kept_open)
      EXPECT_EQ(log, (std::vector<std::string>{"open Recovery", "after About", "added"}));
    else
      EXPECT_EQ(
          log, (std::vector<std::string>{"open Recovery", "closing none", "after About", "added"}));
  }
}

// ---- Passwords ----

struct Locked : Rig {
  // The encrypted copy is made with the user password "secret" and the owner password "owner" and
  // a 256-bit key. The first opens the file under its restrictions, the second lifts them. The
  // directory lives as long as the rig, so the path stays valid throughout a test.
  folium_testing::TempDir dir;
  std::string path;
  Locked() {
    folium_testing::write_file(dir / "plain.pdf", marked_pdf());
    path = (dir / "locked.pdf").string();
    auto r = folium_testing::run_tool(
        {"qpdf", "--encrypt", "secret", "owner", "256", "--", (dir / "plain.pdf").string(), path});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
};

TEST(Password, AWrongOrEmptyPasswordComesBackWithTheRedLineAndTheRightOneOpens) {
  // Has to come before the rig, whose constructor already runs qpdf and would fail the test where
  // the tool is absent instead of skipping it.
  FOLIUM_REQUIRE_TOOL("qpdf");
  Locked rig;
  opener_of(*rig.app).open_path(rig.path);
  ASSERT_TRUE(document_files_of(*rig.app).passwords().password_prompt);
  rig.settle();
  EXPECT_TRUE(rig.shows("Password required"));
  EXPECT_TRUE(rig.shows("\u201clocked.pdf\u201d is protected. Enter a password to open it."));
  rig.press("Open");
  rig.draw();
  // The wrong attempt, here an empty password, must leave the prompt in place with its field
  // cleared, so that the next attempt starts from nothing and typing "secret" gives exactly that.
  ASSERT_TRUE(document_files_of(*rig.app).passwords().password_prompt);
  EXPECT_TRUE(document_files_of(*rig.app).passwords().password_prompt->password.empty());
  EXPECT_TRUE(rig.shows("Incorrect password. Try again."));
  const Rect error = rig.node(Role::Label, "Incorrect password. Try again.").bounds;
  // Finding the label alone would not show its colour. The red vertices of the layer must all fall
  // inside the label's box, so this text is what was painted red.
  EXPECT_TRUE(inside(rig.painted("password", kRed), error));
  // Typed and Enter, with the field focused.
  rig.type("secret");
  rig.h.key(loom_ui::gui::Key::Enter);
  rig.draw();
  EXPECT_FALSE(document_files_of(*rig.app).passwords().password_prompt);
  EXPECT_EQ(rig.app->tabs.size(), 1u);
}

// Ctrl+A selects the whole masked text: typing, Backspace or Delete then replace all of it,
// and an arrow key ends the selection.
TEST(Password, CtrlASelectsTheWholePassword) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  using loom_ui::gui::Key;
  constexpr unsigned kCtrl = static_cast<unsigned>(loom_ui::gui::Modifier::Control);
  const struct {
    const char* what;
    Key after;  // pressed after Ctrl+A; Unknown: nothing
    const char* typed;
    std::string want;
  } cases[] = {
      {"typing replaces all", Key::Unknown, "secret", "secret"},
      {"Backspace empties", Key::Backspace, "", ""},
      {"Delete empties", Key::Delete, "", ""},
      {"an arrow ends the selection", Key::End, "x", "wrongx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Locked rig;
    opener_of(*rig.app).open_path(rig.path);
    ASSERT_TRUE(document_files_of(*rig.app).passwords().password_prompt);
    rig.settle();
    rig.type("wrong");
    rig.draw();
    // Typing, selecting and the key after it each get a frame of their own, so the field has taken
    // in one before the next arrives. With "wrong" in the field, Ctrl+A and then "secret" leaves
    // "secret", whereas End drops the selection first and "x" gives "wrongx".
    rig.h.key(Key::A, kCtrl);
    rig.draw();
    if (c.after != Key::Unknown) {
      rig.h.key(c.after);
      rig.draw();
    }
    if (*c.typed) rig.type(c.typed);
    rig.draw();
    ASSERT_TRUE(document_files_of(*rig.app).passwords().password_prompt);
    EXPECT_EQ(document_files_of(*rig.app).passwords().password_prompt->password, c.want);
  }
}

TEST(Password, WithBothPromptsTypingAndEnterReachTheUnlockPromptOnly) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Locked rig;
  rig.open_doc("open.pdf");
  opener_of(*rig.app).open_path(rig.path);
  // Set by hand after the locked file has asked for its password, so both prompts wait at once.
  // The unlock prompt is the topmost layer and its field is the one that takes the typing.
  document_files_of(*rig.app).passwords().unlock_prompt =
      UnlockPrompt{.name = "open.pdf", .doc = rig.app->tabs[0]->view.doc};
  rig.settle();
  rig.type("abc");
  rig.draw();
  // The registry shows the fields, never what was typed.
  for (const auto& n : rig.nodes(Role::TextField)) {
    EXPECT_EQ(n.label, "Password");
    EXPECT_TRUE(n.value.empty());
    EXPECT_TRUE(n.flags.secret);
  }
  // Both prompts are drawn, each with a field of the same label, so the label cannot tell them
  // apart; the log and the still empty password of the other prompt show where the keys went.
  EXPECT_EQ(rig.nodes(Role::TextField).size(), 2u);
  rig.h.key(loom_ui::gui::Key::Enter);
  rig.draw();
  EXPECT_EQ(rig.log, std::vector<std::string>{"unlock abc"});
  ASSERT_TRUE(document_files_of(*rig.app).passwords().password_prompt);
  EXPECT_TRUE(document_files_of(*rig.app).passwords().password_prompt->password.empty());
  // Still only open.pdf: Enter must not have submitted the prompt below, which would have tried to
  // open the locked file.
  EXPECT_EQ(rig.app->tabs.size(), 1u);
}

TEST(Password, UnlockOutcomes) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  Locked rig;
  // Opened with the user password: restricted until the owner password is given.
  auto [name, bytes] = folium_ui::files::read_named(rig.path);
  ASSERT_TRUE(opener_of(*rig.app).try_open(
      "locked.pdf", rig.path, folium_cos::bytes::make_buffer(*bytes), std::string("secret"), true));
  const auto doc = rig.app->tabs.at(0)->view.doc;
  // With the recorder taken away, the host does the real unlocking, so the password is checked
  // against the document itself.
  rig.app->dialog_host.services.submit_unlock = nullptr;  // the real one
  document_files_of(*rig.app).passwords().unlock_prompt = UnlockPrompt{.name = "locked.pdf", .doc = doc};
  rig.settle();
  rig.type("nope");
  rig.press("Unlock");
  ASSERT_TRUE(document_files_of(*rig.app).passwords().unlock_prompt);
  EXPECT_EQ(document_files_of(*rig.app).passwords().unlock_prompt->error, "Incorrect password. Try again.");
  EXPECT_TRUE(document_files_of(*rig.app).passwords().unlock_prompt->password.empty());
  // A command waits for the unlock, but its document's tab is no longer the active one.
  document_files_of(*rig.app).passwords().unlock_prompt->command = "help.about";
  // With no active tab the waiting command has no claim to run any more. The restrictions are
  // still lifted, but About must stay closed, which the last line of the test checks.
  rig.app->active_tab.reset();
  rig.draw();
  rig.type("owner");
  rig.draw();
  rig.press("Unlock");
  EXPECT_FALSE(document_files_of(*rig.app).passwords().unlock_prompt);
  EXPECT_EQ(rig.app->notice.text, "Restrictions lifted");
  EXPECT_FALSE(rig.app->dialog);
}

// ---- Saving before a close ----

TEST(SavePrompt, LongNamesAreShortenedAtCharacters) {
  // Two bytes in UTF-8, so the cases tell a limit in characters from one in bytes: 80 of them take
  // 160 bytes and must still pass unshortened.
  const std::string c = "\u00e7";
  auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string name, shown;
  } cases[] = {
      {times("a", 80), times("a", 80)},
      {times(c, 80), times(c, 80)},
      {times(c, 81), times(c, 59) + "\u2026" + times(c, 20)},
      {times("a", 59) + "\xff" + times("b", 21), times("a", 59) + "\u2026" + times("b", 20)},
      {"\xff" + times("a", 80), "\xEF\xBF\xBD" + times("a", 58) + "\u2026" + times("a", 20)},
      {"bad\xc3", "bad\xEF\xBF\xBD"},
      {"", ""},
  };
  // Up to 80 characters a name is kept; above that it becomes its first 59, an ellipsis and its
  // last 20, which is 80 again. An invalid byte counts as one character and is shown as U+FFFD:
  // "\xff" and 80 times "a" are 81 characters, so the sign and 58 of the letters form the front
  // part.
  for (const Case& k : cases) EXPECT_EQ(dialogs::shortened_name(k.name), k.shown) << k.name;
}

TEST(SavePrompt, ButtonsTitleTooltipAndAnswers) {
  Rig rig;
  const std::string c = "\u00e7";
  std::string name;
  // 81 characters is one more than fits, so the title has to show the shortened name while the
  // tooltip below has something to add.
  for (int i = 0; i < 81; ++i) name += c;
  const auto doc = rig.open_doc(name);
  closing_of(*rig.app).pending_close = CloseRequest::tab(doc);
  rig.settle();
  EXPECT_TRUE(rig.shows("Save changes to \u201c" + dialogs::shortened_name(name) +
                        "\u201d before closing?"));
  EXPECT_TRUE(rig.shows("Your changes will be lost if you don't save them."));
  const Rect save = rig.node(Role::Button, "Save").bounds;
  const Rect cancel = rig.node(Role::Button, "Cancel").bounds;
  const Rect dont = rig.node(Role::Button, "Don't save").bounds;
  // From left to right the row is "Don't save", a gap of 24, "Cancel" and "Save". The gap sets the
  // choice that loses work apart from the other two.
  EXPECT_GT(save.x0, cancel.x1);
  EXPECT_NEAR(cancel.x0 - dont.x1, 24, 0.5);
  EXPECT_TRUE(rig.painted_in("save_prompt", kAccent, save));
  EXPECT_FALSE(rig.painted_in("save_prompt", kAccent, cancel));
  // Hovering the title shows the whole name.
  const Rect title = rig.nodes(Role::Label).front().bounds;
  rig.h.move({title.x0 + 30, title.y0 + 4});
  // Thirty frames of 0.05 seconds rest the pointer on the title for 1.5 seconds, because a tooltip
  // appears only after a delay.
  for (int i = 0; i < 30; ++i) rig.draw();
  ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
  ASSERT_NE(tooltip, nullptr);
  // ImGui keeps a window's record after the window has gone from the screen, so finding it by name
  // is not enough; the flag shows that it was really in use. The name is the one ImGui itself
  // gives to its first tooltip window.
  EXPECT_TRUE(tooltip->WasActive);

  struct Answer {
    std::string button;
    std::string logged;
  } answers[] = {{"Save", "resolve_close 1"},
                 {"Cancel", "resolve_close 2"},
                 {"Don't save", "resolve_close 0"}};
  for (const Answer& a : answers) {
    rig.log.clear();
    // Asked again for every answer, since the recorder clears the pending close each time.
    closing_of(*rig.app).pending_close = CloseRequest::tab(doc);
    rig.settle();
    rig.press(a.button);
    EXPECT_EQ(rig.log, std::vector<std::string>{a.logged});
  }
  // A window close with nothing unsaved goes on at once, without a prompt.
  rig.log.clear();
  // No service reports unsaved work here, unlike in AllSix, so the close resolves itself with 0,
  // the choice that goes on without saving.
  closing_of(*rig.app).pending_close = CloseRequest::window();
  rig.draw();
  EXPECT_EQ(rig.log, std::vector<std::string>{"resolve_close 0"});
  EXPECT_FALSE(rig.shows("Your changes will be lost if you don't save them."));
}

// ---- Links ----

// A one-page document signed by a fresh key: certified at `level`, or a plain signature.
std::string signed_pdf(std::optional<std::uint8_t> level) {
  namespace sign = folium_sign;
  // A new key and a self-signed certificate for each call, so the test needs no key file. Every
  // step that can fail records a failure and returns an empty string, so a broken step shows up
  // here first and the caller then stops at its own check for signatures.
  auto key = sign::keys::PrivateKey::generate_p256();
  EXPECT_TRUE(key.has_value());
  if (!key) return {};
  auto cert = sign::x509::Certificate::self_signed(sign::x509::Name::build("Ana Lima", "", "", "", ""),
                                                   *key, sign::der::Time::from_unix(1'700'000'000),
                                                   20, std::vector<std::uint8_t>{1});
  EXPECT_TRUE(cert.has_value());
  if (!cert) return {};
  auto doc = folium_cos::document::Document::open(folium_testing::buffer_of(marked_pdf()));
  EXPECT_TRUE(doc.has_value());
  if (!doc) return {};
  sign::pdf::SignOptions o;
  o.date = "D:20240315143000Z";
  // Without a level this is an ordinary signature, and the zero put into certify_level only fills
  // the field. With one it is a certification: 1 allows no changes, 2 form filling and signing, 3
  // comments as well.
  o.certify = level.has_value();
  o.certify_level = level.value_or(0);
  auto bytes = sign::pdf::sign(*doc, sign::pkcs12::DigitalId{*key, *cert, {}, {}}, o);
  EXPECT_TRUE(bytes.has_value());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The first change of a document certified with no changes allowed, or for form filling and
// signing only, waits for the user: Cancel keeps the document as it was, "Change anyway"
// makes the change and the next one is not asked again; a certification that permits
// comments and plain signatures are changed at once.
TEST(CertifiedChangePrompt, TheFirstChangeWaitsForTheUsersAnswer) {
  // Cloned for every call because applying takes an edit over for good.
  const folium_engine::Edit rotate{folium_engine::Edit::RotatePages{{0}, 90}};
  const auto text = [](const folium_cos::bytes::Buffer& b) {
    const auto bytes = b->span();
    return std::string(bytes.begin(), bytes.end());
  };
  struct Case {
    const char* what;
    std::optional<std::uint8_t> level;
    std::optional<std::string_view> answer;  // none: no prompt is expected
    std::size_t undo;
  } cases[] = {
      {"no changes allowed, cancelled", 1, "Cancel", 0},
      {"no changes allowed, agreed", 1, "Change anyway", 1},
      {"form filling and signing only, cancelled", 2, "Cancel", 0},
      {"form filling and signing only, agreed", 2, "Change anyway", 1},
      {"comments allowed", 3, std::nullopt, 1},
      {"a plain signature", std::nullopt, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    const auto id = rig.open(signed_pdf(c.level), "certified.pdf");
    rig.settle();
    // Whether to ask depends on the signatures found in the open document, so a file that did not
    // come out signed would make the cases without a prompt pass for the wrong reason.
    ASSERT_TRUE(rig.app->session.get(id)->signatures);
    const std::string before = text(rig.app->session.get(id)->bytes);
    // The app's own apply_edit and not the recording service. It returns false while the prompt
    // waits, so a caller must not take false to mean that the change will never be made.
    const bool applied = rig.app->apply_edit(rotate.clone());
    EXPECT_EQ(applied, !c.answer);
    EXPECT_EQ(rig.app->dialog_host.certified_change.has_value(), c.answer.has_value());
    if (c.answer) {
      // A second change asked meanwhile waits behind the first, and is dropped with it.
      EXPECT_FALSE(rig.app->apply_edit(rotate.clone()));
      rig.settle();
      const auto layers = dialogs::pending_layers(*rig.app);
      EXPECT_NE(std::ranges::find(layers, std::string_view("certified_change")), layers.end());
      EXPECT_TRUE(rig.shows("Change a certified document?"));
      EXPECT_TRUE(rig.shows(
          c.level == 1
              ? "This document is certified with no changes allowed. Changing it will invalidate "
                "its certification, and its readers will no longer see it as certified."
              : "This document is certified for form filling and signing only. This change will "
                "invalidate its certification, and its readers will no longer see it as "
                "certified."));
      EXPECT_TRUE(rig.app->session.get(id)->editor->undo.empty()) << "nothing changes before the answer";
      rig.press(*c.answer);
      EXPECT_FALSE(rig.app->dialog_host.certified_change);
    }
    const auto& doc = *rig.app->session.get(id);
    ASSERT_TRUE(doc.editor);
    // For level 1 answered with "Change anyway" the undo list holds one entry here and two after
    // the next change, which goes through without a prompt. After "Cancel" it is empty and the
    // bytes are the same as before.
    EXPECT_EQ(doc.editor->undo.size(), c.undo);
    if (c.undo == 0) {
      EXPECT_EQ(text(doc.bytes), before);
      continue;
    }
    // Once agreed, or never asked, the next change is made at once.
    EXPECT_TRUE(rig.app->apply_edit(rotate.clone()));
    EXPECT_FALSE(rig.app->dialog_host.certified_change);
    EXPECT_EQ(rig.app->session.get(id)->editor->undo.size(), c.undo + 1);
  }
}

TEST(LinkPrompt, WordingHostAndWarnings) {
  constexpr std::string_view kAlphabet =
      "This web address uses letters from another alphabet, which can look like familiar ones.";
  constexpr std::string_view kMixes =
      "This web address mixes letters from different alphabets, a common way to imitate another "
      "site's name.";
  struct Case {
    std::string url;
    std::string title, confirm;
    std::optional<std::string> host;
    std::string_view warning;
  } cases[] = {
      {"MAILTO:a@b.c", "Write this email?", "Open email app", std::nullopt, {}},
      {"mailto:x@y.z", "Write this email?", "Open email app", std::nullopt, {}},
      {"https://example.com/a", "Open this web page?", "Open link", "example.com", {}},
      {"https://\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444", "Open this web page?",
       "Open link", "xn--e1afmkfd.xn--p1ai", kAlphabet},
      {"https://\u0430pple.com", "Open this web page?", "Open link", "xn--pple-43d.com", kMixes},
  };
  // The host is shown in its ASCII form when it uses other letters, so a name written wholly in
  // Cyrillic appears with an xn-- prefix and gets the alphabet warning. A Cyrillic first letter
  // followed by Latin "pple" gets the mixing warning instead, and never both.
  for (const Case& c : cases) {
    Rig rig;
    rig.app->dialog_host.link_request = LinkRequest{c.url, LinkSource::Button};
    rig.settle();
    EXPECT_TRUE(rig.shows(c.title)) << c.url;
    EXPECT_TRUE(rig.shows(c.url)) << c.url;
    const std::string who = c.title == "Write this email?"
                                ? "A button in this document wants to open your email app with "
                                  "this address:"
                                : "A button in this document wants to open this address in your "
                                  "browser:";
    EXPECT_TRUE(rig.shows(who)) << c.url;
    if (c.host) {
      EXPECT_TRUE(rig.shows(*c.host)) << c.url;
    }
    // Compared as two booleans, so a warning that appears where none belongs fails just as a
    // missing one does; the plain and the mail addresses rely on this.
    EXPECT_EQ(rig.shows(kAlphabet), c.warning == kAlphabet) << c.url;
    EXPECT_EQ(rig.shows(kMixes), c.warning == kMixes) << c.url;
    if (c.warning == kMixes) {
      EXPECT_TRUE(inside(rig.painted("link_prompt", kRed), rig.node(Role::Label, kMixes).bounds));
    }
    const Rect cancel = rig.node(Role::Button, "Cancel").bounds;
    // The opposite of the save prompt: here "Cancel" stands on the right and carries the accent
    // fill, so the emphasised choice is the one that opens nothing.
    EXPECT_GT(cancel.x0, rig.node(Role::Button, c.confirm).bounds.x1);
    EXPECT_TRUE(rig.painted_in("link_prompt", kAccent, cancel));
    EXPECT_FALSE(rig.painted_in("link_prompt", kAccent, rig.node(Role::Button, c.confirm).bounds));
    rig.press(c.confirm);
    EXPECT_EQ(rig.log, std::vector<std::string>{"open " + c.url});
    // Confirming must clear the request as well as open the address, or the prompt would be drawn
    // again and could open it a second time.
    EXPECT_FALSE(rig.app->dialog_host.link_request);
  }
  // A long address scrolls inside its area: the dialog keeps its size.
  {
    Rig rig;
    rig.app->dialog_host.link_request = LinkRequest{"https://e.com/", LinkSource::Link};
    rig.settle();
    // Holds the top edge of the Cancel button and not a height. With 1900 more characters in the
    // address that edge may move down by less than 130 pixels, which leaves room for the address
    // area to grow a little before it scrolls.
    const float short_height = rig.node(Role::Button, "Cancel").bounds.y0;
    rig.app->dialog_host.link_request =
        LinkRequest{"https://e.com/?q=" + std::string(1900, 'x'), LinkSource::Link};
    rig.settle();
    EXPECT_LT(rig.node(Role::Button, "Cancel").bounds.y0 - short_height, 130);
  }
  // Escape cancels: nothing opens and the request is gone.
  Rig rig;
  rig.app->dialog_host.link_request = LinkRequest{"https://e.com/", LinkSource::Link};
  rig.settle();
  rig.h.key(loom_ui::gui::Key::Escape);
  rig.draw();
  EXPECT_FALSE(rig.app->dialog_host.link_request);
  EXPECT_TRUE(rig.log.empty());
}

// ---- Revert and recovery ----

TEST(RecoveryDialog, AgeTexts) {
  struct Case {
    std::int64_t now, saved;
    std::string text;
  } cases[] = {
      {1000, 941, "just now"},
      {1000, 940, "1 min ago"},
      {10000, 10000 - 3599, "59 min ago"},
      {10000, 10000 - 3600, "1 h ago"},
      {200000, 200000 - 2 * 86400, "48 h ago"},
      {1000, 5000, "just now"},
      {3600 * 5 + 7, 0, "5 h ago"},
      {INT64_MAX, INT64_MIN, std::to_string(UINT64_MAX / 3600) + " h ago"},
  };
  // Ages are rounded down: 59 seconds is "just now", 60 is 1 minute, 3599 is 59 minutes, 3600 is 1
  // hour, and hours are never turned into days. A time in the future counts as "just now". The
  // last case spans the whole signed range, so the difference must be taken unsigned: as a signed
  // subtraction it would overflow.
  for (const Case& c : cases) EXPECT_EQ(dialogs::age_text(c.now, c.saved), c.text) << c.saved;
}

TEST(RecoveryDialog, ListAndChoices) {
  for (std::string button : {"Recover", "Discard"}) {
    Rig rig;
    // A fixed clock makes the ages exact: 120 seconds give "2 min ago", and a save at time 0 is
    // 100000 seconds old, which is 27 whole hours.
    rig.app->dialog_host.now = [] { return std::int64_t{100000}; };
    document_files_of(*rig.app).recovery().metas = {{.key = "b", .name = "one.pdf", .saved_at = 100000 - 120},
                               {.key = "a", .name = "two.pdf", .saved_at = 0, .encrypted = true}};
    rig.app->dialog = Dialog{"Recovery"};
    rig.settle();
    EXPECT_TRUE(rig.shows("Recover unsaved documents?"));
    EXPECT_TRUE(rig.shows("one.pdf") && rig.shows("2 min ago"));
    EXPECT_TRUE(rig.shows("two.pdf") && rig.shows("27 h ago \u00b7 password-protected"));
    EXPECT_GT(rig.node(Role::Button, "Recover").bounds.x0,
              rig.node(Role::Button, "Discard").bounds.x1);
    rig.press(button);
    // Both buttons act on the whole list. It is passed by key and not by name, in the order of the
    // metas, hence "b a".
    EXPECT_EQ(rig.log, std::vector<std::string>{(button == "Recover" ? "recover" : "discard") +
                                                std::string(" b a")});
    EXPECT_FALSE(rig.app->dialog);
  }
}

TEST(RevertDialog, MessageButtonsAndOnlyRevertReverts) {
  Rig rig;
  // Needed because Rig sets no recorder for reverting; without it the log would stay empty
  // whichever button was pressed.
  rig.app->dialog_host.services.revert_active = [&] { rig.log.push_back("revert"); };
  rig.app->dialog = Dialog{"Revert"};
  rig.settle();
  EXPECT_TRUE(
      rig.shows("Revert to the previously saved version of \u201c\u201d? Changes since then "
                "can't be undone afterwards."));
  // With no document open the name between the quotes is empty and the dialog still has to draw.
  // Cancel closes it without calling the service.
  rig.press("Cancel");
  EXPECT_TRUE(rig.log.empty());
  EXPECT_FALSE(rig.app->dialog);
  rig.open_doc("doc.pdf");
  rig.app->dialog = Dialog{"Revert"};
  rig.settle();
  EXPECT_TRUE(
      rig.shows("Revert to the previously saved version of \u201cdoc.pdf\u201d? Changes "
                "since then can't be undone afterwards."));
  rig.press("Revert");
  EXPECT_EQ(rig.log, std::vector<std::string>{"revert"});
  EXPECT_FALSE(rig.app->dialog);
}

// ---- About and shortcuts ----

TEST(Shortcuts, RowsInOrder) {
  const auto rows = dialogs::shortcut_rows();
  // 19 rows that come from commands and then 17 fixed ones. The size is asserted because the loops
  // below index the rows directly, the fixed ones from 19 on.
  ASSERT_EQ(rows.size(), 36u);
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"Ctrl+O", "Open"},
      {"Ctrl+S", "Save"},
      {"Ctrl+Shift+S", "Save as"},
      {"Ctrl+W", "Close file"},
      {"Ctrl+Shift+W", "Close all"},
      {"Ctrl+D", "Document properties"},
      {"Ctrl+P", "Print"},
      {"Ctrl+Z", "Undo"},
      {"Ctrl+Shift+Z", "Redo"},
      {"Ctrl+L", "Full screen mode"},
      {"Ctrl+H", "Read mode"},
      {"Ctrl+,", "Preferences"},
      {"Ctrl+3", "Fit visible"},
      {"Ctrl+F", "Find"},
      {"Ctrl+Shift+F", "Advanced search"},
      {"Ctrl+K", "Find tools and commands"},
      {"Ctrl+Shift+N", "Go to page"},
      {"Ctrl+B", "New bookmark"},
      {"Ctrl+J", "JavaScript console"},
  };
  for (std::size_t i = 0; i < commands.size(); ++i) EXPECT_EQ(rows[i], commands[i]) << i;
  const std::vector<std::pair<std::string, std::string>> fixed = {
      {"Ctrl+G / Ctrl+Shift+G", "Next / previous match"},
      {"Ctrl+C", "Copy selected text"},
      {"Double-click", "Select a word"},
      {"Esc", "Clear selection / close find"},
      {"Ctrl+1", "Actual size"},
      {"Ctrl+0", "Zoom to page level"},
      {"Ctrl+2", "Fit to width"},
      {"Ctrl++ / Ctrl+\u2212", "Zoom in / out (also pinch or Ctrl-scroll)"},
      {"Ctrl+Shift+Num + / Ctrl+Shift+Num \u2212", "Rotate view"},
      {"Home / End", "First / last page"},
      {"\u2190 / \u2192, Ctrl+\u2190 / Ctrl+\u2192", "Previous / next page"},
      {"V", "Select (V)"},
      {"H / Space (hold)", "Hand (H)"},
      {"Delete", "Delete selected pages (Organize)"},
      {"Ctrl+A", "Select all pages (Organize)"},
      {"Ctrl+Tab / Ctrl+Shift+Tab, Ctrl+Page Down / Ctrl+Page Up", "Next / previous tab"},
      {"Ctrl+Q", "Quit"},
  };
  for (std::size_t i = 0; i < fixed.size(); ++i) EXPECT_EQ(rows[19 + i], fixed[i]) << i;

  namespace i18n = folium_ui::i18n;
  i18n::set_current(*i18n::Lang::from_code("de"));
  // The language is a setting of the whole process, so it is switched back right after the rows
  // are made and before anything is checked; otherwise later tests would see German texts. The
  // rows keep the strings of the language that was current when they were built.
  const auto de = dialogs::shortcut_rows();
  i18n::set_current(*i18n::Lang::from_code("en"));
  EXPECT_EQ(de[0].first, "Strg+O");
  EXPECT_EQ(de[2].first, "Strg+Umschalt+S");
  // Index 9 of the fixed rows is "Home / End" and index 13 is "Delete": key names are translated
  // inside combined texts as well as on their own.
  EXPECT_EQ(de[19 + 9].first, "Pos1 / Ende");
  EXPECT_EQ(de[19 + 13].first, "Entf");
}

TEST(AboutDialog, PageLivesOnAndOneCloseButton) {
  Rig rig;
  rig.app->dialog = Dialog{"About"};
  rig.settle();
  EXPECT_TRUE(rig.shows("Quire"));
  EXPECT_TRUE(rig.shows("Version 0.7.1"));
  EXPECT_EQ(rig.labels(Role::Button),
            (std::vector<std::string>{"About", "Contributors", "Models", "Close"}));
  auto tab = rig.node(Role::Button, "Contributors");
  // Queued by the node's id and followed by three frames instead of press() with its one, so the
  // new page has been drawn and its labels are in the registry when the summary is looked up.
  rig.h.ctx().registry().queue({tab.id, loom_ui::gui::ActionKind::Click, {}});
  rig.settle();
  // The summary counts this build's own records.
  const std::string summary =
      std::to_string(folium_ui::credits::contributors().size()) + " contributors \u00b7 " +
      folium_ui::credits::group(folium_ui::credits::commit_total()) + " commits";
  EXPECT_TRUE(rig.shows(summary)) << ::testing::PrintToString(rig.labels(Role::Label));
  rig.press("Close");
  EXPECT_FALSE(rig.app->dialog);
  rig.app->dialog = Dialog{"About"};
  rig.settle();
  // The chosen page is remembered across closing: the dialog opens again on the contributors, so
  // the summary shows and the version line of the first page does not.
  EXPECT_TRUE(rig.shows(summary));
  EXPECT_FALSE(rig.shows("Version 0.7.1"));
  rig.app->dialog = Dialog{"Shortcuts"};
  rig.settle();
  EXPECT_TRUE(rig.shows("Keyboard shortcuts"));
  EXPECT_TRUE(rig.shows("Zoom in / out (also pinch or Ctrl-scroll)"));
  EXPECT_EQ(rig.labels(Role::Button), std::vector<std::string>{"Close"});
}

}  // namespace
