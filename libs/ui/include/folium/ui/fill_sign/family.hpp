#pragma once
// The Fill & Sign family: its commands declared beside their actions (choosing a tool,
// changing and removing the saved signature and initials), the signature pad's dialog and
// how it is opened, the pictures and photos the pad takes, the results of the tools'
// clicks on a page and the text box typed there, with the tools' record for each tab. It
// reaches the documents, the notice, the jobs, the dialogs, the author's name and the
// quick bar through the narrow services; the object registers its commands and
// binds its settings itself, and the dialogs made once for every application reach it
// through the function below.

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "folium/ui/app/services.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/fill_sign/tool.hpp"
#include "folium/ui/forward.hpp"
#include "folium/ui/command_table.hpp"

namespace folium_ui::fill_sign {

class FillSign : services::Held,
                 public commands::FamilyTable<FillSign, std::string_view, canvas::DocView*> {
 public:
  // `state` (the saved signature and initials, the pad's draft, the previews) is kept with
  // the settings that name it, outside the family.
  FillSign(services::Services& services, FillSignState& state)
      : services::Held(services),
        state_(state) {}

  // The family's commands, in the table's order.
  static std::span<const Entry> entries();
  // Adds the family's commands to `registry`, each run on this object.
  void register_commands(CommandRegistry& registry);
  // Binds Fill & Sign's settings (fill_sign/settings.cpp) to this object's state and to
  // the preferences they keep.
  void register_settings(settings::Registry& registry, Preferences& prefs);
  // Runs the family's command `id` with the active tab's view (none on the home tab);
  // false for an id this family has no action for.
  bool run(std::string_view id, canvas::DocView* view);

  FillSignState& state() { return state_; }
  const FillSignState& state() const { return state_; }
  // The tools' record of each tab: the text being typed on a page.
  services::PerTab<FillSignView>& tools() { return tools_; }
  const services::PerTab<FillSignView>& tools() const { return tools_; }

  // The pad opened for the signature or the initials: from the saved item when `change`
  // and one is saved, else fresh from the author's name.
  void open_pad(bool initials, bool change);
  // The pad's dialog body: Apply keeps what it made and arms its tool; the height used.
  float pad_body(loom_ui::gui::Ui& ui, dialogs::DialogOutcome& outcome);
  // Binds the pad's dialog body to this family.
  void bind_dialogs(dialogs::DialogBindings& bindings);

  // What a result of the page's tools does on the active document's page `page`: applies
  // an edit (a placed signature is then selected and the tool goes back to Select), opens
  // the pad for what is missing, or shows the message.
  void take(std::uint32_t page, PageInputResult result);
  // Takes the results waiting in `view` in order on the active document; an edit already
  // waiting in the view goes in before each of them, so that no click's mark is lost.
  void take_waiting(loom_ui::gui::Context& ctx, canvas::DocView& view);
  // The text box being typed, over its page while the page is on screen: Escape drops it,
  // losing the keyboard focus makes its trimmed text a mark (none when blank).
  void text_box(loom_ui::gui::Context& ctx, canvas::DocView& view,
                const std::vector<PageInfo>& pages);

  // The file dialog for the pad: a photo on the Scan tab, a picture otherwise. Its answer
  // is used only by the pad that asked, on the same tab, for the same item.
  void pick_picture();
  // The picture, its white made transparent, becomes the draft's; an error is a notice.
  void use_picture(std::expected<folium_engine::signature_image::SignatureImage,
                                 folium_engine::signature_image::SignatureImageError>
                       image);
  // The photo, with its first frame and a final scan started, becomes the draft's.
  void use_photo(std::expected<folium_engine::signature_scan::SignaturePhoto,
                               folium_engine::signature_scan::ScanError>
                     photo);
  // Whether a file dropped now goes to the pad: it shows its Image or Scan tab.
  bool takes_dropped_picture() const;
  // A dropped file's bytes (at most kMaxPictureInput read), or why they couldn't be read,
  // taken as the pad's tab takes them.
  void use_dropped_picture(
      const std::expected<std::vector<std::uint8_t>, files::ReadFailure>& bytes);

 private:
  void choose_tool(std::string_view id, canvas::DocView* view);
  void change_saved(std::string_view id, canvas::DocView* view);
  void remove_saved(std::string_view id, canvas::DocView* view);
  bool pad_open() const;
  FillSignState& state_;
  services::PerTab<FillSignView> tools_;
};

}  // namespace folium_ui::fill_sign

namespace folium_ui::settings {
// The family's keys, which `FillSign::register_settings` binds.
std::span<const Key> fill_sign_keys();
}  // namespace folium_ui::settings
