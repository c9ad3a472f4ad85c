#pragma once
// CFileColumnFactory: the library's maker of column value providers by kind; the application
// core may replace it with a subclass (HVDB::SetColumnFactory). Beside it, the helpers that
// give a column the size properties list views keep.
// Thread: any; the columns it makes belong to the caller.

#include <memory>

#include "core/WString.h"
#include "library/Forward.h"

// Size properties of a column's property bag.
inline constexpr const char16_t* kColumnWidth = u"Column Width";
inline constexpr const char16_t* kColumnLockWidth = u"Column Lock Width";
inline constexpr const char16_t* kColumnExtraAutosizeWidth = u"Column Extra Autosize Width";
inline constexpr const char16_t* kColumnDisableSave = u"Column Disable Save";

class CFileColumnFactory {
public:
    explicit CFileColumnFactory(HVDB* pDatabase) : m_pDatabase(pDatabase) {}
    virtual ~CFileColumnFactory() = default;

    HVDB* GetDatabase() const { return m_pDatabase; }

    virtual std::unique_ptr<CFileColumn> CreateFieldColumn(const CWString& strFieldName);
    virtual std::unique_ptr<CFileColumn> CreateSequenceColumn();
    virtual std::unique_ptr<CFileColumn> CreateFormulaColumn(const CWString& strExpression, const CWString& strTitle);
    virtual std::unique_ptr<CFileColumn> CreateFilePropertyColumn(const CWString& strName,
                                                                  const CWString& strDisplayName, int nValueKind);
    virtual std::unique_ptr<CFileColumn> CreateFileArrayPropertyColumn(const CWString& strName,
                                                                       const CWString& strDisplayName, int nValueKind);
    // Columns of the user interface's own kinds; none in the base factory.
    virtual std::unique_ptr<CFileColumn> CreateExtraColumn(const CWString& strName, const CWString& strTitle);
    // A column of the kind named exactly "Field", "Sequence", "Formula", "File Property" or
    // "File Array Property", read from its text form; null for any other name.
    virtual std::unique_ptr<CFileColumn> CreateColumnFromText(const CWString& strKindName, const CWString& strText);

private:
    HVDB* m_pDatabase;
};

// The factory's column-type maker knows it by this name.
using CFileColumnTypeFactory = CFileColumnFactory;

// "Column Width" and "Column Lock Width"; a non-empty title becomes the display name.
void SetColumnSize(CFileColumn& column, int nWidth, const CWString& strTitle, int nLockWidth);
std::unique_ptr<CFileColumn> CreateFieldColumnSized(CFileColumnFactory& factory, const CWString& strFieldName,
                                                    const CWString& strTitle, int nWidth, int nLockWidth);
// A "File Property" column of value kind 1, width 100, lock width 0.
std::unique_ptr<CFileColumn> CreatePropertyColumnSized(CFileColumnFactory& factory, const CWString& strName,
                                                       const CWString& strDisplayName);
// Width as given, lock width 0, extra autosize width 0, saving disabled; null when the
// factory makes no such column.
std::unique_ptr<CFileColumn> CreateExtraColumnSized(CFileColumnFactory& factory, const CWString& strName,
                                                    const CWString& strTitle, int nWidth);
