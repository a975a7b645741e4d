#pragma once
// The names the Fill & Sign tests write without their namespace: the family's own namespace
// as `fsg`, its tools, saved signatures and signature drafts, the application and its dialog
// names. A test takes them in with `using namespace fill_sign_test_names;`.

#include "folium/ui/app/state_names.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/forward.hpp"

namespace fill_sign_test_names {

namespace fsg = folium_ui::fill_sign;
using folium_ui::Dialog;
using folium_ui::FoliumApp;
using folium_ui::fill_sign::FillTool;
using folium_ui::fill_sign::SavedSig;
using folium_ui::fill_sign::SigDraft;

}  // namespace fill_sign_test_names
