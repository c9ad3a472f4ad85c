#pragma once
// VXPopupWnd: the kit's top-level window ("Vantrel Popup Class"), the base of its dialogs and
// wizards. It finds an owner of its own thread, opens centred on it and kept on the monitors
// (or where its stored placement puts it), stores its placement by name when it closes, and
// runs modally with the owner disabled only while the loop runs. Enter posts IDOK (or presses
// the focused push button) and Escape closes, unless the focused window wants every key or a
// kit menu is open.
// Thread: the UI thread.

#include "platform/window/Placement.h"
#include "ui/framework/ContainerWnd.h"

class VXPopupWnd : public VXContainerWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Popup Class";
    // A stored placement is a WINDOWPLACEMENT of this many bytes.
    static constexpr int c_nPlacementSize = 44;

    VXPopupWnd();

    const char* GetTypeName() const override { return "VXPopupWnd"; }

    // ---- Operations derived popups answer
    // A sizing frame and a maximise box; a stored placement restores the size too, not below
    // the minimum track size.
    virtual bool IsResizable() { return false; }
    // (-1, -1): no minimum either way.
    virtual VXSize GetMinTrackSize() { return VXSize(-1, -1); }
    virtual CWString GetTitle() { return CWString(); }
    // The name of the placement kept in "Properties"; empty keeps none.
    virtual CWString GetPlacementName() { return CWString(); }
    virtual int GetShowCommand() { return SW_SHOW; }

    // A free-standing window (bTopLevel: no owner, a minimise box) or an owned popup. A size of
    // (0, 0) takes the ideal size. True when the window exists.
    bool Create(bool bTopLevel, const VXWndRef& refOwner, VXSize size);
    // Create as an owned popup, then RunModal; -1 when the window could not be made.
    int DoModal(const VXWndRef& refOwner, VXSize size = VXSize(0, 0));
    // The modal result (IDOK 1, IDCANCEL 2, -1 otherwise); -1 without a live window.
    int RunModal();
    // Enables the owner again when the modal loop disabled it; harmless twice.
    void EnableOwner();
    void CenterOnOwner();
    // A placement smaller than 16 px or off every monitor becomes the size centred on the owner.
    void EnsureOnScreen(VXSize size);

    // The owner to use: one of the calling thread's windows, never empty (the desktop at last).
    static VXWndRef ResolveOwner(const VXWndRef& refOwner);
    static VXRect ComputeDefaultRect(DWORD nThreadId, VXSize size, const VXWndRef& refOwner, const VXWndRef& refCentre);
    // Shifted onto the monitors' bounding box, or centred on the first monitor when its centre
    // lies on none.
    static VXRect FitRectToMonitors(const VXRect& rc);

    bool PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void OnCreateChildren() override;
    bool AllowChildLayout() override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    int modalResult = -1;
    bool ownerDisabled = false;
    bool creating = false;

protected:
    void OnGetMinMaxInfo(MINMAXINFO* pInfo) override;
    // Stores the placement under GetPlacementName when the window is alive and not minimised.
    void StorePlacement();
    // True when the popup reads a stored placement into *pPlacement.
    bool ReadPlacement(WINDOWPLACEMENT* pPlacement);
    // Enter and Escape may act: the popup is enabled, the key's window does not want all keys
    // and no kit menu is open.
    bool DialogKeysAllowed(const MSG* pMsg);
};
