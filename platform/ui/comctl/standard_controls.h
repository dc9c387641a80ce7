// What the common controls offer the window core: their window classes
// (button, static, edit, list box, combo box, tab, list view, ...),
// registered with the core's built-in classes when a class is first looked up.
#pragma once

namespace ui_detail {

void register_standard_controls();

}  // namespace ui_detail
