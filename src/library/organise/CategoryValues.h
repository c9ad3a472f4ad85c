#pragma once
// CBrowserCategoryValue: one value that a category pane or a navigation-tree level lists (a
// genre with its file count, a folder, the "All %s (%d)" row, a child view scheme). Values
// and their texts are carved out of a block pool released in one step; arrays may share a
// pool. CBrowserCategoryValueArray holds them, has a text form and orders them.
// Thread: an array belongs to one thread at a time.

#include <cstdint>
#include <memory>

#include "core/BlockAllocator.h"
#include "core/DynArray.h"
#include "core/RefCounted.h"
#include "core/WString.h"
#include "library/Forward.h"

// Flag bits.
inline constexpr uint32_t kValueCountMask = 0x00FFFFFF;  // number of files
inline constexpr uint32_t kValueNotCounted = 0x00FFFFFF; // playlists, uncounted custom entries
inline constexpr uint32_t kValueHasSubLevels = 0x01000000;
inline constexpr uint32_t kValueSpecial = 0x02000000;
inline constexpr uint32_t kValueClassMask = 0xF0000000;
inline constexpr uint32_t kValueClassAll = 0x10000000;
inline constexpr uint32_t kValueClassOthers = 0x20000000;
inline constexpr uint32_t kValueClassThisFolder = 0x30000000;
inline constexpr uint32_t kValueClassNoValue = 0x60000000;
inline constexpr uint32_t kValueClassFixedOrder = 0x70000000;
// The flag words the classes are made with.
inline constexpr uint32_t kValueAllRow = 0x12000000;
inline constexpr uint32_t kValueOthersGroup = 0x22000000;
inline constexpr uint32_t kValueThisFolder = 0x32000000;
inline constexpr uint32_t kValueNoValue = 0x62000000;
inline constexpr uint32_t kValueFixedOrder = 0x72000000;
inline constexpr uint32_t kValueSchemeItem = 0x03000000;
// Owner words: a scheme item's ID, or a browse position's category level index.
inline constexpr uint32_t kOwnerIndexMask = 0x00FFFFFF;
inline constexpr uint32_t kOwnerScheme = 0x01000000;
inline constexpr uint32_t kOwnerCategoryLevel = 0x02000000;

struct CBrowserCategoryValue {
    const char16_t* m_pszName;  // behind the record in the same pool piece
    const char16_t* m_pszExtra; // null when empty
    uint32_t m_nFlags;
    // Scheme ID or level index as above; while values are ordered, the fixed-order index or
    // the index of the value's cached sort texts.
    uint32_t m_nOwner;
    CMediaInfoArray* m_pFiles; // owned by the array that frees it; may be null

    CWString GetName() const { return CWString(m_pszName); }
    CWString GetExtra() const { return m_pszExtra ? CWString(m_pszExtra) : CWString(); }
    uint32_t GetCount() const { return m_nFlags & kValueCountMask; }
    bool HasSubLevels() const { return (m_nFlags & kValueHasSubLevels) != 0; }
    bool IsSpecial() const { return (m_nFlags & kValueSpecial) != 0; }
    uint32_t GetClass() const { return m_nFlags & kValueClassMask; }
};

// 64 KB blocks; nothing is freed one by one.
class CBrowserValuePool {
public:
    CBrowserValuePool();
    ~CBrowserValuePool();
    CBrowserValuePool(const CBrowserValuePool&) = delete;
    CBrowserValuePool& operator=(const CBrowserValuePool&) = delete;

    void* Alloc(size_t nBytes);
    void FreeAll();
    size_t GetBytesHeld() const;

private:
    CRefPtr<CBlockAllocator> m_spAllocator;
};

// Bit 25 set and bits 28-31 equal to the class.
bool IsSpecialOfClass(const CBrowserCategoryValue* pValue, uint32_t nClassBits);

class CBrowserCategoryValueArray {
public:
    // Values come from the shared pool when given, else from the array's own pool.
    explicit CBrowserCategoryValueArray(CBrowserValuePool* pSharedPool = nullptr);
    virtual ~CBrowserCategoryValueArray();
    CBrowserCategoryValueArray(const CBrowserCategoryValueArray&) = delete;
    CBrowserCategoryValueArray& operator=(const CBrowserCategoryValueArray&) = delete;

    // bFreeAll: deletes every value's file list and, with the own pool, frees its blocks.
    void Clear(bool bFreeAll);
    // Clones of the other's values (deep copies of their file lists) in this array's pool.
    void CopyFrom(const CBrowserCategoryValueArray& other);
    void Append(CBrowserCategoryValue* pValue);
    void InsertFront(CBrowserCategoryValue* pValue);
    // Deletes the value's file list; false when the index is out of range.
    bool RemoveAt(int nIndex);
    void Reserve(int nCount);

    int GetCount() const { return m_aValues.GetCount(); }
    CBrowserCategoryValue* GetAt(int nIndex) const { return m_aValues[nIndex]; }
    CBrowserCategoryValue* const* begin() const { return m_aValues.begin(); }
    CBrowserCategoryValue* const* end() const { return m_aValues.end(); }
    CBrowserValuePool* GetPool() const { return m_pPool; }

    // One piece for the record, the name and the extra (only when not empty); the file list
    // is copied when given. Null without memory.
    static CBrowserCategoryValue* NewValue(CBrowserValuePool* pPool, const CWString& strName, const CWString& strExtra,
                                           uint32_t nFlags, uint32_t nOwner, const CMediaInfoArray* pFiles);
    // Name = the scheme's name, flags 0x03000000, owner = ID | 0x01000000.
    static CBrowserCategoryValue* NewSchemeValue(CBrowserValuePool* pPool, const CBrowserScheme* pScheme);
    // A new value in this array's pool (not appended).
    CBrowserCategoryValue* NewValue(const CWString& strName, const CWString& strExtra, uint32_t nFlags, uint32_t nOwner,
                                    const CMediaInfoArray* pFiles = nullptr)
    {
        return NewValue(m_pPool, strName, strExtra, nFlags, nOwner, pFiles);
    }

    // Text form: counted tokens 2, count, then per value name, extra, flags, owner.
    CWString GetText() const;
    bool SetFromText(const CWString& strText);

    // Mode 0: by name ascending; 1: descending; 2: by the category's sort columns.
    void SortValues(CBrowserCategory& category, int nMode);

private:
    CDynArray<CBrowserCategoryValue*> m_aValues;
    CBrowserValuePool* m_pPool;
    std::unique_ptr<CBrowserValuePool> m_spOwnPool;
};

// Clears the array, then inserts at the front a scheme value for the scheme and each of its
// ancestors: the array reads from the top-level scheme down.
void FillSchemeChain(CBrowserCategoryValueArray& aValues, CBrowserDB* pBSDB, CBrowserScheme* pScheme);
// Makes the value's file list (bound to the library) when missing and appends the entry.
void AddFileToValue(HVDB* pDatabase, CBrowserCategoryValue* pValue, const SMediaInfoEntry& entry);
// Replaces the value's files and sets its count to their number.
void SetValueFiles(const CBrowserCategory& category, CBrowserCategoryValue* pValue, const CMediaInfoArray& files);
// prefix + extra, the category's level separator ensured, + name.
CWString GetValuePath(const CWString& strPrefix, const CBrowserCategoryValue* pValue, char16_t chSeparator);
