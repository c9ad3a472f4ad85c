#pragma once
// CActionWindowPageConverter: the page "Converter" is the front of the video conversion
// queue: video files dropped on it join the queue, "Start" starts the conversion (and then
// reads "Cancel"), "Details" shows the queue's view and "Options" offers the format and the
// output location. While the queue converts, drops are refused; a cancel asks first and stops
// the worker cooperatively. The queue's end closes the page.
// Thread: the UI thread.

#include "ui/main/jobpages/ProgressPage.h"
#include "ui/main/jobpages/StartPageParts.h"

inline constexpr const char16_t* kConverterPageName = u"Converter";

class CActionWindowPageConverter : public CActionWindowPageBase {
public:
    explicit CActionWindowPageConverter(CActionWindowPane& pane);

    const char* GetTypeName() const override { return "CActionWindowPageConverter"; }
    CSkinTextItem* GetStatusItem() const { return m_pStatus; }
    CSkinButtonItem* GetStartButton() const { return m_pStart; }
    CSkinTextItem* GetDetailsItem() const { return m_pDetails; }
    CSkinTextItem* GetOptionsItem() const { return m_pOptions; }
    const VXRect& GetDropRect() const { return m_rcDrop; }

    HWND Create(const VXWndRef& refParent) override;
    int Update(int nReason) override;
    int SaveChanges() override { return 1; }
    int GetPreferredHeight() override;
    void GetTitle(CWString& strTitle) override;
    int GetIconSize() override { return 32; }
    int Drop(CTransferData& drop) override;
    int GetViewKind() override;
    int ConfirmClose() override;
    int HasTools() override { return 1; }

    // The items' state from the queue: status text, "Start" and "Options" enabled.
    void RefreshState();
    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    // The Options menu's choice: 1000 format, 1001 output location.
    void OnOptionsChoice(int nChoice);

private:
    void OnStart();
    void ShowOptionsMenu();

    CSkinTextItem* m_pStatus = nullptr;
    CSkinButtonItem* m_pStart = nullptr;
    CSkinTextItem* m_pDetails = nullptr;
    CSkinTextItem* m_pOptions = nullptr;
    VXRect m_rcDrop;
    bool m_bStarted = false;
    CDropPicture m_dropPicture;
};
