// What the Accessibility tab's clicks do once its frame is drawn: the options, a check, the
// report, a skipped rule, a fix through the session, and the finding's page or tag; the Tags
// tab drawn over the kept listing.

#include "folium/engine/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/a11y/panel.hpp"
#include "folium/ui/dialog.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/shared/right_panel.hpp"

namespace folium_ui {

namespace {

template <class... F>
struct Overload : F... {
  using F::operator()...;
};

}  // namespace

void Accessibility::show_tag(folium_engine::DocId id, folium_cos::object::ObjRef element,
                             std::optional<std::size_t> page) {
  const folium_engine::Document* doc = documents_.document(id);
  if (doc == nullptr) return;
  const tags_ui::Listing listing = tags.tags(*doc);
  switch (tags_ui::select(tags, id, *listing, element)) {
    case tags_ui::Selected::Unsaved:
      // The draft of the selected tag would be lost: the user saves or reverts it first.
      notices_.notify("Save or revert changes before selecting another tag.");
      return;
    case tags_ui::Selected::Done:
      workspace_.show_panel(RightPanel::Tags);
      break;
    case tags_ui::Selected::Missing:
      break;
  }
  if (page) a11y_show_on_page(id, *page);
}

tags_ui::TabOut Accessibility::tags_tab(panels::Column& col, const theme::Tokens& tokens,
                                        folium_engine::DocId doc) {
  static const std::vector<folium_a11y::tags::TagInfo> kNone;
  const folium_engine::Document* document = documents_.document(doc);
  const tags_ui::Listing listing = document ? tags.tags(*document) : nullptr;
  return tags_ui::tab(col, tokens, tags, doc, listing ? *listing : kNone,
                      document != nullptr && tags_ui::may_modify(*document));
}

void Accessibility::carry_out(const a11y_ui::A11yAction& action) {
  using A = a11y_ui::A11yAction;
  const auto id = documents_.active();
  if (!id || documents_.document(*id) == nullptr) return;
  const auto fix = [&](folium_a11y::Rule rule) {
    // The language is typed by the user: the fix is the place where it is typed.
    if (rule == folium_a11y::Rule::PrimaryLanguage) {
      dialogs_.show(Dialog::on_page("Properties", "Advanced"));
      return;
    }
    auto edit = documents_.document(*id)->accessibility_fix(rule, std::nullopt);
    if (!edit) {
      notices_.notify_error(edit.error());
      return;
    }
    if (!documents_.apply(std::move(*edit))) return;
    run_accessibility_check();
    if (rule == folium_a11y::Rule::Title)
      dialogs_.show(Dialog::on_page("Properties", "Description"));
  };
  std::visit(Overload{
                 [&](const A::OpenOptions&) { dialogs_.open("AccessibilityOptions"); },
                 [&](const A::CheckAgain&) { run_accessibility_check(); },
                 [&](const A::ShowReport&) { show_accessibility_report(); },
                 [&](const A::SkipRule& s) { a11y_ui::skip_rule(state, skipped_rules, s.rule); },
                 [&](const A::Fix& f) { fix(f.rule); },
                 [&](const A::GoToPage& g) { a11y_show_on_page(*id, g.page); },
                 [&](const A::ShowTag& s) { show_tag(*id, s.element, s.page); },
             },
             action.what);
}

}  // namespace folium_ui
