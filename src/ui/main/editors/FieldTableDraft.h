#pragma once
// CFieldTableDraft: the working copy of a library's field table that Manage Library Fields
// edits. Every field (hidden ones too) is copied in; nothing reaches the library before
// ApplyTo, which brings the library's table to the draft: fields deleted at any time are
// removed first (their values go, even when a field of that name was added again before OK),
// then each added or changed field takes its definition.
// IsAcceptableFieldName: a user field's name becomes its store file's name, so names with
// "/", NUL or control characters, over-long names and the program's reserved names are
// refused.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/StringMaps.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

// The list filters, in the order of the filter box.
enum EFieldListFilter : int {
    FieldFilterVisible = 0,
    FieldFilterAll = 1,
    FieldFilterUser = 2,
    FieldFilterAudio = 3,
    FieldFilterImage = 4,
    FieldFilterVideo = 5,
    FieldFilterData = 6,
    FieldFilterTV = 7,
    FieldFilterInTags = 8,
    FieldFilterNotInTags = 9,
    FieldFilterDefaultSearch = 10,
    FieldFilterCount = 11,
};

// The longest name a user field may have (UTF-16 units).
inline constexpr int kMaxFieldNameLength = 128;

bool IsAcceptableFieldName(const CWString& strName);
bool FieldPassesFilter(const CLibraryField& field, int nFilter);

class CFieldTableDraft {
public:
    explicit CFieldTableDraft(const CFieldArray& fields);
    ~CFieldTableDraft();
    CFieldTableDraft(const CFieldTableDraft&) = delete;
    CFieldTableDraft& operator=(const CFieldTableDraft&) = delete;

    int GetCount() const { return static_cast<int>(m_aFields.size()); }
    CLibraryField* FindField(const CWString& strName) const;
    // The names the filter lets through, sorted; strKeep (ignoring case) too when bForce.
    CWStringArray ListNames(int nFilter, const CWString& strKeep, bool bForce) const;
    // The edited field replaces the draft's field of its name.
    void StoreField(const CLibraryField& edited);
    // A new user field named strRequested, numbered while the name or the store file it gives
    // is taken: its name, or empty when the name is not acceptable.
    CWString AddField(const CWString& strRequested);
    // Only a user field: false for a stock field or an unknown name.
    bool DeleteField(const CWString& strName);
    // Every stock field takes its built-in definition again; user fields stay.
    void RevertStockFields();
    void ApplyTo(CFieldArray& library) const;

    const CStringSetNoCase& GetDeletedNames() const { return m_setDeleted; }

private:
    int FindIndex(const CWString& strName) const;
    bool GivesAnotherFieldsStoreFile(const CWString& strName) const;

    std::vector<std::unique_ptr<CLibraryField>> m_aFields;
    CStringSetNoCase m_setDeleted;
    // Every name deleted since the draft was made, also those added again since.
    CStringSetNoCase m_setPurged;
};
