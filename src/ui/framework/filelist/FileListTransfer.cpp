/*
 * Packs a list of file keys into a flat byte block and reads it back, for drags through a data
 * object and for the clipboard. Both ways out share EncodeFileListTransfer, and both ways in reach
 * DecodeFileListTransfer through TransferReadBlock, so the layout lives in one pair of functions.
 * Paths are added as a second format when there are some, and the readers here ignore them.
 * GetFileListTransfers looks up the helper object that can take over this work.
 */
#include "ui/framework/filelist/FileListTransfer.h"

#include <cstring>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "platform/base/GlobalMemory.h"
#include "platform/shell/DragDropFiles.h"
#include "platform/window/Clipboard.h"

namespace {

// Version, source, library, mode, count, then the keys.
constexpr uint32_t kTransferVersion = 1;
constexpr size_t kTransferHeaderBytes = 4 + 8 + 8 + 4 + 4;

void TransferPut(std::vector<uint8_t>& aBytes, const void* pData, size_t nBytes)
{
    const auto* p = static_cast<const uint8_t*>(pData);
    aBytes.insert(aBytes.end(), p, p + nBytes);
}

// The clipboard wants movable memory, so the block is locked just for the copy. The caller owns
// the result; null means that allocating or locking failed.
HGLOBAL TransferBlock(const std::vector<uint8_t>& aBytes)
{
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, aBytes.size());
    void* p = hBlock ? GlobalLock(hBlock) : nullptr;
    if (!p) {
        if (hBlock)
            GlobalFree(hBlock);
        return nullptr;
    }
    std::memcpy(p, aBytes.data(), aBytes.size());
    GlobalUnlock(hBlock);
    return hBlock;
}

bool TransferReadBlock(HGLOBAL hBlock, SFileListTransfer& transfer)
{
    // GlobalSize may report more bytes than were asked for at allocation, so the decoder has to
    // accept spare bytes at the end.
    const size_t nBytes = GlobalSize(hBlock);
    const void* p = nBytes ? GlobalLock(hBlock) : nullptr;
    if (!p)
        return false;
    const bool bOk = DecodeFileListTransfer(static_cast<const uint8_t*>(p), nBytes, transfer);
    GlobalUnlock(hBlock);
    return bOk;
}

} // namespace

UINT GetFileListClipboardFormat()
{
    static const UINT s_nFormat = RegisterClipboardFormatW(u"Halvora File List");
    return s_nFormat;
}

// Fields are written in memory byte order without padding: version at 0, source at 4, library at
// 12, mode at 20, count at 24 and keys from 28, so three keys make 40 bytes. The decoder reads
// these fixed offsets, so a change here needs the same change there and a new version number.
std::vector<uint8_t> EncodeFileListTransfer(const SFileListTransfer& transfer)
{
    std::vector<uint8_t> aBytes;
    aBytes.reserve(kTransferHeaderBytes + transfer.m_anKeys.size() * 4);
    const uint32_t nVersion = kTransferVersion;
    const int32_t nMode = transfer.m_nMode;
    const uint32_t nCount = static_cast<uint32_t>(transfer.m_anKeys.size());
    TransferPut(aBytes, &nVersion, 4);
    TransferPut(aBytes, &transfer.m_nSourceList, 8);
    TransferPut(aBytes, &transfer.m_nLibrary, 8);
    TransferPut(aBytes, &nMode, 4);
    TransferPut(aBytes, &nCount, 4);
    TransferPut(aBytes, transfer.m_anKeys.data(), transfer.m_anKeys.size() * 4);
    return aBytes;
}

bool DecodeFileListTransfer(const uint8_t* pBytes, size_t nBytes, SFileListTransfer& transfer)
{
    if (!pBytes || nBytes < kTransferHeaderBytes)
        return false;
    uint32_t nVersion = 0;
    int32_t nMode = 0;
    uint32_t nCount = 0;
    std::memcpy(&nVersion, pBytes, 4);
    if (nVersion != kTransferVersion)
        return false;
    std::memcpy(&nCount, pBytes + 24, 4);
    // Dividing the remaining bytes avoids an overflow in count times 4, and the check comes before
    // the resize. A block of 40 bytes leaves 12 for keys, so a count of 3 passes and 4 is refused.
    if (nCount > (nBytes - kTransferHeaderBytes) / 4)
        return false;
    // The caller's transfer is assigned only after everything is read, so a refused block leaves
    // it untouched.
    SFileListTransfer result;
    std::memcpy(&result.m_nSourceList, pBytes + 4, 8);
    std::memcpy(&result.m_nLibrary, pBytes + 12, 8);
    std::memcpy(&nMode, pBytes + 20, 4);
    result.m_nMode = nMode;
    result.m_anKeys.resize(nCount);
    std::memcpy(result.m_anKeys.data(), pBytes + kTransferHeaderBytes, size_t(nCount) * 4);
    transfer = std::move(result);
    return true;
}

CComPtr<IDataObject> MakeFileListData(const SFileListTransfer& transfer, const std::vector<CWString>& aPaths)
{
    CComPtr<CTransferDataSource> spData = MakeRef<CTransferDataSource>();
    const std::vector<uint8_t> aBytes = EncodeFileListTransfer(transfer);
    spData->SetBytes(static_cast<CLIPFORMAT>(GetFileListClipboardFormat()), aBytes.data(), aBytes.size());
    if (!aPaths.empty())
        spData->SetFiles(aPaths);
    return CComPtr<IDataObject>::Share(spData.Get());
}

bool ReadFileListData(IDataObject* pData, SFileListTransfer& transfer)
{
    if (!pData)
        return false;
    FORMATETC format{static_cast<CLIPFORMAT>(GetFileListClipboardFormat()), nullptr, DVASPECT_CONTENT, -1,
                     TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (pData->GetData(&format, &medium) != S_OK)
        return false;
    const bool bOk = medium.tymed == TYMED_HGLOBAL && TransferReadBlock(medium.hGlobal, transfer);
    // The decoded keys are copies, so the medium can go whether or not decoding succeeded.
    ReleaseStgMedium(&medium);
    return bOk;
}

bool PutFileListOnClipboard(HWND hOwner, const SFileListTransfer& transfer, const std::vector<CWString>& aPaths)
{
    if (!OpenClipboard(hOwner))
        return false;
    // Emptying makes hOwner the clipboard's owner and has to come before any data is set.
    EmptyClipboard();
    bool bOk = false;
    if (HGLOBAL hBlock = TransferBlock(EncodeFileListTransfer(transfer))) {
        // On success the system owns the block and it must not be freed; after a failure it is
        // still ours.
        bOk = SetClipboardData(GetFileListClipboardFormat(), hBlock) != nullptr;
        if (!bOk)
            GlobalFree(hBlock);
    }
    // The paths are an extra: failing to place them does not change the result, which tells only
    // of the payload.
    if (HGLOBAL hDrop = aPaths.empty() ? nullptr : CreateDropFiles(aPaths)) {
        if (!SetClipboardData(CF_HDROP, hDrop))
            GlobalFree(hDrop);
    }
    CloseClipboard();
    return bOk;
}

bool ReadFileListFromClipboard(HWND hOwner, SFileListTransfer& transfer)
{
    if (!OpenClipboard(hOwner))
        return false;
    // The handle belongs to the clipboard: it is not freed here, and it must be read before
    // CloseClipboard.
    HANDLE hBlock = GetClipboardData(GetFileListClipboardFormat());
    const bool bOk = hBlock && TransferReadBlock(static_cast<HGLOBAL>(hBlock), transfer);
    CloseClipboard();
    return bOk;
}

IFileListTransfers* GetFileListTransfers()
{
    CHVToolsCore* pTools = GetToolsCore();
    // The cast also gives null when the clipboard tool is null or does not implement the
    // interface.
    return pTools ? dynamic_cast<IFileListTransfers*>(pTools->GetClipboard()) : nullptr;
}
