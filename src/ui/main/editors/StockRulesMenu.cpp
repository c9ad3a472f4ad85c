/*
 * Fills a popup menu from a fixed table of captions and search texts and returns the search text
 * of the item picked. The constructor fills the menu through the root level that SetOwner
 * returned, and Pick shows it afterwards without filling it again.
 */
#include "ui/main/editors/StockRulesMenu.h"

#include "system/tools/Translation.h"
#include "ui/framework/MenuResult.h"

namespace {

struct SStockSearch {
    const char16_t* m_pszCaption; // null: a separator
    const char16_t* m_pszSearch;
};

constexpr SStockSearch kStockSearches[] = {
    {u"Audio Only", u"[Media Type]=[Audio]"},
    {u"Image Only", u"[Media Type]=[Image]"},
    {nullptr, nullptr},
    {u"Favorites", u"[Rating]=4-5"},
    {u"Listened To Today", u"[Last Played]=<1d"},
    {u"Not Listened To For A Week", u"[Last Played]=>7d"},
    {u"Imported Today", u"[Date Imported]=<1d"},
    {nullptr, nullptr},
    {u"One Hour", u"~t=60"},
    {u"One Audio CD", u"~t=74"},
    {u"One Data CD", u"~s=700"},
    {nullptr, nullptr},
    {u"From Mix Albums", u"[Album Type]=[Multiple artists (complete)],[Multiple artists (incomplete)]"},
    {u"From Complete Albums", u"completealbum==1"},
    {nullptr, nullptr},
    {u"Randomize Sorting", u"~sort=[Random]"},
    {u"No Duplicates", u"~nodup=[Artist],[Name]"},
    {u"Limit To 5 Albums", u"~limit=5,-1,[Album],[Album Artist (auto)]"},
    {u"Limit To 2 Songs Per Artist", u"~limit=-1,2,[Artist]"},
};

} // namespace

CStockRulesMenu::CStockRulesMenu(HWND hOwner) : m_pRoot(m_menu.SetOwner(VXWndRef::FromHwnd(hOwner), nullptr))
{
    Fill();
}

void CStockRulesMenu::Fill()
{
    for (const SStockSearch& stock : kStockSearches) {
        if (!stock.m_pszCaption)
            m_pRoot->AddSeparator();
        else
            m_pRoot->AddItem(kStockSearchItemId, Translate(stock.m_pszCaption), 0, 0, stock.m_pszSearch);
    }
}

CWString CStockRulesMenu::Pick(const RECT& rcButton)
{
    VXMenuResult result;
    bool bDestroyed = false;
    // Top and bottom are both the button's lower edge, so the anchor has no height and the menu
    // hangs from that edge.
    const VXRect rcAnchor(rcButton.left, rcButton.bottom, rcButton.right, rcButton.bottom);
    m_menu.Track(result, rcAnchor, &bDestroyed);
    // The items share one id, so the id tells just that a stock rule was picked; the data text
    // tells which one.
    return bDestroyed || result.m_nId != kStockSearchItemId ? CWString() : result.m_strDataText;
}
