// Templates written as .rc-shaped tables beside their dialogs, and their
// one-definition registration.
#include "platform/dialog_template.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

DIALOG_TEMPLATE platform_make_dialog_template(const dialog_head& head, std::initializer_list<DIALOG_CONTROL> rows) {
  DIALOG_TEMPLATE t;
  t.id = head.id;
  t.caption = head.caption;
  t.style = head.style;
  t.x = head.x;
  t.y = head.y;
  t.cx = head.cx;
  t.cy = head.cy;
  t.font = head.font;
  t.point_size = head.point_size;
  t.ex_style = head.ex_style;
  t.controls.assign(rows.begin(), rows.end());
  return t;
}

namespace {
struct defined_ids {
  std::mutex mutex;
  std::set<UINT> ids;
};
defined_ids& defined() {
  static auto* d = new defined_ids;
  return *d;
}
}  // namespace

bool platform_define_dialog_template(const dialog_head& head, std::initializer_list<DIALOG_CONTROL> rows) {
  {
    std::lock_guard lock(defined().mutex);
    if (!defined().ids.insert(head.id).second) return false;
  }
  platform_register_dialog_template(platform_make_dialog_template(head, rows));
  return true;
}

void platform_undefine_dialog_template(UINT id) {
  std::lock_guard lock(defined().mutex);
  if (defined().ids.erase(id) != 0) platform_unregister_dialog_template(id);
}

dialog_template_registration::dialog_template_registration(const dialog_head& head,
                                                           std::initializer_list<DIALOG_CONTROL> rows)
    : id_(head.id) {
  if (platform_define_dialog_template(head, rows)) return;
  // Two dialogs claim one template number: a mistake of the program that no
  // run could survive, reported before any window is made.
  std::fprintf(stderr, "dialog template %u is defined twice\n", head.id);
  std::abort();
}

dialog_template_registration::~dialog_template_registration() { platform_undefine_dialog_template(id_); }
