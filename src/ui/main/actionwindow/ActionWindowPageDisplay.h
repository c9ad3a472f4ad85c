#pragma once
// CActionWindowPageDisplay: the action-window page "Playback Display": the current zone's
// video or visualisation when its engine draws into the page (with "Visualizations Visible"
// on the page is one of the main window's display windows), else the playing file's cover or
// the product logo. It is 185 pixels high while the engine's window shows something (or
// cannot be asked) and 64 otherwise; its pane can be minimised but not closed.
// Thread: the UI thread.

#include <memory>

#include "system/modules/IToolsImage.h"
#include "ui/main/actionwindow/ActionWindowPageImage.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"

inline constexpr char16_t kDisplayPageName[] = u"Playback Display";
inline constexpr int kDisplayPageTall = 185;
inline constexpr int kDisplayPageShort = 64;
// Asked of the engine's display window: its state (1: showing) and whether it draws into a
// window.
inline constexpr UINT kEngineDisplayState = WM_USER + 5;
inline constexpr UINT kEngineDrawsInto = WM_USER + 3;

// The height for an engine display window (null: none).
int DisplayPageHeight(HWND hEngineWindow);

class CActionWindowPageDisplay : public CActionWindowPageBase {
public:
    explicit CActionWindowPageDisplay(CActionWindowPane& pane);
    ~CActionWindowPageDisplay() override;

    const char* GetTypeName() const override { return "CActionWindowPageDisplay"; }

    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int Update(int nReason) override;
    int AllowContextMenu() override { return 0; }
    // The header's Tools menu: the current zone's Player menu.
    int FillMenu(CHVMenu& menu) override;
    int GetPreferredHeight() override;
    int IsScrollable() override { return 0; }
    void GetTitle(CWString& strTitle) override;
    int ConfirmClose() override { return 0; }
    int HasTools() override { return 1; }
    int CanClose() override { return 0; }

    int GetLastHeight() const { return m_nLastHeight; }
    int GetLayoutCount() const { return m_nLayouts; }

    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int m_nLastHeight = -1;
    int m_nLayouts = 0;
    int m_nCoverKey = -1;
    SFileImage m_cover;
    std::unique_ptr<CVXImage> m_spLogo;
    bool m_bLogoTried = false;
};
