/*
 * Turns the provider's cart XML into maps that are read cell by cell. Refresh and DeleteItem send
 * a command and hand the returned text to Load, which replaces the whole cart; OpenLinkAt only
 * looks up a stored link and passes it on. Cells, links and tooltips sit in separate maps under
 * formatted string keys, and a missing key reads as an empty string.
 */
#include "ui/main/actionwindow/CartContents.h"

#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr int kCartColumns = 3;

// The column comes first here, unlike Key(), which starts with the row. Cell (0, 3) gives
// "0003-1"; row -1 marks a tooltip shared by a whole column, so (2, -1) gives "02-1-1".
CWString TooltipKey(int nColumn, int nRow)
{
    return CWString::FormatNew(u"%02d%02d%02d", nColumn, nRow, -1);
}

} // namespace

CWString CCartContents::Find(const std::map<CWString, CWString>& map, const CWString& strKey)
{
    const auto it = map.find(strKey);
    return it == map.end() ? CWString() : it->second;
}

CWString CCartContents::GetTooltipAt(int nColumn, int nRow) const
{
    return Find(m_mapTooltips, TooltipKey(nColumn, nRow));
}

CWString CCartContents::GetTooltip(int nKind, int nIndex) const
{
    switch (nKind) {
    case kCartTooltipRemove:
        return GetTooltipAt(1, -1);
    case kCartTooltipBuy:
        return GetTooltipAt(2, -1);
    default:
        return GetTooltipAt(0, nIndex);
    }
}

int CCartContents::Refresh()
{
    // Without a provider the text stays empty, so Load clears the cart. The result returned is the
    // provider's, not Load's.
    CWString strXml;
    const int nResult = m_pProvider ? m_pProvider->CartCommand(kCartCommandGive, strXml, 0, 0) : 0;
    (void)Load(strXml);
    return nResult;
}

int CCartContents::DeleteItem(int nRow)
{
    // The reply is read as a complete cart, so the remaining rows are numbered afresh by Load.
    CWString strXml;
    const int nResult = m_pProvider ? m_pProvider->CartCommand(kCartCommandDelete, strXml, nRow, 0) : 0;
    (void)Load(strXml);
    return nResult;
}

int CCartContents::OpenLinkAt(int nRow, int nColumn)
{
    CWString strLink = GetLink(nRow, nColumn);
    if (strLink.IsNotEmpty() && m_pProvider)
        (void)m_pProvider->CartCommand(kCartCommandOpenLink, strLink, 0, 0);
    return 0;
}

int CCartContents::Load(const CWString& strXml)
{
    // The old contents go before parsing, so empty or malformed text leaves an empty cart, not a
    // stale one.
    m_mapCells.clear();
    m_mapTooltips.clear();
    m_mapLinks.clear();
    m_strTitle.Empty();
    m_strPurchaseText.Empty();
    m_strTotalPrice.Empty();
    m_nColumns = kCartColumns;
    m_nItems = 0;
    m_nLoaded = 1;
    if (strXml.IsEmpty())
        return 1;
    CXmlDocument document;
    if (!document.Parse(strXml))
        return 0;
    // Set before the root is checked, so a cart of another version has these two tooltips but no
    // rows.
    m_mapTooltips[TooltipKey(2, -1)] = Translate(u"Purchase these items");
    m_mapTooltips[TooltipKey(1, -1)] = Translate(u"Delete this item");
    const CXmlElementView root = document.GetRootView();
    if (!root.NameIs("CartContents") || root.GetAttribute("version") != u"1.0") {
        LogLine(eLogGeneral, u"CCartContents::Load", u"Cart contents of another kind or version ignored: %s",
                root.GetAttribute("version"));
        return 1;
    }
    for (CXmlElementView child = root.FirstChild(); child; child = child.NextSibling()) {
        if (child.NameIs("CartTitle")) {
            m_strTitle = child.GetData();
        } else if (child.NameIs("CartPurchaseText")) {
            m_strPurchaseText = child.GetData();
        } else if (child.NameIs("TotalPrice")) {
            m_strTotalPrice = child.GetData();
        } else if (child.NameIs("Item")) {
            CWString strName, strArtist, strPrice, strAlbumUrl, strArtistUrl;
            for (CXmlElementView field = child.FirstChild("Field"); field; field = field.NextSibling("Field")) {
                const CWString strField = field.GetAttribute("Name");
                // An unknown field name gives null and is skipped. An absent field leaves its text
                // empty; a repeated one keeps the last value.
                CWString* pTarget = strField == u"Name"            ? &strName
                                    : strField == u"Artist"        ? &strArtist
                                    : strField == u"Price"         ? &strPrice
                                    : strField == u"AlbumInfoURL"  ? &strAlbumUrl
                                    : strField == u"ArtistInfoURL" ? &strArtistUrl
                                                                   : nullptr;
                if (pTarget)
                    *pTarget = field.GetData();
            }
            // Rows count from 0 in document order: the second item is row 1, with cell keys "0100"
            // to "0102".
            const int nRow = m_nItems++;
            m_mapCells[Key(nRow, 0)] = strName;
            m_mapCells[Key(nRow, 1)] = strArtist;
            m_mapCells[Key(nRow, 2)] = strPrice;
            m_mapLinks[Key(nRow, 0)] = strAlbumUrl;
            m_mapLinks[Key(nRow, 1)] = strArtistUrl;
            m_mapTooltips[TooltipKey(0, nRow)] = CWString::FormatNew(
                u"Type: %s\r\nTitle: %s\r\nArtist: %s\r\nPrice: %s", child.GetAttribute("Type"), strName, strArtist,
                strPrice);
        }
    }
    return 1;
}
