#pragma once
// CCartContents: the cart behind the "Shopping Cart" page, read from the XML its provider
// gives: root "CartContents" with version exactly "1.0", the texts "CartTitle",
// "CartPurchaseText" and "TotalPrice", and "Item" elements (attribute "Type") of "Field"
// elements (attribute "Name": "Name", "Artist", "Price", "AlbumInfoURL", "ArtistInfoURL").
// Three columns: title, artist, price; links on the title (album) and the artist.
// A document of another version, or another root, gives an empty cart (and a log line).
// Rulings: buying is the store's own business; the cart page's "Buy" asks nothing of the
// provider here, since the provider's commands are only give, delete and open a link.
// Thread: the UI thread.

#include <cstdint>
#include <map>

#include "core/WString.h"
#include "ui/main/actionwindow/CartStores.h"

inline constexpr int kCartCommandGive = 2;
inline constexpr int kCartCommandDelete = 3;
inline constexpr int kCartCommandOpenLink = 4;

class ICartProvider {
public:
    virtual ~ICartProvider() = default;
    // Code 2 and 3 fill strText with the cart's XML; code 4 opens the address in strText.
    virtual int CartCommand(int nCode, CWString& strText, intptr_t nArgument, int nReserved) = 0;
};

class CCartContents final : public CShoppingCart {
public:
    explicit CCartContents(ICartProvider* pProvider) : m_pProvider(pProvider) {}

    int Refresh();
    int DeleteItem(int nRow);
    int OpenLinkAt(int nRow, int nColumn);
    // 0 when a non-empty text is not well-formed XML, else 1.
    int Load(const CWString& strXml);
    CWString GetCellText(int nRow, int nColumn) const { return Find(m_mapCells, Key(nRow, nColumn)); }
    CWString GetTooltipAt(int nColumn, int nRow) const;
    CWString GetLink(int nRow, int nColumn) const override { return Find(m_mapLinks, Key(nRow, nColumn)); }

    // CShoppingCart
    CWString GetTitle() const override { return m_strTitle; }
    CWString GetPurchaseText() const override { return m_strPurchaseText; }
    CWString GetTotalText() const override { return m_strTotalPrice; }
    int GetRowCount() const override { return m_nItems; }
    int GetColumnCount() const override { return m_nColumns; }
    CWString GetCell(int nRow, int nColumn) const override { return GetCellText(nRow, nColumn); }
    CWString GetTooltip(int nKind, int nIndex) const override;
    void Purchase() override {}
    void RemoveItem(int nRow) override { (void)DeleteItem(nRow); }
    void OpenLink(int nRow, int nColumn) override { (void)OpenLinkAt(nRow, nColumn); }

private:
    static CWString Key(int nRow, int nColumn) { return CWString::FormatNew(u"%02d%02d", nRow, nColumn); }
    static CWString Find(const std::map<CWString, CWString>& map, const CWString& strKey);

    ICartProvider* m_pProvider;
    CWString m_strTitle;
    CWString m_strPurchaseText;
    CWString m_strTotalPrice;
    int m_nItems = 0;
    int m_nColumns = 3;
    int m_nLoaded = 0;
    std::map<CWString, CWString> m_mapCells;
    std::map<CWString, CWString> m_mapTooltips;
    std::map<CWString, CWString> m_mapLinks;
};
