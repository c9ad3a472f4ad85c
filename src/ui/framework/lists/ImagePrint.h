#pragma once
// Printing pictures: each picture on a page of its own, as large as the printable area holds
// it with its shape kept, centred, through the print preview of CPrintJob. A file that is no
// readable picture prints as an empty page, so that the pages keep the files' order.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"

// Shows the preview of the pictures; 1 when they were printed.
int PrintImages(const std::vector<CWString>& aFiles, const CWString& strTitle);
