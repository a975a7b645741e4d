// The one list of the families' dialog registrations, made once on first use: each family
// registers its own dialogs under their ids, and the composition root calls each once.

#include "folium/ui/shared/dialog_registry.hpp"

namespace folium_ui::dialogs {

// Each in its family's folder.
void register_host_dialogs(DialogRegistry& registry);
// These declarations stand in for a header, so nothing checks them against the families'
// definitions while compiling: a name, namespace or parameter that differs there fails only at
// link time.
void register_page_dialogs(DialogRegistry& registry);
void register_content_dialogs(DialogRegistry& registry);
void register_link_dialogs(DialogRegistry& registry);
void register_compare_dialogs(DialogRegistry& registry);
void register_security_dialogs(DialogRegistry& registry);
void register_form_dialogs(DialogRegistry& registry);
void register_comment_dialogs(DialogRegistry& registry);
void register_script_dialogs(DialogRegistry& registry);
void register_action_dialogs(DialogRegistry& registry);
void register_print_dialogs(DialogRegistry& registry);
void register_redaction_dialogs(DialogRegistry& registry);
void register_export_dialogs(DialogRegistry& registry);
void register_fill_sign_dialogs(DialogRegistry& registry);
void register_ocr_dialogs(DialogRegistry& registry);
void register_signature_viewer_dialogs(DialogRegistry& registry);
void register_digital_id_dialogs(DialogRegistry& registry);
void register_a11y_dialogs(DialogRegistry& registry);
void register_optimize_dialogs(DialogRegistry& registry);

// The initialiser of the function-local static builds the list, so the first caller pays for it,
// another thread arriving meanwhile waits, and later calls return the same object. A registration
// function must not call dialog_registry() itself, because re-entering the initialiser of a static
// is undefined.
const DialogRegistry& dialog_registry() {
  static const DialogRegistry registry = [] {
    DialogRegistry r;
    // A new family needs a call here as well as a declaration above; with the declaration alone
    // the code still compiles and its dialogs are missing from the registry.
    register_host_dialogs(r);
    register_page_dialogs(r);
    register_content_dialogs(r);
    register_link_dialogs(r);
    register_compare_dialogs(r);
    register_security_dialogs(r);
    register_form_dialogs(r);
    register_comment_dialogs(r);
    register_script_dialogs(r);
    register_action_dialogs(r);
    register_print_dialogs(r);
    register_redaction_dialogs(r);
    register_export_dialogs(r);
    register_fill_sign_dialogs(r);
    register_ocr_dialogs(r);
    register_signature_viewer_dialogs(r);
    register_digital_id_dialogs(r);
    register_a11y_dialogs(r);
    register_optimize_dialogs(r);
    return r;
  }();
  return registry;
}

}  // namespace folium_ui::dialogs
