// The Attachments tab: one row per embedded file of the document (its name tree and its
// file-attachment comments) with its size, page and description, and the buttons that
// save it or open it in a new tab. The row only records the request; the application
// reads the file and opens or saves it after the frame.

#include <algorithm>
#include <cstdio>
#include <memory>

#include "folium/render/inspect/inspector.hpp"
#include "folium/render/structure/error.hpp"
#include "folium/ui/panels/attachments.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/shared/atomic_write.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/system_reasons.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/panels/panels.hpp"
#include "folium/ui/look/regional.hpp"

namespace folium_ui::panels {
namespace gui = loom_ui::gui;
using namespace folium_render::inspect;
using gui::Role;

namespace {

constexpr float kButton = 28;
// The room the row's buttons take at its right end.
constexpr float kButtonsWidth = 70;
// The longest file name most file systems take, in bytes.
constexpr std::size_t kNameBytes = 255;

std::string one_decimal(double value, const char* unit) {
  char text[48];
  std::snprintf(text, sizeof text, "%.1f %s", value, unit);
  return folium_ui::decimals::shown(text);
}

// The length of the longest prefix of `text` of at most `limit` bytes that ends on a
// character boundary.
std::size_t utf8_prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

std::string attachment_size(std::uint64_t bytes) {
  if (bytes < 1024) return byte_count(bytes);
  if (bytes < 1048576) return one_decimal(static_cast<double>(bytes) / 1024.0, "KB");
  return one_decimal(static_cast<double>(bytes) / 1048576.0, "MB");
}

std::string attachment_details(const Attachment& attachment,
                               const folium_render::inspect::DocInfo& info) {
  std::vector<std::string> parts;
  if (attachment.size) parts.push_back(attachment_size(*attachment.size));
  if (const auto* on = std::get_if<AttachmentSource::Annotation>(&attachment.source.value)) {
    const std::string label = on->page < info.pages.size() ? info.pages[on->page].label : "?";
    parts.push_back(i18n::fmt(i18n::t("on page {label}"), {{"label", label}}));
  }
  if (attachment.description) parts.push_back(*attachment.description);
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += "  \xC2\xB7  ";
    out += part;
  }
  return out;
}

bool opens_as_document(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  std::ranges::transform(tail, tail.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return tail == ".pdf";
}

std::string suggested_file_name(std::string_view name) {
  // The name is the document's, not the user's: only its last component may reach the
  // dialog, so that "../../.bashrc" or "C:\Windows\x" cannot point it at another folder.
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  std::string out;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) continue;
    out.push_back(c);
  }
  out.resize(utf8_prefix(out, kNameBytes));
  if (out.empty() || out == "." || out == "..") return "attachment";
  return out;
}

void attachments_body(Column& col, const Tokens& tokens,
                      const folium_render::inspect::DocInfo& info,
                      std::optional<AttachmentRequest>& request) {
  if (info.attachments.empty()) {
    empty(col, tokens, "paperclip", i18n::en("This document has no attachments."));
    return;
  }
  auto& ctx = col.ui.ctx();
  const theme::FontId name_font = theme::medium(13);
  const theme::FontId details_font{"proportional", 12};
  const float name_h = theme::text_size(ctx, name_font, "Ag").y;
  const float details_h = theme::text_size(ctx, details_font, "Ag").y;
  const float row_h = std::max(name_h + details_h, kButton);
  const std::string save_tip(i18n::t("Save attachment\xE2\x80\xA6"));
  const std::string open_tip(i18n::t("Open in a new tab"));
  const gui::Rect clip = col.ui.clip();
  for (std::size_t i = 0; i < info.attachments.size(); ++i) {
    const Attachment& a = info.attachments[i];
    // Inner margin 4 left and right, 6 above and below.
    const Rect frame{col.x0(), col.y, col.x0() + col.width(), col.y + 6 + row_h + 6};
    col.y = frame.y1;
    // Rows out of sight are only counted: a long list stays cheap to draw.
    if (frame.y1 < clip.y0 || frame.y0 > clip.y1) continue;
    Ui row = col.ui.child(static_cast<std::uint64_t>(i) + 1, frame);
    const float x0 = frame.x0 + 4;
    const float x1 = frame.x1 - 4;
    const float top = frame.y0 + 6;
    const float cy = top + row_h / 2;
    icons::paint(row, {x0, cy - 8, x0 + 16, cy + 8}, "paperclip", 16, tokens.icon);
    const float text_x = x0 + 16 + 8;
    const float text_w = std::max(x1 - text_x - kButtonsWidth, 1.0f);
    const float text_top = top + (row_h - name_h - details_h) / 2;
    // The name as the document writes it, painted as text and never read as markup.
    row_label(row, a.name, name_font, tokens.text, text_x, text_top + name_h / 2, text_w);
    row.interact("attachment-name", {text_x, text_top, text_x + text_w, text_top + name_h},
                 Role::Label, a.name, gui::Sense{false, false, false});
    const std::string details = attachment_details(a, info);
    if (!details.empty()) {
      row_label(row, details, details_font, tokens.text_muted, text_x,
                text_top + name_h + details_h / 2, text_w);
      row.interact("attachment-details",
                   {text_x, text_top + name_h, text_x + text_w, text_top + name_h + details_h},
                   Role::Label, details, gui::Sense{false, false, false});
    }
    // The buttons from the right end: save, then open for PDF files.
    float right = x1 - kButton;
    if (icons::button(row, {right, cy - kButton / 2}, "file-down", kButton, false, save_tip)
            .clicked)
      request = AttachmentRequest{i, false};
    if (opens_as_document(a.name)) {
      right -= kButton + 4;
      if (icons::button(row, {right, cy - kButton / 2}, "file-input", kButton, false, open_tip)
              .clicked)
        request = AttachmentRequest{i, true};
    }
  }
}

folium_feature::Args AttachmentError::args(folium_feature::Translate translate) const {
  if (!structure_) return {};
  return {{"error", i18n::describe(*structure_, translate)}};
}

std::expected<std::vector<std::uint8_t>, AttachmentError> read_attachment(
    const folium_engine::Document& doc, const Attachment& attachment, std::uint64_t limit) {
  // The file is read into memory whole: one that claims or turns out to be larger than
  // the limit is refused before it can exhaust the memory.
  if (attachment.size && *attachment.size > limit) return std::unexpected(AttachmentError::too_large());
  auto data = folium_render::inspect::attachment_data(doc.bytes, doc.password, attachment, limit);
  if (data) return std::move(*data);
  if (data.error().kind == folium_render::structure::StructError::Kind::DecodeLimit)
    return std::unexpected(AttachmentError::too_large());
  return std::unexpected(AttachmentError::unreadable(std::move(data.error())));
}

}  // namespace folium_ui::panels

namespace folium_ui {

void panels::attachment_action(services::Services& services, folium_engine::DocId id,
                               std::size_t index, bool open) {
  const folium_engine::Document* doc = services.documents.document(id);
  if (doc == nullptr || index >= doc->info.attachments.size()) return;
  const folium_render::inspect::Attachment attachment = doc->info.attachments[index];
  auto data = panels::read_attachment(*doc, attachment);
  if (!data) {
    services.notices.notify("Couldn't read {name}: {e}",
                            {{"name", attachment.name}, {"e", i18n::describe(data.error())}});
    return;
  }
  if (open) {
    (void)services.documents.open_bytes(attachment.name, std::move(*data));
    return;
  }
  FileDialogRequest request;
  request.file_name = panels::suggested_file_name(attachment.name);
  // The bytes wait in the continuation until the dialog answers, whatever the document
  // does meanwhile.
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*data));
  services::Notices& notices = services.notices;
  (void)services.dialogs.ask_path(
      pickers::AskKind::SaveFile, request, [bytes, &notices](std::string path) {
        if (auto written = editing::write_atomically(path, *bytes); !written)
          notices.notify("Couldn't save: {e}", {{"e", i18n::describe(written.error())}});
        else
          notices.notify("Saved {name}", {{"name", files::valid_utf8(path)}});
      });
}

}  // namespace folium_ui
