/*
 * Keeps the scan flow's shared values in four file-scope variables behind plain getters and
 * setters, with no locking.
 */
#include "ui/scan_flow_state.h"

namespace tav {

namespace {

// Each value starts false or null, and ResetScanFlowState puts them all back to that.
bool cancel_requested = false;
bool install_buttons_hidden = false;
ResultItem* highlighted_row = nullptr;
ResultItem* expanded_row = nullptr;

}  // namespace

bool CancelRequested() {
  return cancel_requested;
}

void SetCancelRequested(bool value) {
  cancel_requested = value;
}

bool InstallButtonsHidden() {
  return install_buttons_hidden;
}

void SetInstallButtonsHidden(bool value) {
  install_buttons_hidden = value;
}

ResultItem* HighlightedRow() {
  return highlighted_row;
}

void SetHighlightedRow(ResultItem* row) {
  highlighted_row = row;
}

ResultItem* ExpandedRow() {
  return expanded_row;
}

void SetExpandedRow(ResultItem* row) {
  expanded_row = row;
}

// Clears only the slots that hold this exact pointer, so a destroyed row leaves no dangling
// highlight or expansion, and a different remembered row stays as it was.
void ForgetRow(const ResultItem* row) {
  if (highlighted_row == row)
    highlighted_row = nullptr;
  if (expanded_row == row)
    expanded_row = nullptr;
}

void ResetScanFlowState() {
  cancel_requested = false;
  install_buttons_hidden = false;
  highlighted_row = nullptr;
  expanded_row = nullptr;
}

}  // namespace tav
