// Carrying out activated links: the target of this frame's link, and the link into
// another PDF file that the frame follows last.

#include "folium/ui/canvas/link_actions.hpp"

#include <type_traits>
#include <variant>

#include "folium/engine/document.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/app/services.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/canvas/tips.hpp"
#include "folium/ui/link_request.hpp"

namespace folium_ui::canvas {

using folium_render::inspect::LinkTarget;

// Acts on a link at once, except for one into another file: that is only stored in kept, for the
// caller to follow later. Targets of other kinds leave kept untouched.
void follow_link_target(services::Services& services, DocView& view, const LinkTarget& target,
                        std::optional<RemoteLink>& kept) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // The branches are chosen at compile time, and the last one takes every remaining
        // alternative. A new target type therefore needs its own branch, or a kind member to be
        // reported as unsupported.
        if constexpr (std::is_same_v<T, LinkTarget::Page>) {
          // If the view's document cannot be found, the link does nothing, as its page list is
          // needed to resolve the destination.
          if (const auto* doc = services.documents.document(view.doc))
            view.go_to_dest(v.page, v.view, doc->info.pages);
        } else if constexpr (std::is_same_v<T, LinkTarget::Uri>) {
          services.dialogs.ask_open_url(v.address, LinkSource::Link);
        } else if constexpr (std::is_same_v<T, LinkTarget::Layers>) {
          std::vector<folium_engine::LayerStateChange> changes;
          changes.reserve(v.changes.size());
          for (const auto& c : v.changes)
            changes.push_back({static_cast<std::uint8_t>(c.switch_to), c.group});
          // Pages are drawn again only when some layer really changed.
          if (services.documents.set_layer_state(view.doc, changes, v.preserve_rb))
            view.invalidate_content();
        } else if constexpr (std::is_same_v<T, LinkTarget::Remote>) {
          // The view's document is stored with the link, so the later step still knows where it
          // came from.
          kept = RemoteLink{v.file, v.dest, view.doc};
        } else {
          services.notices.notify("This PDF uses the unsupported {s} action.",
                                  {{"s", document_text(v.kind)}});
        }
      },
      target.value);
}

}  // namespace folium_ui::canvas
