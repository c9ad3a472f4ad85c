#pragma once
// CZNViewFileListCtrl: a library file list of the library views whose view puts its media
// files in, synchronously; the view's answer says whether the list's own search still applies
// (a view that searched its files already says no).
// Thread: the UI thread.

#include "ui/framework/filelist/FileListCtrl.h"

class CZNViewFileListCtrl : public CZNFileListCtrl {
public:
    explicit CZNViewFileListCtrl(HVDB* pLibrary) : CZNFileListCtrl(pLibrary) {}

    const char* GetTypeName() const override { return "CZNViewFileListCtrl"; }

protected:
    // The view's files in place of the shown ones (none without a view); false when the view
    // has applied its search itself.
    bool FillFromView();
};
