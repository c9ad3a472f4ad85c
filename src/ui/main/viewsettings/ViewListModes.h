#pragma once
// CViewListModes: what the library file list's modes ask of the view settings: the default
// mode of the list's files, its "Grouping" text read as a view grouping, and the view's
// integer settings ("Show Stack Indicator" under the list's key, the library settings such as
// "Show Fanned Thumbnails" under their stored names), and the stack indicator of the thumbnail
// tiles: the overlay of the file's role in the picture's top right corner, which a click opens
// or closes. InstallViewSettings installs it.
// Thread: the UI thread.

#include "ui/framework/filelist/FileListModes.h"

class CViewListModes final : public IFileListModeServices {
public:
    int GetDefaultListMode(CZNFileListCtrl& list) override;
    // False for a text that is no grouping or one without a grouping expression.
    bool ParseGrouping(CZNFileListCtrl& list, const CWString& strText, SFileListGrouping& grouping) override;
    int GetViewSetting(CZNFileListCtrl& list, const CWString& strName, int nDefault) override;
    // With the list's tile factory's indicator and helper; nothing while the indicator is off.
    void DrawStackIndicator(CZNFileListCtrl& list, HDC hDC, int nFileKey, const VXRect& rcPicture) override;
    bool HitTestStackIndicator(CZNFileListCtrl& list, int nFileKey, const VXRect& rcPicture, VXPoint pt) override;
    bool ToggleStack(CZNFileListCtrl& list, int nFileKey) override;
};
