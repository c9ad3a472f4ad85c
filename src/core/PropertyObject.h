#pragma once
// CPropertyObject: named text properties, names compared ignoring case, kept in a map
// made on the first set. The base of records, scheme nodes, columns, skin items and
// the like; every operation is virtual so that a subclass can refine it.
// - Numbers are stored as "C" decimal text. A double is written in its shortest form
//   that reads back exactly. SetPointer stores the pointer's full value as the decimal
//   text of its uintptr_t (64 bits here).
// - Text form (SaveToText): the counted token of the property count, then a counted
//   name and a counted value per property, in map order.
// - Ruling: LoadFromTextAll reads exactly the form SaveToText writes (the count, then
//   the pairs). A count the text cannot hold, or any malformed token, fails the load and
//   leaves the object as it was.
// - RemoveAll drops the map, so a cleared object orders its properties as a new one.
// CPropertyObjectArray owns its objects, in insertion order.
// Thread: the owner's.

#include "core/PtrArrays.h"
#include "core/StringMaps.h"
#include "core/WString.h"

class CPropertyObject {
public:
    using SPosition = CStringToStringMapNoCase::SPosition;

    CPropertyObject();
    CPropertyObject(const CPropertyObject& other);
    CPropertyObject& operator=(const CPropertyObject& other);
    virtual ~CPropertyObject();

    virtual bool HasProperty(const CWString& strName) const;
    // The default only when the property is absent; an empty property gives empty.
    virtual CWString GetString(const CWString& strName, const CWString& strDefault = CWString()) const;
    // The numbers read leading blanks, a sign, then the number ("C" form); a text with no
    // number gives 0 and an int is clamped to its range. The default only when absent.
    virtual int GetInt(const CWString& strName, int nDefault = 0) const;
    virtual double GetDouble(const CWString& strName, double dDefault = 0.0) const;
    virtual void* GetPointer(const CWString& strName, void* pDefault = nullptr) const;

    // With bRemoveWhenEmpty an empty value removes the property; without it, it is stored.
    virtual void SetString(const CWString& strName, const CWString& strValue, bool bRemoveWhenEmpty = false);
    virtual void SetInt(const CWString& strName, int nValue);
    virtual void SetPointer(const CWString& strName, const void* pValue);
    virtual void SetDouble(const CWString& strName, double dValue);

    virtual void RemoveAll();
    // False when there was no such property.
    virtual bool Remove(const CWString& strName);

    // Replaces every property by a copy of the other object's.
    virtual void CopyFrom(const CPropertyObject& other);
    // The same names (ignoring case) with the same values (exactly); order aside.
    virtual bool IsEqual(const CPropertyObject& other) const;

    // Appends the text form; without properties only the count 0.
    virtual void SaveToText(CWString& strOut, bool bWithProperties = true) const;
    // Appends the text form in the order a load of it gives (SaveToText after a load), so that
    // save, load and save give the same bytes. A map's order follows its growth: one that lost
    // properties, or was read from a text that named one twice, holds them in another order.
    void SaveToTextAsLoaded(CWString& strOut) const;
    // Reads the text form at nPosition into the object in place of its properties and
    // moves nPosition past it. False for a malformed text: nothing changes then.
    [[nodiscard]] virtual bool LoadFromText(const CWString& strText, int& nPosition);
    // The same over a whole text, which must hold nothing else. An empty text gives an
    // object without properties.
    [[nodiscard]] virtual bool LoadFromTextAll(const CWString& strText);

    // One "name=value" line per property, in map order, for debugging.
    virtual CWString Dump() const;

    int GetCount() const;
    // Enumeration in map order: GetNextProperty returns the pair at pos and moves pos on.
    SPosition GetStartPosition() const;
    bool GetNextProperty(SPosition& pos, CWString& strName, CWString& strValue) const;

private:
    CStringToStringMapNoCase& MapForWrite();

    std::unique_ptr<CStringToStringMapNoCase> m_spMap;
};

// Owns its objects (deleted through their virtual destructors), in insertion order.
class CPropertyObjectArray : public CPtrOwningArray<CPropertyObject> {
public:
    CPropertyObjectArray() : CPtrOwningArray(EOwnership::Owned) {}
};
