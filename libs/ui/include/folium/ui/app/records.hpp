#pragma once
// The small records the application state keeps between runs, for the composition root
// that writes and reads them all: each is its family's own header (comment styles, saved
// signatures, digital IDs, guided actions, recent files, pinned folders, the combine
// list's columns), gathered here with the inspector's panels, the default view and the
// last session.

#include "folium/ui/actions/records.hpp"
#include "folium/ui/shared/right_panel.hpp"
#include "folium/ui/view_defaults.hpp"
#include "folium/ui/combine/columns.hpp"
#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/documents/last_session_record.hpp"
#include "folium/ui/shared/saved_signature.hpp"
#include "folium/ui/home/folder_records.hpp"
#include "folium/ui/recent_file.hpp"
#include "folium/ui/sign/records.hpp"
