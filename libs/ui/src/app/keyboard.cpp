// The keyboard of the frame: the answers to the save-before-close question, stopping
// auto-scroll, the command table's shortcuts, leaving full screen, select all, the hand
// tool that Space lends, the document view's keys and copying. It runs before the
// frame's widgets are drawn, so a press it consumes never reaches a widget.

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/command_table.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/forms/focus.hpp"
#include "folium/ui/forms/prepare_app.hpp"
#include "folium/ui/canvas/keys.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/opening.hpp"
#include "folium/ui/updates/updates.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/app/frame.hpp"
#include "folium/ui/canvas/context_menu.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/comments/quick_controls.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/ocr/recognition.hpp"
#include "loom/ui/gui/context.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/app/families.hpp"
#include "folium/ui/edit_text/family.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/engine/session.hpp"
#include "look/modifiers.hpp"

namespace folium_ui {

namespace keys {

Focus focus_of(loom_ui::gui::Context& ctx) {
  Focus focus;
  // What the toolkit's widgets and Dear ImGui's own windows knew in the previous frame.
  focus.wants_keyboard = ctx.imgui_wants_keyboard();
  focus.text_field = ctx.imgui_wants_text_input();
  if (const auto id = ctx.focused()) {
    focus.wants_keyboard = true;
    if (const auto node = ctx.registry().node(*id);
        node && node->role == loom_ui::gui::Role::TextField)
      focus.text_field = true;
  }
  return focus;
}

}  // namespace keys

namespace {

using folium_ui::commands::CommandSpec;
using modifiers::kControl;
using modifiers::kShift;
using modifiers::kAlt;

// The commands with a shortcut, most modifiers first, table order among equals: so that
// Ctrl+Shift+S is tried, and consumed, before Ctrl+S.
const std::vector<const CommandSpec*>& shortcut_order() {
  static const std::vector<const CommandSpec*> order = [] {
    std::vector<const CommandSpec*> out;
    for (const auto& spec : folium_ui::commands::table())
      if (spec.shortcut) out.push_back(&spec);
    std::stable_sort(out.begin(), out.end(), [](const CommandSpec* a, const CommandSpec* b) {
      return a->shortcut->modifier_count() > b->shortcut->modifier_count();
    });
    return out;
  }();
  return order;
}

}  // namespace

void FoliumApp::handle_keys(loom_ui::gui::Context& c) {
  PointerState& pointer = tools_of(*this).pointer;
  ClosingFlow& closing = closing_of(*this);
  chrome::ChromeState& chrome = chrome_of(*this).state();
  // A Space tap belongs to this frame's document keys only.
  const bool tapped = std::exchange(pointer.space_tapped, false);
  // A pending close takes one answer and nothing else.
  if (closing.pending_close) {
    // Through the dialog host's services, as the prompt's buttons answer.
    if (const auto choice = dialogs::close_flow_keys(c))
      dialogs::services(*this).resolve_close(c, *choice);
    return;
  }
  if (dialog || document_files_of(*this).passwords().password_prompt || dialog_host.permissions_prompt_open || dialog_host.link_request ||
      update_check_of(*this).show_updates)
    return;

  const keys::Focus focus = keys::focus_of(c);

  // 1. Escape stops the auto-scroll and nothing else this frame.
  if (const auto tab = active_document(); tab && tabs[*tab]->view.autoscrolling) {
    if (c.consume_key_logical(loom_ui::gui::Key::Escape, 0)) {
      tabs[*tab]->view.autoscrolling = false;
      return;
    }
  }

  // 1b. Escape on the tab whose text is being recognised stops the recognition after the
  // page it is on.
  if (const auto tab = active_document();
      tab && !chrome.palette_open && !chrome::main_menu_open(c) && text_recognition_of(*this).running_on(tabs[*tab]->view.doc)) {
    if (c.consume_key_logical(loom_ui::gui::Key::Escape, 0)) {
      text_recognition_of(*this).cancel();
      return;
    }
  }

  // 2. The command table's shortcuts.
  for (const CommandSpec* spec : shortcut_order()) {
    if (focus.text_field && !spec->while_typing) continue;
    const auto key = loom_ui::gui::key_from_name(spec->shortcut->key);
    if (!key) continue;
    const unsigned mods = (spec->shortcut->command || spec->shortcut->control ? kControl : 0) |
                          (spec->shortcut->shift ? kShift : 0);
    if (!c.consume_key_logical(*key, mods)) continue;
    const auto tab = active_document();
    if (tab && form_view_of(*this, tabs[*tab]->view.doc).focus) {
      // The field's typing is committed first, in the next frame.
      queued_commands.push_back({std::string(spec->id), tabs[*tab]->view.doc});
      c.request_repaint();
    } else {
      (void)execute(spec->id);
    }
  }

  // 2b. The desktop's own keys, which Linux leaves to the program: Ctrl+Q closes the window
  // as its close button does (asking about unsaved work first), Ctrl+Tab and Ctrl+Page Down
  // go to the next tab, with Shift or Page Up to the previous one. Ctrl+Page Down/Up turn
  // the page while there is no other tab to go to.
  if (c.consume_key_logical(loom_ui::gui::Key::Q, kControl)) {
    closing.close_requested = true;
    c.request_repaint();
  }
  const auto step_tab = [this, &c](bool forward) {
    if (tabs.empty()) return;
    const std::size_t n = tabs.size();
    const auto at = active_document();
    active_tab = !at ? (forward ? 0 : n - 1) : forward ? (*at + 1) % n : (*at + n - 1) % n;
    c.request_repaint();
  };
  // With Shift first: the plain pattern would take Ctrl+Shift+Tab too.
  if (c.consume_key_logical(loom_ui::gui::Key::Tab, kControl | kShift)) step_tab(false);
  if (c.consume_key_logical(loom_ui::gui::Key::Tab, kControl)) step_tab(true);
  if (tabs.size() > 1) {
    if (c.consume_key_logical(loom_ui::gui::Key::PageDown, kControl)) step_tab(true);
    if (c.consume_key_logical(loom_ui::gui::Key::PageUp, kControl)) step_tab(false);
  }

  // 3. Leaving full screen.
  if (chrome.full_screen && !(combine_of(*this).tab.preview && combine_of(*this).showing() && !chrome.palette_open) &&
      c.key_pending_logical(loom_ui::gui::Key::Escape, 0)) {
    chrome.full_screen = false;
    if (shell.set_full_screen) shell.set_full_screen(false);
  }

  // 4. The rest is the document tab's.
  const auto tab = active_document();
  if (!tab) return;
  const bool overlay = dialog.has_value() || chrome.palette_open || chrome::main_menu_open(c);

  // 5. Select all.
  if (!overlay && !focus.wants_keyboard && c.consume_key_logical(loom_ui::gui::Key::A, kControl)) {
    if (is_preparing())
      prepare::select_all(*this, tabs[*tab]->view.doc);
    else
      tabs[*tab]->view.select_all();
  }

  // 6. The hand tool: V and H choose, Space held lends the hand tool.
  if (pointer.saved && !pointer.space_held) {
    const PointerTool saved = *std::exchange(pointer.saved, std::nullopt);
    if (pointer.tool == PointerTool::Hand) pointer.tool = saved;
  }
  if (!overlay && !focus.wants_keyboard && !form_view_of(*this, tabs[*tab]->view.doc).focus &&
      c.frame_input().mods == 0) {
    // Choosing a pointer tool ends a comment tool: left in force, the next drag would draw
    // another comment and a click on a field would not reach it.
    const auto end_comment_tool = [&](canvas::QuickTool pointer_tool) {
      auto& tools = tools_of(*this);
      tools.comment_tool.reset();
      if (tools.quick_tool.is(canvas::QuickTool::Kind::Comment)) tools.quick_tool = pointer_tool;
    };
    if (c.key_pending(loom_ui::gui::Key::V, 0)) {
      pointer.tool = PointerTool::Select;
      pointer.saved.reset();
      end_comment_tool(canvas::QuickTool::select());
    }
    if (c.key_pending(loom_ui::gui::Key::H, 0)) {
      pointer.tool = PointerTool::Hand;
      pointer.saved.reset();
      end_comment_tool(canvas::QuickTool::hand());
    }
    if (!pointer.saved && pointer.space_held && pointer.tool != PointerTool::Hand) {
      pointer.saved = pointer.tool;
      pointer.tool = PointerTool::Hand;
    }
  }

  // 7. The document view's own keys; while the Menu popup, the page's context menu or a
  // popup of the comment tool's controls is open, its keys are its own.
  pointer.space_tapped =
      tapped && !overlay && !focus.wants_keyboard && !form_view_of(*this, tabs[*tab]->view.doc).focus;
  if (!chrome::main_menu_open(c) && !canvas::page_menu_open(c, tabs[*tab]->view) &&
      !comments::quick_popup_open(c))
    canvas::shortcuts(*this, c, *tab);
  pointer.space_tapped = false;

  // 8. Copying the selected text.
  const auto now_tab = active_document();
  if (!now_tab) return;
  canvas::DocView& view = tabs[*now_tab]->view;
  const bool copy_event = c.key_pending_logical(loom_ui::gui::Key::C, kControl);
  if (copy_event && !focus.wants_keyboard && view.text_selection) {
    if (const auto text = view.selected_text(); text && may_copy(view.doc) && shell.copy_text) {
      shell.copy_text(*text);
      view.copied_selection = view.text_selection;
    }
  }

  // 9. Copying the picked image; a text selection, even an empty one, comes first.
  if (view.picked_image && !focus.wants_keyboard) {
    if (c.key_pending_logical(loom_ui::gui::Key::Escape, 0))
      view.picked_image.reset();
    else if (copy_event && !view.text_selection)
      copy_picked_image(*now_tab);
  }
}

// The picked picture's own file goes to the clipboard, as "Copy Image in Original Format"
// does, while the picture at that index still has the outline it was picked with: an edit
// in between may have moved it or put another picture there, and then the pick is dropped
// and the user told to pick again rather than left with a copy that does nothing.
void FoliumApp::copy_picked_image(std::size_t tab) {
  if (tab >= tabs.size()) return;
  canvas::DocView& view = tabs[tab]->view;
  if (!view.picked_image) return;
  const folium_engine::Document* doc = session.get(view.doc);
  if (doc == nullptr) return;
  const canvas::PickedImage picked = *view.picked_image;
  const auto images = folium_engine::page_images(*doc, static_cast<std::size_t>(picked.page));
  const bool same = picked.index < images.size() && [&] {
    const auto& box = images[picked.index].bbox;
    return std::array<double, 4>{box[0], box[1], box[2], box[3]} == picked.rect;
  }();
  if (!same) {
    view.picked_image.reset();
    notify("The page has changed; select the image again");
    return;
  }
  text_editing_of(*this).copy_page_image_file(view, picked.page, picked.index);
}

}  // namespace folium_ui
