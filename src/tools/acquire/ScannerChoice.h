#pragma once
// The scanner the acquisition scans with: the one the user chose with "Select Scanner"
// (the preference "Acquire Image - Scanner"), else the first one found.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "platform/imaging/Scanners.h"
#include "ui/framework/WndRef.h"

inline constexpr char16_t kAcquireScannerSetting[] = u"Acquire Image - Scanner";

// The chosen scanner when it is listed, else the first; empty for none.
CWString PickScanner(const std::vector<SScannerInfo>& aScanners, const CWString& strChosen);
// Lets the user choose among the scanners found and stores the choice; false when none was
// found or the user cancelled.
bool ChooseScanner(const VXWndRef& refOwner);
