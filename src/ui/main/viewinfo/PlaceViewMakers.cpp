/*
 * Keeps two tables keyed by place kind, one of view makers and one of menu fillers, through which
 * higher layers supply windows and menus. Installers fill the tables; the create and fill calls
 * look up the place's kind and run what is stored there.
 */
#include "ui/main/viewinfo/PlaceViewMakers.h"

#include <map>

namespace {

std::map<int, FPlaceViewMaker>& ViewMakers()
{
    static std::map<int, FPlaceViewMaker> s_mapMakers;
    return s_mapMakers;
}

std::map<int, FPlaceMenuFiller>& MenuFillers()
{
    static std::map<int, FPlaceMenuFiller> s_mapFillers;
    return s_mapFillers;
}

} // namespace

void SetPlaceViewMaker(int nKind, FPlaceViewMaker fnMaker)
{
    // A second call for the same kind replaces the earlier maker.
    ViewMakers()[nKind] = std::move(fnMaker);
}

std::unique_ptr<CHVViewContent> CreatePlaceViewContent(const VXWndRef& refParent, intptr_t nParam,
                                                       const CHVViewInfo& viewInfo)
{
    const auto it = ViewMakers().find(viewInfo.GetKind());
    // Calling an empty std::function throws, so an empty maker counts as none.
    std::unique_ptr<IHVViewWindow> spWindow = it != ViewMakers().end() && it->second ? it->second(viewInfo) : nullptr;
    if (!spWindow)
        return nullptr;
    return CHVViewInfo::CreateViewContent(refParent, nParam, viewInfo, std::move(spWindow));
}

void SetPlaceMenuFiller(int nKind, FPlaceMenuFiller fnFiller)
{
    MenuFillers()[nKind] = std::move(fnFiller);
}

int FillPlaceMenu(CHVViewInfo& viewInfo, CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow)
{
    const auto it = MenuFillers().find(viewInfo.GetKind());
    if (it == MenuFillers().end() || !it->second)
        return 0;
    return it->second(viewInfo, menu, pParent, nMode, refWindow);
}
