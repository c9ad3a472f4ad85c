#pragma once
// Data objects: what a drag (or the clipboard) carries, as formats that each hold a global
// memory block (TYMED_HGLOBAL). GetData hands out a copy the receiver frees with
// ReleaseStgMedium; SetData with fRelease takes the block over, otherwise it copies.
// CTransferDataSource, the data object of drags, drops from the desktop and file list
// transfers, holds its formats in the order they were first set, which is the order
// EnumFormatEtc lists them; SetData takes any format it does not hold yet.
// Thread: a data object is used on the thread that made it (drags run on the UI thread).

#include <vector>

#include "core/WString.h"
#include "platform/base/GlobalMemory.h"
#include "platform/com/ComObject.h"

typedef WORD CLIPFORMAT;

inline constexpr DWORD TYMED_NULL = 0;
inline constexpr DWORD TYMED_HGLOBAL = 1;
inline constexpr DWORD TYMED_FILE = 2;
inline constexpr DWORD TYMED_ISTREAM = 4;
inline constexpr DWORD TYMED_ISTORAGE = 8;
inline constexpr DWORD TYMED_GDI = 16;
inline constexpr DWORD TYMED_MFPICT = 32;
inline constexpr DWORD TYMED_ENHMF = 64;

inline constexpr DWORD DATADIR_GET = 1;
inline constexpr DWORD DATADIR_SET = 2;

inline constexpr HRESULT DV_E_FORMATETC = MakeComError(0x80040064u);
inline constexpr HRESULT DV_E_LINDEX = MakeComError(0x80040068u);
inline constexpr HRESULT DV_E_TYMED = MakeComError(0x80040069u);
inline constexpr HRESULT DV_E_DVASPECT = MakeComError(0x8004006Bu);
inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = MakeComError(0x80040003u);
inline constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;

// Target devices are not used: ptd is always null.
struct DVTARGETDEVICE;

struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

struct STGMEDIUM {
    DWORD tymed;
    union {
        HBITMAP hBitmap;
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        void* pstm;
    };
    // When set, releasing the medium releases this instead of freeing the block.
    IUnknown* pUnkForRelease;
};

inline constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IEnumFORMATETC : IUnknown {
    static constexpr const IID& kIid = IID_IEnumFORMATETC;
    using TBase = IUnknown;

    virtual HRESULT Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** ppEnum) = 0;
};

struct IDataObject : IUnknown {
    static constexpr const IID& kIid = IID_IDataObject;
    using TBase = IUnknown;

    virtual HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* pformatetc) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) = 0;
    virtual HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) = 0;
    virtual HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
    // Data change notices are not offered (OLE_E_ADVISENOTSUPPORTED); the sinks are IUnknown.
    virtual HRESULT DAdvise(FORMATETC* pformatetc, DWORD advf, IUnknown* pAdvSink, DWORD* pdwConnection) = 0;
    virtual HRESULT DUnadvise(DWORD dwConnection) = 0;
    virtual HRESULT EnumDAdvise(IUnknown** ppenumAdvise) = 0;
};

// Frees the medium's block (or releases pUnkForRelease) and empties it.
void ReleaseStgMedium(STGMEDIUM* pmedium);
// A copy of a block (null for a bad handle or when memory is short).
[[nodiscard]] HGLOBAL DuplicateGlobal(HGLOBAL hGlobal);
// The FORMATETC callers use for a format held in global memory.
FORMATETC MakeFormatEtc(CLIPFORMAT cfFormat);

class CTransferDataSource final : public CComObject<IDataObject> {
public:
    // Takes the block over (it is freed with the object); false for a null block.
    bool SetGlobal(CLIPFORMAT cfFormat, HGLOBAL hGlobal);
    bool SetBytes(CLIPFORMAT cfFormat, const void* pData, size_t nBytes);
    // CF_UNICODETEXT, and CF_TEXT (Windows-1252) where the text converts.
    bool SetText(const CWString& strText);
    // CF_HDROP with the paths (see DragDropFiles.h).
    bool SetFiles(const std::vector<CWString>& aPaths, POINT pt = {0, 0}, bool bNonClient = false);

    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT QueryGetData(FORMATETC* pformatetc) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
    HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT DAdvise(FORMATETC* pformatetc, DWORD advf, IUnknown* pAdvSink, DWORD* pdwConnection) override;
    HRESULT DUnadvise(DWORD dwConnection) override;
    HRESULT EnumDAdvise(IUnknown** ppenumAdvise) override;

private:
    ~CTransferDataSource() override;

    struct SFormat {
        CLIPFORMAT cfFormat;
        HGLOBAL hGlobal;
    };
    HRESULT CheckFormat(const FORMATETC* pformatetc, const SFormat** ppFormat) const;

    std::vector<SFormat> m_aFormats;
};
