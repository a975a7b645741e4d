#pragma once
// The composer: the small window beside a spot on the page where a comment's text is
// typed, with the author, a title, a text box and Post and Cancel; and the edit a posted
// composer becomes.

#include <optional>
#include <string_view>
#include <vector>

#include "folium/engine/edit.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/comments/state.hpp"
#include "folium/ui/forward.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::comments {

// Untranslated title and hint of each kind.
std::string_view composer_title(Composer::Kind kind);
std::string_view composer_hint(Composer::Kind kind);
// Post is enabled for a creating composer only when its text is not blank; always for
// "Edit comment" (an empty text clears the comment's text).
bool post_enabled(const Composer& composer);

// The edit a posted composer makes (text trimmed of white space at its end only); none
// for a replacement whose selection is gone. `replace_quads` is taken.
std::optional<folium_engine::Edit> composer_edit(
    Composer composer, const CommentPrefs& prefs,
    std::optional<std::vector<canvas::Quad>> replace_quads);

// What the panel's user asked for this frame.
struct ComposerOutcome {
  bool post = false;
  bool cancel = false;
};
// The panel inside `ui`, 260 points wide from `at`: author and title, the text box
// (Enter a new line, Ctrl+Enter posts, Escape cancels) and the buttons. Gives the height
// it took through `height`.
ComposerOutcome composer_panel(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, Composer& composer,
                               const CommentPrefs& prefs, float* height = nullptr);

// The document area's host: draws the tab's open composer beside its anchor while its
// page is on screen, and on Post leaves its edit as the tab's waiting edit, marked in
// the tab's record of the comment tools as made by a typed-comment tool.
void show_composer(loom_ui::gui::Context& ctx, canvas::DocView& view, CommentView& tools,
                   const std::vector<folium_render::inspect::PageInfo>& pages,
                   const CommentPrefs& prefs);

}  // namespace folium_ui::comments
