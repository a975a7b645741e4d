/*
 * Finds out whether a newer release exists and tells the user in a dialog. check_for_updates
 * submits a job that calls the update source and sends its answer through a Channel, poll moves
 * that answer into app.updates, and dialog draws whichever of Idle, Checking or Done it finds
 * there. The worker holds its own references to the channel, source and waker and doesn't touch
 * UpdateFields. Until poll has run after the worker finishes, the dialog goes on showing the check
 * as running.
 */
#include "folium/ui/updates/updates.hpp"

#include <charconv>
#include <cmath>

#include "folium/cos/utf8.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/look/modal.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "i18n/utf8.hpp"
#include "look/gui_names.hpp"

#ifndef FOLIUM_RELEASE_PAGE
#define FOLIUM_RELEASE_PAGE "https://github.com/easelry/folium/releases"
#endif

namespace folium_ui::updates {

using i18n::fmt;
using i18n::t;

std::string_view release_page() { return FOLIUM_RELEASE_PAGE; }

// Reads a release tag strictly: " v1.2.3-rc1 " gives {1, 2, 3}, and text that breaks the pattern
// gives nullopt instead of a partial version.
std::optional<std::array<std::uint64_t, 3>> parse(std::string_view text) {
  auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  while (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  // With neither sign present find_first_of gives npos and the text is kept whole. The suffix
  // takes no part in comparisons: 1.2.3-rc1 and 1.2.3 parse alike.
  text = text.substr(0, text.find_first_of("-+"));
  std::array<std::uint64_t, 3> out{0, 0, 0};
  std::size_t part = 0;
  while (true) {
    // A fourth piece is refused before it could be written past the end of out.
    if (part == 3) return std::nullopt;
    std::size_t dot = text.find('.');
    std::string_view piece = text.substr(0, dot);
    if (piece.empty()) return std::nullopt;
    for (char c : piece) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), out[part]);
    // Digits alone can still overflow: 18446744073709551616 is one more than 64 bits hold, and
    // from_chars reports it through ec.
    if (ec != std::errc{} || end != piece.data() + piece.size()) return std::nullopt;
    ++part;
    // The loop has to end before the last line: npos + 1 wraps to 0, which would remove nothing
    // and read the same piece again.
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  // Exactly major, minor and patch: "0.8" is not a version.
  if (part != 3) return std::nullopt;
  return out;
}

// Arrays compare from the first element on and as numbers, so 0.10.0 is newer than 0.9.9. If
// either text doesn't parse the answer is false.
bool is_newer(std::string_view tag, std::string_view current) {
  auto a = parse(tag);
  auto b = parse(current);
  return a && b && *a > *b;
}

std::string shown_version(std::string_view tag) {
  while (!tag.empty() && (tag.front() == 'v' || tag.front() == 'V')) tag.remove_prefix(1);
  // The tag comes from the network: characters that are invisible or that reorder the
  // rest of the sentence are left out of what is shown.
  std::string out;
  std::size_t i = 0;
  while (i < tag.size()) {
    char32_t c = i18n::utf8::next(tag, i);
    bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    // Embeddings and overrides, isolates, then the left-to-right, right-to-left and Arabic letter
    // marks.
    bool bidi_format = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
                       c == 0x200E || c == 0x200F || c == 0x061C;
    if (!control && !bidi_format) folium_cos::utf8::append_utf8(out, c);
  }
  return out;
}

// Without an update source the release page is handed to open_url, and neither the dialog nor a
// job starts.
void check_for_updates(UpdateFields& app, folium_engine::jobs::Jobs& jobs) {
  if (!app.update_source) {
    if (app.open_url) app.open_url(std::string(release_page()));
    return;
  }
  app.show_updates = true;
  // A second request only brings the dialog back: a new channel here would drop the answer of the
  // running job.
  if (std::holds_alternative<Checking>(app.updates)) return;
  auto channel = std::make_shared<Channel>();
  std::shared_ptr<const Source> source = app.update_source;
  std::shared_ptr<Waker> waker = app.waker;
  // The channel is the check's mailbox: whatever happens in the update function, and
  // also when the job never runs, it learns that the sender is gone, so the frame logic
  // never waits on a worker that died.
  struct Closer {
    std::shared_ptr<Channel> c;
    explicit Closer(std::shared_ptr<Channel> ch) : c(std::move(ch)) {}
    Closer(Closer&& other) noexcept = default;
    ~Closer() {
      if (c) c->close_sender();
    }
  };
  // Copies of the job share one Closer, so the sender closes when the last copy is destroyed,
  // whether or not the body ran.
  auto started = jobs.submit("folium-updates", [closer = std::make_shared<Closer>(channel), source,
                                                waker](const folium_engine::jobs::Token&) {
    try {
      // A throwing source sends nothing; poll then finds the channel closed and reports Stopped.
      closer->c->send((*source)());
    } catch (...) {
    }
    if (waker) waker->wake();
    return true;
  });
  if (!started) {
    app.updates = Done{std::unexpected(UpdateError::of(UpdateError::Kind::Stopped))};
    return;
  }
  // The job may already have finished, which loses nothing: it writes to the channel and not to
  // app.updates, and the Closer holds its own reference.
  app.updates = Checking{std::move(channel)};
}

void poll(UpdateFields& app) {
  auto* checking = std::get_if<Checking>(&app.updates);
  if (checking == nullptr) return;
  std::optional<CheckResult> result;
  switch (checking->channel->try_receive(result)) {
    case Channel::Poll::Ready:
      // This assignment destroys the Checking that checking points to, so the pointer must not be
      // used after it.
      app.updates = Done{std::move(*result)};
      break;
    case Channel::Poll::Closed:
      app.updates = Done{std::unexpected(UpdateError::of(UpdateError::Kind::Stopped))};
      break;
    case Channel::Poll::Empty:
      break;
  }
}

namespace {

// The toolkit's spinner: an arc that turns once a second.
void spinner(Ui& ui, Rect r, theme::Color color) {
  auto& ctx = ui.ctx();
  // The stroke is 2 wide and reaches 1 past the radius, so the inset of 1.5 keeps the arc inside
  // r.
  float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2,
        radius = std::min(r.width(), r.height()) / 2 - 1.5f;
  double start = std::fmod(ctx.time() * 6.0, 2 * M_PI);
  constexpr int kSegments = 18;
  for (int i = 0; i < kSegments; ++i) {
    // Eighteen chords of 15 degrees each make an arc of 270 degrees, which leaves a quarter open.
    double a0 = start + i * (1.5 * M_PI / kSegments),
           a1 = start + (i + 1) * (1.5 * M_PI / kSegments);
    ui.painter().line({cx + radius * static_cast<float>(std::cos(a0)),
                       cy + radius * static_cast<float>(std::sin(a0))},
                      {cx + radius * static_cast<float>(std::cos(a1)),
                       cy + radius * static_cast<float>(std::sin(a1))},
                      color, 2);
  }
  ctx.request_repaint();
}

}  // namespace

void dialog(UpdateFields& app, Ui& ui) {
  if (!app.show_updates) return;
  auto& ctx = ui.ctx();
  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::Style& style = theme::style(ctx);
  const theme::FontId body = style.text_styles.at(theme::TextStyle::Body);
  const theme::FontId small = style.text_styles.at(theme::TextStyle::Small);
  bool close = false;
  std::optional<std::string> page;
  const std::string current(kCurrentVersion);

  widgets::Modal m = widgets::modal(ctx, "updates");
  widgets::show_modal(m, 420, [&](Ui& c) {
    const float x = c.rect().x0;
    float y = c.rect().y0;
    constexpr float kRow = 30;  // the minimum interactive height
    // Header: the cloud and the title, centred on one row.
    bool rtl = c.direction() == loom_ui::gui::Direction::RightToLeft;
    const theme::FontId title_font = theme::semibold(16);
    const std::string_view title = t("Check for updates");
    Vec2 ts = theme::text_size(ctx, title_font, title);
    float icon_x = rtl ? c.rect().x1 - 22 : x;
    float title_x = rtl ? icon_x - 8 - ts.x : x + 22 + 8;
    icons::paint(c, Rect{icon_x, y + (kRow - 22) / 2, icon_x + 22, y + (kRow + 22) / 2}, "cloud",
                 22, tokens.accent);
    theme::paint_text(c, {title_x, y + (kRow - ts.y) / 2}, title_font, tokens.text, title);
    y += kRow + 8;

    // Draws wrapped text and moves y to its bottom edge, so each call starts under the one before.
    auto line = [&](std::string_view text, theme::Color color, const theme::FontId& font) {
      y = widgets::wrapped_text(c, {x, y}, text, font, color, false).rect.y1;
    };
    bool newer = false;
    if (std::holds_alternative<Idle>(app.updates)) {
      line(t("No check has run yet."), tokens.text, body);
    } else if (std::holds_alternative<Checking>(app.updates)) {
      spinner(c, Rect{x, y, x + body.size + 4, y + body.size + 4}, tokens.text_muted);
      float yy = y;
      y = widgets::wrapped_text(c, {x + body.size + 12, yy}, t("Checking for a newer version…"),
                                body, tokens.text, false)
              .rect.y1;
      y = std::max(y, yy + body.size + 4);
    } else {
      const CheckResult& result = std::get<Done>(app.updates).result;
      if (!result) {
        line(fmt(t("Couldn't check for updates: {e}"), {{"e", i18n::describe(result.error())}}), tokens.text, body);
        y += 4;
        line(fmt(t("You have version {c}. All releases are listed at {page}."),
                 {{"c", current}, {"page", release_page()}}),
             tokens.text_muted, body);
      } else if (is_newer(result->tag)) {
        newer = true;
        std::string v = shown_version(result->tag);
        // Strong text: the emphasis colour the toolkit gives text.
        line(fmt(t("Folium {v} is available."), {{"v", v}}), tokens.text,
             theme::semibold(body.size));
        y += 4;
        line(fmt(t("You have version {c}. Download the new version from its release page."),
                 {{"c", current}}),
             tokens.text_muted, body);
        page = result->url;
      } else {
        line(fmt(t("Folium {c} is up to date."), {{"c", current}}), tokens.text, body);
      }
    }
    y += 10;
    line(t("Asks GitHub for the latest release. Nothing is downloaded or installed automatically."),
         tokens.text_muted, small);
    y += 12;

    // Buttons from the right edge leftwards.
    const theme::FontId button_font = theme::medium(12.5f);
    float right = c.rect().x1;
    // Each call takes the next place to the left, so the first button asked for ends up at the
    // right edge. It draws the button as well as reporting the click, so it has to be called in
    // each frame.
    auto place = [&](std::string_view label, bool primary) {
      float w = widgets::pill_size(theme::text_size(ctx, button_font, label).x).x;
      right -= w;
      auto r = widgets::pill_button(c, {right, y + 1}, label, primary);
      right -= 8;
      return r.clicked;
    };
    bool clicked = false;
    if (newer) {
      if (place(t("Download"), true)) {
        close = clicked = true;
      }
      if (place(t("Later"), false)) {
        close = clicked = true;
        page.reset();
      }
    } else if (place(t("Close"), true)) {
      close = clicked = true;
    }
    if (!clicked) page.reset();
    y += kRow;
    return y - c.rect().y0;
  });
  // A dismissal wins over a press of Download in the same frame: no page is opened.
  if (m.should_close) {
    close = true;
    page.reset();
  }
  // app.updates is left alone, so closing the dialog doesn't stop a running check.
  if (close) {
    app.show_updates = false;
    if (page && app.open_url) app.open_url(*page);
  }
}

}  // namespace folium_ui::updates
