#pragma once
// CTVProgramHeaderWnd: the guide's header pane: the shown programme's title, its channel and
// times, its description and the buttons of what can be done with it (Watch, Record, Cancel
// Recording, Delete), each shown only when it applies. Record, Configure Recording and Cancel
// Recording open the record wizard for the shown programme.
// Rulings:
// - The image and the channel form of Record wait for the cover-art tools and the wizard's
//   channel pages.
// - Each layout logs where its buttons are, in screen coordinates.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/Wnd.h"

class CMediaFile;
class CTVGuideWnd;

class CTVProgramHeaderWnd : public VXWnd {
public:
    explicit CTVProgramHeaderWnd(CTVGuideWnd* pGuide) : m_pGuide(pGuide) {}
    const char* GetTypeName() const override { return "CTVProgramHeaderWnd"; }

    bool CreateHeader(const VXWndRef& refParent);
    // -1 shows none.
    void ShowProgram(int nProgramKey);
    int GetShownKey() const { return m_nProgramKey; }
    int GetPreferredHeight() const;
    void Layout();

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;

private:
    CMediaFile* ShownProgram() const;
    void OnButton(int nId);
    void RunRecordWizard(CMediaFile* pProgram, int nAction);
    void DeleteRecording(CMediaFile* pProgram);

    CTVGuideWnd* m_pGuide;
    int m_nProgramKey = -1;
    HWND m_hTitle = nullptr;
    HWND m_hTime = nullptr;
    HWND m_hDescription = nullptr;
};
