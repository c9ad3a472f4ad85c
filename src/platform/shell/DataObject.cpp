/*
 * Stores transfer data as a list of clipboard formats, each owning one global memory block, and
 * serves it through IDataObject. The setters all end in SetGlobal, which keeps one entry per
 * format. Reads go through CheckFormat, and GetData then duplicates the stored block, so receivers
 * never hold the object's own handle. Change notices are refused.
 */
#include "platform/shell/DataObject.h"

#include <cstring>
#include <memory>

#include "core/Encoding.h"
#include "platform/com/ComEnum.h"
#include "platform/shell/DragDropFiles.h"
#include "platform/window/Clipboard.h"

namespace {

// A plain member copy is enough here because MakeFormatEtc leaves ptd null, so an element owns no
// memory.
struct SFormatEtcCopy {
    using TOut = FORMATETC;
    static FORMATETC Copy(const FORMATETC& format) { return format; }
};

HGLOBAL GlobalFromBytes(const void* pData, size_t nBytes)
{
    HGLOBAL hGlobal = GlobalAlloc(GMEM_MOVEABLE, nBytes);
    if (!hGlobal)
        return nullptr;
    // An empty block is left unlocked and uncopied, so pData may be null when nBytes is 0.
    if (nBytes) {
        void* p = GlobalLock(hGlobal);
        if (!p) {
            GlobalFree(hGlobal);
            return nullptr;
        }
        std::memcpy(p, pData, nBytes);
        GlobalUnlock(hGlobal);
    }
    return hGlobal;
}

} // namespace

void ReleaseStgMedium(STGMEDIUM* pmedium)
{
    if (!pmedium)
        return;
    // An owner in pUnkForRelease takes precedence, as the block is then its to free. Clearing the
    // medium afterwards makes a second call do nothing.
    if (pmedium->pUnkForRelease)
        pmedium->pUnkForRelease->Release();
    else if (pmedium->tymed == TYMED_HGLOBAL && pmedium->hGlobal)
        GlobalFree(pmedium->hGlobal);
    *pmedium = STGMEDIUM{};
}

HGLOBAL DuplicateGlobal(HGLOBAL hGlobal)
{
    const void* p = GlobalLock(hGlobal);
    const size_t nBytes = GlobalSize(hGlobal);
    if (!p && nBytes)
        return nullptr;
    HGLOBAL hCopy = GlobalFromBytes(p, nBytes);
    if (p)
        GlobalUnlock(hGlobal);
    return hCopy;
}

FORMATETC MakeFormatEtc(CLIPFORMAT cfFormat)
{
    // The lindex of -1 asks for the whole content rather than one page or piece.
    return FORMATETC{cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// ---- CTransferDataSource

CTransferDataSource::~CTransferDataSource()
{
    for (const auto& format : m_aFormats)
        GlobalFree(format.hGlobal);
}

bool CTransferDataSource::SetGlobal(CLIPFORMAT cfFormat, HGLOBAL hGlobal)
{
    if (!hGlobal)
        return false;
    // Replacing a block keeps the entry's position, so the enumeration order does not change. The
    // old block is freed here, so its handle must not be used afterwards.
    for (auto& format : m_aFormats) {
        if (format.cfFormat == cfFormat) {
            GlobalFree(format.hGlobal);
            format.hGlobal = hGlobal;
            return true;
        }
    }
    m_aFormats.push_back(SFormat{cfFormat, hGlobal});
    return true;
}

bool CTransferDataSource::SetBytes(CLIPFORMAT cfFormat, const void* pData, size_t nBytes)
{
    // A failed allocation arrives in SetGlobal as null and comes back as false, leaving the list
    // as it was.
    return SetGlobal(cfFormat, GlobalFromBytes(pData, nBytes));
}

bool CTransferDataSource::SetText(const CWString& strText)
{
    // The terminating null is counted too: "abc" takes (3 + 1) * 2 = 8 bytes.
    const size_t nBytes = (static_cast<size_t>(strText.GetLength()) + 1) * sizeof(char16_t);
    if (!SetBytes(CF_UNICODETEXT, strText.GetString(), nBytes))
        return false;
    // CF_TEXT is an extra: once the Unicode text is stored, the call succeeds whatever happens
    // here.
    CResult<std::string> ansi = WideToAnsi(strText.View());
    if (ansi)
        SetBytes(CF_TEXT, ansi.Value().c_str(), ansi.Value().size() + 1);
    return true;
}

bool CTransferDataSource::SetFiles(const std::vector<CWString>& aPaths, POINT pt, bool bNonClient)
{
    return SetGlobal(CF_HDROP, CreateDropFiles(aPaths, pt, bNonClient));
}

// The pointer given through ppFormat points into m_aFormats, so it holds only until the list
// changes.
HRESULT CTransferDataSource::CheckFormat(const FORMATETC* pformatetc, const SFormat** ppFormat) const
{
    if (!pformatetc)
        return E_INVALIDARG;
    if (pformatetc->dwAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    for (const auto& format : m_aFormats) {
        if (format.cfFormat != pformatetc->cfFormat)
            continue;
        // tymed is a bit mask: a request for 5 (HGLOBAL or ISTREAM) passes, while 4 (ISTREAM
        // alone) fails. No later entry needs trying, since a format occurs only once.
        if (!(pformatetc->tymed & TYMED_HGLOBAL))
            return DV_E_TYMED;
        if (ppFormat)
            *ppFormat = &format;
        return S_OK;
    }
    return DV_E_FORMATETC;
}

HRESULT CTransferDataSource::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium)
{
    if (!pmedium)
        return E_INVALIDARG;
    *pmedium = STGMEDIUM{};
    const SFormat* pFormat = nullptr;
    const HRESULT hr = CheckFormat(pformatetcIn, &pFormat);
    if (FAILED(hr))
        return hr;
    HGLOBAL hCopy = DuplicateGlobal(pFormat->hGlobal);
    if (!hCopy)
        return E_OUTOFMEMORY;
    pmedium->tymed = TYMED_HGLOBAL;
    pmedium->hGlobal = hCopy;
    return S_OK;
}

HRESULT CTransferDataSource::GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium)
{
    (void)pformatetc;
    (void)pmedium;
    return E_NOTIMPL;
}

HRESULT CTransferDataSource::QueryGetData(FORMATETC* pformatetc)
{
    return CheckFormat(pformatetc, nullptr);
}

HRESULT CTransferDataSource::GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut)
{
    if (!pformatectIn || !pformatetcOut)
        return E_INVALIDARG;
    *pformatetcOut = *pformatectIn;
    pformatetcOut->ptd = nullptr;
    // This is a success code, so FAILED does not catch it; the output is filled in as well.
    return DATA_S_SAMEFORMATETC;
}

HRESULT CTransferDataSource::SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease)
{
    if (!pformatetc || !pmedium)
        return E_INVALIDARG;
    if (pmedium->tymed != TYMED_HGLOBAL || !(pformatetc->tymed & TYMED_HGLOBAL))
        return DV_E_TYMED;
    if (pformatetc->dwAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    HGLOBAL hGlobal = pmedium->hGlobal;
    // The handle can be taken over only when no pUnkForRelease owns it. Nulling it in the medium
    // keeps a later ReleaseStgMedium by the caller from freeing the stored block.
    if (fRelease && !pmedium->pUnkForRelease) {
        // The block is ours now.
        pmedium->hGlobal = nullptr;
    } else {
        hGlobal = DuplicateGlobal(pmedium->hGlobal);
        if (!hGlobal)
            return E_OUTOFMEMORY;
        // The release must follow the copy, since it may free the source. If the copy fails, the
        // medium stays with the caller untouched.
        if (fRelease)
            ReleaseStgMedium(pmedium);
    }
    return SetGlobal(pformatetc->cfFormat, hGlobal) ? S_OK : E_INVALIDARG;
}

HRESULT CTransferDataSource::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc)
{
    if (!ppenumFormatEtc)
        return E_INVALIDARG;
    *ppenumFormatEtc = nullptr;
    if (dwDirection != DATADIR_GET)
        return E_NOTIMPL;
    // The enumerator gets its own list of formats, so a later SetData does not alter an
    // enumeration under way.
    auto spFormats = std::make_shared<std::vector<FORMATETC>>();
    for (const auto& format : m_aFormats)
        spFormats->push_back(MakeFormatEtc(format.cfFormat));
    *ppenumFormatEtc = new CComEnum<IEnumFORMATETC, FORMATETC, SFormatEtcCopy>(std::move(spFormats));
    return S_OK;
}

HRESULT CTransferDataSource::DAdvise(FORMATETC* pformatetc, DWORD advf, IUnknown* pAdvSink, DWORD* pdwConnection)
{
    (void)pformatetc;
    (void)advf;
    (void)pAdvSink;
    // The connection is zeroed so that the caller is not left with a stale number after the
    // refusal.
    if (pdwConnection)
        *pdwConnection = 0;
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CTransferDataSource::DUnadvise(DWORD dwConnection)
{
    (void)dwConnection;
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT CTransferDataSource::EnumDAdvise(IUnknown** ppenumAdvise)
{
    if (ppenumAdvise)
        *ppenumAdvise = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}
