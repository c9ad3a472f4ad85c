#pragma once
// VXTagListCtrl: the check-box list of the universal editor's tag list: report rows without
// a header, one column, a check box per tag (clicking toggles unchecked/checked, so a greyed
// tag becomes checked). When its checks change it rebuilds its editor's edit line.
// InstallVXTagListFactory makes the editor create it, keeping the other editor factories.
// Thread: the UI thread.

#include "ui/framework/lists/ListCtrl.h"

class VXTagListCtrl : public VXListCtrl {
public:
    const char* GetTypeName() const override { return "VXTagListCtrl"; }
    // (parent editor, id) -> the list's window, null when it cannot be made.
    static HWND CreateFor(HWND hEditor, UINT nId);

    int FlushChanges() override;

protected:
    void OnNcDestroy() override;

private:
    // Set once the window is made: from then on the window owns this object.
    bool m_bOwnedByWindow = false;
};

void InstallVXTagListFactory();
