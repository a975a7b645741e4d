#pragma once
// The toolkit's classes that headers name by reference only, declared once, so that a header
// passing a context or a frame's drawing along need not include what defines them.

namespace loom_ui::gui {
class Context;
class Ui;
}  // namespace loom_ui::gui
