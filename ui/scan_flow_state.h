// The scan flow's process-wide values, shared by the scan window, the result
// list and the history: the user's cancel request, which the workers'
// progress reports hand back as "stop"; whether the rows' Install buttons
// are hidden while downloads run; the highlighted and the expanded row.
// Main thread only.
#pragma once

namespace tav {

class ResultItem;

bool CancelRequested();
void SetCancelRequested(bool value);

bool InstallButtonsHidden();
void SetInstallButtonsHidden(bool value);

// At most one row of the result list or the history is highlighted, and at
// most one shows its device list.
ResultItem* HighlightedRow();
void SetHighlightedRow(ResultItem* row);
ResultItem* ExpandedRow();
void SetExpandedRow(ResultItem* row);

// A row that goes is forgotten wherever it is remembered.
void ForgetRow(const ResultItem* row);

// Every value as in a new process (tests that run several flows).
void ResetScanFlowState();

}  // namespace tav
