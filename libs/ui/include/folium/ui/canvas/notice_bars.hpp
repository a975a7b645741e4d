#pragma once
// The band of notice above a tab's pages: the file changed on disk, the signatures'
// status, or one general notice (scripts stopped, security, XFA, form fields, repair, the
// first structure warning). A band's buttons only record one action for the frame.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folium/engine/doc_id.hpp"
#include "folium/engine/undrawn_field.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/tab_notice.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_engine {
struct Document;
}

namespace folium_ui {
}

namespace folium_ui::canvas {

struct DocView;

// One signature as the band reads it.
struct NoticeSignature {
  enum class Validity : std::uint8_t { Valid, Unknown, Invalid };
  bool is_signed = true;  // false for an empty signature field
  bool certification = false;
  Validity validity = Validity::Unknown;
  // The signer certificate, when one was read: the subject's display name, its
  // organisation and the issuer's common name (empty when absent).
  struct Certificate {
    std::string who;
    std::string organisation;
    std::string issuer_common_name;
  };
  std::optional<Certificate> certificate;
};

// An XFA form laid out from its template.
struct XfaLayout {
  std::uint64_t pages = 0;
  std::uint64_t fields = 0;
  // The layout's own warnings, as the form's report holds them: shown in the user's language
  // where the catalogue has them, else as they stand.
  std::vector<std::string> warnings;
  // The fields whose values their fonts cannot draw, said in the user's language after
  // the warnings.
  std::vector<folium_engine::UndrawnField> undrawn;
  // The layout replaced the pages of a signed form.
  bool over_signature = false;
};

enum class XfaKind : std::uint8_t { None, Static, Dynamic };

// Everything the choice of band rests on, read each frame.
struct NoticeFacts {
  bool file_changed = false;
  bool dismissed = false;
  bool highlight = false;
  bool scripts_stopped = false;
  // Protected, opened without full access, and not allowed to modify contents.
  bool restricted = false;
  // Restricted with enforced permissions that refuse something of mask 0xF3C.
  bool unlockable = false;
  bool repaired = false;
  // Opened unencrypted because its encryption dictionary does not fit its plain objects.
  bool encryption_ignored = false;
  XfaKind xfa = XfaKind::None;
  std::optional<XfaLayout> xfa_layout;
  // Why a dynamic form was not laid out on opening, in the user's language.
  std::optional<std::string> xfa_failure;
  std::vector<NoticeSignature> signatures;
  // The structure summary's fields: their number, and whether one is not a push button.
  std::uint64_t field_count = 0;
  bool non_button_field = false;
  // The first of the document's warnings, in the user's language.
  std::optional<std::string> first_warning;
  // What the form's scripts changed on opening, in the user's language: a band of another
  // notice shows it as a line of its own, so that the user learns it before saving.
  std::optional<std::string> scripts_changed;
  // Certified with no changes allowed: any change breaks the certification.
  bool no_changes_certification = false;
  // Certified for form filling and signing only: any other change breaks it.
  bool fill_only_certification = false;
  // The document holds a signature: a save adds to the file instead of writing it whole.
  bool signed_document = false;
};

// The strictest certification the document carries, as its signature list reads it: 1 when
// it permits no changes, 2 when it permits form filling and signing only, 0 otherwise (none,
// or one that permits comments too).
std::uint8_t guarding_certification(const folium_engine::Document& doc);

// The facts of a tab's document, with what the band keeps of the tab; signatures, the XFA
// kind and layout come through the session's feature seam, whose neutral answer is none.
NoticeFacts notice_facts(const folium_engine::Document& doc, const DocView& view,
                         const TabNotice& notice);

// The band to draw, as texts already translated.
struct NoticeBand {
  enum class Kind : std::uint8_t { FileChanged, Signature, General };
  Kind kind = Kind::General;
  std::string icon;
  std::string sentence;
  // Further notices, each on lines of its own below the sentence.
  std::vector<std::string> more;
  std::optional<theme::Color> tint;  // the signature band's status colour
  bool dismiss = false;
  bool highlight_toggle = false;
  bool js_console = false;
  bool security = false;
  bool unlock = false;
  bool details = false;
  bool cancel_job = false;  // the band of a job that runs on the document
};
std::optional<NoticeBand> choose_band(const NoticeFacts& facts);

struct NoticeAction {
  enum class Kind : std::uint8_t {
    SetHighlight,
    Reload,
    SecuritySettings,
    SignaturePanel,
    Details,
    JsConsole,
    Unlock,
    CancelJob
  };
  Kind kind = Kind::Reload;
  bool flag = false;  // SetHighlight's new value
  friend bool operator==(const NoticeAction&, const NoticeAction&) = default;
};

// Draws the band (if any) at the top of `region` and gives its height with the action of
// the frame. Dismiss changes what the band keeps of the tab and the highlight toggle the
// view's flag themselves.
struct NoticeOutcome {
  float height = 0;
  std::optional<NoticeAction> action;
};
NoticeOutcome notice_bar(loom_ui::gui::Ui& region, const theme::Tokens& tokens,
                         const NoticeBand& band, DocView& view, TabNotice& notice);

// What the bands' actions reach that no narrow service offers: a job running on the
// document, whose progress stands in for the bands, and the view defaults, the file watch
// and the password prompt of the window. The composition root implements it.
class NoticeHost {
 public:
  virtual ~NoticeHost() = default;
  // The progress of the job running on `id` (its text being recognised); none when none.
  virtual std::optional<std::string> job_on(folium_engine::DocId id) = 0;
  // Stops the job whose band `id`'s tab shows; a job running on another document goes on.
  virtual void cancel_job(folium_engine::DocId id) = 0;
  // Whether the view new documents start with highlights their form fields.
  virtual void set_highlight_default(bool on) = 0;
  // Reads `id` again from its file.
  virtual void reload(folium_engine::DocId id) = 0;
  // Asks for the permissions password of `doc`, open as `id`.
  virtual void ask_unlock(const folium_engine::Document& doc, folium_engine::DocId id) = 0;
  // What the band keeps of the tab showing `id`, which the file watch keeps with it.
  virtual TabNotice& notice(folium_engine::DocId id) = 0;
};

// The bands of the tab and then the action carried out; while a job runs on the document,
// its progress with Cancel stands in for them. Gives the height the band took.
float notices(NoticeHost& host, services::Services& services, DocView& view,
              const folium_engine::Document& doc, loom_ui::gui::Ui& region);

}  // namespace folium_ui::canvas
