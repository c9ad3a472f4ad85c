/*
 * Holds a grouping's expressions and entry order, converts them to and from one counted-token
 * text, and fills in two album presets. Loading and both presets start by clearing everything, so
 * nothing of an earlier grouping survives. The reader and writer must keep the same token order,
 * because the tokens carry no names.
 */
#include "ui/main/viewinfo/ViewGrouping.h"

#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "system/modules/FieldNames.h"

namespace {

constexpr int kGroupingTextVersion = 4;

} // namespace

CViewGrouping::CViewGrouping(HVDB* pDatabase)
    : m_pDatabase(pDatabase ? pDatabase : GetHVDB()), m_spSort(std::make_unique<CSortInfo>(m_pDatabase))
{
}

CViewGrouping::~CViewGrouping() = default;

void CViewGrouping::Clear()
{
    m_strName.Empty();
    m_strGroupingExpression.Empty();
    m_strCaptionExpression.Empty();
    m_strDetailExpression.Empty();
    m_spSort->RemoveAllColumns();
}

int CViewGrouping::LoadFromText(const CWString& strText)
{
    Clear();
    int nPos = 0;
    // The fallback -1 can never equal the version, so a text without a readable number is refused
    // like another version.
    if (strText.ReadCountedInt(nPos, -1) != kGroupingTextVersion)
        return 0;
    m_strName = strText.ReadCountedToken(nPos);
    m_strGroupingExpression = strText.ReadCountedToken(nPos);
    m_strCaptionExpression = strText.ReadCountedToken(nPos);
    // An empty or foreign sort text leaves the sort empty.
    (void)m_spSort->LoadFromString(strText.ReadCountedToken(nPos));
    m_strDetailExpression = strText.ReadCountedToken(nPos);
    return 1;
}

CWString CViewGrouping::SaveToText() const
{
    CWString strOut;
    // A name, caption or sort without a grouping expression is not kept.
    if (m_strGroupingExpression.IsEmpty())
        return strOut;
    strOut.AppendCountedInt(kGroupingTextVersion);
    strOut.AppendCountedToken(m_strName.View());
    strOut.AppendCountedToken(m_strGroupingExpression.View());
    strOut.AppendCountedToken(m_strCaptionExpression.View());
    strOut.AppendCountedToken(m_spSort->SaveToString().View());
    strOut.AppendCountedToken(m_strDetailExpression.View());
    return strOut;
}

void CViewGrouping::SetAlbumPreset()
{
    Clear();
    m_strName = u"Album";
    m_strGroupingExpression = u"[Album Artist (auto)]";
    // The separator makes two levels: album artist outside, album inside.
    m_strGroupingExpression += kGroupingLevelSeparator;
    m_strGroupingExpression += u"[Album]";
    m_strCaptionExpression = u"[Album, 1] by If(IsEqual([Artist], [Varies]), Various Artists, [Artist, 1])";
    m_strDetailExpression = u"FormatDate([Date, 0], Year, Unknown year)";
    // The artist column comes first to match the outer level; date precedes album, so one artist's
    // albums follow by date.
    for (const char16_t* pszField : {kFieldAlbumArtistAuto, kFieldDate, kFieldAlbum})
        m_spSort->AddFieldColumn(pszField, false);
}

void CViewGrouping::SetAlbumByDatePreset()
{
    Clear();
    m_strName = u"Album (by date)";
    m_strGroupingExpression = u"[Album]";
    // One level only; the detail expression stays empty from Clear.
    m_strCaptionExpression = u"[Album]";
    m_spSort->AddFieldColumn(kFieldDate, true);
    m_spSort->AddFieldColumn(kFieldAlbum, false);
}
