#pragma once
// What the notice band above a tab's pages keeps of the tab beside what it reads of the
// document: whether another program changed the file while the tab held unsaved work, and
// whether the user dismissed the general band. The documents family keeps one for each tab,
// as it watches the tabs' files; the band reads it and its Dismiss changes it.

namespace folium_ui {

struct TabNotice {
  bool file_changed = false;
  bool notice_dismissed = false;
  // The user agreed to change a document whose certification permits no changes; asked
  // again for a new reading of the file.
  bool certified_change_confirmed = false;
  // A new reading of the file is the one on disk: the dismissal alone stays.
  static TabNotice reread(const TabNotice& old) {
    TabNotice fresh;
    fresh.notice_dismissed = old.notice_dismissed;
    return fresh;
  }
};

}  // namespace folium_ui
