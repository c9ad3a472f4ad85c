/*
 * Implements structured storage in memory: named streams over byte vectors, saved as one image
 * into a lock-bytes object. A caller makes the byte array, creates a storage on it, and opens
 * streams whose writes change the storage's live data at once. The byte array sees none of this
 * until Commit serialises all streams into it. Revert goes back to a snapshot kept by the last
 * Commit and does not read the byte array. Nothing here takes a lock, so callers must not use the
 * same objects from several threads at once.
 */
#include "platform/com/Storage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using CStorageBytes = std::vector<BYTE>;

class CMemoryLockBytes final : public CComObject<ILockBytes> {
public:
    HRESULT ReadAt(ULONGLONG nOffset, void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPARAMETER;
        // The end is compared first because the unsigned subtraction would wrap for an offset
        // beyond it. With 10 bytes stored, reading 4 at offset 8 gives 2, and reading at 10 gives
        // 0. A short read is still S_OK, so callers must look at pcbRead.
        const ULONG nRead = nOffset >= m_aBytes.size()
                                ? 0
                                : static_cast<ULONG>(std::min<ULONGLONG>(cb, m_aBytes.size() - nOffset));
        if (nRead)
            std::memcpy(pv, m_aBytes.data() + nOffset, nRead);
        if (pcbRead)
            *pcbRead = nRead;
        return S_OK;
    }
    HRESULT WriteAt(ULONGLONG nOffset, const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPARAMETER;
        // Writing beyond the end grows the array, and resize fills any gap with zeros. Data after
        // the written range is kept.
        if (nOffset + cb > m_aBytes.size())
            m_aBytes.resize(nOffset + cb);
        if (cb)
            std::memcpy(m_aBytes.data() + nOffset, pv, cb);
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Flush() override { return S_OK; }
    HRESULT SetSize(ULONGLONG nNewSize) override
    {
        m_aBytes.resize(nNewSize);
        return S_OK;
    }
    HRESULT GetSize(ULONGLONG* pnSize) override
    {
        if (!pnSize)
            return STG_E_INVALIDPARAMETER;
        *pnSize = m_aBytes.size();
        return S_OK;
    }

private:
    CStorageBytes m_aBytes;
};

// A position over bytes shared with the storage. Streams opened on the same name see each other's
// writes but move independently, and the shared pointer keeps the bytes alive after the storage
// drops them.
class CMemoryStream final : public CComObject<IStream> {
public:
    explicit CMemoryStream(std::shared_ptr<CStorageBytes> spBytes) : m_spBytes(std::move(spBytes)) {}

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPARAMETER;
        const CStorageBytes& aBytes = *m_spBytes;
        const ULONG nRead = m_nPos >= aBytes.size()
                                ? 0
                                : static_cast<ULONG>(std::min<ULONGLONG>(cb, aBytes.size() - m_nPos));
        if (nRead)
            std::memcpy(pv, aBytes.data() + m_nPos, nRead);
        m_nPos += nRead;
        if (pcbRead)
            *pcbRead = nRead;
        // Unlike ReadAt above, a short read is reported as S_FALSE, with the bytes that were
        // available already copied and the position moved past them.
        return nRead == cb ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (!pv && cb)
            return STG_E_INVALIDPARAMETER;
        CStorageBytes& aBytes = *m_spBytes;
        // The position may lie beyond the end after a Seek or a shrinking SetSize; the gap is then
        // filled with zeros.
        if (m_nPos + cb > aBytes.size())
            aBytes.resize(m_nPos + cb);
        if (cb)
            std::memcpy(aBytes.data() + m_nPos, pv, cb);
        m_nPos += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    HRESULT Seek(LONGLONG nMove, DWORD dwOrigin, ULONGLONG* pnNewPosition) override
    {
        LONGLONG nBase = 0;
        if (dwOrigin == STREAM_SEEK_CUR)
            nBase = static_cast<LONGLONG>(m_nPos);
        else if (dwOrigin == STREAM_SEEK_END)
            nBase = static_cast<LONGLONG>(m_spBytes->size());
        else if (dwOrigin != STREAM_SEEK_SET)
            return STG_E_INVALIDFUNCTION;
        // With 10 bytes, moving -4 from the end gives 6, while -11 is refused and leaves the
        // position alone. There is no upper check against the size, so seeking past the end is
        // allowed.
        if (nBase + nMove < 0)
            return STG_E_INVALIDFUNCTION;
        m_nPos = static_cast<ULONGLONG>(nBase + nMove);
        if (pnNewPosition)
            *pnNewPosition = m_nPos;
        return S_OK;
    }
    HRESULT SetSize(ULONGLONG nNewSize) override
    {
        // The position is not adjusted; after shrinking below it, reads return 0 bytes until the
        // caller seeks back.
        m_spBytes->resize(nNewSize);
        return S_OK;
    }

private:
    std::shared_ptr<CStorageBytes> m_spBytes;
    ULONGLONG m_nPos = 0;
};

class CMemoryStorage final : public CComObject<IStorage> {
public:
    explicit CMemoryStorage(CComPtr<ILockBytes> spBytes) : m_spBytes(std::move(spBytes)) {}

    HRESULT CreateStream(LPCOLESTR pwcsName, DWORD grfMode, DWORD, DWORD, IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPARAMETER;
        *ppstm = nullptr;
        if (!pwcsName || !*pwcsName)
            return STG_E_INVALIDNAME;
        const std::u16string strName(pwcsName);
        if (m_mapStreams.count(strName) && !(grfMode & STGM_CREATE))
            return STG_E_FILEALREADYEXISTS;
        // Replacing a stream gives the name a new vector instead of emptying the old one. Streams
        // still open on the old data keep working, but what they write no longer reaches a Commit.
        auto spData = std::make_shared<CStorageBytes>();
        m_mapStreams[strName] = spData;
        *ppstm = new CMemoryStream(spData);
        return S_OK;
    }
    HRESULT OpenStream(LPCOLESTR pwcsName, void*, DWORD, DWORD, IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPARAMETER;
        *ppstm = nullptr;
        if (!pwcsName)
            return STG_E_INVALIDNAME;
        // Names are matched exactly, including case. The mode arguments are ignored, so each
        // opened stream can read and write.
        const auto it = m_mapStreams.find(pwcsName);
        if (it == m_mapStreams.end())
            return STG_E_FILENOTFOUND;
        *ppstm = new CMemoryStream(it->second);
        return S_OK;
    }
    HRESULT DestroyElement(LPCOLESTR pwcsName) override
    {
        if (!pwcsName)
            return STG_E_INVALIDNAME;
        // Removes just the name; open streams keep the detached bytes.
        return m_mapStreams.erase(pwcsName) ? S_OK : STG_E_FILENOTFOUND;
    }
    // The byte array holds "HVSTG1", then per stream (by name) the name's length in units,
    // the units, the data's length and the data, little-endian.
    HRESULT Commit(DWORD) override
    {
        // One stream "A" with 3 bytes of data gives 6 + 4 + 2 + 8 + 3 = 23 bytes. The map is
        // sorted by name, so the order of creation does not affect the image.
        CStorageBytes aOut = {'H', 'V', 'S', 'T', 'G', '1'};
        auto put = [&aOut](const void* pv, size_t cb) {
            const auto* p = static_cast<const BYTE*>(pv);
            aOut.insert(aOut.end(), p, p + cb);
        };
        m_mapCommitted.clear();
        for (const auto& [strName, spData] : m_mapStreams) {
            const auto nNameLength = static_cast<uint32_t>(strName.size());
            const auto nDataLength = static_cast<uint64_t>(spData->size());
            put(&nNameLength, sizeof(nNameLength));
            put(strName.data(), strName.size() * sizeof(char16_t));
            put(&nDataLength, sizeof(nDataLength));
            put(spData->data(), spData->size());
            // Copies the bytes rather than the pointer, since open streams go on changing the live
            // vector after the commit.
            m_mapCommitted[strName] = *spData;
        }
        // Sizing first cuts off the tail of a longer earlier image, which WriteAt alone would
        // leave behind.
        HRESULT hr = m_spBytes->SetSize(aOut.size());
        if (SUCCEEDED(hr))
            hr = m_spBytes->WriteAt(0, aOut.data(), static_cast<ULONG>(aOut.size()), nullptr);
        return SUCCEEDED(hr) ? m_spBytes->Flush() : hr;
    }
    HRESULT Revert() override
    {
        // The streams get new vectors, so those opened before the call stay on the old data and
        // must be opened again. Before the first Commit the snapshot is empty, and reverting
        // removes all streams.
        m_mapStreams.clear();
        for (const auto& [strName, aData] : m_mapCommitted)
            m_mapStreams[strName] = std::make_shared<CStorageBytes>(aData);
        return S_OK;
    }

private:
    CComPtr<ILockBytes> m_spBytes;
    std::map<std::u16string, std::shared_ptr<CStorageBytes>> m_mapStreams;
    std::map<std::u16string, CStorageBytes> m_mapCommitted;
};

} // namespace

HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL /*fDeleteOnRelease*/, ILockBytes** pplkbyt)
{
    if (!pplkbyt)
        return E_POINTER;
    *pplkbyt = nullptr;
    // Existing global memory cannot be adopted; a null handle is required and yields a new, empty
    // byte array.
    if (hGlobal)
        return E_INVALIDARG;
    *pplkbyt = new CMemoryLockBytes();
    return S_OK;
}

HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD /*reserved*/, IStorage** ppstgOpen)
{
    if (!ppstgOpen)
        return E_POINTER;
    *ppstgOpen = nullptr;
    if (!plkbyt)
        return STG_E_INVALIDPARAMETER;
    // Both a create flag and a writable mode are required, as the next step discards whatever the
    // byte array holds.
    if (!(grfMode & STGM_CREATE) || !(grfMode & (STGM_WRITE | STGM_READWRITE)))
        return STG_E_INVALIDFUNCTION;
    const HRESULT hr = plkbyt->SetSize(0);
    if (FAILED(hr))
        return hr;
    *ppstgOpen = new CMemoryStorage(CComPtr<ILockBytes>::Share(plkbyt));
    return S_OK;
}
