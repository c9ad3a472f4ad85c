/*
 * Reads the main frame's measurements from the current skin. Border sizes pass through one item
 * lookup, which yields a null item without a skin engine and so a size of 0 by 0. The top item is
 * chosen by UI mode on each call, so its height can change with the mode and is not cached here.
 */
#include "ui/main/frame/FrameSkinMetrics.h"

#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"

namespace {

SIZE MainFrameItemSize(const CWString& strItem)
{
    const CVXSkinItem* pItem = GetFrameSkinItem(kMainFrameSkinWindow, strItem);
    return pItem ? pItem->GetSize() : SIZE{0, 0};
}

} // namespace

int GetFrameSkinInt(const CWString& strSection, const CWString& strKey, int nDefault)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetInt(strSection.View(), strKey.View(), nDefault) : nDefault;
}

const CVXSkinItem* GetFrameSkinItem(const CWString& strWindow, const CWString& strItem)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? pSkinning->GetItem(strWindow.View(), strItem.View()) : nullptr;
}

CWString GetTopBorderItemName()
{
    CHVUICore* pUICore = GetUICore();
    const int nMode = pUICore ? pUICore->GetMode() : kUIModeUnset;
    // In mode -995 without this item the choice falls through to the slim item below, and from
    // there to "TopBorder".
    if (nMode == -995 && GetFrameSkinItem(kMainFrameSkinWindow, u"FullscreenPlayer"))
        return u"FullscreenPlayer";
    if (nMode != -997 && nMode != -995)
        return u"TopBorder";
    return GetFrameSkinItem(kMainFrameSkinWindow, u"SlimPlayer") ? CWString(u"SlimPlayer") : CWString(u"TopBorder");
}

const CVXSkinItem* GetTopBorderItem()
{
    return GetFrameSkinItem(kMainFrameSkinWindow, GetTopBorderItemName());
}

int GetTopBorderHeight()
{
    return MainFrameItemSize(GetTopBorderItemName()).cy;
}

int GetBottomBorderHeight()
{
    return MainFrameItemSize(u"BottomBorder").cy;
}

int GetLeftBorderWidth()
{
    return MainFrameItemSize(u"LeftBorder").cx;
}

int GetRightBorderWidth()
{
    return MainFrameItemSize(u"RightBorder").cx;
}

POINT GetMenuBarSkinOrigin()
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    const RECT rcSkin = pSkinning ? pSkinning->GetRect(u"Toolbars", u"TopBar", RECT{}) : RECT{};
    // An origin of (0, 0) counts as no place given, whether it comes from the skin or from the
    // default. With a left border 8 wide the menu bar then starts at (8, 0).
    if (rcSkin.left == 0 && rcSkin.top == 0)
        return POINT{GetLeftBorderWidth(), 0};
    return POINT{rcSkin.left, rcSkin.top};
}
