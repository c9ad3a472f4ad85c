/*
 * Builds and reads the memory block that carries dropped file paths. Reading goes in three steps:
 * CDropFilesLock pins the block and checks its header, DropFileSpans finds where each path lies,
 * and DropFilePath turns one span into a string. DragQueryFileW keeps the spans of one block per
 * thread, so that asking for the files one by one scans the block once; DragFinish drops them as
 * it frees the block.
 */
#include "platform/shell/DragDropFiles.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "core/Encoding.h"
#include "platform/window/Window.h"

namespace {

// A locked block, unlocked when done.
class CDropFilesLock {
public:
    explicit CDropFilesLock(HGLOBAL h) : m_h(h), m_p(static_cast<const BYTE*>(GlobalLock(h))), m_n(GlobalSize(h)) {}
    ~CDropFilesLock()
    {
        if (m_p)
            GlobalUnlock(m_h);
    }
    CDropFilesLock(const CDropFilesLock&) = delete;
    CDropFilesLock& operator=(const CDropFilesLock&) = delete;

    // The header, or null when the block cannot be a file drop.
    const DROPFILES* Header() const
    {
        // Size before content: a block shorter than the header must not be read through it.
        if (!m_p || m_n < sizeof(DROPFILES))
            return nullptr;
        const auto* pHeader = reinterpret_cast<const DROPFILES*>(m_p);
        // pFiles may equal the block size, which reads as a valid drop with no paths.
        return pHeader->pFiles >= sizeof(DROPFILES) && pHeader->pFiles <= m_n ? pHeader : nullptr;
    }
    const BYTE* Bytes() const { return m_p; }
    size_t Size() const { return m_n; }

private:
    HGLOBAL m_h;
    const BYTE* m_p;
    size_t m_n;
};

// Where each path lies: start and length in characters (units for wide blocks, bytes else).
struct SDropFileSpan {
    size_t nStart;
    size_t nLength;
};

// The spans of every path in a block; a path that runs off the end is not counted.
std::vector<SDropFileSpan> DropFileSpans(const CDropFilesLock& block)
{
    std::vector<SDropFileSpan> aSpans;
    const DROPFILES* pHeader = block.Header();
    if (!pHeader)
        return aSpans;
    // Rounds down, so an odd last byte of a wide block is ignored.
    const size_t nCharSize = pHeader->fWide ? 2 : 1;
    const size_t nChars = (block.Size() - pHeader->pFiles) / nCharSize;
    const BYTE* pBase = block.Bytes() + pHeader->pFiles;
    auto charAt = [&](size_t i) -> char16_t {
        if (nCharSize == 1)
            return pBase[i];
        char16_t ch;
        // Copied by bytes since pFiles may be odd, which would leave the units unaligned.
        std::memcpy(&ch, pBase + i * 2, 2);
        return ch;
    };
    size_t i = 0;
    while (i < nChars) {
        size_t nEnd = i;
        while (nEnd < nChars && charAt(nEnd) != 0)
            ++nEnd;
        // An empty path is the end of the list, and a path without its zero is left out. Units a 0
        // b c 0 0 give the spans {0, 1} and {2, 2}, then stop at 5.
        if (nEnd == i || nEnd == nChars)
            break;
        aSpans.push_back(SDropFileSpan{i, nEnd - i});
        i = nEnd + 1;
    }
    return aSpans;
}

// The caller must have seen a non-null Header() and pass a span of this same block: neither is
// checked again here.
CWString DropFilePath(const CDropFilesLock& block, const SDropFileSpan& span)
{
    const DROPFILES* pHeader = block.Header();
    const BYTE* pBase = block.Bytes() + pHeader->pFiles;
    if (!pHeader->fWide)
        return AnsiToWide(std::string_view(reinterpret_cast<const char*>(pBase) + span.nStart, span.nLength));
    CWString strPath;
    char16_t* pUnits = strPath.GetBuffer(static_cast<int>(span.nLength));
    std::memcpy(pUnits, pBase + span.nStart * 2, span.nLength * 2);
    strPath.ReleaseBuffer(static_cast<int>(span.nLength));
    return strPath;
}

// Asking for each file in turn would walk the block again every time: the spans of the
// block last asked about are kept for its next question (the block's handle and size must
// match; DragFinish forgets them).
struct SDropFilesCache {
    HGLOBAL hDrop = nullptr;
    size_t nSize = 0;
    std::vector<SDropFileSpan> aSpans;
};
thread_local SDropFilesCache t_dropFilesCache;

const std::vector<SDropFileSpan>& CachedDropFileSpans(HDROP hDrop, const CDropFilesLock& block)
{
    SDropFilesCache& cache = t_dropFilesCache;
    if (cache.hDrop != hDrop || cache.nSize != block.Size()) {
        cache.aSpans = DropFileSpans(block);
        cache.hDrop = hDrop;
        cache.nSize = block.Size();
    }
    // The reference is good until this thread asks about another block or finishes this one.
    return cache.aSpans;
}

} // namespace

HGLOBAL CreateDropFiles(const std::vector<CWString>& aPaths, POINT pt, bool bNonClient)
{
    // One unit for the zero that closes the list. Paths of 2 and 3 units need 1 + 3 + 4 = 8 units,
    // so 20 + 16 = 36 bytes.
    size_t nUnits = 1;
    for (const auto& strPath : aPaths) {
        // An empty path would read back as the end of the list and hide those after it.
        if (strPath.IsEmpty())
            return nullptr;
        nUnits += static_cast<size_t>(strPath.GetLength()) + 1;
    }
    HGLOBAL hDrop = GlobalAlloc(GHND, sizeof(DROPFILES) + nUnits * sizeof(char16_t));
    auto* pBytes = static_cast<BYTE*>(GlobalLock(hDrop));
    if (!pBytes) {
        GlobalFree(hDrop);
        return nullptr;
    }
    const DROPFILES header = {sizeof(DROPFILES), pt, bNonClient ? TRUE : FALSE, TRUE};
    std::memcpy(pBytes, &header, sizeof(header));
    BYTE* pOut = pBytes + sizeof(DROPFILES);
    for (const auto& strPath : aPaths) {
        const size_t nBytes = static_cast<size_t>(strPath.GetLength()) * sizeof(char16_t);
        std::memcpy(pOut, strPath.GetString(), nBytes);
        pOut += nBytes + sizeof(char16_t); // the zero comes from GHND
    }
    GlobalUnlock(hDrop);
    return hDrop;
}

bool ReadDropFiles(HGLOBAL hDrop, std::vector<CWString>& aPaths)
{
    aPaths.clear();
    const CDropFilesLock block(hDrop);
    if (!block.Header())
        return false;
    for (const auto& span : DropFileSpans(block))
        aPaths.push_back(DropFilePath(block, span));
    return true;
}

UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    const CDropFilesLock block(hDrop);
    if (!block.Header())
        return 0;
    const std::vector<SDropFileSpan>& aSpans = CachedDropFileSpans(hDrop, block);
    if (iFile == 0xFFFFFFFFu)
        return static_cast<UINT>(aSpans.size());
    if (iFile >= aSpans.size())
        return 0;
    const CWString strPath = DropFilePath(block, aSpans[iFile]);
    const UINT nLength = static_cast<UINT>(strPath.GetLength());
    if (!lpszFile)
        return nLength;
    // Must come before cch - 1, which would wrap round to a huge count.
    if (cch == 0)
        return 0;
    const UINT nCopy = std::min(nLength, cch - 1);
    std::memcpy(lpszFile, strPath.GetString(), nCopy * sizeof(WCHAR));
    lpszFile[nCopy] = 0;
    return nCopy;
}

BOOL DragQueryPoint(HDROP hDrop, POINT* ppt)
{
    const CDropFilesLock block(hDrop);
    const DROPFILES* pHeader = block.Header();
    if (!pHeader || !ppt)
        return FALSE;
    *ppt = pHeader->pt;
    // *ppt is filled in for a non-client drop as well; only the result differs.
    return pHeader->fNC ? FALSE : TRUE;
}

void DragFinish(HDROP hDrop)
{
    // A later block may get the same handle value and size; spans left in the cache would then be
    // taken for its own.
    if (t_dropFilesCache.hDrop == hDrop)
        t_dropFilesCache = SDropFilesCache{};
    GlobalFree(hDrop);
}

void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    if (!IsWindow(hWnd))
        return;
    const LONG_PTR nExStyle = GetWindowLongPtrW(hWnd, GWL_EXSTYLE);
    const LONG_PTR nNew = fAccept ? (nExStyle | WS_EX_ACCEPTFILES)
                                  : (nExStyle & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES));
    // A window that already has the wanted style is left alone.
    if (nNew != nExStyle)
        SetWindowLongPtrW(hWnd, GWL_EXSTYLE, nNew);
}
