#pragma once
// VXBrowseCtrl: a path field: a kit edit with the path and a "Browse" button that opens the
// file chooser (mode 0 from the full file name, mode 1 in the file's folder) or the folder
// chooser (mode 2). The path always reflects what the user typed; edits are passed on to the
// parent as the edit's own notice (WM_VX_EDITNOTIFY, code 1, the edit as sender).
// Thread: the UI thread.

#include <functional>

#include "ui/framework/ContainerWnd.h"

class VXBrowseCtrl : public VXContainerWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Control Class";
    enum EMode { ModeFile = 0, ModeFileInFolder = 1, ModeFolder = 2 };

    // What a chooser answers: the chosen path, empty when cancelled. The standard one goes
    // through the tools module's choosers; tests put their own.
    using FChooser = std::function<CWString(int nMode, HWND hOwner, const CWString& strTitle, const CWString& strStart,
                                            const CWString& strFilter)>;
    // Null restores the standard chooser; returns the previous one.
    static FChooser SetChooser(FChooser fnChooser);

    ~VXBrowseCtrl() override;

    const char* GetTypeName() const override { return "VXBrowseCtrl"; }

    HWND Create(const CWString& strPath, int nMode, const CWString& strFilter, const VXWndRef& refParent);
    // The edit's text once the edit exists, else the stored path.
    CWString GetPath();
    void SetPath(const CWString& strPath);
    // A copy (kind and value, no wrapper shared); empty before the children exist.
    VXWndRef GetEditRef() const { return edit; }
    void OnBrowse();
    void OnEditChanged();

    bool EnableWindow(bool bEnable) override;
    CWString GetWindowText() const override;
    bool SetWindowText(const CWString& strText) override;
    VXSize GetIdealSize() override;
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    VXWndRef button;
    VXWndRef edit;
    int mode = -1;
    CWString path;
    CWString filter;
};
