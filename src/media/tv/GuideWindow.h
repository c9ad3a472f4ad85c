#pragma once
// CTVGuideWnd: the programme guide in the TV place: the header pane, "Set To Now", the channel
// list, the programme list from the chosen half hour and the status line with the time the
// guide was last loaded. It follows the schedule, guide and channel notifications and a
// player's track change.
// The date and time boxes choose the half hour the programme list starts at; "Configure..."
// offers loading the guide.
// Each layout logs where the programme list, the filter tabs and "Configure..." are, in screen
// coordinates.
// Thread: the UI thread.

#include <memory>

#include "core/DateTime.h"
#include "media/tv/GuideLists.h"
#include "media/tv/ProgramHeader.h"
#include "ui/framework/Wnd.h"

// The guide's face between its controls, where the page shown before would stay otherwise.
void PaintGuideFace(const PAINTSTRUCT& paint);

class CTVGuideWnd : public VXWnd {
public:
    CTVGuideWnd();
    ~CTVGuideWnd() override;
    const char* GetTypeName() const override { return "CTVGuideWnd"; }

    bool CreateGuide(const VXWndRef& refParent);
    void SetToNow();
    // The half hour of the time becomes the chosen one.
    void SetChosenTime(const CDateTime& time);
    void FillDateTimeBoxes();
    void OnDateOrTimeChanged();
    void ShowConfigureMenu();
    // The chosen time rounded down to the half hour.
    static CDateTime HalfHourOf(const CDateTime& time);
    const CDateTime& GetChosenTime() const { return m_chosen; }
    // While the over-the-air scan runs, how far it has come; else when the guide was loaded.
    CWString GetStatusText() const;
    static CWString ScanStatusText(int nScanned, int nTotal);
    void UpdateStatusText();

    // 0 All Programs, 1 To Be Recorded, 2 Recordings.
    int GetFilter() const;
    CTVChannelListCtrl& GetChannelList() { return *m_spChannels; }
    CTVGuideListCtrl& GetProgramList() { return *m_spPrograms; }
    CTVProgramHeaderWnd& GetHeader() { return *m_spHeader; }
    CTVRecordingDatabase& GetRecordingDatabase();
    void OnChannelSelectionChanged();
    void RefreshPrograms();

    bool OnCreate(CREATESTRUCTW* pCreate) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnTimer(UINT_PTR nId) override;
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();
    // Where the programme list and the filter tabs are on the screen.
    void LogLayout();
    LRESULT OnHVCommand(int nCode, intptr_t nParam);
    void OnNotify(const NMHDR& header);

    VXWndPtr<CTVChannelListCtrl> m_spChannels;
    VXWndPtr<CTVGuideListCtrl> m_spPrograms;
    VXWndPtr<CTVProgramHeaderWnd> m_spHeader;
    HWND m_hFilters = nullptr;
    HWND m_hSetToNow = nullptr;
    HWND m_hDateLabel = nullptr;
    HWND m_hDateBox = nullptr;
    HWND m_hTimeLabel = nullptr;
    HWND m_hTimeBox = nullptr;
    HWND m_hConfigure = nullptr;
    bool m_bFilling = false;
    HWND m_hStatus = nullptr;
    CDateTime m_chosen;
    // A guide window without a TV manager keeps its own rules.
    std::unique_ptr<CTVRecordingDatabase> m_spOwnDatabase;
};
