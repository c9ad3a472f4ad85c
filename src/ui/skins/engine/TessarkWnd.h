#pragma once
// The windows of a skin. CTessarkAnimatedWnd keeps the top-level skin windows together as one
// group (the global list is their stacking order, topmost first): they move, stack and
// activate as one. CTessarkWnd is one window of the skin: it reads its items while it is
// created, takes the shape of its background picture, paints the background and the items,
// turns the pointer into button presses, slider moves, events and group dragging, and runs
// the actions bound to events.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "platform/afx/Wnd.h"
#include "ui/skins/engine/ComPlaceholderWnd.h"
#include "ui/skins/engine/PicturePlaceholder.h"
#include "ui/skins/engine/SkinItemHandlers.h"
#include "ui/skins/engine/TessarkItems.h"

class CTessarkAnimatedWnd : public CWnd {
public:
    CTessarkWindowItems& GetItems() { return m_items; }
    const CTessarkWindowItems& GetItems() const { return m_items; }

    static std::vector<CTessarkAnimatedWnd*>& Group();
    static void MoveGroupBy(int dx, int dy);
    static void MoveAnimated(int nStep, CTessarkAnimatedWnd* pWnd, int dx, int dy);
    static void PlaceBehind(CTessarkAnimatedWnd* pWnd, CTessarkAnimatedWnd* pOther);
    static void RestackGroup();
    static void ActivateSkin(bool bInactive);
    static bool SetPosAndRedraw(CTessarkAnimatedWnd* pWnd, HWND hInsertAfter, int x, int y, int cx, int cy,
                                UINT nFlags);

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;
    void LeaveGroup();
    // Asks the windows a moved group may have uncovered to draw themselves again.
    static void RedrawSurroundings();

    CTessarkWindowItems m_items;
};

class CTessarkWnd : public CTessarkAnimatedWnd {
public:
    CTessarkWnd();
    ~CTessarkWnd() override;

    // Runs the action bound to the event ("Link::", "Script::", "LoadSkin::").
    void FireEvent(const CWString& strEvent, const CWString* pArgument = nullptr);
    void OnButtonPressed(CTessarkItem* pButton);
    void OnSliderMoved(CTessarkSlider* pSlider);
    // Draws the background and the items into the DC (window client coordinates).
    void PaintSkin(HDC hDC);
    // The picture placeholder's control loads the file and shows it; false when the item
    // hosts no picture control or the file is no picture (that is reported).
    bool ShowPicture(const CTessarkPlaceholder& placeholder, const CWString& strFile);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_nSavedX = -65535;
    int m_nSavedY = -65535;

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

private:
    bool OnCreate(const CREATESTRUCTW* pCreate);
    void DropPendingTexts();
    void OnPaint();
    void OnLeftButtonDown(POINT pt);
    void OnLeftButtonUp(POINT pt);
    void OnMouseMove(POINT pt, WPARAM nKeys);
    void OnWheel(POINT ptScreen, int nDelta);
    void OnRightButtonDown();
    void OnTimer(UINT_PTR nId);
    void TrackTooltip();
    void OnDisplayChange(int nWidth, int nHeight);
    void CreatePlaceholders();
    void CreatePictureControl(const CTessarkPlaceholder& placeholder);
    // False when the class cannot be made.
    bool CreateComPlaceholder(CTessarkPlaceholder& placeholder);
    void DestroyComPlaceholders();
    void CreateHandlers();
    static void OpenLink(const CWString& strLink);

    struct SPicture {
        const CTessarkPlaceholder* pPlaceholder;
        std::unique_ptr<CSkinPictureCtrl> spControl;
    };

    // One per item list (placeholders never have one); null for a list without items.
    std::unique_ptr<CSkinItemHandler> m_aspHandlers[eTessarkItemKinds];
    POINT m_ptDrag{};
    bool m_bDragging = false;
    bool m_bCaptured = false;
    std::vector<SPicture> m_aPictures;
    std::vector<VXWndPtr<CComPlaceholderWnd>> m_aspComPlaceholders;
};
