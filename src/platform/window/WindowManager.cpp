/*
 * Keeps the window system's shared state: it turns handles into window objects, names into atoms
 * and atoms into classes, and works out screen positions and visibility by climbing the parent
 * links. The two hidden roots are made with the manager itself, so each climb has a place to end.
 * Methods ending in Locked rely on the caller holding CWaitLock, while Find, PostInputMessage and
 * the desktop-seen pair take it themselves. Input enters through PostInputMessage, which stamps
 * the cursor position and passes the message to the queue of the target window.
 */
#include "platform/window/WindowManager.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "platform/base/Rect.h"
#include "platform/base/Waitable.h"
#include "platform/window/InputLayer.h"
#include "platform/window/ThreadQueue.h"

CWindowManager& CWindowManager::Get()
{
    // Never destroyed: threads may still end (and clean up their windows) during exit.
    static CWindowManager* s_pManager = new CWindowManager();
    return *s_pManager;
}

CWindowManager::CWindowManager() : m_spBackend(std::make_unique<CHeadlessBackend>())
{
    // No lock here: Get() may be first called with CWaitLock held, and nothing can see
    // the manager before its construction ends.
    m_spDesktop = MakeRoot(EWindowRoot::Desktop, u"#32769");
    // The roots are the first to ask for atoms, so the desktop's class has kFirstRegisteredMessage
    // and this one the number after it.
    m_spMessageRoot = MakeRoot(EWindowRoot::MessageRoot, u"Message");
    m_pInputHooks = &CInputLayer::Get();
}

// The root's class gets an atom but is not put in m_mapClasses, so FindClassLocked does not return
// it. The root has no queue and no procedure, which is why PostInputMessage refuses its handle.
std::shared_ptr<CWindowObject> CWindowManager::MakeRoot(EWindowRoot eRoot, const char16_t* pszClass)
{
    auto spClass = std::make_shared<CWindowClass>();
    spClass->m_strName = pszClass;
    spClass->m_nAtom = AtomForNameLocked(spClass->m_strName, true);
    auto spRoot = std::make_shared<CWindowObject>();
    spRoot->m_spClass = spClass;
    spRoot->m_eRoot = eRoot;
    spRoot->m_eState = EWindowState::Alive;
    spRoot->m_dwStyle = WS_POPUP | WS_CLIPCHILDREN | (eRoot == EWindowRoot::Desktop ? WS_VISIBLE : 0);
    spRoot->m_hWnd = InsertLocked(spRoot);
    return spRoot;
}

CWindowObject* CWindowManager::FindLocked(HWND hWnd) const
{
    return m_table.Find(reinterpret_cast<uintptr_t>(hWnd));
}

std::shared_ptr<CWindowObject> CWindowManager::FindSharedLocked(HWND hWnd) const
{
    return m_table.FindShared(reinterpret_cast<uintptr_t>(hWnd));
}

std::shared_ptr<CWindowObject> CWindowManager::Find(HWND hWnd) const
{
    CWaitLock lock;
    return FindSharedLocked(hWnd);
}

// Only the table learns the handle here; the caller must store it in the window's m_hWnd, as
// MakeRoot does.
HWND CWindowManager::InsertLocked(std::shared_ptr<CWindowObject> spWnd)
{
    return reinterpret_cast<HWND>(m_table.Insert(std::move(spWnd)));
}

void CWindowManager::RemoveLocked(HWND hWnd)
{
    m_table.Remove(reinterpret_cast<uintptr_t>(hWnd));
}

// Gives handles, not pointers, so the caller can release the lock and destroy the windows one by
// one; a handle that has gone stale by then is caught by its lookup.
std::vector<HWND> CWindowManager::WindowsOfThreadLocked(DWORD dwThreadId) const
{
    std::vector<HWND> ahWnd;
    // Top-level and message-only windows; their children go with them.
    for (const auto* pRoot : {m_spDesktop.get(), m_spMessageRoot.get()}) {
        for (const auto* pChild : pRoot->m_apChildren) {
            if (pChild->m_dwThreadId == dwThreadId)
                ahWnd.push_back(pChild->m_hWnd);
        }
    }
    return ahWnd;
}

POINT CWindowManager::ClientOriginLocked(const CWindowObject* pWnd) const
{
    POINT pt{0, 0};
    // Each client rectangle is relative to the parent's client area, so the offsets add up: a
    // child at (10, 20) in a top-level window whose client area is at (100, 50) gives (110, 70).
    // The climb stops at a root, because top-level rectangles are already in screen coordinates.
    for (const auto* p = pWnd; p && p->m_eRoot == EWindowRoot::None; p = p->m_pParent) {
        pt.x += p->m_rcClient.left;
        pt.y += p->m_rcClient.top;
    }
    return pt;
}

RECT CWindowManager::ScreenWindowRectLocked(const CWindowObject* pWnd) const
{
    if (pWnd->m_eRoot == EWindowRoot::Desktop)
        return pWnd->m_rcWindow;
    // The window rectangle is relative to the parent's client origin, not to the parent's window
    // rectangle, so a frame on the parent is accounted for.
    const POINT ptParent = pWnd->m_pParent ? ClientOriginLocked(pWnd->m_pParent) : POINT{0, 0};
    const RECT& rc = pWnd->m_rcWindow;
    return RECT{rc.left + ptParent.x, rc.top + ptParent.y, rc.right + ptParent.x, rc.bottom + ptParent.y};
}

bool CWindowManager::IsVisibleLocked(const CWindowObject* pWnd) const
{
    for (const auto* p = pWnd; p; p = p->m_pParent) {
        // The kind of root decides: below the message root a window counts as hidden even with
        // WS_VISIBLE set. A window with no root above it is hidden too.
        if (p->m_eRoot != EWindowRoot::None)
            return p->m_eRoot == EWindowRoot::Desktop;
        if (!(p->m_dwStyle & WS_VISIBLE))
            return false;
    }
    return false;
}

namespace {

// The list must not be empty, since its first entry is the starting choice. The result refers into
// the list, so it is valid only as long as the list is.
const SMonitorDesc& NearestMonitor(const std::vector<SMonitorDesc>& aMonitors, const RECT& rc)
{
    const SMonitorDesc* pBest = &aMonitors.front();
    LONG nBest = std::numeric_limits<LONG>::max();
    for (const auto& monitor : aMonitors) {
        const LONG n = RectGap(monitor.rcMonitor, rc);
        // Strictly less, so the earlier monitor wins a tie: gaps of 40, 0 and 0 choose the second.
        if (n < nBest) {
            nBest = n;
            pBest = &monitor;
        }
    }
    return *pBest;
}

} // namespace

RECT CWindowManager::WorkAreaForRect(const RECT& rcScreen)
{
    return NearestMonitor(Backend().GetMonitors(), rcScreen).rcWork;
}

RECT CWindowManager::MonitorRectForRect(const RECT& rcScreen)
{
    return NearestMonitor(Backend().GetMonitors(), rcScreen).rcMonitor;
}

std::shared_ptr<CWindowClass> CWindowManager::FindClassLocked(LPCWSTR pszClassOrAtom) const
{
    if (!pszClassOrAtom)
        return nullptr;
    ATOM nAtom = 0;
    // Tested before the argument is read as a string: a small value is an atom in pointer form and
    // must not be dereferenced.
    if (IS_INTRESOURCE(pszClassOrAtom)) {
        nAtom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(pszClassOrAtom));
    } else {
        auto it = m_mapAtoms.find(CWString(pszClassOrAtom));
        if (it == m_mapAtoms.end())
            return nullptr;
        nAtom = it->second;
    }
    // An atom alone does not prove a class, because registered messages have atoms in the same
    // table; such a name gives null here.
    auto it = m_mapClasses.find(nAtom);
    return it == m_mapClasses.end() ? nullptr : it->second;
}

// Names that differ only in case share one atom, and the first spelling is the one kept. No atom
// is ever given back, so a name keeps its number for the life of the process. Returns 0 for an
// empty name, an unknown name without bCreate, or a full range.
ATOM CWindowManager::AtomForNameLocked(const CWString& strName, bool bCreate)
{
    if (strName.IsEmpty())
        return 0;
    auto it = m_mapAtoms.find(strName);
    if (it != m_mapAtoms.end())
        return it->second;
    const size_t nCount = kLastRegisteredMessage - kFirstRegisteredMessage + 1;
    if (!bCreate || m_astrAtomNames.size() >= nCount)
        return 0;
    // The number comes from the count before the name is appended, which keeps index = atom -
    // kFirstRegisteredMessage: the third name gets the first number plus 2.
    const ATOM nAtom = static_cast<ATOM>(kFirstRegisteredMessage + m_astrAtomNames.size());
    m_astrAtomNames.push_back(strName);
    m_mapAtoms.emplace(strName, nAtom);
    return nAtom;
}

CWString CWindowManager::AtomNameLocked(ATOM nAtom) const
{
    // The lower bound is tested first so that the subtraction cannot go below zero.
    if (nAtom < kFirstRegisteredMessage || nAtom - kFirstRegisteredMessage >= m_astrAtomNames.size())
        return CWString();
    return m_astrAtomNames[nAtom - kFirstRegisteredMessage];
}

bool CWindowManager::AddClassLocked(std::shared_ptr<CWindowClass> spClass)
{
    // emplace leaves an existing entry alone, so a second class with the same atom is dropped and
    // the result is false.
    return m_mapClasses.emplace(spClass->m_nAtom, std::move(spClass)).second;
}

// Does not look at m_nWindowCount; the caller must check for live windows first. The name's atom
// stays.
bool CWindowManager::RemoveClassLocked(ATOM nAtom)
{
    return m_mapClasses.erase(nAtom) != 0;
}

std::unique_ptr<IWindowBackend> CWindowManager::InstallBackend(std::unique_ptr<IWindowBackend> spBackend)
{
    if (!spBackend)
        spBackend = std::make_unique<CHeadlessBackend>();
    // After the swap the previous backend belongs to the caller, and references obtained earlier
    // from Backend() last only as long as the caller keeps it.
    std::swap(spBackend, m_spBackend);
    return spBackend;
}

void CWindowManager::SetInputHooks(IWindowInputHooks* pHooks)
{
    m_pInputHooks = pHooks ? pHooks : &CInputLayer::Get();
}

void CWindowManager::SetDesktopSeen(bool bSeen)
{
    CWaitLock lock;
    CThreadQueue::HoldPaintingLocked(!bSeen);
}

bool CWindowManager::IsDesktopSeen() const
{
    CWaitLock lock;
    return !CThreadQueue::IsPaintingHeldLocked();
}

bool CWindowManager::PostInputMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam,
                                      std::optional<uint64_t> nEventTick)
{
    // Asked for before the lock is taken, because the hooks must not be called with it held.
    const POINT pt = InputHooks().GetCursorPos();
    CWaitLock lock;
    CWindowObject* pWnd = FindLocked(hWnd);
    if (!pWnd || !pWnd->m_spQueue)
        return false;
    MSG msg{hWnd, nMessage, wParam, lParam, 0, pt};
    return pWnd->m_spQueue->PostInputLocked(msg, nEventTick);
}
