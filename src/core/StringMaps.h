#pragma once
// Hash maps with CWString keys, on the chained table of HashMap.h (same order rules).
// Key hash: h = h * 33 + unit from 0, with a 32-bit wrap (empty text: 0); the no-case
// maps hash and compare each unit lower-cased on its own (ToLowerUnit), so hashing and
// comparing always agree.
// Thread: the owner's.

#include <cstdint>

#include "core/HashMap.h"
#include "core/WString.h"

struct SStringKeyTraits {
    static uint32_t Hash(const CWString& strKey);
    static bool Equal(const CWString& a, const CWString& b);
};

struct SStringKeyNoCaseTraits {
    static uint32_t Hash(const CWString& strKey);
    static bool Equal(const CWString& a, const CWString& b);
};

// Text keys compared exactly; values of any kind (owned pointers when asked).
template <typename TValue = void*>
class CStringMap : public CHashTable<CWString, TValue, SStringKeyTraits> {
public:
    using CHashTable<CWString, TValue, SStringKeyTraits>::CHashTable;
    static uint32_t HashKey(const CWString& strKey) { return SStringKeyTraits::Hash(strKey); }
};

// Text keys compared ignoring case; pointer-size values by default. Also a set.
template <typename TValue = intptr_t>
class CStringMapNoCase : public CHashTable<CWString, TValue, SStringKeyNoCaseTraits> {
public:
    using CHashTable<CWString, TValue, SStringKeyNoCaseTraits>::CHashTable;
    static uint32_t HashKey(const CWString& strKey) { return SStringKeyNoCaseTraits::Hash(strKey); }
};

struct SNoValue {};

// A set of texts compared ignoring case.
class CStringSetNoCase : public CHashTable<CWString, SNoValue, SStringKeyNoCaseTraits> {
public:
    using CHashTable::CHashTable;
    // True when the text was not in the set yet.
    bool Add(const CWString& strKey)
    {
        bool bNew = false;
        GetOrAdd(strKey, &bNew);
        return bNew;
    }
};

template <typename TTraits>
class CStringToStringMapBase : public CHashTable<CWString, CWString, TTraits> {
    using CBase = CHashTable<CWString, CWString, TTraits>;

public:
    using CBase::CBase;
    using CBase::SetAt;

    // The key's value slot; a new key gets the empty text.
    CWString& GetOrAddValue(const CWString& strKey, bool* pbNew = nullptr)
    {
        return this->GetOrAdd(strKey, pbNew)->m_value;
    }

    // Adds the pair, or replaces an existing value when bOverwrite is set. True when stored.
    bool SetAt(const CWString& strKey, const CWString& strValue, bool bOverwrite)
    {
        bool bNew = false;
        CWString& strSlot = GetOrAddValue(strKey, &bNew);
        if (!bNew && !bOverwrite)
            return false;
        strSlot = strValue;
        return true;
    }
    void SetValue(const CWString& strKey, const CWString& strValue) { GetOrAddValue(strKey) = strValue; }

    CWString GetValue(const CWString& strKey, const CWString& strDefault = CWString()) const
    {
        const auto* pNode = this->Find(strKey);
        return pNode ? pNode->m_value : strDefault;
    }
};

class CStringToStringMap : public CStringToStringMapBase<SStringKeyTraits> {
public:
    using CStringToStringMapBase::CStringToStringMapBase;
};

class CStringToStringMapNoCase : public CStringToStringMapBase<SStringKeyNoCaseTraits> {
public:
    using CStringToStringMapBase::CStringToStringMapBase;
};

// Text keys compared ignoring case, to objects the map owns: SetAt deletes a replaced
// object, and removal and destruction delete theirs.
template <typename T>
class CStringToObjectMapNoCase : public CHashTable<CWString, T*, SStringKeyNoCaseTraits> {
public:
    explicit CStringToObjectMapNoCase(int nExpected = 1)
        : CHashTable<CWString, T*, SStringKeyNoCaseTraits>(nExpected, EOwnership::Owned)
    {
    }
};
