#pragma once
// The two floating notices at the bottom centre of the window: the toast that shows the
// application's one notification for 3.5 seconds, and the progress notice of a long job
// with its bar and, when the job allows it, a Cancel button. Both are drawn in the
// inverted scheme: dark in the light theme, light in the dark theme.

#include <optional>
#include <string>

#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::widgets {

// The progress record of a long job.
struct Progress {
  std::string text;
  float fraction = 0;  // 0 to 1
  bool cancellable = false;
};

// The fields of the application that the toast reads and clears.
struct NoticeFields {
  std::optional<std::string> notification;
  double notification_shown_at = 0;  // input time of the first frame that drew it; 0 = not yet
  std::optional<Progress> progress;
};

inline constexpr double kToastSeconds = 3.5;

// The inverted fill and text colour of both notices.
theme::Color notice_fill(const theme::Tokens& tokens);
theme::Color notice_text(const theme::Tokens& tokens);

// Draws the toast for this frame, or clears a message shown longer than 3.5 s.
void toast(NoticeFields& app, loom_ui::gui::Context& ctx);
// Draws the progress notice; true when its Cancel button was clicked.
bool progress_notice(loom_ui::gui::Context& ctx, const Progress& record,
                     const theme::Tokens& tokens);
// The height the progress notice took last (0 before it was drawn).
float progress_notice_height(loom_ui::gui::Context& ctx);
// Whether a layer is one of the notices', which stay above every other layer (modal
// dialogs included).
bool is_notice_layer(loom_ui::gui::Id layer);
// The whole percentage shown for a shown value: halves round to the even neighbour.
int percent_of(float shown);

}  // namespace folium_ui::widgets
