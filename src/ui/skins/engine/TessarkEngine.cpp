/*
 * Loads a skin folder into a set of named windows, runs them as a group and takes them down again.
 * TessarkLoadSkin reads "main.xml", starts the script when there are extras, creates the windows
 * through CreateWindows and shows the main one; a failure on the way ends in TessarkUnloadSkin.
 * The engine record owns the windows, while the open skin is a separate global that the load
 * creates and the unload deletes. The remaining functions walk the engine's window map to hide,
 * show, fade or restack the windows, or to pass them slider and track changes.
 */
#include "ui/skins/engine/TessarkEngine.h"

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/SysColors.h"
#include "platform/window/Cursor.h"
#include "platform/window/Layered.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRegion.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/window/WindowGeometry.h"
#include "ui/framework/kit/LayeredWindows.h"
#include "ui/framework/ToolTipWnd.h"
#include "ui/skins/engine/TessarkScriptBridge.h"
#include "ui/skins/engine/TessarkWnd.h"

CTessarkEngine g_TessarkEngine;
// Owned, though a plain pointer: TessarkLoadSkin allocates it and TessarkUnloadSkin deletes it and
// sets it back to null.
CTessarkSkin* g_TessarkSkin = nullptr;

namespace {

constexpr const char16_t* c_pszClassName = u"Tessark";
// Out of 255, so an inactive window is about 39 percent opaque.
constexpr BYTE kInactiveAlpha = 100;

enum ECreateKind { eOrdinaryWindow = 0, eMainWindow = 1, eChildWindow = 2 };

// The class outlives a skin, so a later load finds it registered and returns early.
void RegisterTessarkClass()
{
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(nullptr, c_pszClassName, &windowClass))
        return;
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = nullptr;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows takes a system colour as a brush when its index is raised by one, which keeps index
    // 0 apart from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszClassName = c_pszClassName;
    RegisterClassExW(&windowClass);
}

void ShowError(const char16_t* pszText)
{
    ShowMessageBox(Translate(CWString(pszText)), Translate(CWString(u"Error")));
}

// Creates one hidden window and hands it to the engine's map; the returned pointer is borrowed. On
// failure the local owner frees the object and the engine is left unchanged.
CTessarkWnd* CreateTessarkWindow(CTessarkEngine& engine, const CWString& strName, int nKind, CTessarkWnd* pParent,
                                 const CWString& strParentName)
{
    auto spWnd = std::make_unique<CTessarkWnd>();
    // Set before CreateEx so that it is in place for whatever runs during creation.
    // TessarkUnloadSkin later tells child windows from top-level ones by it.
    spWnd->GetItems().m_strParentName = strParentName;
    const DWORD nStyle = (nKind == eChildWindow ? WS_CHILD : WS_POPUP) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    const RECT rcEmpty{};
    if (nKind == eChildWindow && !pParent)
        return nullptr;
    if (!spWnd->CreateEx(WS_EX_TOOLWINDOW, c_pszClassName, strName.GetString(), nStyle, rcEmpty, pParent, 0) ||
        !spWnd->GetSafeHwnd())
        return nullptr;
    // The window's name is its caption just while it is being created; afterwards the caption is
    // blank and the map key carries the name.
    spWnd->SetWindowText(u"");
    CTessarkWnd* pWnd = spWnd.get();
    engine.m_windows[strName] = std::move(spWnd);
    if (nKind == eMainWindow) {
        // With several windows of the type "Main", the last one created becomes the main window.
        engine.m_pMainWnd = pWnd;
        engine.m_strMainWindowName = strName;
        RECT rc{};
        // The window was created with an empty rectangle, so its size is read back here. On a
        // screen 1920 wide, a window of 400 goes to x = (1920 - 400) / 2 = 760.
        pWnd->GetWindowRect(&rc);
        const int x = (GetSystemMetrics(SM_CXSCREEN) - (rc.right - rc.left)) / 2;
        const int y = (GetSystemMetrics(SM_CYSCREEN) - (rc.bottom - rc.top)) / 2;
        pWnd->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return pWnd;
}

// Returns 0, TessarkLoadSkin's failure result, so that the load can report, clean up and leave in
// one statement.
int FailLoad(CTessarkEngine& engine, const char16_t* pszText)
{
    ShowError(pszText);
    TessarkUnloadSkin(engine);
    return 0;
}

// The tooltip is made once and then restyled. If it cannot be created the skin still loads, only
// without tips.
void PrepareToolTip(CTessarkEngine& engine, const CTessarkStyle& style)
{
    if (!engine.m_spToolTip) {
        auto spTip = MakeVXWnd<VXToolTipWnd>();
        if (!spTip->Create(nullptr))
            return;
        engine.m_spToolTip = std::move(spTip);
    }
    // A colour the skin leaves out keeps the tooltip's own.
    VXToolTipWnd& tip = *engine.m_spToolTip;
    tip.textColor = static_cast<COLORREF>(style.m_anColors[eTessarkText]);
    tip.backColor = static_cast<COLORREF>(style.m_anColors[eTessarkBackground]);
    tip.borderColor = static_cast<COLORREF>(style.m_anColors[eTessarkFrame]);
    // The engine owns the font and the tip borrows the handle, so the old font is deleted here and
    // the new one is given to the tip right after.
    if (engine.m_hToolTipFont)
        DeleteObject(engine.m_hToolTipFont);
    engine.m_hToolTipFont = CreateTessarkStyleFont(style);
    tip.font = engine.m_hToolTipFont;
}

// The tip goes before the font, since it still refers to the handle.
void DestroyToolTip(CTessarkEngine& engine)
{
    if (engine.m_spToolTip) {
        engine.m_spToolTip->Destroy();
        engine.m_spToolTip.reset();
    }
    if (engine.m_hToolTipFont) {
        DeleteObject(engine.m_hToolTipFont);
        engine.m_hToolTipFont = nullptr;
    }
}

// Creates the top-level windows in a first pass and the child windows in a second, so a child may
// stand before its top-level parent in the file. A child of another child must come after it: the
// second pass runs in file order, and a parent not found yet fails the load.
bool CreateWindows(CTessarkEngine& engine, CXmlDocument& doc)
{
    using Pos = CXmlDocument::Pos;
    const Pos posRoot = doc.FindNextMatch(0, 0, CWString());
    struct SWindowEntry {
        CWString strName;
        CWString strType;
        CWString strParent;
    };
    // The attributes are copied out first, so the passes below do not depend on where the
    // document's search stands while windows are being created.
    std::vector<SWindowEntry> aEntries;
    for (Pos pos = doc.FindNextMatch(0, posRoot, u"Window"); pos; pos = doc.FindNextMatch(pos, posRoot, u"Window"))
        aEntries.push_back({doc.GetAttribute(u"Name"), doc.GetAttribute(u"Type"), doc.GetAttribute(u"ParentWindow")});

    const auto Failed = [](const CWString& strName) {
        ShowInformationBox(CWString(u"Failed to create window '%s' in the skin."), strName);
        return false;
    };
    for (const SWindowEntry& entry : aEntries) {
        // Of several entries with one name the first created is kept; a second would replace, and
        // so destroy, the window already in the map.
        if (engine.FindWindow(entry.strName))
            continue;
        const bool bMain = entry.strType == CWString(u"Main");
        // A main window is created top-level even when it names a parent; the parent is then
        // ignored.
        if (!bMain && entry.strParent.IsNotEmpty())
            continue;
        if (!CreateTessarkWindow(engine, entry.strName, bMain ? eMainWindow : eOrdinaryWindow, nullptr, CWString()))
            return Failed(entry.strName);
    }
    for (const SWindowEntry& entry : aEntries) {
        if (engine.FindWindow(entry.strName) || entry.strParent.IsEmpty())
            continue;
        CTessarkWnd* pParent = engine.FindWindow(entry.strParent);
        if (!CreateTessarkWindow(engine, entry.strName, eChildWindow, pParent, entry.strParent))
            return Failed(entry.strName);
    }
    return true;
}

} // namespace

// Defined here and not in the header, where CTessarkScriptBridge is only declared: the unique_ptr
// needs the full type to destroy it. The engine's pair below is here for the same reason, with
// CTessarkWnd.
CTessarkSkin::CTessarkSkin() = default;
CTessarkSkin::~CTessarkSkin() = default;

// "skins/Blue/main.xml" gives "skins/Blue/"; a name without a slash gives an empty folder.
CWString CTessarkSkin::GetFolder() const
{
    const int nSlash = m_strFileName.ReverseFind(u'/');
    return nSlash < 0 ? CWString() : m_strFileName.Left(nSlash + 1);
}

CTessarkEngine::CTessarkEngine() = default;
CTessarkEngine::~CTessarkEngine() = default;

CTessarkWnd* CTessarkEngine::FindWindow(const CWString& strName) const
{
    const auto it = m_windows.find(strName);
    return it == m_windows.end() ? nullptr : it->second.get();
}

// A result of 0 can also be the host's own answer, so it does not show whether a host is set.
intptr_t CTessarkEngine::CallHost(int nKind, CTessarkWnd* pWnd, int nCode, CTessarkItem* pItem) const
{
    return m_fnHost ? m_fnHost(nKind, pWnd, nCode, pItem) : 0;
}

// Windows gives the same number for the same text to every caller in the session, so the text is
// what both sides must share. The static saves asking again.
UINT TessarkEventMessage()
{
    static const UINT s_nMessage = RegisterWindowMessageW(u"Tessark fire event.");
    return s_nMessage;
}

UINT TessarkCommandMessage()
{
    static const UINT s_nMessage = RegisterWindowMessageW(u"Tessark window command");
    return s_nMessage;
}

int TessarkLoadSkin(CTessarkEngine& engine, const CWString& strSkinFolder)
{
    CLogScope scope(eLogSkinning, u"TessarkLoadSkin");
    // Cleared before anything can fail, because TessarkUnloadSkin returns at once while it is set
    // and would leave a half-built skin behind.
    engine.m_bUnloaded = false;
    RegisterTessarkClass();

    auto* pSkin = new CTessarkSkin;
    // Published before the file is read, so the unload after a failure finds the object and
    // deletes it.
    g_TessarkSkin = pSkin;
    CWString strFolder = strSkinFolder;
    if (strFolder.IsNotEmpty() && strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u'/';
    pSkin->m_strFileName = strFolder + u"main.xml";

    STessarkHeader header;
    if (!pSkin->m_doc.LoadFile(pSkin->m_strFileName) || !ReadTessarkHeader(pSkin->m_doc, header)) {
        scope.Log(u"Failed to load skin file %s", pSkin->m_strFileName);
        return FailLoad(engine, u"Failed to load skin file.");
    }
    pSkin->m_aExtras = std::move(header.m_aExtras);
    pSkin->m_tooltipStyle = header.m_tooltipStyle;
    pSkin->m_menuStyle = header.m_menuStyle;
    // Before the windows: they and their placeholders add themselves to the script.
    if (!pSkin->m_aExtras.empty()) {
        pSkin->m_spScript = std::make_unique<CTessarkScriptBridge>(engine, *pSkin);
        std::vector<SSkinExtraEntry> aEntries;
        for (const STessarkExtra& extra : pSkin->m_aExtras)
            aEntries.push_back(SSkinExtraEntry{extra.m_strType, extra.m_strFile, extra.m_strGroup});
        pSkin->m_spScript->GetHost().ProcessSkinExtras(aEntries);
    }
    PrepareToolTip(engine, pSkin->m_tooltipStyle);

    // CreateWindows has already shown a box naming the window, so this unloads directly; FailLoad
    // would show a second one.
    if (!CreateWindows(engine, pSkin->m_doc)) {
        TessarkUnloadSkin(engine);
        return 0;
    }
    if (engine.m_strMainWindowName.IsEmpty())
        return FailLoad(engine, u"Main window is not defined.");

    CTessarkWnd* pMain = engine.m_pMainWnd;
    // Fired while the main window is still hidden, so what the script sets up is in place when it
    // first appears.
    pMain->FireEvent(u"OnInitialize");
    pMain->ShowWindow(SW_SHOW);
    CTessarkAnimatedWnd::RestackGroup();
    ForceForegroundWindow(pMain->GetSafeHwnd());
    scope.Log(u"Loaded skin %s with %d windows", pSkin->m_strFileName, static_cast<int>(engine.m_windows.size()));
    return 1;
}

// The order matters: the script hears "OnExit" while it still exists, then the skin and its script
// go, then the window handles, and last the window objects. A repeated call does nothing.
void TessarkUnloadSkin(CTessarkEngine& engine)
{
    if (engine.m_bUnloaded)
        return;
    if (engine.m_pMainWnd && ::IsWindow(engine.m_pMainWnd->GetSafeHwnd()))
        engine.m_pMainWnd->FireEvent(u"OnExit");
    delete g_TessarkSkin;
    g_TessarkSkin = nullptr;
    CTessarkAnimatedWnd::Group().clear();
    // Children first: a parent's destruction would take their windows with it.
    for (int nPass = 0; nPass < 2; ++nPass) {
        for (auto& [strName, spWnd] : engine.m_windows) {
            const bool bChild = spWnd->GetItems().m_strParentName.IsNotEmpty();
            // The first pass takes the windows with a parent name, the second the others. The
            // IsWindow test passes over handles that are already gone, such as a child nested in
            // another child destroyed before it.
            if (bChild == (nPass == 0) && ::IsWindow(spWnd->GetSafeHwnd()))
                spWnd->DestroyWindow();
        }
    }
    engine.m_windows.clear();
    DestroyToolTip(engine);
    engine.m_pMainWnd = nullptr;
    engine.m_strMainWindowName.Empty();
    engine.m_bRestoreOnShow = false;
    // Only the hidden flag is reset; the always-on-top and tooltip flags carry over to the next
    // load.
    engine.m_nFlags &= ~kTessarkHidden;
    engine.m_bUnloaded = true;
}

// Hiding and showing form a pair: showing does nothing until the skin has been hidden once since
// it was loaded, and hiding a hidden skin returns early so that the saved state is not
// overwritten.
void TessarkShowSkin(CTessarkEngine& engine, bool bHide)
{
    if (bHide) {
        if (engine.m_nFlags & kTessarkHidden)
            return;
        engine.m_bRestoreOnShow = true;
        // Saved before the loop below, while the windows that were open are still visible.
        if (g_TessarkSkin && g_TessarkSkin->m_script.fnSaveState)
            g_TessarkSkin->m_script.fnSaveState();
        for (auto& [strName, spWnd] : engine.m_windows) {
            if (spWnd->IsWindowVisible()) {
                spWnd->ShowWindow(SW_HIDE);
                CTessarkAnimatedWnd::RestackGroup();
            }
        }
        engine.m_nFlags |= kTessarkHidden;
        return;
    }
    if (!engine.m_bRestoreOnShow)
        return;
    // With a script, its loaded state decides which windows come back. Without one only the main
    // window is shown, and the others stay hidden.
    if (g_TessarkSkin && g_TessarkSkin->m_script.fnLoadState)
        g_TessarkSkin->m_script.fnLoadState();
    else if (engine.m_pMainWnd)
        engine.m_pMainWnd->ShowWindow(SW_SHOW);
    if (engine.m_pMainWnd)
        ForceForegroundWindow(engine.m_pMainWnd->GetSafeHwnd());
    engine.m_nFlags &= ~kTessarkHidden;
}

void TessarkSetAlwaysOnTop(CTessarkEngine& engine, bool bOn)
{
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the
    // stacking changes.
    for (auto& [strName, spWnd] : engine.m_windows)
        CTessarkAnimatedWnd::SetPosAndRedraw(spWnd.get(), bOn ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (bOn)
        engine.m_nFlags |= kTessarkAlwaysOnTop;
    else
        engine.m_nFlags &= ~kTessarkAlwaysOnTop;
    if (engine.m_pMainWnd)
        ForceForegroundWindow(engine.m_pMainWnd->GetSafeHwnd());
}

void TessarkSetInactive(CTessarkEngine& engine, bool bInactive)
{
    if (!engine.m_bInactiveTransparency)
        return;
    for (auto& [strName, spWnd] : engine.m_windows) {
        HWND hWnd = spWnd->GetSafeHwnd();
        // Child windows are passed over, since they fade along with the top-level window that
        // holds them.
        if (spWnd->GetStyle() & WS_CHILD)
            continue;
        (void)SetWindowAlpha(VXWndRef::FromHwnd(hWnd), bInactive ? kInactiveAlpha : 255, true);
    }
    // The 1 is a flag carried in the item argument, not an address; the host must test it and
    // never follow it.
    CTessarkItem* pTranslucent = bInactive ? reinterpret_cast<CTessarkItem*>(1) : nullptr;
    engine.CallHost(-1, nullptr, 5, pTranslucent);
}

// The option is switched on first because TessarkSetInactive does nothing without it; that lets
// the first call make faded windows opaque even when the option is being turned off. With bOn
// false, the second call returns at once.
void TessarkSetInactiveTransparency(CTessarkEngine& engine, bool bOn)
{
    engine.m_bInactiveTransparency = true;
    TessarkSetInactive(engine, false);
    engine.m_bInactiveTransparency = bOn;
    TessarkSetInactive(engine, false);
}

// The search does not stop at the first match: sliders of this name in several windows move
// together, and only windows that report one are repainted.
void TessarkSetSliderByName(CTessarkEngine& engine, const CWString& strName, double dPosition)
{
    for (auto& [strWindow, spWnd] : engine.m_windows) {
        if (spWnd->GetItems().SetSliderPosition(strName, dPosition))
            spWnd->Invalidate(FALSE);
    }
}

void TessarkUpdateInfoDisplays(CTessarkEngine& engine, const CTrackInfoRecord& track)
{
    for (auto& [strWindow, spWnd] : engine.m_windows) {
        spWnd->GetItems().UpdateInfoDisplays(track);
        spWnd->Invalidate(FALSE);
    }
}

bool TessarkSetItemImage(CTessarkItem* pItem, const CWString& strFile, int nTransColor)
{
    if (!pItem)
        return false;
    pItem->m_spImage.reset();
    pItem->SetRegion(nullptr);
    CWString strPath = g_TessarkSkin ? ResolveSkinFile(g_TessarkSkin->GetFolder(), strFile) : CWString();
    // A path is taken as a full one only when it starts with "/", and only after the skin folder
    // had no such file. With no skin loaded this is the only way to find a file.
    if (strPath.IsEmpty() && strFile.StartsWith(u"/", ECase::Sensitive))
        strPath = strFile;
    auto spImage = std::make_unique<CTessarkImage>();
    if (strPath.IsEmpty() || !spImage->Load(strPath)) {
        ShowInformationBox(CWString(u"Failed to load Image.\r\n\r\n%s."),
                           CWString::FormatNew(u"Invalid bitmap file '%s'", strFile));
        return false;
    }
    if (nTransColor != -1) {
        // The region is cut from the picture as loaded, before the same colour is made transparent
        // in it.
        pItem->SetRegion(spImage->CreateRegion(nTransColor));
        spImage->SetTransparentColor(nTransColor);
    }
    pItem->m_spImage = std::move(spImage);
    // A placeholder's picture also shapes the control shown in its place, so the control's window
    // is reshaped and repainted at once. With no such window yet, the picture is just kept in the
    // item.
    if (pItem->m_nKind == eTessarkPlaceholder) {
        const auto* pPlaceholder = static_cast<CTessarkPlaceholder*>(pItem);
        // A visualization shows in the playback engine's display window, which the host knows.
        HWND hControl = pPlaceholder->m_clsid == TessarkVisualizationClsid()
                            ? reinterpret_cast<HWND>(g_TessarkEngine.CallHost(1, nullptr, 6, pItem))
                            : pPlaceholder->m_hControl;
        if (hControl) {
            pItem->ShapeWindow(hControl);
            ::RedrawWindow(hControl, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
    }
    return true;
}
