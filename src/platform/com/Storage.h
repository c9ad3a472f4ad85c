#pragma once
// Structured storage as far as embedded objects use it: byte streams, a storage of named
// streams, and the byte array a storage keeps its contents in. CreateILockBytesOnHGlobal
// makes a byte array in memory and StgCreateDocfileOnILockBytes a new storage over it; a
// storage's streams reach the byte array when it is committed, and Revert returns to the
// last commit.
// Thread: one object is used by one thread at a time.

#include "platform/com/ComObject.h"

inline constexpr DWORD STGM_READ = 0x0;
inline constexpr DWORD STGM_WRITE = 0x1;
inline constexpr DWORD STGM_READWRITE = 0x2;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x10;
inline constexpr DWORD STGM_CREATE = 0x1000;

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

inline constexpr HRESULT STG_E_INVALIDFUNCTION = MakeComError(0x80030001u);
inline constexpr HRESULT STG_E_FILENOTFOUND = MakeComError(0x80030002u);
inline constexpr HRESULT STG_E_ACCESSDENIED = MakeComError(0x80030005u);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = MakeComError(0x80030050u);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = MakeComError(0x80030057u);
inline constexpr HRESULT STG_E_INVALIDNAME = MakeComError(0x800300FCu);

inline constexpr IID IID_ILockBytes = {0x0000000A, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IStorage = {0x0000000B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IStream : IUnknown {
    static constexpr const IID& kIid = IID_IStream;
    using TBase = IUnknown;

    // S_FALSE when fewer bytes than asked were left.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    // STG_E_INVALIDFUNCTION for a position before the start or an unknown origin.
    virtual HRESULT Seek(LONGLONG nMove, DWORD dwOrigin, ULONGLONG* pnNewPosition) = 0;
    virtual HRESULT SetSize(ULONGLONG nNewSize) = 0;
};

struct ILockBytes : IUnknown {
    static constexpr const IID& kIid = IID_ILockBytes;
    using TBase = IUnknown;

    virtual HRESULT ReadAt(ULONGLONG nOffset, void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT WriteAt(ULONGLONG nOffset, const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT SetSize(ULONGLONG nNewSize) = 0;
    virtual HRESULT GetSize(ULONGLONG* pnSize) = 0;
};

struct IStorage : IUnknown {
    static constexpr const IID& kIid = IID_IStorage;
    using TBase = IUnknown;

    // STG_E_FILEALREADYEXISTS without STGM_CREATE when the name is taken.
    virtual HRESULT CreateStream(LPCOLESTR pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                                 IStream** ppstm) = 0;
    // STG_E_FILENOTFOUND for an unknown name.
    virtual HRESULT OpenStream(LPCOLESTR pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                               IStream** ppstm) = 0;
    virtual HRESULT DestroyElement(LPCOLESTR pwcsName) = 0;
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT Revert() = 0;
};

// A byte array in memory. Only a new one (hGlobal null) is made; E_INVALIDARG otherwise.
HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt);
// A new, empty storage over the byte array (which it empties); STGM_CREATE and write access
// are required (STG_E_INVALIDFUNCTION otherwise).
HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
