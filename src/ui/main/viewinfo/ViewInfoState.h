#pragma once
// CViewInfoState: what a view showed when the user left its place: the file list, the
// selection (made empty on first request), the flag handed back to the view on restore and a
// second flag kept with them. A copy copies both lists whole.
// Text form, counted tokens: "(1:2)" (version 2), the shown list's text form or "(0:)", the
// selection's or "(0:)", the restore flag, the second flag. Another version gives an empty
// state; a damaged list token leaves that list with what came before the damage.
// Thread: the owner's.

#include <memory>

#include "core/WString.h"

class CMediaInfoArray;

class CViewInfoState {
public:
    CViewInfoState();
    CViewInfoState(const CViewInfoState& other);
    CViewInfoState& operator=(const CViewInfoState& other);
    ~CViewInfoState();

    CMediaInfoArray* GetFiles() const { return m_spFiles.get(); }
    // A copy of the list; null clears it.
    void SetFiles(const CMediaInfoArray* pFiles);
    CMediaInfoArray* GetSelection() const { return m_spSelection.get(); }
    // The selection, made empty (bound to the current library) when there is none.
    CMediaInfoArray& GetOrCreateSelection();
    void SetSelection(const CMediaInfoArray* pSelection);

    int GetRestoreFlag() const { return m_nRestoreFlag; }
    void SetRestoreFlag(int nFlag) { m_nRestoreFlag = nFlag; }
    int GetSecondFlag() const { return m_nSecondFlag; }
    void SetSecondFlag(int nFlag) { m_nSecondFlag = nFlag; }

    CWString SaveToText() const;
    // False for another version or a damaged text (what came before the damage stays).
    bool LoadFromText(const CWString& strText);

private:
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    std::unique_ptr<CMediaInfoArray> m_spSelection;
    int m_nRestoreFlag = 0;
    int m_nSecondFlag = 0;
};
