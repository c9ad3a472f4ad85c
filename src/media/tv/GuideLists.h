#pragma once
// The guide's two lists: CTVChannelListCtrl (the TV channels, with "All Channels" first in
// the guide) and CTVProgramListCtrl (the programmes of the selected channels from the guide's
// chosen time, with their recording status). GetTVProgramStatus is the status rule alone.
// Rulings:
// - The status column shows the status text itself; its icon name stays with it for a skin
//   that draws one.
// - The programme list covers the 12 hours from the chosen time.
// - Each fill fits the programme list's columns to its width: the time, the channel and the
//   status keep their measured widths and the others share what is left.
// Thread: the UI thread.

#include <vector>

#include "core/DateTime.h"
#include "core/WString.h"
#include "media/tv/GuideRows.h"
#include "media/tv/RecordingRules.h"
#include "media/tv/TVPlayer.h"
#include "ui/framework/lists/ListCtrl.h"

class CMediaFile;
class CMediaInfoArray;
class CTVEditChannelListDlg;
class CTVGuideWnd;

// The tuners' states in device order, the current recording actions and the time the list is
// for; bRecordingsFilter: the list shows recordings.
STVProgramStatus GetTVProgramStatus(CMediaFile* pProgram, bool bRecordingsFilter, const std::vector<CTVStatus>& aTuners,
                                    const CTVRecordingActionArray& aActions, CTVRecordingDatabase& database,
                                    const CDateTime& now);

class CTVChannelListCtrl : public VXListCtrl {
public:
    explicit CTVChannelListCtrl(CTVGuideWnd* pGuide) : m_pGuide(pGuide) {}
    // The dialog form: a check box per channel for its favourite flag, no "All Channels".
    explicit CTVChannelListCtrl(CTVEditChannelListDlg* pDialog) : m_pGuide(nullptr), m_pDialog(pDialog) {}
    const char* GetTypeName() const override { return "CTVChannelListCtrl"; }

    bool CreateList(const VXWndRef& refParent, UINT nId);
    void Fill(bool bNotify, bool bKeepSelection);
    // True when "All Channels" is selected (channels stays empty).
    bool GetSelectedChannels(std::vector<int>& anChannelKeys);
    int GetRowCount() const { return static_cast<int>(m_anKeys.size()) + (m_bAllChannels ? 1 : 0); }
    bool IsFilling() const { return m_bFilling; }
    // Every row's check state becomes its channel's favourite flag.
    void SaveFavoriteChannels();
    int OnSelectionChanged() override;

private:
    CTVGuideWnd* m_pGuide;
    CTVEditChannelListDlg* m_pDialog = nullptr;
    std::vector<int> m_anKeys;
    bool m_bFilling = false;
    bool m_bAllChannels = false;
};

class CTVProgramListCtrl : public VXListCtrl {
public:
    explicit CTVProgramListCtrl(CTVGuideWnd* pGuide) : m_pGuide(pGuide) {}
    const char* GetTypeName() const override { return "CTVProgramListCtrl"; }

    bool CreateList(const VXWndRef& refParent, UINT nId);
    void Fill();
    // The programme of the first selected row; -1 when none.
    int GetSelectedKey();
    int GetRowCount() const { return m_rows.GetCount(); }
    void PaintEmptyList(HDC hDC, const VXRect& rc) override;
    int GetCallbackText(int nRow, int nColumn, CWString& strText) override;
    // Columns 0 and 1 always; column 2 while the "Channel" column is shown (then it is the
    // status column).
    bool IsFixedWidthColumn(int nColumn) override;

private:
    CTVGuideWnd* m_pGuide;
    // Whether the last fill showed the "Channel" column; true before the first.
    bool m_bChannelColumn = true;
    // The rows are virtual: their texts are made as they are shown.
    CTVProgramRows m_rows;
};

// The guide window knows its programme list by this name.
using CTVGuideListCtrl = CTVProgramListCtrl;
