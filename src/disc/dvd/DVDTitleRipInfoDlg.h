#pragma once
// CDVDTitleRipInfoDlg ("DVD Title Rip Info", 729): picks the title of a DVD to transfer, its
// audio track and whether only a clip is wanted, editing the rip information in place (the
// caller keeps it after OK). The clip box toggles between no clip and a 300-second clip and
// writes the choice back to the setting "Transfer DVD - Clip Length".
// Thread: the UI thread.

#include "disc/dvd/DVDRipInfo.h"
#include "platform/afx/Dialog.h"

class CMediaInfoArray;

inline constexpr UINT kDVDTitleRipInfoDlgId = 729;
inline constexpr int kDVDTitleListId = 290;
inline constexpr int kDVDAudioListId = 291;
inline constexpr int kDVDClipBoxId = 2101;
inline constexpr int kDVDClipSeconds = 300;

class CDVDTitleRipInfoDlg : public CDialog {
public:
    explicit CDVDTitleRipInfoDlg(CDVDRipInfo& info, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

private:
    void FillAudioList();

    CDVDRipInfo& m_info;
};

// The dialog on the first DVD entry of the files: its rip information (scanned from the disc
// when the entry has none) kept in the entry after OK. True when it changed.
bool EditDVDRipInfo(CMediaInfoArray& files);
