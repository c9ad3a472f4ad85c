#pragma once
// In-place label editing shared by the tree view and the list view: a bordered "Edit" child
// over the item's label. Enter commits, Escape cancels, and losing the focus or being
// destroyed by someone else commits; the view then tells its parent and stores the text.
// Thread: the view's window thread.

#include <string>

#include "platform/window/WinUser.h"

// What a view does when its edit ends. bEditGoing: the edit is already being destroyed.
class CLabelEditHost {
public:
    virtual void FinishLabelEdit(bool bCancel, bool bEditGoing) = 0;

protected:
    ~CLabelEditHost() = default;
};

struct SLabelEditEnd {
    HWND hEdit = nullptr;
    std::u16string strText;
};

class CLabelEditor {
public:
    HWND Edit() const { return m_hEdit; }
    // A hidden edit over rcLabel (the view's client coordinates) holding strText, so the
    // parent may adjust it while it decides.
    HWND Create(HWND hView, HFONT hFont, RECT rcLabel, const std::u16string& strText);
    // Shows and focuses the edit, its text selected.
    void Show() const;
    // Forgets the edit; false when none was open.
    bool Take(SLabelEditEnd& end);
    // Destroys an ended edit, giving the focus back to the view when the edit had it.
    static void Dispose(HWND hView, const SLabelEditEnd& end, bool bEditGoing);
    // The view's WM_COMMAND: the edit losing the focus ends it. True when it was ours.
    bool OnCommand(CLabelEditHost& host, WPARAM wParam, LPARAM lParam) const;
    // The view is going: the edit goes with it and nobody hears of it.
    void Forget();

private:
    HWND m_hEdit = nullptr;
};
