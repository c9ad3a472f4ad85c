#pragma once
// What the acquisition's sources share: the reports to the progress page.
// Thread: any.

#include "core/WString.h"
#include "platform/window/Message.h"

inline constexpr char16_t kAcquireLogCategory[] = u"CAcquireImagesHelper";

CWString WithTrailingSlash(const CWString& strFolder);
// Posts "Update acquire images status text" (the page frees the text) to hReport, when set.
void ReportStatus(HWND hReport, const CWString& strText);
// Posts "Update acquire images progess" with the percent to hReport, when set.
void ReportProgress(HWND hReport, int nPercent);
