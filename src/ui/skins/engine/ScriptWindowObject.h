#pragma once
// The script objects of a skin window and of its items.
// CTessarkWindowCmdTarget (one per skin window, known to scripts by the window's name):
// Left 1, Top 2, Width 3, Height 4 (properties), GetSkinItem 5, ShowWindow 6, SetWindowPos 7,
// IsWindowVisible 8, SetWindowBehind 9, MoveWindowAnimated 10, SetBitmap 11.
// CTessarkItemCmdTarget (made anew by every GetSkinItem): Left 1, Top 2, Width 3, Height 4,
// State 5, Tooltip 6, Text 7, SliderPosition 8 (properties kept in the object), SetPosition 9,
// IsVisible 10, IsDisabled 11, SetImage 12, SetBitmap 13, SetPicture 14.
// Wrong item kinds, missing items and bad States are shown in the information box and
// otherwise ignored, so that the script goes on.
// Ruling: IsVisible and IsDisabled answer from the item's State (hidden 8, disabled 4), not
// from how it is drawn at the moment, where 4 means the pointer is over it.
// Thread: the UI thread.

#include <memory>

#include "platform/com/Dispatch.h"
#include "ui/skins/engine/ScriptSkinModel.h"

class CTessarkWindowCmdTarget {
public:
    CTessarkWindowCmdTarget(ISkinScriptEngine& skin, ISkinScriptWindow& window);
    CTessarkWindowCmdTarget(const CTessarkWindowCmdTarget&) = delete;
    CTessarkWindowCmdTarget& operator=(const CTessarkWindowCmdTarget&) = delete;
    ~CTessarkWindowCmdTarget();

    IDispatch* GetIDispatch() const { return m_spDispatch.Get(); }
    ISkinScriptWindow& GetWindow() const { return m_window; }
    // The window moved: Left, Top, Width and Height are read again from its screen rectangle.
    void OnWindowMoved();

    // The window object behind a dispatch object of this kind, or null.
    static CTessarkWindowCmdTarget* FromDispatch(IDispatch* pDispatch);

    LONG m_nLeft = 0;
    LONG m_nTop = 0;
    LONG m_nWidth = 0;
    LONG m_nHeight = 0;

private:
    void BuildDispatch();
    CComPtr<IDispatch> GetSkinItem(LONG nType, const CWString& strName);

    ISkinScriptEngine& m_skin;
    ISkinScriptWindow& m_window;
    std::shared_ptr<CTessarkWindowCmdTarget*> m_spSelf;
    CComPtr<IDispatch> m_spDispatch;
};

// Makes the item object of one item (its properties filled from the item).
CComPtr<IDispatch> MakeTessarkItemObject(ISkinScriptWindow& window, ISkinScriptItem& item,
                                         const CWString& strSkinFolder);
