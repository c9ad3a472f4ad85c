#pragma once
// CSortControl: the value of the "Sort by" modifier row, an edit field on the editor window
// that is set from a sort text and gives it back (the text form of CSortInfo).
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/window/WinUser.h"

class CSortControl {
public:
    CSortControl(HWND hHost, int nId);
    ~CSortControl();
    CSortControl(const CSortControl&) = delete;
    CSortControl& operator=(const CSortControl&) = delete;

    void SetSortText(const CWString& strSort);
    CWString GetSortText() const;
    HWND GetWindow() const { return m_hEdit; }

private:
    HWND m_hEdit;
};
