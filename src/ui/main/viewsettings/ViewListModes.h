#pragma once
// CViewListModes: what the library file list's modes ask of the view settings: the default
// mode of the list's files, its "Grouping" text read as a view grouping, and the view's
// integer settings ("Show Stack Indicator" under the list's key, the library settings such as
// "Show Fanned Thumbnails" under their stored names). InstallViewSettings installs it.
// Thread: the UI thread.

#include "ui/framework/filelist/FileListModes.h"

class CViewListModes final : public IFileListModeServices {
public:
    int GetDefaultListMode(CZNFileListCtrl& list) override;
    // False for a text that is no grouping or one without a grouping expression.
    bool ParseGrouping(CZNFileListCtrl& list, const CWString& strText, SFileListGrouping& grouping) override;
    int GetViewSetting(CZNFileListCtrl& list, const CWString& strName, int nDefault) override;
};
