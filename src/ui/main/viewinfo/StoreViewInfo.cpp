/*
 * Gives an online store a place that carries its store name as a property, so the name is kept
 * with the place's other properties, and leaves the view itself to the maker installed for the
 * kind.
 */
#include "ui/main/viewinfo/StoreViewInfo.h"

#include "app/core/Factory.h"
#include "ui/main/viewinfo/PlaceViewMakers.h"

CHVStoreViewInfo::CHVStoreViewInfo(const CWString& strStoreName) : CHVViewInfo(eViewKindStore)
{
    SetString(kViewInfoStoreName, strStoreName);
}

CWString CHVStoreViewInfo::GetDisplayName() const
{
    const CWString strName = CHVViewInfo::GetDisplayName();
    // A name set on the place itself wins; the store name only fills in for an empty one.
    return strName.IsEmpty() ? GetStoreName() : strName;
}

std::unique_ptr<CHVViewContent> CHVStoreViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreatePlaceViewContent(refParent, nParam, *this);
}

void InstallStoreViewInfo()
{
    RegisterViewInfoKind(eViewKindStore, [](int) { return std::make_unique<CHVStoreViewInfo>(); });
    SHVFactoryMakers makers;
    makers.fnStoreViewInfo = [](const CWString& strStoreName) -> CHVViewInfo* {
        // Ownership of the raw pointer goes to the caller.
        return new CHVStoreViewInfo(strStoreName);
    };
    InstallFactoryMakers(std::move(makers));
}
