/*
 * Builds column value providers bound to the factory's database pointer and hands ownership to the
 * caller. A column comes either from explicit arguments, or from a kind name plus text, where a
 * blank column is made first and then loads itself. The free functions below call the virtual
 * makers, so a subclass's override takes effect there, and write size properties only when a
 * column came back.
 */
#include "library/organise/FileColumnFactory.h"

#include "library/expressions/FileColumn.h"

std::unique_ptr<CFileColumn> CFileColumnFactory::CreateFieldColumn(const CWString& strFieldName)
{
    return std::make_unique<CFieldColumn>(m_pDatabase, strFieldName);
}

std::unique_ptr<CFileColumn> CFileColumnFactory::CreateSequenceColumn()
{
    return std::make_unique<CSequenceColumn>(m_pDatabase);
}

std::unique_ptr<CFileColumn> CFileColumnFactory::CreateFormulaColumn(const CWString& strExpression,
                                                                     const CWString& strTitle)
{
    return std::make_unique<CFormulaColumn>(m_pDatabase, strExpression, strTitle);
}

std::unique_ptr<CFileColumn>
CFileColumnFactory::CreateFilePropertyColumn(const CWString& strName, const CWString& strDisplayName, int nValueKind)
{
    return std::make_unique<CFilePropertyColumn>(m_pDatabase, strName, strDisplayName, nValueKind);
}

std::unique_ptr<CFileColumn> CFileColumnFactory::CreateFileArrayPropertyColumn(const CWString& strName,
                                                                               const CWString& strDisplayName,
                                                                               int nValueKind)
{
    return std::make_unique<CFileArrayPropertyColumn>(m_pDatabase, strName, strDisplayName, nValueKind);
}

std::unique_ptr<CFileColumn> CFileColumnFactory::CreateExtraColumn(const CWString&, const CWString&)
{
    // The base class makes nothing here, so callers must test for null; CreateExtraColumnSized
    // then skips its property writes and returns null too.
    return nullptr;
}

std::unique_ptr<CFileColumn> CFileColumnFactory::CreateColumnFromText(const CWString& strKindName,
                                                                      const CWString& strText)
{
    std::unique_ptr<CFileColumn> pColumn;
    // Each branch constructs its class directly instead of calling the virtual makers. A subclass
    // that overrides only CreateFieldColumn therefore doesn't change the columns made here; it has
    // to override this method as well.
    if (strKindName == u"Field")
        pColumn = std::make_unique<CFieldColumn>(m_pDatabase, CWString());
    else if (strKindName == u"Sequence")
        pColumn = std::make_unique<CSequenceColumn>(m_pDatabase);
    else if (strKindName == u"Formula")
        pColumn = std::make_unique<CFormulaColumn>(m_pDatabase, CWString(), CWString());
    else if (strKindName == u"File Property")
        pColumn = std::make_unique<CFilePropertyColumn>(m_pDatabase, CWString(), CWString(), 1);
    else if (strKindName == u"File Array Property")
        pColumn = std::make_unique<CFileArrayPropertyColumn>(m_pDatabase, CWString(), CWString(), 1);
    // A kind name that matched no branch, such as "Property", leaves the pointer null, and the
    // text goes unread.
    if (pColumn)
        pColumn->LoadFromString(strText);
    return pColumn;
}

void SetColumnSize(CFileColumn& column, int nWidth, const CWString& strTitle, int nLockWidth)
{
    column.SetInt(kColumnWidth, nWidth);
    column.SetInt(kColumnLockWidth, nLockWidth);
    // An empty title keeps the display name the column already has, while both widths are written
    // whatever their value, zero included.
    if (strTitle.IsNotEmpty())
        column.SetDisplayName(strTitle);
}

std::unique_ptr<CFileColumn> CreateFieldColumnSized(CFileColumnFactory& factory, const CWString& strFieldName,
                                                    const CWString& strTitle, int nWidth, int nLockWidth)
{
    std::unique_ptr<CFileColumn> pColumn = factory.CreateFieldColumn(strFieldName);
    // The base maker does not return null, but an override may.
    if (pColumn)
        SetColumnSize(*pColumn, nWidth, strTitle, nLockWidth);
    return pColumn;
}

std::unique_ptr<CFileColumn> CreatePropertyColumnSized(CFileColumnFactory& factory, const CWString& strName,
                                                       const CWString& strDisplayName)
{
    std::unique_ptr<CFileColumn> pColumn = factory.CreateFilePropertyColumn(strName, strDisplayName, 1);
    if (pColumn) {
        // Same effect as SetColumnSize with width 100, lock width 0 and an empty title, since the
        // maker already received the display name.
        pColumn->SetInt(kColumnWidth, 100);
        pColumn->SetInt(kColumnLockWidth, 0);
    }
    return pColumn;
}

std::unique_ptr<CFileColumn> CreateExtraColumnSized(CFileColumnFactory& factory, const CWString& strName,
                                                    const CWString& strTitle, int nWidth)
{
    // The title goes only to the maker; unlike SetColumnSize, nothing here applies it afterwards,
    // so an override must use it itself.
    std::unique_ptr<CFileColumn> pColumn = factory.CreateExtraColumn(strName, strTitle);
    if (pColumn) {
        pColumn->SetInt(kColumnWidth, nWidth);
        pColumn->SetInt(kColumnLockWidth, 0);
        pColumn->SetInt(kColumnExtraAutosizeWidth, 0);
        pColumn->SetInt(kColumnDisableSave, 1);
    }
    return pColumn;
}
