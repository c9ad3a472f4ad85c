#pragma once
// CAutomaticPlaylistDlg: asked before radio playback starts: whether the selected files seed
// it, and ("Edit Radio Files...") which files of the library it may choose from: the
// library's "Radio - All Files Search", edited in the search editor over the audio files.
// Thread: the UI thread.

#include "platform/afx/Dialog.h"

inline constexpr UINT kAutomaticPlaylistDlgId = 734;
inline constexpr int kRadioSeedBoxId = 2110;
inline constexpr int kEditRadioFilesId = 3;

class CAutomaticPlaylistDlg : public CDialog {
public:
    explicit CAutomaticPlaylistDlg(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void DoDataExchange(CDataExchange* pDX) override;

    // Edits the radio search; it is stored only when the editor was confirmed.
    void OnEditRadioFiles();

    int m_bUseSelectionAsSeed = 0;
};
