/*
 * Puts a text on the Windows clipboard as CF_UNICODETEXT and reads one back, opening the clipboard
 * for each call and closing it on each path that opened it. Neither call tells why it failed: a
 * put answers false, a get an empty text.
 */
#include "ui/framework/controls/EditClipboard.h"

#include <cstring>

#include "platform/base/GlobalMemory.h"
#include "platform/window/Clipboard.h"

namespace {

// The clipboard refuses texts over 2 MB.
constexpr size_t kEditClipboardMaxBytes = 2u * 1024u * 1024u;

} // namespace

bool PutEditTextOnClipboard(HWND hOwner, const CWString& strText)
{
    // The size counts the closing zero. It is checked before EmptyClipboard, so a text that is too
    // long leaves the clipboard's content as it was.
    const size_t nBytes = (static_cast<size_t>(strText.GetLength()) + 1) * sizeof(char16_t);
    if (nBytes > kEditClipboardMaxBytes || !OpenClipboard(hOwner))
        return false;
    EmptyClipboard();
    bool bDone = false;
    if (HGLOBAL hData = GlobalAlloc(GMEM_MOVEABLE, nBytes)) {
        if (void* pData = GlobalLock(hData)) {
            std::memcpy(pData, strText.GetString(), nBytes - sizeof(char16_t));
            static_cast<char16_t*>(pData)[strText.GetLength()] = 0;
            GlobalUnlock(hData);
            bDone = SetClipboardData(CF_UNICODETEXT, hData) != nullptr;
        }
        // SetClipboardData takes over the block when it succeeds, so the block is freed here just
        // when that hand-over did not happen.
        if (!bDone)
            GlobalFree(hData);
    }
    CloseClipboard();
    return bDone;
}

CWString GetEditTextFromClipboard(HWND hOwner)
{
    if (!OpenClipboard(hOwner))
        return CWString();
    CWString strText;
    if (auto hData = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT))) {
        const size_t nUnits = GlobalSize(hData) / sizeof(char16_t);
        if (const auto* pUnits = static_cast<const char16_t*>(GlobalLock(hData))) {
            // The text ends at the first zero or at the end of the block, whichever comes first.
            size_t n = 0;
            while (n < nUnits && pUnits[n])
                ++n;
            strText = CWString(pUnits, static_cast<int>(n));
            GlobalUnlock(hData);
        }
    } else if (auto hAnsi = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
        const size_t nBytes = GlobalSize(hAnsi);
        if (const auto* pBytes = static_cast<const char*>(GlobalLock(hAnsi))) {
            strText = CWString::FromAnsi(std::string_view(pBytes, strnlen(pBytes, nBytes)));
            GlobalUnlock(hAnsi);
        }
    }
    CloseClipboard();
    return strText;
}
