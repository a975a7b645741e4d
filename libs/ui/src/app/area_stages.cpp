// The document area's side of the application: the window's state the area reads, and each
// family's steps at the area's stages, in the order a frame runs them: the notice bands and
// the page grid, the line editor's background, the families' share of the page tools'
// routing, what the surface asked for once drawn, and the editors and bars over the pages.

#include "app/area_host.hpp"
#include "folium/ui/canvas/document_area.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "folium/ui/app/family_entries.hpp"
#include "folium/ui/app/page_steps.hpp"
#include "folium/engine/dates.hpp"
#include "folium/engine/page_images.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/app/records.hpp"
#include "folium/ui/app/signing.hpp"
#include "folium/ui/app/tab.hpp"
#include "folium/ui/canvas/context_menu.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/floating.hpp"
#include "folium/ui/canvas/keys.hpp"
#include "folium/ui/canvas/link_actions.hpp"
#include "folium/ui/canvas/notice_bars.hpp"
#include "folium/ui/canvas/quick_bar.hpp"
#include "folium/ui/chrome/view.hpp"
#include "folium/ui/comments/attach.hpp"
#include "folium/ui/comments/comment_props.hpp"
#include "folium/ui/comments/composer.hpp"
#include "folium/ui/comments/context_menu.hpp"
#include "folium/ui/comments/custom_stamps.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/canvas/snapshot.hpp"
#include "folium/ui/content/links.hpp"
#include "folium/ui/content/on_page.hpp"
#include "folium/ui/dialogs/dialogs.hpp"
#include "folium/ui/documents/closing.hpp"
#include "folium/ui/documents/closing_flow.hpp"
#include "folium/ui/documents/file_watch.hpp"
#include "folium/ui/documents/passwords.hpp"
#include "folium/ui/edit_text/edit_view.hpp"
#include "folium/ui/edit_text/family.hpp"
#include "folium/ui/fill_sign/on_page.hpp"
#include "folium/ui/redaction/prefs.hpp"
#include "folium/ui/forms/duplicate_field.hpp"
#include "folium/ui/forms/field_drafts.hpp"
#include "folium/ui/forms/forms_ui.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/line_edit.hpp"
#include "folium/ui/camera/capture.hpp"
#include "folium/ui/ocr/recognition.hpp"
#include "folium/ui/compare/family.hpp"
#include "folium/ui/pages/organize.hpp"
#include "folium/ui/pages/page_operations.hpp"
#include "folium/ui/sign/sign_ui.hpp"
#include "folium/ui/updates/updates.hpp"
#include "folium/ui/panels/dock.hpp"
#include "folium/ui/canvas/tools.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/documents/family.hpp"
#include "folium/ui/forms/family.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/engine/text_preview.hpp"

namespace folium_ui {

namespace area_steps {

using canvas::AreaFrame;
using loom_ui::gui::Rect;

const std::vector<folium_forms::Field>& no_fields() {
  static const std::vector<folium_forms::Field> kNoFields;
  return kNoFields;
}

// The bands above the pages, then the page grid of Organise mode in their place.
void install_bands(FoliumApp& app, canvas::AreaStages& stages) {
  stages.above_pages.push_back(
      [&app](AreaFrame& f) { return canvas::notices(app, f.view, *f.doc, f.region); });
  stages.grid_zoom_keys = [&app](canvas::DocView& view, int step) {
    canvas::ask_grid_zoom(pages_of(app).tabs()[view.doc].grid, step);
  };
  stages.instead_of_pages.push_back([&app](AreaFrame& f) {
    if (!f.view.organize_grid) return false;
    auto& pages = pages_of(app).tabs()[f.view.doc];
    canvas::organize_area(f.doc, f.view, pages.grid, pages.range, f.doc->info,
                          f.permissions.organise, f.free, f.region, f.area);
    return true;
  });
}

// The line editor's background and text bounds, before the pages are drawn: reset with
// the editor, its block or the revision; the preview's image at the view's scale.
void follow_text_background(FoliumApp& app, AreaFrame& f) {
  const folium_engine::Document* d = f.doc;
  const std::uint64_t revision = d->editor ? d->editor->state + 1 : 0;
  edit_text_ui::EditView& edit = edit_view_of(app, f.view.doc);
  edit_text_ui::follow_editor(
      edit.text_background, f.ctx, edit.line_editor, revision,
      [d](std::size_t page,
          std::size_t block) -> std::shared_ptr<folium_render::raster::RenderPool> {
        auto preview = d->text_edit_preview(page, block);
        if (!preview) return nullptr;
        return std::make_shared<folium_render::raster::RenderPool>(preview->renderer());
      });
  if (!edit.line_editor) return;
  const std::size_t page = edit.line_editor->page;
  const std::size_t block = edit.line_editor->block;
  edit_text_ui::follow_layout(
      edit.text_background, *edit.line_editor,
      [d, page, block](const std::string& text, const folium_edit::text::BlockStyle& style) {
        return d->text_edit_layout(page, block, text, style);
      });
  const auto& pages = d->info.pages;
  if (page < pages.size())
    edit_text_ui::follow_image(edit.text_background, f.ctx, pages[page].size, f.view.render.render_scale,
                               app.shell.max_texture_side);
}

// What the session tells the page tools: the pictures of each page.
void route_session(AreaFrame& f) {
  canvas::RouteInput& route = f.surface.route;
  const folium_engine::Document* doc = f.doc;
  route.image_at = [doc](std::size_t page, double x,
                         double y) -> std::optional<std::pair<std::size_t, std::array<double, 4>>> {
    const auto index = folium_engine::page_image_at(*doc, page, x, y);
    if (!index) return std::nullopt;
    const auto images = folium_engine::page_images(*doc, page);
    if (*index >= images.size()) return std::nullopt;
    const auto& b = images[*index].bbox;
    return std::pair{*index, std::array<double, 4>{b[0], b[1], b[2], b[3]}};
  };
  route.page_images = [doc](std::size_t page) {
    return folium_engine::page_images(*doc, page);
  };
}

// The families' records and settings the page tools route over.
void route_families(FoliumApp& app, AreaFrame& f) {
  canvas::RouteInput& route = f.surface.route;
  const folium_engine::Document* doc = f.doc;
  const folium_engine::DocId id = f.view.doc;
  route.preparing = app.is_preparing();
  // The added items' selection and drag follow the list the last edit left.
  content_ui::ContentView& content = content_view_of(app, id);
  content.revalidate(doc->added);
  route.content_tools = &content;
  route.added_items = content_ui::added_items(content);
  edit_text_ui::EditView& edit = edit_view_of(app, id);
  route.edit_tools = &edit;
  // The page under the line editor without its paragraph, in place of the page image.
  f.surface.underlay = [&edit](std::size_t page) {
    return edit_text_ui::background_for(edit.text_background, edit.line_editor, page);
  };
  // The selection follows the fields the last edit left; leaving the mode drops the primary.
  prepare::PrepareView& preparing = prepare_view_of(app, id);
  if (route.preparing)
    prepare::reconcile(preparing, *route.fields);
  else
    preparing.primary.reset();
  route.prepare_tools = &preparing;
  route.form_tools = &form_view_of(app, id);
  route.comment_prefs = &comment_prefs_of(app);
  route.comment_tools = &comment_tools_of(app, id);
  route.measure_tools = &measure_tools_of(app, id);
  route.fill_tools = &fill_tools_of(app, id);
  route.camera = &camera_capture_of(app).tab(id);
  route.compare_marks = &comparing_of(app).tabs()[id].compare_marks;
  route.comment_gesture = route.comment_tools->gesture.has_value();
  route.author = comment_prefs_of(app).author;
  if (route.tool.is(canvas::QuickTool::Kind::Stamp))
    route.stamp_by_line =
        folium_engine::dates::stamp_by_line(app.session.clock, comment_prefs_of(app).author);
  if (route.tool.is(canvas::QuickTool::Kind::FillSign)) {
    route.fill_signature = &signing_state_of(app).signature;
    route.fill_initials = &signing_state_of(app).initials;
    route.fill_text_size = app.prefs.fill_text_size;
    if (route.tool.fill == fill_sign::FillTool::Date) {
      route.fill_today = folium_engine::dates::today_text_for_pdf(
          app.session.clock, app.session.date_pattern, app.session.date_language, std::nullopt,
          std::nullopt);
    }
  }
  if (route.tool.is(canvas::QuickTool::Kind::CustomStamp) &&
      route.tool.index < custom_stamps_of(app).custom().size())
    route.custom_stamp = custom_stamps_of(app).custom()[route.tool.index];
  route.units = app.prefs.units;
}

// The menus a secondary click opened: a picture's own stands in for the page's.
void menus(FoliumApp& app, AreaFrame& f) {
  auto& ctx = f.ctx;
  canvas::DocView& view = f.view;
  // A secondary click on a page opens its context menu at the pointer.
  bool menu_opened = false;
  if (f.shown.response.secondary_clicked)
    for (const auto& placed : view.drawn.page_rects)
      if (placed.second.contains(ctx.mouse())) menu_opened = true;
  edit_text_ui::ImagesView& pictures = edit_view_of(app, view.doc).images;
  if (pictures.menu && pictures.menu->opened == ctx.frame_number()) menu_opened = false;
  canvas::page_context_menu(ctx, document_area_of(app).stages().page_menu, view, *f.doc,
                            menu_opened, {f.tool_perms.may_annotate, f.tool_perms.may_modify});
  text_editing_of(app).image_menu(*app.ctx, view, *f.doc, f.tool_perms.may_modify);
  if (const auto request = std::exchange(pictures.request, std::nullopt))
    text_editing_of(app).carry_out_request(view, *request);
}

// What the page's menu asked of a comment: its properties, or its look as the default.
void comment_requests(FoliumApp& app, AreaFrame& f) {
  comments::CommentView& tools = comment_tools_of(app, f.view.doc);
  if (const auto p = std::exchange(tools.props_request, std::nullopt))
    comment_props_of(app).open(p->first, p->second);
  if (const auto p = std::exchange(tools.default_request, std::nullopt))
    comment_props_of(app).make_default(p->first, p->second);
}

// A double click on a widget asks for its field's properties; a placed field hands the
// pointer back to Select unless the tool is kept.
void placed_tools(FoliumApp& app, AreaFrame& f) {
  canvas::ToolState& state = canvas::tool_state(f.ctx, f.view);
  const prepare::PageFlags flags = std::exchange(state.prepare_flags, {});
  const prepare::PrepareView& preparing = prepare_view_of(app, f.view.doc);
  if (flags.open_props && preparing.primary)
    forms_of(app).drafts().open(preparing.primary->name, preparing.primary->widget);
  if (flags.placed && !tools_of(app).keep_tool_selected) canvas::choose_select(app);
  // Each click of a stamp tool places one stamp, whatever "Keep tool selected" says.
  if (std::exchange(state.stamp_placed, false)) canvas::choose_select(app);
}

// A click of the Attach tool asks for the file to attach there; a page double-clicked with
// the crop tool opens the page-boxes dialog on that page.
void page_requests(FoliumApp& app, AreaFrame& f) {
  comments::CommentView& tools = comment_tools_of(app, f.view.doc);
  if (const auto a = std::exchange(tools.attach_request, std::nullopt))
    comments::attach_file_comment(services_of(app), comment_prefs_of(app), comment_tools_of(app), a->first, {a->second[0], a->second[1]});
  if (std::exchange(canvas::tool_state(f.ctx, f.view).page_boxes_wanted, false))
    dialogs::open_page_boxes(app);
}

// The link the user activated; one into another PDF waits for the end of the frame.
void links(FoliumApp& app, AreaFrame& f) {
  if (!f.shown.follow_link) return;
  std::optional<canvas::RemoteLink> remote;
  canvas::follow_link_target(app, f.view, *f.shown.follow_link, remote);
  if (remote)
    f.last.push_back([&app, link = std::move(*remote)] { canvas::follow_remote_link(app, link); });
}

// A rectangle drawn with the Link tool opens the link dialog for a new link there, a link
// opened with it the dialog for that link; only the tab in front takes input.
void link_requests(FoliumApp& app, AreaFrame& f) {
  canvas::ToolState& state = canvas::tool_state(f.ctx, f.view);
  const auto new_link = std::exchange(state.new_link_request, std::nullopt);
  const auto props = std::exchange(state.link_props_request, std::nullopt);
  const auto active = app.active_document();
  if (!active || *active >= app.tabs.size() || &app.tabs[*active]->view != &f.view) return;
  if (new_link)
    link_ui::open_new(services_of(app), dialogs::draft_store(app),
                      static_cast<std::size_t>(new_link->page), new_link->rect);
  else if (props)
    link_ui::open_existing(services_of(app), dialogs::draft_store(app),
                           static_cast<std::size_t>(props->first),
                           static_cast<std::size_t>(props->second));
}

// The area `area` (page-view points) of `page` in tab `tab`, drawn at the tab's zoom and
// the display's density, on the clipboard; its size in pixels.
std::expected<std::pair<std::uint32_t, std::uint32_t>, canvas::SnapshotError> take_snapshot(
    FoliumApp& app, std::size_t tab, std::uint64_t page, Rect area) {
  if (tab >= app.tabs.size())
    return std::unexpected(canvas::SnapshotError::of(canvas::SnapshotErrorKind::NoDocument));
  const canvas::DocView& view = app.tabs[tab]->view;
  // Without a window the display is taken to have two pixels a point.
  const float density = app.ctx != nullptr ? loom_ui::gui::window_pixels_per_point() : 2.0f;
  auto image = canvas::snapshot_image(app.session.get(view.doc), page, area, density, view.zoom);
  if (!image) return std::unexpected(std::move(image.error()));
  const std::pair size{image->width, image->height};
  if (auto copied = services_of(app).workspace.copy_image(image->width, image->height,
                                                         std::move(image->rgba));
      !copied)
    return std::unexpected(canvas::SnapshotError::with(canvas::SnapshotErrorKind::NotCopied,
                                                       "detail", i18n::describe(copied.error())));
  return size;
}

// The rectangle of the marquee zoom or the snapshot: the snapshot copies an area of at least
// 2 × 2 points; the marquee zooms to a drawn rectangle, and a click (under 6 × 6 pixels)
// zooms in by half again around the point.
void marquee(FoliumApp& app, AreaFrame& f) {
  auto pick = std::exchange(canvas::tool_state(f.ctx, f.view).marquee_pick, std::nullopt);
  if (!pick) return;
  const canvas::QuickTool tool = canvas::quick_tool_of(app);
  if (tool.is(canvas::QuickTool::Kind::Snapshot)) {
    const Rect& a = pick->view;
    if (a.x1 - a.x0 < 2 || a.y1 - a.y0 < 2) return;
    if (!app.may_copy(f.view.doc)) return;
    const auto tab = app.active_document();
    if (!tab || *tab >= app.tabs.size() || &app.tabs[*tab]->view != &f.view) return;
    auto& notices = services_of(app).notices;
    if (const auto taken = take_snapshot(app, *tab, pick->page, a))
      notices.notify("The selected area has been copied ({w} \u00d7 {h} pixels)",
                     {{"w", std::to_string(taken->first)}, {"h", std::to_string(taken->second)}});
    else
      notices.notify("Couldn't take the snapshot: {e}", {{"e", i18n::describe(taken.error())}});
  } else if (tool.is(canvas::QuickTool::Kind::MarqueeZoom)) {
    const Rect& r = pick->screen;
    if (r.x1 - r.x0 < 6 || r.y1 - r.y0 < 6)
      f.view.zoom_at(std::min(f.view.zoom * 1.5f, canvas::kMaxZoom), (r.x0 + r.x1) / 2,
                     (r.y0 + r.y1) / 2);
    else
      f.view.zoom_to_rect(r);
  }
}

// A signature area drawn on a page is signed (or certified) there.
void signature_area(FoliumApp& app, AreaFrame& f) {
  auto& request = canvas::tool_state(f.ctx, f.view).sign_area_request;
  if (const auto area = std::exchange(request, std::nullopt)) {
    canvas::choose_select(app);
    sign_ui::start_signing(app, static_cast<std::uint32_t>(area->page), area->rect, std::nullopt,
                           area->certify ? std::optional<std::uint8_t>(2) : std::nullopt);
  }
}

// Marked areas become a highlight with the Highlight tool, redaction marks otherwise; a
// refusal (a feature not built, a locked document) is shown as an error.
void marked_areas(FoliumApp& app, AreaFrame& f) {
  auto& marks = canvas::tool_state(f.ctx, f.view).pending_markup;
  if (!marks) return;
  std::optional<folium_engine::Edit> edit;
  if (f.surface.route.tool.is_comment(canvas::CommentTool::Highlight)) {
    folium_annot::NewAnnotation mark;
    mark.page = static_cast<std::uint32_t>(marks->page);
    mark.shape = folium_annot::Shape::TextMarkup{folium_annot::MarkupKind::Highlight, marks->quads};
    // In the Highlight tool's saved style and by the window's author, as a highlight of
    // selected text is.
    const auto style = comments::style_for(comment_prefs_of(app), canvas::CommentTool::Highlight);
    mark.color = style.color;
    mark.opacity = style.opacity;
    mark.width = style.width;
    mark.author = comment_prefs_of(app).author;
    edit = folium_engine::Edit(folium_engine::Edit::AddAnnotation{std::move(mark)});
  } else if (const auto* prefs = dialogs::draft_store(app).get<redact_ui::RedactPrefs>("RedactProps")) {
    // Made with the tool's settings, as the properties dialog leaves them.
    edit = prefs->mark(static_cast<std::size_t>(marks->page), std::move(marks->quads),
                       comment_prefs_of(app).author);
  }
  marks.reset();
  // Through the application's edit path, which repaints the page and selects a new
  // highlight; only the tab in front takes input, and it is the one edited.
  const auto active = app.active_document();
  if (edit && active && *active < app.tabs.size() && &app.tabs[*active]->view == &f.view)
    (void)app.apply_edit(std::move(*edit), FoliumApp::Refusal::ReasonOnly);
}

// Whether the tab's document lets comments be added and changed, and its pages' content.
canvas::DocPermissions permissions_of(const FoliumApp& app, const canvas::DocView& view) {
  const folium_engine::Document* doc = app.session.get(view.doc);
  if (doc == nullptr) return {};
  std::optional<std::uint32_t> bits;
  if (const auto security = doc->security_summary(); security && !security->full_access)
    bits = security->permissions;
  return canvas::permissions_from(doc->editor.has_value(), bits);
}

// The keys of what is selected: preparing a form, Escape and Delete act on the selected
// fields first; then a selected added item (Delete or Backspace removes it, Escape cancels
// its drag, then clears the selection); then the comments (Escape cancels a drag first;
// Delete or Backspace removes the selected comment where the document may be annotated).
void install_keys(FoliumApp& app, canvas::AreaStages& stages) {
  using loom_ui::gui::Context;
  using loom_ui::gui::Key;
  auto& keys = stages.selection_keys;
  keys.push_back([&app](Context& ctx, canvas::DocView& view) {
    if (app.is_preparing()) prepare::keys(ctx, view, prepare_view_of(app, view.doc));
  });
  keys.push_back([&app](Context& ctx, canvas::DocView& view) {
    content_keys(app, ctx, view, permissions_of(app, view).modify);
  });
  // With the Link tool a selected link goes with Delete or Backspace (where the document
  // may be modified); Escape drops the selection.
  keys.push_back([&app](Context& ctx, canvas::DocView& view) {
    if (!canvas::quick_tool_of(app).is(canvas::QuickTool::Kind::Link)) return;
    auto& selected = canvas::tool_state(ctx, view).selected_link;
    if (!selected) return;
    if (ctx.consume_key(Key::Escape)) {
      selected.reset();
      return;
    }
    if (permissions_of(app, view).modify &&
        (ctx.consume_key_logical(Key::Delete, 0) || ctx.consume_key_logical(Key::Backspace, 0))) {
      const auto [page, key] = *std::exchange(selected, std::nullopt);
      view.queued_edit = folium_engine::Edit{folium_engine::Edit::DeleteLink{
          static_cast<std::size_t>(page), static_cast<std::size_t>(key)}};
    }
  });
  keys.push_back([&app](Context& ctx, canvas::DocView& view) {
    comments::CommentView& tools = comment_tools_of(app, view.doc);
    if (tools.gesture && ctx.consume_key(Key::Escape)) {
      tools.gesture.reset();
      tools.cancelled = true;
    }
    if (view.selected_comment && permissions_of(app, view).annotate &&
        (ctx.consume_key_logical(Key::Delete, 0) || ctx.consume_key_logical(Key::Backspace, 0))) {
      const auto [page, index] = *std::exchange(view.selected_comment, {});
      view.queued_edit = folium_engine::Edit{folium_engine::Edit::DeleteAnnotation{
          static_cast<std::size_t>(page), static_cast<std::size_t>(index)}};
    }
  });
}

// The page menu's sections: the selected fields' while a form is prepared, else the
// comments'.
void install_page_menu(FoliumApp& app, canvas::AreaStages& stages) {
  using canvas::MenuRights;
  using canvas::MenuRows;
  canvas::MenuSection fields;
  fields.applies = [&app](const canvas::DocView& view) {
    return app.is_preparing() && prepare_view_of(app, view.doc).primary.has_value();
  };
  fields.draw = [&app](loom_ui::gui::Ui& rows, canvas::DocView& view,
                       const folium_engine::Document& doc, const MenuRights& rights) {
    prepare::PrepareView& preparing = prepare_view_of(app, view.doc);
    static const prepare::Fields kNoFields;
    const prepare::MenuResult result = prepare::context_menu(
        rows, view, preparing, doc.fields ? *doc.fields : kNoFields, rights.modify);
    if (result.properties && preparing.primary)
      forms_of(app).drafts().open(preparing.primary->name, preparing.primary->widget);
    if (result.duplicate) {
      if (auto* draft = dialogs::fresh_draft<dialogs::DuplicateDraft>(app, "DuplicateField")) {
        draft->name = *result.duplicate;
        draft->to = std::max<std::uint64_t>(doc.info.pages.size(), 1);
        app.dialog = Dialog{"DuplicateField"};
      }
    }
    return MenuRows{std::max(result.height, menu_parts::kMenuRow), result.close, result.covered};
  };
  fields.width = menu_parts::kMenuWidth;
  fields.row = menu_parts::kMenuRow;
  // The link the secondary click was on: its properties, deleting it, or every link.
  canvas::MenuSection link;
  link.applies = [&app](const canvas::DocView& view) {
    return app.ctx != nullptr && canvas::tool_state(*app.ctx, view).context_link.has_value();
  };
  link.draw = [&app](loom_ui::gui::Ui& rows, canvas::DocView& view, const folium_engine::Document&,
                     const MenuRights& rights) {
    canvas::ToolState& state = canvas::tool_state(rows.ctx(), view);
    MenuRows out{menu_parts::kMenuRow, false, {}};
    if (!state.context_link) return out;
    const auto [page, key] = *state.context_link;
    float y = rows.rect().y0;
    if (menu_parts::row(rows, y, 1, i18n::t("Properties…"), true).clicked) {
      state.link_props_request = std::pair{page, key};
      out.close = true;
    }
    if (menu_parts::row(rows, y, 2, i18n::t("Delete"), rights.modify).clicked) {
      view.queued_edit = folium_engine::Edit{folium_engine::Edit::DeleteLink{
          static_cast<std::size_t>(page), static_cast<std::size_t>(key)}};
      state.selected_link.reset();
      state.context_link.reset();
      out.close = true;
    }
    menu_parts::separator(rows, y);
    if (menu_parts::row(rows, y, 3, i18n::t("Remove all links"), rights.modify).clicked) {
      view.queued_edit = folium_engine::Edit{folium_engine::Edit::RemoveAllLinks{}};
      state.selected_link.reset();
      state.context_link.reset();
      out.close = true;
    }
    out.height = y - rows.rect().y0;
    return out;
  };
  link.width = menu_parts::kMenuWidth;
  link.row = menu_parts::kMenuRow;
  canvas::MenuSection marks;
  marks.applies = [](const canvas::DocView&) { return true; };
  marks.draw = [&app](loom_ui::gui::Ui& page_rows, canvas::DocView& view,
                      const folium_engine::Document& doc, const MenuRights& rights) {
    // Over a picture, with no comment under the click, the picture's copies come first;
    // the picture is looked up once for the point the menu opened at.
    comments::CommentView& tools = comment_tools_of(app, view.doc);
    float top = page_rows.rect().y0;
    bool picture_chosen = false;
    const auto anchor = tools.menu_anchor;
    if (anchor && comments::menu_target(doc.info.annotations, view.selected_comment) == nullptr) {
      struct PictureLookup {
        std::uint64_t page = 0;
        double x = 0, y = 0;
        std::optional<std::size_t> image;
      };
      auto& cache = page_rows.ctx().memory<std::optional<PictureLookup>>(
          loom_ui::gui::derive_id(view.doc.value, "page-menu-picture"));
      const auto [page, point] = *anchor;
      if (!cache || cache->page != page || cache->x != point[0] || cache->y != point[1])
        cache = PictureLookup{page, point[0], point[1],
                              folium_engine::page_image_at(doc, static_cast<std::size_t>(page),
                                                           point[0], point[1])};
      if (cache->image) {
        using Kind = edit_text_ui::ImageRequest::Kind;
        auto& pictures = edit_view_of(app, view.doc).images;
        if (menu_parts::row(page_rows, top, 101, i18n::t("Copy Image"), true).clicked) {
          pictures.request = edit_text_ui::ImageRequest{Kind::Copy, page, *cache->image};
          picture_chosen = true;
        }
        if (menu_parts::row(page_rows, top, 102, i18n::t("Copy Image in Original Format"), true)
                .clicked) {
          pictures.request = edit_text_ui::ImageRequest{Kind::CopyFile, page, *cache->image};
          picture_chosen = true;
        }
        menu_parts::separator(page_rows, top);
      }
    }
    const Rect below{page_rows.rect().x0, top, page_rows.rect().x1, page_rows.rect().y1};
    loom_ui::gui::Ui rows = page_rows.child("comment-rows", below);
    comments::MenuInput in;
    in.annotations = &doc.info.annotations;
    in.author = comment_prefs_of(app).author;
    in.can_annotate = rights.annotate;
    in.copy_text = app.shell.copy_text;
    std::optional<comments::CanvasAction> slot;
    const comments::MenuResult result = comments::context_menu(rows, view, tools, in, slot);
    // A comment entry chosen in the same frame wins over the picture's.
    if (slot && picture_chosen) edit_view_of(app, view.doc).images.request.reset();
    // What the section asked for.
    if (slot)
      std::visit(
          [&](auto& action) {
            using A = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<A, comments::CanvasAction::Apply>) {
              view.queued_edit = std::move(action.edit);
            } else if constexpr (std::is_same_v<A, comments::CanvasAction::ShowPanel>) {
              dock_of(app).state().comments_closed = false;
              app.choose_right_panel(RightPanel::Comments);
            } else {
              tools.props_request =
                  std::pair<std::uint64_t, std::uint64_t>{action.page, action.index};
            }
          },
          slot->value);
    return MenuRows{top - page_rows.rect().y0 + result.height, result.close || picture_chosen,
                    result.covered};
  };
  marks.width = menu_parts::kMenuWidth;
  marks.row = menu_parts::kMenuRow;
  stages.page_menu.push_back(std::move(fields));
  stages.page_menu.push_back(std::move(link));
  stages.page_menu.push_back(std::move(marks));
}

void install_after_surface(FoliumApp& app, canvas::AreaStages& stages) {
  auto& after = stages.after_surface;
  after.push_back([&app](AreaFrame& f) { menus(app, f); });
  after.push_back([&app](AreaFrame& f) { comment_requests(app, f); });
  after.push_back([&app](AreaFrame& f) { placed_tools(app, f); });
  // The Fill & Sign clicks' marks, in the order they were made.
  after.push_back([&app](AreaFrame& f) { fill_sign::take_waiting(app, f.ctx, f.view); });
  after.push_back([&app](AreaFrame& f) { page_requests(app, f); });
  after.push_back([&app](AreaFrame& f) { marquee(app, f); });
  after.push_back([&app](AreaFrame& f) { links(app, f); });
  after.push_back([&app](AreaFrame& f) { link_requests(app, f); });
  // A signature field clicked, then a pressed button's refusal or action.
  after.push_back(
      [&app](AreaFrame& f) { forms_ui::sign_request(app, f.view, form_view_of(app, f.view.doc)); });
  after.push_back([&app](AreaFrame& f) { signature_area(app, f); });
  after.push_back(
      [&app](AreaFrame& f) { forms_ui::run_button(app, f.view, form_view_of(app, f.view.doc)); });
  after.push_back([&app](AreaFrame& f) { marked_areas(app, f); });
}

void install_over_pages(FoliumApp& app, canvas::AreaStages& stages) {
  auto& over = stages.over_pages;
  // The editors over the pages: the comment composer, the added text box, the Fill & Sign
  // text and the line editor; a comment press is over once no button is held.
  over.push_back([&app](AreaFrame& f) {
    comments::CommentView& tools = comment_tools_of(app, f.view.doc);
    comments::show_composer(f.ctx, f.view, tools, f.doc->info.pages, comment_prefs_of(app));
    content_ui::show_editor(f.ctx, f.view, content_view_of(app, f.view.doc), f.doc->info.pages,
                            f.doc->added);
    fill_sign::text_box(f.ctx, app, f.view, f.doc->info.pages);
    edit_text_ui::show_line_editor(f.ctx, f.view, edit_view_of(app, f.view.doc), f.doc->info.pages,
                                   f.area);
    const auto& input = f.ctx.frame_input();
    if (!input.buttons[0] && !input.buttons[1] && !input.buttons[2]) tools.cancelled = false;
  });
  over.push_back([&app](AreaFrame& f) {
    canvas::selection_actions(area_host_of(app), services_of(app).documents,
                              services_of(app).workspace, f.ctx, f.view, *f.doc, f.area,
                              f.permissions);
  });
  // The quick bar applies restyles and runs its commands at once.
  over.push_back([&app](AreaFrame& f) { canvas::quick_bar(app, f.tokens, f.area); });
  // The camera capture bar while the camera tool is on.
  over.push_back([&app](AreaFrame& f) {
    if (services_of(app).workspace.page_tool() == PageTool::EnhanceCamera)
      camera_ui::floating_bar(f.ctx, camera_capture_of(app).tab(f.view.doc), f.area, f.permissions.modify);
  });
  over.push_back([&app](AreaFrame& f) {
    std::optional<canvas::PointerHint> hint;
    if (f.shown.hover_tip.text)
      hint = canvas::PointerHint{f.shown.hover_tip.at, *f.shown.hover_tip.text};
    canvas::floating_bars(area_host_of(app), f.ctx, f.view, *f.doc, f.area, hint);
  });
  // The editor of the field being filled.
  over.push_back([&app](AreaFrame& f) {
    // An editor open on a field of rows laid out before would write into another row's data.
    if (f.doc->relayout_owed) {
      form_view_of(app, f.view.doc).focus.reset();
      return;
    }
    const widgets::Clipboard clipboard{app.shell.copy_text, app.shell.paste_text};
    forms_ui::overlay(f.ctx, clipboard, f.view, form_view_of(app, f.view.doc),
                      f.doc->fields ? *f.doc->fields : no_fields(), f.doc->info.pages, f.tokens,
                      folium_engine::dates::today(app.session.clock));
  });
}

}  // namespace area_steps

namespace area_steps {

// The bands' actions over the application's state.
class NoticeHost final : public canvas::NoticeHost {
 public:
  explicit NoticeHost(FoliumApp& app) : app_(app) {}
  std::optional<std::string> job_on(folium_engine::DocId id) override {
    if (auto camera = camera_capture_of(app_).running_on(id)) return camera;
    if (auto comparing = comparing_of(app_).running_on(id)) return comparing;
    if (auto layout = opener_of(app_).laying_out(id)) return layout;
    return text_recognition_of(app_).running_on(id);
  }
  void cancel_job(folium_engine::DocId id) override {
    if (camera_capture_of(app_).running_on(id)) camera_capture_of(app_).cancel();
    if (comparing_of(app_).running_on(id)) comparing_of(app_).cancel();
    opener_of(app_).cancel_layout(id);
    if (text_recognition_of(app_).running_on(id)) text_recognition_of(app_).cancel();
  }
  void set_highlight_default(bool on) override { document_area_of(app_).view_defaults().highlight_fields = on; }
  void reload(folium_engine::DocId id) override { document_files_of(app_).watch().reload_request = id; }
  void ask_unlock(const folium_engine::Document& doc, folium_engine::DocId id) override {
    document_files_of(app_).passwords().unlock_prompt =
        closing::UnlockPrompt{doc.name, {}, std::nullopt, id, std::nullopt};
  }
  TabNotice& notice(folium_engine::DocId id) override {
    return document_files_of(app_).tab_notices()[id];
  }

 private:
  FoliumApp& app_;
};

}  // namespace area_steps

float canvas::notices(FoliumApp& app, DocView& view, const folium_engine::Document& doc,
                      loom_ui::gui::Ui& region) {
  area_steps::NoticeHost host(app);
  return notices(host, services_of(app), view, doc, region);
}

bool AreaHost::input_free() const { return canvas::input_free(app_); }

canvas::QuickTool AreaHost::quick_tool() const { return canvas::quick_tool_of(app_); }

bool AreaHost::page_box_focused(const loom_ui::gui::Context& ctx) const {
  return ctx.focused() && *ctx.focused() == chrome::page_box_id();
}

canvas::QuickTool AreaHost::quick_bar_tool() const { return tools_of(app_).quick_tool; }

widgets::Clipboard AreaHost::clipboard() const {
  return {app_.shell.copy_text, app_.shell.paste_text};
}

bool AreaHost::search_panel_shown() const { return dock_of(app_).state().right == RightPanel::Search; }

std::optional<folium_annot::NewAnnotation> AreaHost::markup_comment(
    std::uint64_t page, const std::vector<canvas::Quad>& quads, std::uint8_t kind,
    std::string_view command) const {
  return comments::markup_comment(page, quads, kind, &comment_prefs_of(app_), command);
}

void AreaHost::compose_on_selection(folium_engine::DocId doc, std::uint64_t page,
                                    std::vector<canvas::Quad> quads, bool replace) const {
  comments::compose_on_selection(comment_tools_of(app_, doc), page, std::move(quads), replace);
}

void canvas::selection_action(FoliumApp& app, DocView& view, const folium_engine::Document& doc,
                              SelectionAction action) {
  selection_action(area_host_of(app), services_of(app).documents, view, doc, action);
}

void canvas::floating_bars(FoliumApp& app, DocView& view, const folium_engine::Document& doc,
                           Rect region, const std::optional<PointerHint>& hint) {
  floating_bars(area_host_of(app), *app.ctx, view, doc, region, hint);
}

void install_area_stages(FoliumApp& app, canvas::AreaStages& stages) {
  using canvas::AreaFrame;
  area_steps::install_bands(app, stages);
  stages.before_pages.push_back(
      [&app](AreaFrame& f) { area_steps::follow_text_background(app, f); });
  stages.route.push_back([](AreaFrame& f) { area_steps::route_session(f); });
  stages.route.push_back([&app](AreaFrame& f) { area_steps::route_families(app, f); });
  area_steps::install_after_surface(app, stages);
  area_steps::install_over_pages(app, stages);
  area_steps::install_keys(app, stages);
  area_steps::install_page_menu(app, stages);
  install_page_steps(stages.page_steps);
}

void canvas::shortcuts(FoliumApp& app, loom_ui::gui::Context& ctx, std::size_t tab) {
  if (tab >= app.tabs.size()) return;
  document_area_of(app).keys(ctx, app.tabs[tab]->view,
                             std::exchange(tools_of(app).pointer.space_tapped, false));
}

bool canvas::input_free(const FoliumApp& app) {
  return !app.dialog && !document_files_of(app).passwords().password_prompt && !document_files_of(app).passwords().unlock_prompt &&
         !app.dialog_host.link_request && !closing_of(app).pending_close && !chrome_of(app).state().palette_open &&
         !update_check_of(app).show_updates;
}

void canvas::document_area(FoliumApp& app, std::size_t tab, loom_ui::gui::Ui& region) {
  if (tab >= app.tabs.size()) return;
  document_area_of(app).draw(app.tabs[tab]->view, region);
}

}  // namespace folium_ui
