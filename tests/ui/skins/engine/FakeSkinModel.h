/*
 * Stands in for a skin engine with its windows and items, so that script objects can be tested
 * without real windows. The engine owns its windows and each window owns its items; tests add
 * both, keep the returned references and read the public fields to see what a call did. Setters
 * store their values for the getters or leave a text or count behind. Two callbacks let a test act
 * in the middle of an event or an animated move.
 */
#pragma once
// Test doubles of the skin engine's windows and items as the script objects and the state
// file see them: plain records that note what was done to them.

#include <functional>
#include <memory>
#include <vector>

#include "ui/skins/engine/ScriptSkinModel.h"

namespace skin_test {

class CFakeItem final : public ISkinScriptItem {
public:
    CFakeItem(ESkinItemType eType, const char16_t* pszName, RECT rc) : m_eType(eType), m_strName(pszName), m_rc(rc) {}

    ESkinItemType GetType() const override { return m_eType; }
    CWString GetName() const override { return m_strName; }
    int GetState() const override { return m_nState; }
    void SetState(int nState) override { m_nState = nState; }
    RECT GetRect() const override { return m_rc; }
    void SetRect(const RECT& rc) override { m_rc = rc; }
    CWString GetTooltip() const override { return m_strTooltip; }
    void SetTooltip(const CWString& str) override { m_strTooltip = str; }
    CWString GetDisplayText() const override { return m_strText; }
    void SetDisplayText(const CWString& str) override { m_strText = str; }
    double GetSliderPosition() const override { return m_dSlider; }
    void SetImage(const CWString& strFile, const CWString& strColour) override
    {
        // File and colour are joined by a bar so that one comparison checks both: a.bmp and red
        // give a.bmp|red.
        m_strImage = strFile + u"|" + strColour;
    }
    HWND GetHostedWindow() const override { return nullptr; }
    bool ShowPicture(const CWString& strFile) override
    {
        // The file is noted even when the answer is false, so a test can see that the attempt was
        // made on an item that shows no pictures.
        m_strPicture = strFile;
        return m_bPictureControl;
    }

    ESkinItemType m_eType;
    CWString m_strName;
    RECT m_rc;
    int m_nState = kSkinItemStateNormal;
    CWString m_strTooltip;
    CWString m_strText;
    double m_dSlider = 0;
    CWString m_strImage;
    CWString m_strPicture;
    bool m_bPictureControl = false;
};

class CFakeWindow final : public ISkinScriptWindow {
public:
    CFakeWindow(const char16_t* pszName, RECT rcScreen) : m_strName(pszName), m_rcScreen(rcScreen) {}

    CFakeItem& AddItem(ESkinItemType eType, const char16_t* pszName, RECT rc)
    {
        // Each item is allocated on its own, so a returned reference stays valid when later
        // additions make the vector grow.
        m_aspItems.push_back(std::make_unique<CFakeItem>(eType, pszName, rc));
        return *m_aspItems.back();
    }

    CWString GetName() const override { return m_strName; }
    HWND GetHwnd() const override { return nullptr; }
    bool IsVisible() const override { return m_bVisible; }
    RECT GetScreenRect() const override { return m_rcScreen; }
    POINT GetPlacement() const override { return POINT{m_rcScreen.left, m_rcScreen.top}; }
    POINT GetSavedPosition() const override { return m_ptSaved; }
    void SetSavedPosition(POINT pt) override { m_ptSaved = pt; }
    void SetPosAndRedraw(int x, int y, bool bShow) override
    {
        // Moves the window and keeps its size: 10,10,110,60 moved to 0,0 becomes 0,0,100,50. The
        // new rectangle is built whole from the old one before it is assigned.
        m_rcScreen = RECT{x, y, x + (m_rcScreen.right - m_rcScreen.left), y + (m_rcScreen.bottom - m_rcScreen.top)};
        // bShow can only make the window visible; false leaves it as it was, unlike Show(false),
        // which hides it.
        m_bVisible = m_bVisible || bShow;
        ++m_nMoves;
    }
    void Show(bool bShow) override { m_bVisible = bShow; }
    void PlaceBehind(ISkinScriptWindow& other) override { m_strBehind = other.GetName(); }
    void MoveAnimated(int dx, int dy, int nStep) override
    {
        m_strLastCall = CWString::FormatNew(u"animate %d %d %d", dx, dy, nStep);
        // The call is noted before the callback runs, so the callback can already read it, and a
        // callback that makes another noted call on this window replaces it.
        if (m_fnOnMoveAnimated) // a nested message loop of the real window may do anything
            m_fnOnMoveAnimated();
    }
    void SetBitmap(const CWString& strFile, const CWString& strColour) override
    {
        // Shares m_strLastCall with MoveAnimated(), so only the latest of the two kinds of call
        // can be read.
        m_strLastCall = strFile + u"|" + strColour;
    }
    void Invalidate(bool bErase) override { bErase ? ++m_nErasures : ++m_nInvalidations; }

    int GetItemCount(ESkinItemType eType) const override
    {
        int n = 0;
        for (const auto& spItem : m_aspItems)
            n += spItem->m_eType == eType;
        return n;
    }
    ISkinScriptItem* GetItem(ESkinItemType eType, int nIndex) const override
    {
        for (const auto& spItem : m_aspItems) {
            // The index counts items of the asked type only, because nIndex drops only when the
            // type matches. With a button, a text and a button, index 1 for buttons gives the
            // third item. An index past the end gives null.
            if (spItem->m_eType == eType && nIndex-- == 0)
                return spItem.get();
        }
        return nullptr;
    }
    ISkinScriptItem* FindItem(ESkinItemType eType, const CWString& strName) const override
    {
        for (const auto& spItem : m_aspItems) {
            if (spItem->m_eType == eType && spItem->m_strName == strName)
                return spItem.get();
        }
        return nullptr;
    }
    void SetSliderPosition(const CWString& strName, double dPosition) override
    {
        for (const auto& spItem : m_aspItems) {
            // Applies to every slider of that name, with the position held between 0 and 1: 1.5 is
            // stored as 1. The invalidation below is counted even when no slider matches.
            if (spItem->m_eType == eSkinItemSlider && spItem->m_strName == strName)
                spItem->m_dSlider = dPosition < 0 ? 0 : dPosition > 1 ? 1 : dPosition;
        }
        ++m_nInvalidations;
    }

    void FireEvent(const CWString& strEvent, SAFEARRAY* pArgs) override
    {
        if (m_fnOnEvent)
            m_fnOnEvent(strEvent, pArgs);
    }

    std::function<void(const CWString&, SAFEARRAY*)> m_fnOnEvent;
    std::function<void()> m_fnOnMoveAnimated;
    CWString m_strName;
    RECT m_rcScreen;
    bool m_bVisible = true;
    // Keeps the engine's mark for no saved position until SetSavedPosition() is called, so a test
    // can tell an unset place from 0,0.
    POINT m_ptSaved{kSkinNoSavedPosition, kSkinNoSavedPosition};
    int m_nMoves = 0;
    int m_nInvalidations = 0;
    int m_nErasures = 0;
    CWString m_strBehind;
    CWString m_strLastCall;
    std::vector<std::unique_ptr<CFakeItem>> m_aspItems;
};

class CFakeEngine final : public ISkinScriptEngine {
public:
    explicit CFakeEngine(CWString strFolder) : m_strFolder(std::move(strFolder)) {}

    CFakeWindow& AddWindow(const char16_t* pszName, RECT rcScreen)
    {
        m_aspWindows.push_back(std::make_unique<CFakeWindow>(pszName, rcScreen));
        return *m_aspWindows.back();
    }

    int GetWindowCount() const override { return static_cast<int>(m_aspWindows.size()); }
    // The index has to lie from 0 to GetWindowCount() - 1; there is no null answer past the end as
    // GetItem() gives.
    ISkinScriptWindow* GetWindow(int nIndex) const override { return m_aspWindows[static_cast<size_t>(nIndex)].get(); }
    CWString GetSkinFolder() const override { return m_strFolder; }
    bool IsAlwaysOnTop() const override { return m_bAlwaysOnTop; }
    bool IsMinimized() const override { return m_bMinimized; }
    void EnableTooltips(bool bEnable) override { m_bTooltips = bEnable; }
    // Commands are only queued, in the order posted, and nothing carries them out; the test reads
    // the list.
    void PostWindowCommand(const CWString& strCommand) override { m_astrCommands.push_back(strCommand); }

    CWString m_strFolder;
    bool m_bAlwaysOnTop = false;
    bool m_bMinimized = false;
    bool m_bTooltips = true;
    std::vector<CWString> m_astrCommands;
    std::vector<std::unique_ptr<CFakeWindow>> m_aspWindows;
};

} // namespace skin_test
