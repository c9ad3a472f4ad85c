#pragma once
// CTrackInfoMoveCopyFieldsDlg ("Move / Copy Fields"): the source field, the destination field
// and the action (copy, move, flip-flop), remembered in the settings. The library tool "Move /
// Copy Fields..." runs it and applies the action to every selected file with
// MoveCopyFieldsInFile. Source and destination may be one field: then nothing changes.
// Thread: the UI thread.

#include "core/WString.h"
#include "library/Forward.h"
#include "platform/afx/Dialog.h"

inline constexpr UINT kMoveCopyFieldsDlgId = 7074;
inline constexpr int kMoveCopySourceId = 1673;
inline constexpr int kMoveCopyDestinationId = 1674;
inline constexpr int kMoveCopyActionId = 1740;

enum EMoveCopyAction : int {
    eMoveCopyCopy = 0, // "Copy (leaves source)"
    eMoveCopyMove = 1, // "Move (clears source)"
    eMoveCopyFlip = 2, // "Flip-flop"
};

// The action on one file, through the library's change tracking.
void MoveCopyFieldsInFile(CMediaFile* pFile, const CWString& strSource, const CWString& strDestination, int nAction);

class CTrackInfoMoveCopyFieldsDlg : public CDialog {
public:
    CTrackInfoMoveCopyFieldsDlg(HVDB* pDatabase, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    const CWString& GetSource() const { return m_strSource; }
    const CWString& GetDestination() const { return m_strDestination; }
    int GetAction() const { return m_nAction; }
    // The chosen action on one file (after OK). 0 for no file.
    int ApplyToFile(CMediaFile* pFile) const;

private:
    HVDB* m_pDatabase;
    CWString m_strSource;
    CWString m_strDestination;
    int m_nAction = eMoveCopyCopy;
};

// Start-up: Library Tools > "Move / Copy Fields..." opens this dialog.
void InstallMoveCopyFieldsDialog();
