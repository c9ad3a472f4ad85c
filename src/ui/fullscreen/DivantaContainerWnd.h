#pragma once
// CDivantaContainerWnd: the plain child of the main UI window that holds the full-screen
// interface while it is shown. It makes and owns the Divanta window, keeps it the size of its
// client area, hands media-key commands to the main frame, and answers the command handlers
// (jump to a fixed view, whether playing now is shown).
// Thread: the UI thread.

#include "ui/framework/Wnd.h"

class CDivantaWnd;

inline constexpr char16_t kDivantaContainerClass[] = u"Vantrel Divanta Container Class";

class CDivantaContainerWnd : public VXWnd {
public:
    CDivantaContainerWnd();
    ~CDivantaContainerWnd() override;
    const char* GetTypeName() const override { return "CDivantaContainerWnd"; }

    // 1 when the Divanta window exists afterwards (at once when the container exists).
    int Create(const VXWndRef& refParent);
    int ShowView(int nKind);
    int IsPlayingNowShown() const;
    CDivantaWnd* GetDivantaWnd() const { return m_spDivanta.get(); }

protected:
    void OnSize(UINT nType, int cx, int cy) override;
    LRESULT OnAppCommand(WPARAM wParam, LPARAM lParam) override;

private:
    VXWndPtr<CDivantaWnd> m_spDivanta;
};
