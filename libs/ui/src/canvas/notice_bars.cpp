// The notice band above the pages: which band applies, its sentence and buttons, its
// drawing, and the action one of its buttons recorded.

#include "folium/ui/canvas/notice_bars.hpp"

#include <algorithm>
#include <cmath>

#include "folium/cos/security.hpp"
#include "folium/engine/document.hpp"
#include "folium/engine/open_warning.hpp"
#include "folium/xfa/warning.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/languages.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"
#include "folium/engine/protection.hpp"
#include "folium/sign/pdf.hpp"
#include "folium/xfa/xfa.hpp"

namespace folium_ui::canvas {

namespace {

using Validity = NoticeSignature::Validity;

constexpr float kRow = 28;
constexpr float kPadX = 14;
constexpr float kPadY = 7;
constexpr float kWrapMinimum = 120;  // narrower than this, the sentence is cut instead
constexpr std::uint32_t kModifyContents = 0x08;
constexpr std::uint32_t kUnlockMask = 0xF3C;

std::string tr(std::string_view english) { return std::string(i18n::t(english)); }

// Gives nothing when no signature field is signed. A valid certification is named ahead of the
// state of the other signatures; after that Invalid outranks Unknown, so the worst state found
// chooses the sentence.
std::optional<NoticeBand> signature_band(const NoticeFacts& f) {
  std::vector<const NoticeSignature*> signed_ones;
  for (const auto& s : f.signatures)
    if (s.is_signed) signed_ones.push_back(&s);
  if (signed_ones.empty()) return std::nullopt;
  NoticeBand band;
  band.kind = NoticeBand::Kind::Signature;
  // Only the first certifying signature is looked at; if it isn't valid, the later branches speak
  // for it.
  const auto cert = std::find_if(signed_ones.begin(), signed_ones.end(),
                                 [](const NoticeSignature* s) { return s->certification; });
  const auto any = [&](Validity v) {
    return std::any_of(signed_ones.begin(), signed_ones.end(),
                       [v](const NoticeSignature* s) { return s->validity == v; });
  };
  if (cert != signed_ones.end() && (*cert)->validity == Validity::Valid) {
    std::string by;
    if (const auto& c = (*cert)->certificate) {
      std::string who = c->who;
      if (!c->organisation.empty()) who += ", " + c->organisation;
      by = c->issuer_common_name.empty()
               ? i18n::fmt(i18n::t("{who}, certificate issued by an unknown issuer."),
                           {{"who", who}})
               : i18n::fmt(i18n::t("{who}, certificate issued by {issuer}."),
                           {{"who", who}, {"issuer", c->issuer_common_name}});
    }
    band.icon = "badge-check";
    band.tint = theme::Color{20, 115, 230, 255};
    band.sentence = i18n::fmt(i18n::t("Certified by {by}"), {{"by", by}});
  } else if (any(Validity::Invalid)) {
    band.icon = "circle-x";
    band.tint = theme::Color{215, 55, 63, 255};
    band.sentence = tr("At least one signature is invalid.");
  } else if (any(Validity::Unknown)) {
    band.icon = "triangle-alert";
    band.tint = theme::Color{230, 134, 25, 255};
    band.sentence = tr("At least one signature has problems.");
  } else {
    // Reached only when no signed field is Invalid or Unknown.
    band.icon = "circle-check";
    band.tint = theme::Color{45, 157, 120, 255};
    band.sentence = tr("Signed and all signatures are valid.");
  }
  return band;
}

// A certification that permits no changes is said before anything else of the signatures:
// the reader must know that the next change breaks it.
// So is one that permits form filling and signing only: the next other change breaks it.
NoticeBand certification_band(bool no_changes) {
  NoticeBand band;
  band.kind = NoticeBand::Kind::Signature;
  band.icon = "badge-check";
  band.tint = theme::Color{20, 115, 230, 255};
  band.sentence =
      no_changes
          ? tr("This document is certified with no changes allowed. Any change will invalidate "
               "its certification.")
          : tr("This document is certified for form filling and signing only. Any other change "
               "will invalidate its certification.");
  return band;
}

// The order of the branches is the order of importance: the first fact that holds supplies the
// icon and the sentence, and a new case must be placed with that in mind. The buttons are set
// after the chain, partly from the facts themselves, so a fact that lost the sentence can still
// bring its button.
std::optional<NoticeBand> general_band(const NoticeFacts& f) {
  NoticeBand band;
  band.kind = NoticeBand::Kind::General;
  // Set by the branches whose band offers the button that switches the field highlights.
  bool toggle = false;
  if (f.scripts_stopped) {
    band.icon = "triangle-alert";
    band.sentence =
        tr("This form's scripts are turned off because one ran too long. Reopen the document to "
           "run them again.");
    toggle = true;
  } else if (f.restricted) {
    band.icon = "lock";
    band.sentence =
        tr("This document is secured. Some changes are restricted by its security settings.");
  } else if (f.encryption_ignored) {
    band.icon = "lock-open";
    band.sentence =
        tr("This file's encryption was damaged and has been ignored: its pages are not "
           "encrypted, so it opened without a password. Saving keeps it unencrypted.");
  } else if (f.xfa_layout) {
    const auto lang = i18n::current();
    const std::string pages =
        i18n::fmt(i18n::trn(lang, f.xfa_layout->pages, "{n} page", "{n} pages"),
                  {{"n", std::to_string(f.xfa_layout->pages)}});
    const std::string fields =
        i18n::fmt(i18n::trn(lang, f.xfa_layout->fields, "{n} field", "{n} fields"),
                  {{"n", std::to_string(f.xfa_layout->fields)}});
    band.icon = "text-cursor-input";
    band.sentence = i18n::fmt(i18n::t("Dynamic XFA form laid out from its template: {pages}, "
                                      "{fields}."),
                              {{"pages", pages}, {"fields", fields}});
    std::vector<std::string> notes;
    // The report keeps the layout's English words; each is said by its kind.
    for (const auto& w : f.xfa_layout->warnings)
      notes.push_back(i18n::describe(folium_xfa::read_warning(w)));
    for (const auto& field : f.xfa_layout->undrawn) notes.push_back(i18n::describe(field));
    if (!notes.empty()) {
      band.sentence += ' ';
      // Two notes A and B are added after the sentence as "A; B." with one full stop at the end.
      for (std::size_t i = 0; i < notes.size(); ++i) {
        if (i > 0) band.sentence += "; ";
        band.sentence += notes[i];
      }
      band.sentence += '.';
    }
    if (f.xfa_layout->over_signature) {
      band.sentence += ' ';
      band.sentence += tr("Saving will change the pages that were signed.");
    }
    toggle = true;
  } else if (f.xfa == XfaKind::Dynamic && f.xfa_failure) {
    band.icon = "triangle-alert";
    band.sentence = *f.xfa_failure;
    // The failure text may come without a full stop, and another sentence follows it.
    if (!band.sentence.empty() && band.sentence.back() != '.') band.sentence += '.';
    band.sentence += ' ';
    band.sentence += tr("What you see is the file's placeholder page.");
  } else if (f.xfa == XfaKind::Dynamic) {
    band.icon = "triangle-alert";
    band.sentence =
        tr("This is a dynamic XFA form, which Folium can't display yet. What you see is the "
           "file's placeholder page.");
  } else if (f.xfa == XfaKind::Static) {
    band.icon = "text-cursor-input";
    band.sentence =
        tr("XFA form: its fields and its XFA data are kept in step, so other viewers show what "
           "you fill in.");
    toggle = true;
  } else if (f.non_button_field) {
    // A document whose only fields are push buttons doesn't get this band, but the count includes
    // them: three text fields and one button are announced as 4.
    band.icon = "text-cursor-input";
    band.sentence = i18n::fmt(
        i18n::trn(i18n::current(), f.field_count,
                  "This document contains {n} interactive form field.",
                  "This document contains {n} interactive form fields."),
        {{"n", std::to_string(f.field_count)}});
    toggle = true;
  } else if (f.repaired) {
    band.icon = "bandage";
    // A signed file is saved by adding to it, to keep its signatures: the damage stays in
    // the bytes other programs read.
    band.sentence =
        f.signed_document
            ? tr("This file was damaged and has been repaired. It is signed, so saving adds to "
                 "the file to keep its signatures: other programs may still read it as damaged.")
            : tr("This file was damaged and has been repaired. Saving keeps the repaired "
                 "version.");
  } else if (f.first_warning) {
    band.icon = "triangle-alert";
    band.sentence = *f.first_warning;
  } else {
    return std::nullopt;
  }
  // When the changed scripts are also the document's first warning, they may already be the
  // sentence; the comparison keeps them from being said twice.
  if (f.scripts_changed && band.sentence != *f.scripts_changed)
    band.more.push_back(*f.scripts_changed);
  band.dismiss = true;
  band.highlight_toggle = toggle;
  band.js_console = f.scripts_stopped;
  // Tested again and not taken from the branch, so a restricted document whose scripts were
  // stopped still gets its security button.
  if (f.restricted) {
    band.security = true;
    band.unlock = f.unlockable;
  } else {
    // A repaired file that has form fields gets no details button.
    band.details = f.repaired && f.field_count == 0;
  }
  return band;
}

// Rounds to the nearest 1/32, so 5.51 becomes 5.5.
float snap32(float v) { return std::round(v * 32) / 32; }

}  // namespace

// Finds the strictest certification that limits changes, as 1 or 2, with 0 for none. Signed
// certifications at levels 2 and 1 give 1; other levels and unsigned fields are passed over.
std::uint8_t guarding_certification(const folium_engine::Document& doc) {
  std::uint8_t level = 0;
  if (!doc.signatures) return level;
  for (const auto& s : *doc.signatures)
    if (s.is_signed && s.certified && (s.docmdp_level == 1 || s.docmdp_level == 2) &&
        (level == 0 || s.docmdp_level < level))
      level = s.docmdp_level;
  return level;
}

// Collects into plain values what the choice of band depends on, so that choose_band needs neither
// the document nor the view. Optional facts stay unset when the document has nothing to say about
// them.
NoticeFacts notice_facts(const folium_engine::Document& doc, const DocView& view,
                         const TabNotice& notice) {
  NoticeFacts f;
  const std::uint8_t certified = guarding_certification(doc);
  f.no_changes_certification = certified == 1;
  f.fill_only_certification = certified == 2;
  f.signed_document =
      doc.signatures && std::any_of(doc.signatures->begin(), doc.signatures->end(),
                                    [](const auto& s) { return s.is_signed; });
  f.file_changed = notice.file_changed;
  f.dismissed = notice.notice_dismissed;
  f.highlight = view.highlight_fields;
  f.scripts_stopped = doc.scripts_off;
  // With full access, or once unlocked, no restriction is reported and both facts below keep their
  // defaults.
  if (const auto s = doc.security_summary(); s && !s->full_access && !s->unlocked) {
    f.restricted = (s->permissions & kModifyContents) == 0;
    // The store's permissions are enforced while the permissions password was not given.
    f.unlockable =
        f.restricted && doc.editor.has_value() && (s->permissions & kUnlockMask) != kUnlockMask;
  }
  const auto repairs = doc.repair_log();
  f.repaired = !repairs.empty();
  // The note is itself an entry of the repair log, so a file with this fact also counts as
  // repaired. That is why general_band must test it before the plain repair.
  f.encryption_ignored =
      std::find(repairs.begin(), repairs.end(), folium_cos::security::IGNORED_ENCRYPTION_NOTE) !=
      repairs.end();
  using folium_render::inspect::FieldKind;
  f.field_count = doc.info.fields.size();
  // Buttons hold nothing to fill in, so at least one field of another kind is needed to announce a
  // form.
  f.non_button_field = std::any_of(doc.info.fields.begin(), doc.info.fields.end(),
                                   [](const auto& fl) { return fl.kind != FieldKind::PushButton; });
  if (!doc.info.warnings.empty()) f.first_warning = i18n::describe(doc.info.warnings.front());
  // A warning may be of another sort altogether, so both lookups can give null. The first match is
  // enough.
  for (const auto& w : doc.info.warnings) {
    const auto* other = w.other();
    const auto* opening = other ? other->get_if<folium_engine::OpenWarning>() : nullptr;
    if (opening && opening->kind() == folium_engine::OpenWarning::Kind::ScriptsChanged) {
      f.scripts_changed = i18n::describe(w);
      break;
    }
  }
  for (const auto& w : doc.info.warnings) {
    const auto* other = w.other();
    const auto* opening = other ? other->get_if<folium_engine::OpenWarning>() : nullptr;
    using WK = folium_engine::OpenWarning::Kind;
    // A layout that wasn't made and one that crashed are told the same way; general_band uses the
    // text only for a dynamic form that has no layout report.
    if (opening && (opening->kind() == WK::NotLaidOut || opening->kind() == WK::LayoutCrashed)) {
      f.xfa_failure = i18n::describe(w);
      break;
    }
  }
  // The outer test asks whether there is a form of this kind at all, the inner value whether it is
  // dynamic.
  if (doc.info.xfa) f.xfa = *doc.info.xfa ? XfaKind::Dynamic : XfaKind::Static;
  if (doc.xfa_report)
    f.xfa_layout = XfaLayout{doc.xfa_report->pages, doc.xfa_report->fields,
                             doc.xfa_report->warnings, doc.xfa_undrawn, doc.xfa_over_signature};
  return f;
}

// Picks one band by rank: a changed file, a certification that limits changes, other signatures,
// then the general band. Nothing means that no band is drawn.
std::optional<NoticeBand> choose_band(const NoticeFacts& f) {
  if (f.file_changed) {
    NoticeBand band;
    band.kind = NoticeBand::Kind::FileChanged;
    band.icon = "rotate-cw";
    band.sentence =
        tr("This file changed on disk. Reload it to see the new version; your unsaved changes "
           "will be lost.");
    band.dismiss = true;
    return band;
  }
  if (f.no_changes_certification || f.fill_only_certification)
    return certification_band(f.no_changes_certification);
  if (auto sig = signature_band(f)) return sig;
  // Tested after the signature bands and the changed file, so dismissing silences only the general
  // band.
  if (f.dismissed) return std::nullopt;
  return general_band(f);
}

// Draws the band and returns its height with at most one action. It changes the dismissal flags
// and the highlight setting itself; other actions are only reported, for notices to carry out.
NoticeOutcome notice_bar(Ui& region, const theme::Tokens& tokens, const NoticeBand& band,
                         DocView& view, TabNotice& notice) {
  auto& ctx = region.ctx();
  const Rect area = region.rect();
  Ui ui = region.child("notice-band", area);
  const theme::FontId font = theme::style(ctx).text_styles.at(theme::TextStyle::Body);
  // At least 16, the height of the icon beside the text.
  const float line_h = std::max(16.0f, theme::text_size(ctx, font, "Ag").y);
  // Buttons from the far end inwards; their widths first, so the body knows its room.
  struct Btn {
    std::string text;
    bool selected;
    int which;
  };
  // The signature panel and the job's cancel button have no names here: they are kReload + 1 and
  // kReload + 2, so a value added after kReload would collide with them.
  enum { kHighlight, kJs, kSecurity, kUnlock, kDetails, kReload };
  // The buttons are later placed from the right edge inwards, so the first one added stands
  // furthest right.
  std::vector<Btn> pills;
  if (band.kind == NoticeBand::Kind::FileChanged) {
    pills.push_back({tr("Reload"), false, kReload});
  } else if (band.kind == NoticeBand::Kind::Signature) {
    pills.push_back({tr("Signature panel"), false, kReload + 1});
  } else if (band.cancel_job) {
    pills.push_back({tr("Cancel"), false, kReload + 2});
  } else {
    if (band.highlight_toggle)
      pills.push_back({tr(view.highlight_fields ? i18n::en("Hide field highlights")
                                                : i18n::en("Highlight fields")),
                       view.highlight_fields, kHighlight});
    if (band.js_console) pills.push_back({tr("JavaScript Console"), false, kJs});
    if (band.security) pills.push_back({tr("Security settings"), false, kSecurity});
    if (band.unlock) pills.push_back({tr("Unlock\xE2\x80\xA6"), true, kUnlock});
    if (band.details) pills.push_back({tr("Details"), false, kDetails});
  }
  const theme::FontId pill_font = theme::medium(12.5f);
  // The dismiss button takes 22 and the gap 6. The widths are measured with the same font and
  // helper as in the placing loop; if the two differed, the text could run under the buttons.
  float buttons_w = band.dismiss ? 22 + 6 : 0;
  for (const auto& p : pills)
    buttons_w += widgets::pill_size(theme::text_size(ctx, pill_font, p.text).x).x + 6;
  const float inner_w = std::max(0.0f, area.width() - 2 * kPadX);
  const float body_w = std::max(0.0f, inner_w - buttons_w);
  // 16 for the icon and 8 for its gap. In an area 400 wide with only the dismiss button, 372
  // remain inside the padding, 344 beside the button and 320 for text.
  const float text_w = std::max(0.0f, body_w - 16 - 8);
  // The sentence, then each further notice from a line of its own.
  std::vector<std::string> texts{band.sentence};
  texts.insert(texts.end(), band.more.begin(), band.more.end());
  std::vector<std::string> lines;
  // Each text is broken up separately, so in a narrow band each is cut to one line of its own and
  // none is lost.
  for (const std::string& text : texts) {
    if (text_w >= kWrapMinimum) {
      for (auto& l : widgets::word_lines(ctx, text, font, text_w)) lines.push_back(std::move(l));
    } else {
      lines.push_back(widgets::elide(ctx, text, font, text_w));
    }
  }
  std::string said = band.sentence;
  for (const auto& text : band.more) said += "\n" + text;
  const float row_h = std::max(kRow, line_h * static_cast<float>(lines.size()));
  const Rect frame{area.x0, area.y0, area.x1, area.y0 + row_h + 2 * kPadY};
  ui.painter().rect_filled(frame, tokens.accent_tint);
  // The band's sentence is its accessible name, so a screen reader (and the control
  // channel) reads what the band says.
  (void)ui.interact("notice-frame", frame, loom_ui::gui::Role::Group, said,
                    loom_ui::gui::Sense{false, false, false});
  // The body: the icon and the sentence, centred on the row.
  const float top = frame.y0 + kPadY;
  // Centres a single line in the button row: a height of 18 in a row of 28 starts 5 down.
  const float offset = snap32((kRow - line_h) / 2);
  const float x0 = frame.x0 + kPadX;
  icons::paint(ui, {x0, top + offset, x0 + 16, top + offset + 16}, band.icon, 16,
               band.tint.value_or(tokens.accent_text));
  // Two lines are at least 32 high and already overfill the button row, so several lines start at
  // the top.
  float y = top + (lines.size() == 1 ? offset : 0);
  for (const auto& line : lines) {
    // The sentence is painted as text, never as a format string: "%" shows as written.
    theme::paint_text(ui, {x0 + 24, y}, font, tokens.text, line);
    y += line_h;
  }
  // The buttons, right to left.
  NoticeOutcome out;
  out.height = frame.height();
  // Marks the right end of the free space; each button moves it left by its width and a gap.
  float right = frame.x1 - kPadX;
  std::optional<int> clicked_dismiss;
  std::vector<int> clicked;
  if (band.dismiss) {
    right -= 22;
    if (icons::button(ui, {right, top + (kRow - 22) / 2}, "x", 22, false, tr("Dismiss")).clicked)
      clicked_dismiss = 1;
    right -= 6;
  }
  for (const auto& p : pills) {
    const float w = widgets::pill_size(theme::text_size(ctx, pill_font, p.text).x).x;
    right -= w;
    if (widgets::pill_button(ui, {right, top}, p.text, p.selected).clicked)
      clicked.push_back(p.which);
    right -= 6;
  }
  if (clicked_dismiss) {
    // A dismissed file change clears only its own flag, so the general band can still appear
    // afterwards.
    if (band.kind == NoticeBand::Kind::FileChanged)
      notice.file_changed = false;
    else
      notice.notice_dismissed = true;
  }
  // One action a frame; the general band's order decides between clicks.
  const auto has = [&](int w) {
    return std::find(clicked.begin(), clicked.end(), w) != clicked.end();
  };
  using K = NoticeAction::Kind;
  // When several buttons report a click in one frame, the first match here wins and the others are
  // dropped.
  if (has(kReload + 2)) {
    out.action = NoticeAction{K::CancelJob};
  } else if (has(kReload)) {
    out.action = NoticeAction{K::Reload};
  } else if (has(kReload + 1)) {
    out.action = NoticeAction{K::SignaturePanel};
  } else if (has(kDetails)) {
    out.action = NoticeAction{K::Details};
  } else if (has(kJs)) {
    out.action = NoticeAction{K::JsConsole};
  } else if (has(kUnlock)) {
    out.action = NoticeAction{K::Unlock};
  } else if (has(kSecurity)) {
    out.action = NoticeAction{K::SecuritySettings};
  } else if (has(kHighlight)) {
    // Flipped before the action is built, so the action carries the new state.
    view.highlight_fields = !view.highlight_fields;
    out.action = NoticeAction{K::SetHighlight, view.highlight_fields};
  }
  return out;
}

// Shows the one band that applies, carries out what its button asked for, and returns the height
// it took, or 0 when there is none. A running job's band replaces the others, and the document's
// facts aren't gathered meanwhile.
float notices(NoticeHost& host, services::Services& services, DocView& view,
              const folium_engine::Document& doc, Ui& region) {
  if (auto running = host.job_on(view.doc)) {
    NoticeBand job;
    job.icon = "scan-text";
    job.sentence = std::move(*running);
    // Makes notice_bar offer Cancel in place of the general band's buttons.
    job.cancel_job = true;
    const NoticeOutcome out =
        notice_bar(region, theme::Tokens::get(region.ctx()), job, view, host.notice(view.doc));
    // Other actions are ignored here, as this band's only pill is Cancel.
    if (out.action && out.action->kind == NoticeAction::Kind::CancelJob) host.cancel_job(view.doc);
    return out.height;
  }
  // Held by reference, so a dismissal recorded by notice_bar reaches the host's own state.
  TabNotice& notice = host.notice(view.doc);
  const auto band = choose_band(notice_facts(doc, view, notice));
  if (!band) return 0;
  const auto tokens = theme::Tokens::get(region.ctx());
  const NoticeOutcome out = notice_bar(region, tokens, *band, view, notice);
  if (!out.action) return out.height;
  using K = NoticeAction::Kind;
  switch (out.action->kind) {
    case K::SetHighlight:
      // The view itself was already switched in notice_bar; this passes the new state on to the
      // host as its default.
      host.set_highlight_default(out.action->flag);
      break;
    case K::Reload:
      host.reload(view.doc);
      break;
    case K::SecuritySettings:
      services.dialogs.show(Dialog::on_page("Properties", "Security"));
      break;
    case K::SignaturePanel:
      services.workspace.show_panel(RightPanel::Signatures);
      break;
    case K::Details:
      // The same dialog as for the security settings, opened on another page.
      services.dialogs.show(Dialog::on_page("Properties", "Advanced"));
      break;
    case K::JsConsole:
      services.dialogs.open("JsConsole");
      break;
    case K::Unlock:
      host.ask_unlock(doc, view.doc);
      break;
    // Cancelling is dealt with in the job branch above, so nothing is left to do for it here.
    case K::CancelJob:
      break;
  }
  return out.height;
}

}  // namespace folium_ui::canvas
