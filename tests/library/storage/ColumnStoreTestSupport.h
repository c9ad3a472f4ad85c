#pragma once
// Helpers of the column-store tests: a byte builder for hand-made store files and a fixture
// with the common fields, a loaded library and direct access to the stores.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "library/fields/FieldArray.h"
#include "library/storage/DataHolder.h"
#include "library/storage/ValueHandlers.h"
#include "library/support/LibraryTest.h"

using CBytes = std::vector<uint8_t>;

class CStoreBytes {
public:
    // The container header (signature and version digits, header word 0) and the store version.
    explicit CStoreBytes(int32_t nStoreVersion = 4, std::string_view svSignature = "ZND-0018")
    {
        m_aBytes.assign(svSignature.begin(), svSignature.end());
        Int(0).Int(nStoreVersion);
    }

    CStoreBytes& Byte(uint8_t n)
    {
        m_aBytes.push_back(n);
        return *this;
    }
    CStoreBytes& Bytes(std::initializer_list<uint8_t> anBytes)
    {
        m_aBytes.insert(m_aBytes.end(), anBytes);
        return *this;
    }
    CStoreBytes& Int(int32_t n) { return Raw(&n, 4); }
    CStoreBytes& Float(float f) { return Raw(&f, 4); }
    CStoreBytes& Double(double d) { return Raw(&d, 8); }
    // A text blob: 0x00, the UTF-8 and a 0 byte.
    CStoreBytes& TextBlob(std::string_view svUtf8)
    {
        Byte(0x00);
        m_aBytes.insert(m_aBytes.end(), svUtf8.begin(), svUtf8.end());
        return Byte(0x00);
    }
    CStoreBytes& EndMark() { return Byte(0x00).Int(-1); }

    const CBytes& Get() const { return m_aBytes; }
    operator const CBytes&() const { return m_aBytes; }

private:
    CStoreBytes& Raw(const void* p, size_t n)
    {
        const auto* pBytes = static_cast<const uint8_t*>(p);
        m_aBytes.insert(m_aBytes.end(), pBytes, pBytes + n);
        return *this;
    }

    CBytes m_aBytes;
};

inline CBytes ReadStoreBytes(const CWString& strPath)
{
    std::ifstream file(strPath.ToUtf8(), std::ios::binary);
    return CBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteStoreBytes(const CWString& strPath, const CBytes& aBytes)
{
    std::ofstream file(strPath.ToUtf8(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(aBytes.data()), std::streamsize(aBytes.size()));
}

class CColumnStoreTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        Db().SetLoaded(true);
    }

    CDataHolder& Store(const CWString& strField) { return *Fields().FindField(strField)->GetDataHolder(); }

    // Records with the keys 1 to n (a new library counts keys from 1).
    std::vector<CMediaFile*> AddRecords(int nCount)
    {
        std::vector<CMediaFile*> apRecords;
        for (int i = 0; i < nCount; ++i)
            apRecords.push_back(AddRecord());
        return apRecords;
    }

    static CBytes BlobBytes(CDataHolder& store, CMediaFile* pRecord)
    {
        store.Load();
        const uint8_t* pBlob = store.GetBlob(pRecord);
        return pBlob ? CBytes(pBlob, pBlob + GetBlobSize(pBlob)) : CBytes();
    }

    static CWString TextOf(CDataHolder& store, CMediaFile* pRecord)
    {
        CWString strText;
        store.GetText(pRecord, &strText);
        return strText;
    }
};
