#pragma once
// Column value providers: what one column shows, sorts by and writes for one file of a file
// list. Kinds: "Field" (a library field), "Formula" (an expression), "Sequence" (the entry's
// position number), "File Property" (a property of the record object) and "File Array
// Property" (a value of the list entry). Made by the library's column factory.
// Text form: (1002)(name)(display name)(value kind)(properties).
// Rulings:
// - A Field column's dependencies are its field's name and, for a calculated field, every
//   field its expression reads, followed through calculated fields: an order by "Album Artist
//   (auto)" depends on "Artist".
// Thread: one user at a time per column (Clone for a second); record access locks itself.

#include <cstdint>
#include <memory>

#include "core/PropertyObject.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

inline constexpr int kColumnTextVersion = 1002;
// Mode bit of GetSortText: the text as it is, without unpacking a value holder.
inline constexpr int kColumnModeRaw = 0x100;
inline constexpr int kColumnModeSort = 2;

// Dependency markers of the sort-key cache.
inline constexpr const char16_t* kNotCacheableMarker = u"~!% Not Cacheable ~!%";
inline constexpr const char16_t* kAllFieldsMarker = u"~!% All Fields ~!%";
inline constexpr const char16_t* kSequenceColumnName = u"Sequence (~$%~ CUSTOM FIELD ~$%~)";

class CFileColumn : public CPropertyObject {
public:
    explicit CFileColumn(HVDB* pDatabase) : m_pDatabase(pDatabase) {}
    ~CFileColumn() override = default;

    HVDB* GetDatabase() const { return m_pDatabase; }
    const CWString& GetNameText() const { return m_strName; }
    int GetValueKind() const { return m_nValueKind; }
    void SetValueKind(int nKind) { m_nValueKind = nKind; }
    void SetDisplayName(const CWString& strName) { m_strDisplayName = strName; }

    // The name; with bFieldOnly, only when the column is a field column.
    static CWString GetName(const CFileColumn* pColumn, bool bFieldOnly);

    virtual CWString SaveToString(bool bWithProperties) const;
    // Always true; a text of another format leaves the column empty.
    virtual bool LoadFromString(const CWString& strText);
    virtual void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) = 0;
    virtual intptr_t GetUserData() const { return m_nUserData; }
    virtual void SetUserData(intptr_t nData) { m_nUserData = nData; }
    // Element 0 is the value; list columns (kind 8) split it at ";".
    virtual void GetValues(CWStringArray& aValues, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode);
    // GetValues for a caller that holds the library lock over many records: a formula then
    // reads its fields without taking the lock for each.
    void GetValuesLocked(CWStringArray& aValues, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode);
    virtual bool BeginUse() { return true; }
    virtual bool EndUse() { return true; }
    // Returns true when the column decided; *pnResult then holds the order.
    virtual bool CompareFiles(CMediaFile* pA, CMediaFile* pB, bool bAscending, int* pnResult);
    virtual int SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry);
    virtual bool IsFieldColumn(const CWString& strName) const;
    virtual bool IsPropertyColumn(const CWString& strName) const;
    virtual CLibraryField* GetField() const { return nullptr; }
    virtual bool GetDependencies(CWStringArray& aNames);
    virtual CWString GetKindName() const = 0;
    virtual std::unique_ptr<CFileColumn> Clone() const = 0;
    virtual CWString GetDisplayName() const { return m_strDisplayName; }

protected:
    // Unpacks a value holder ("<XMLPH version=") for the mode; bit 0x100 keeps the raw text.
    static void PostProcessValue(CWString& strText, int nMode);
    void CopyColumnTo(CFileColumn& target) const;

    HVDB* m_pDatabase;
    CWString m_strName;
    CWString m_strDisplayName;
    int m_nValueKind = 1;
    intptr_t m_nUserData = 0;
    bool m_bCallerLocked = false; // within GetValuesLocked
};

class CFieldColumn final : public CFileColumn {
public:
    CFieldColumn(HVDB* pDatabase, const CWString& strFieldName);

    bool LoadFromString(const CWString& strText) override;
    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    // GetSortText's reading of a stored field, for a caller that holds the library's lock.
    static void ReadSortTextLocked(CLibraryField& field, CMediaFile& file, int nMode, CWString& strOut);
    bool BeginUse() override;
    bool EndUse() override;
    bool CompareFiles(CMediaFile* pA, CMediaFile* pB, bool bAscending, int* pnResult) override;
    int SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry) override;
    bool IsFieldColumn(const CWString& strName) const override;
    CLibraryField* GetField() const override;
    bool GetDependencies(CWStringArray& aNames) override;
    CWString GetKindName() const override { return u"Field"; }
    std::unique_ptr<CFileColumn> Clone() const override;

private:
    void LookUpField();

    CLibraryField* m_pBoundField = nullptr;
};

class CSequenceColumn final : public CFileColumn {
public:
    explicit CSequenceColumn(HVDB* pDatabase);

    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    int SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry) override;
    CWString GetKindName() const override { return u"Sequence"; }
    std::unique_ptr<CFileColumn> Clone() const override;
};

class CFormulaColumn final : public CFileColumn {
public:
    CFormulaColumn(HVDB* pDatabase, const CWString& strExpression, const CWString& strDisplayName);
    ~CFormulaColumn() override;

    // Compiled on first use and kept.
    CExpression* GetExpression();
    // Sets the display name; a different expression text drops the compiled one.
    void SetFormula(const CWString& strDisplayName, const CWString& strExpression);

    bool LoadFromString(const CWString& strText) override;
    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    bool BeginUse() override;
    bool EndUse() override;
    int SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry) override;
    bool GetDependencies(CWStringArray& aNames) override;
    CWString GetKindName() const override { return u"Formula"; }
    std::unique_ptr<CFileColumn> Clone() const override;

private:
    std::unique_ptr<CExpression> m_pExpression;
};

class CFilePropertyColumn final : public CFileColumn {
public:
    CFilePropertyColumn(HVDB* pDatabase, const CWString& strPropertyName, const CWString& strDisplayName,
                        int nValueKind);

    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    int SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry) override;
    bool IsPropertyColumn(const CWString& strName) const override;
    CWString GetKindName() const override { return u"File Property"; }
    std::unique_ptr<CFileColumn> Clone() const override;
};

class CFileArrayPropertyColumn final : public CFileColumn {
public:
    CFileArrayPropertyColumn(HVDB* pDatabase, const CWString& strPropertyName, const CWString& strDisplayName,
                             int nValueKind);

    void GetSortText(CWString& strOut, CMediaFile* pFile, const SMediaInfoEntry* pEntry, int nMode) override;
    int SetValue(bool bTestOnly, const CWString& strValue, CMediaFile* pFile, SMediaInfoEntry* pEntry) override;
    bool IsPropertyColumn(const CWString& strName) const override;
    CWString GetKindName() const override { return u"File Array Property"; }
    std::unique_ptr<CFileColumn> Clone() const override;
};
