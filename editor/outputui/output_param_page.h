// What the four pages of the output parameter dialog share: the dialog's
// working values they show and change, and the list and edit helpers their
// controls go through. A page changes nothing outside the dialog; the
// dialog's confirm commits the working values.
#pragma once

#include "engine/output_params.h"

#include "controls/skin_dialog.h"

#include <string>
#include <vector>

class Cparampage : public Cskindialog {
public:
  Cparampage(UINT template_id, output_params& params) : Cskindialog(template_id, nullptr), p(params) {}
  // Shows the working values in the controls.
  virtual void refresh() = 0;

protected:
  BOOL OnInitDialog() override;
  // A drop-down list's entries and selection (-1: none).
  void fill_list(UINT id, const std::vector<std::string>& entries, int selection);
  void fill_list(UINT id, const std::vector<const char*>& entries, int selection);
  void select(UINT id, int index);
  int selection(UINT id) const;
  void set_number(UINT id, int value);
  // The edit's whole number, or `otherwise` when it holds none.
  int number(UINT id, int otherwise) const;
  void enable(UINT id, bool on);

  output_params& p;
  bool filling_ = false;  // the page itself is writing its controls
};
