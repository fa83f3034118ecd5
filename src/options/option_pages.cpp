/*
 * Carries check box states between a page and the settings record, in either direction, from one
 * table of bindings.
 */
#include "options/option_pages.h"

void InitChecks(const QWidget* page, std::span<const CheckBinding> checks) {
  for (const CheckBinding& check : checks) {
    SetCheck(page, check.id, check.field.Get());
  }
}

void ApplyChecks(const QWidget* page, std::span<const CheckBinding> checks) {
  for (const CheckBinding& check : checks) {
    check.field.Set(GetCheck(page, check.id));
  }
}
