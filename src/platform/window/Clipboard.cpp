/*
 * Holds the process's clipboard and keeps its text in step with the desktop's. Most exported
 * functions forward to one CClipboard, whose mutex guards the format list; only the thread that
 * opened it may empty, set or fetch data. The usual order is open, empty, set, close: setting text
 * marks it as changed, and closing hands it to the desktop. Queries for text first import newer
 * desktop text, and a missing text format is made from the other one on demand. Format names live
 * in the window manager's atoms instead.
 */
#include "platform/window/Clipboard.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/Encoding.h"
#include "core/WString.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/ThreadId.h"
#include "platform/base/Waitable.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace {

// The clipboard owns hData from the moment it is stored and frees it when the entry is replaced,
// dropped or emptied.
struct SClipFormat {
    UINT nFormat;
    HANDLE hData;
    bool bMade; // made from the other text format on request
};

bool IsTextFormat(UINT nFormat)
{
    return nFormat == CF_TEXT || nFormat == CF_UNICODETEXT;
}

void FreeData(const SClipFormat& format)
{
    // A bitmap is a GDI object, not a global block, so GlobalFree would be the wrong call for it.
    if (format.nFormat == CF_BITMAP)
        DeleteObject(format.hData);
    else
        GlobalFree(static_cast<HGLOBAL>(format.hData));
}

// The text of a block, up to its first terminator and never past its end.
CWString WideFromBlock(HANDLE hData)
{
    const HGLOBAL hMem = static_cast<HGLOBAL>(hData);
    // The block's size bounds the search, so text without a terminator ends at the last whole
    // unit: 7 bytes give 3 units.
    const size_t nUnits = GlobalSize(hMem) / sizeof(char16_t);
    const auto* pUnits = static_cast<const char16_t*>(GlobalLock(hMem));
    if (!pUnits)
        return CWString();
    const size_t nLength = std::find(pUnits, pUnits + nUnits, u'\0') - pUnits;
    CWString strText(std::u16string_view(pUnits, nLength));
    GlobalUnlock(hMem);
    return strText;
}

// Works like WideFromBlock, but the length is found in bytes, before the conversion can change the
// number of characters.
CWString WideFromAnsiBlock(HANDLE hData)
{
    const HGLOBAL hMem = static_cast<HGLOBAL>(hData);
    const size_t nBytes = GlobalSize(hMem);
    const auto* pBytes = static_cast<const char*>(GlobalLock(hMem));
    if (!pBytes)
        return CWString();
    const size_t nLength = std::find(pBytes, pBytes + nBytes, '\0') - pBytes;
    CWString strText = AnsiToWide(std::string_view(pBytes, nLength));
    GlobalUnlock(hMem);
    return strText;
}

// A new terminated block of the given bytes; null when memory cannot be had.
HGLOBAL BlockOf(const void* pData, size_t nBytes, size_t nTerminator)
{
    // GHND zeroes the block, so the bytes after the copied data already form the terminator. The
    // wide text "Hi" takes 4 + 2 bytes.
    const HGLOBAL hMem = GlobalAlloc(GHND, nBytes + nTerminator);
    void* pDest = GlobalLock(hMem);
    if (!pDest) {
        GlobalFree(hMem);
        return nullptr;
    }
    std::memcpy(pDest, pData, nBytes);
    GlobalUnlock(hMem);
    return hMem;
}

HGLOBAL WideBlock(const CWString& strText)
{
    const std::u16string_view sv(strText);
    return BlockOf(sv.data(), sv.size() * sizeof(char16_t), sizeof(char16_t));
}

HGLOBAL AnsiBlock(const CWString& strText)
{
    CResult<std::string> ansi = WideToAnsi(std::u16string_view(strText));
    // Text that cannot be converted gives null, which MakeTextLocked treats like a failed
    // allocation.
    if (!ansi)
        return nullptr;
    const std::string& strAnsi = ansi.Value();
    return BlockOf(strAnsi.data(), strAnsi.size(), 1);
}

class CClipboard {
public:
    static CClipboard& Get()
    {
        static CClipboard s_clipboard;
        return s_clipboard;
    }

    BOOL Open(HWND hWnd)
    {
        if (hWnd && !IsWindow(hWnd))
            return FALSE;
        const DWORD dwThread = GetCurrentThreadId();
        std::lock_guard lock(m_mutex);
        // Opening again from the same thread with the same window succeeds but is not counted, so
        // a single close ends it.
        if (m_dwOpenThread != 0 && (m_dwOpenThread != dwThread || m_hOpenWindow != hWnd))
            return FALSE;
        m_dwOpenThread = dwThread;
        m_hOpenWindow = hWnd;
        return TRUE;
    }

    BOOL Close()
    {
        bool bPush = false;
        CWString strText;
        {
            // The state is settled under the lock, but the backend is called after its release.
            // The text is taken here because another thread may open and change the clipboard as
            // soon as the lock is gone.
            std::lock_guard lock(m_mutex);
            if (!IsOpenByCallerLocked())
                return FALSE;
            m_dwOpenThread = 0;
            m_hOpenWindow = nullptr;
            bPush = m_bTextChanged;
            m_bTextChanged = false;
            if (bPush)
                strText = TextLocked();
        }
        if (bPush && CWindowManager::Get().Backend().SetDesktopClipboardText(strText)) {
            std::lock_guard lock(m_mutex);
            // Remembering what was sent lets ImportDesktopText recognise it as our own rather than
            // as another program's text.
            m_strDesktopText = strText;
        }
        return TRUE;
    }

    BOOL Empty()
    {
        std::lock_guard lock(m_mutex);
        if (!IsOpenByCallerLocked())
            return FALSE;
        FreeAllLocked();
        // The window given to Open becomes the owner; it is null when the clipboard was opened
        // without one.
        m_hOwner = m_hOpenWindow;
        // Set even if no text follows, so closing after a bare EmptyClipboard hands an empty text
        // to the desktop.
        m_bTextChanged = true;
        ++m_dwSequence;
        return TRUE;
    }

    HANDLE Set(UINT nFormat, HANDLE hData)
    {
        // A null handle is refused, so a format cannot be announced now and rendered later.
        // Whenever the result is null, hData has not been taken over and still belongs to the
        // caller.
        if (nFormat == 0 || !hData || nFormat == CF_PALETTE || nFormat == CF_ENHMETAFILE)
            return nullptr;
        std::lock_guard lock(m_mutex);
        if (!IsOpenByCallerLocked())
            return nullptr;
        if (IsTextFormat(nFormat)) {
            // Copies made from the old text would be stale. If CF_TEXT was made from
            // CF_UNICODETEXT and the caller now sets CF_TEXT, the made entry goes first and a real
            // one is added, instead of the new data landing in an entry marked as made.
            DropMadeLocked();
            m_bTextChanged = true;
        }
        SClipFormat* pFormat = FindLocked(nFormat);
        if (pFormat) {
            // Setting the same handle again must not free it, since it stays in the list.
            if (pFormat->hData != hData)
                FreeData(*pFormat);
            pFormat->hData = hData;
        } else {
            m_aFormats.push_back(SClipFormat{nFormat, hData, false});
        }
        ++m_dwSequence;
        return hData;
    }

    HANDLE GetData(UINT nFormat)
    {
        // Must come before the lock, because ImportDesktopText takes m_mutex itself.
        if (IsTextFormat(nFormat))
            ImportDesktopText();
        std::lock_guard lock(m_mutex);
        if (!IsOpenByCallerLocked())
            return nullptr;
        // The handle remains the clipboard's: callers copy from it and must not free it.
        if (SClipFormat* pFormat = FindLocked(nFormat))
            return pFormat->hData;
        return MakeTextLocked(nFormat);
    }

    bool IsAvailable(UINT nFormat)
    {
        if (IsTextFormat(nFormat))
            ImportDesktopText();
        std::lock_guard lock(m_mutex);
        return nFormat != 0 && std::find(ListLocked().begin(), ListLocked().end(), nFormat) != ListLocked().end();
    }

    std::vector<UINT> List()
    {
        ImportDesktopText();
        std::lock_guard lock(m_mutex);
        return ListLocked();
    }

    bool IsOpenByCaller()
    {
        std::lock_guard lock(m_mutex);
        return IsOpenByCallerLocked();
    }

    HWND Owner()
    {
        // Copied out so that IsWindow runs without m_mutex held; an owner destroyed in the
        // meantime is reported as null.
        HWND hOwner;
        {
            std::lock_guard lock(m_mutex);
            hOwner = m_hOwner;
        }
        return IsWindow(hOwner) ? hOwner : nullptr;
    }

    HWND OpenWindow()
    {
        std::lock_guard lock(m_mutex);
        return m_hOpenWindow;
    }

    DWORD Sequence()
    {
        std::lock_guard lock(m_mutex);
        return m_dwSequence;
    }

private:
    // Being the opener is a matter of the thread alone; the window is not compared.
    bool IsOpenByCallerLocked() const { return m_dwOpenThread != 0 && m_dwOpenThread == GetCurrentThreadId(); }

    // The caller holds m_mutex; the pointer goes stale once m_aFormats grows or shrinks.
    SClipFormat* FindLocked(UINT nFormat)
    {
        auto it = std::find_if(m_aFormats.begin(), m_aFormats.end(),
                               [nFormat](const SClipFormat& f) { return f.nFormat == nFormat; });
        return it == m_aFormats.end() ? nullptr : &*it;
    }

    // The formats in the order they were set; a text format that can be made comes last.
    const std::vector<UINT>& ListLocked()
    {
        m_anList.clear();
        bool bText = false, bWide = false;
        // Made entries are skipped, so fetching the other text format does not alter the reported
        // list.
        for (const auto& format : m_aFormats) {
            if (format.bMade)
                continue;
            m_anList.push_back(format.nFormat);
            bText = bText || format.nFormat == CF_TEXT;
            bWide = bWide || format.nFormat == CF_UNICODETEXT;
        }
        // With exactly one real text format the other is offered too: CF_BITMAP, CF_TEXT is listed
        // as CF_BITMAP, CF_TEXT, CF_UNICODETEXT. With both or neither, nothing is added.
        if (bText != bWide)
            m_anList.push_back(bText ? CF_UNICODETEXT : CF_TEXT);
        return m_anList;
    }

    // The other text format made from the one present, kept until the clipboard changes.
    HANDLE MakeTextLocked(UINT nFormat)
    {
        if (!IsTextFormat(nFormat))
            return nullptr;
        // GetData comes here only when nFormat is not stored, so a source found here was really
        // set and is not itself a made copy.
        const SClipFormat* pSource = FindLocked(nFormat == CF_TEXT ? CF_UNICODETEXT : CF_TEXT);
        if (!pSource)
            return nullptr;
        const CWString strText = pSource->nFormat == CF_TEXT ? WideFromAnsiBlock(pSource->hData)
                                                             : WideFromBlock(pSource->hData);
        const HGLOBAL hMade = nFormat == CF_TEXT ? AnsiBlock(strText) : WideBlock(strText);
        // The push_back may move the entry pSource points to, so pSource must not be used after
        // it. The sequence number stays, as the content is the same in another form.
        if (hMade)
            m_aFormats.push_back(SClipFormat{nFormat, hMade, true});
        return hMade;
    }

    // The process's text, Unicode first.
    CWString TextLocked()
    {
        // A made Unicode entry was derived from CF_TEXT, so in that case the original is read
        // instead.
        if (const SClipFormat* pWide = FindLocked(CF_UNICODETEXT); pWide && !pWide->bMade)
            return WideFromBlock(pWide->hData);
        if (const SClipFormat* pAnsi = FindLocked(CF_TEXT))
            return WideFromAnsiBlock(pAnsi->hData);
        return CWString();
    }

    void DropMadeLocked()
    {
        // The partition keeps the set formats in the order ListLocked reports. Unlike remove_if,
        // it also leaves the entries at the tail intact, which matters because their handles are
        // freed next.
        auto itMade = std::stable_partition(m_aFormats.begin(), m_aFormats.end(),
                                            [](const SClipFormat& f) { return !f.bMade; });
        std::for_each(itMade, m_aFormats.end(), FreeData);
        m_aFormats.erase(itMade, m_aFormats.end());
    }

    void FreeAllLocked()
    {
        std::for_each(m_aFormats.begin(), m_aFormats.end(), FreeData);
        m_aFormats.clear();
    }

    // Text another program put on the desktop since we last saw it takes the clipboard
    // over (and an empty desktop empties it). Not while the opener has unsent changes.
    void ImportDesktopText()
    {
        CWString strDesktop;
        if (!CWindowManager::Get().Backend().GetDesktopClipboardText(strDesktop))
            return;
        std::lock_guard lock(m_mutex);
        // A desktop text already seen is passed over, so a bitmap or other format set here
        // survives repeated queries.
        if (m_bTextChanged || strDesktop == m_strDesktopText)
            return;
        m_strDesktopText = strDesktop;
        // When the text is the same, replacing it would needlessly throw away the other formats
        // and the owner.
        if (TextLocked() == strDesktop)
            return;
        // No text: another program holds something else, which we cannot read.
        const HGLOBAL hText = strDesktop.IsEmpty() ? nullptr : WideBlock(strDesktop);
        // A failed allocation leaves the present formats alone; only an empty desktop text may go
        // on without a block.
        if (!hText && !strDesktop.IsEmpty())
            return;
        FreeAllLocked();
        if (hText)
            m_aFormats.push_back(SClipFormat{CF_UNICODETEXT, hText, false});
        // The content now comes from outside, so no window here owns it, and the new sequence
        // number lets callers notice the change.
        m_hOwner = nullptr;
        ++m_dwSequence;
    }

    std::mutex m_mutex;
    // 0 while the clipboard is closed. The window cannot tell this, since it may be null while
    // open.
    DWORD m_dwOpenThread = 0;
    HWND m_hOpenWindow = nullptr;
    HWND m_hOwner = nullptr;
    // Rises with each empty, set and import, but not when a text format is made from the other.
    DWORD m_dwSequence = 1;
    std::vector<SClipFormat> m_aFormats;
    std::vector<UINT> m_anList;
    // Text set while open, to be handed to the desktop on close.
    bool m_bTextChanged = false;
    // The desktop's text as last handed to it or taken from it.
    CWString m_strDesktopText;
};

} // namespace

BOOL OpenClipboard(HWND hWndNewOwner)
{
    return CClipboard::Get().Open(hWndNewOwner);
}

BOOL CloseClipboard()
{
    return CClipboard::Get().Close();
}

BOOL EmptyClipboard()
{
    return CClipboard::Get().Empty();
}

HANDLE SetClipboardData(UINT nFormat, HANDLE hData)
{
    return CClipboard::Get().Set(nFormat, hData);
}

HANDLE GetClipboardData(UINT nFormat)
{
    return CClipboard::Get().GetData(nFormat);
}

BOOL IsClipboardFormatAvailable(UINT nFormat)
{
    return CClipboard::Get().IsAvailable(nFormat) ? TRUE : FALSE;
}

int CountClipboardFormats()
{
    return static_cast<int>(CClipboard::Get().List().size());
}

UINT EnumClipboardFormats(UINT nFormat)
{
    // Windows enumerates for the opener only.
    if (!CClipboard::Get().IsOpenByCaller())
        return 0;
    // With only CF_TEXT set, 0 gives CF_TEXT, CF_TEXT gives CF_UNICODETEXT and that gives 0. A
    // format not in the list also ends the enumeration.
    const std::vector<UINT> anFormats = CClipboard::Get().List();
    if (nFormat == 0)
        return anFormats.empty() ? 0 : anFormats.front();
    auto it = std::find(anFormats.begin(), anFormats.end(), nFormat);
    return it == anFormats.end() || it + 1 == anFormats.end() ? 0 : *(it + 1);
}

UINT RegisterClipboardFormatW(LPCWSTR pszFormat)
{
    if (!pszFormat || !*pszFormat)
        return 0;
    const CWString strName(pszFormat);
    // The names belong to the window manager and are guarded by CWaitLock, so the clipboard's own
    // mutex plays no part and the clipboard need not be open.
    CWaitLock lock;
    return CWindowManager::Get().AtomForNameLocked(strName, true);
}

int GetClipboardFormatNameW(UINT nFormat, LPWSTR pszFormatName, int cchMaxCount)
{
    // Only numbers in the registered range have a name to look up; a predefined format such as
    // CF_TEXT gives 0.
    if (!pszFormatName || cchMaxCount <= 0 || nFormat < kFirstRegisteredMessage || nFormat > kLastRegisteredMessage)
        return 0;
    CWString strName;
    {
        CWaitLock lock;
        strName = CWindowManager::Get().AtomNameLocked(static_cast<ATOM>(nFormat));
    }
    // One unit is kept for the terminator: a 10-unit name with a cchMaxCount of 8 is cut to 7
    // units, and 7 is returned.
    const int nCopy = std::min(strName.GetLength(), cchMaxCount - 1);
    std::copy_n(std::u16string_view(strName).data(), nCopy, pszFormatName);
    pszFormatName[nCopy] = u'\0';
    return nCopy;
}

HWND GetClipboardOwner()
{
    return CClipboard::Get().Owner();
}

HWND GetOpenClipboardWindow()
{
    return CClipboard::Get().OpenWindow();
}

DWORD GetClipboardSequenceNumber()
{
    return CClipboard::Get().Sequence();
}
