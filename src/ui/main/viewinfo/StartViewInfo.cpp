/*
 * Resolves where the start page lives, opens it as a web view and makes the place known to the
 * program. The view and the start-page test both depend on the same address lookup, so an empty
 * address means no view. The install function registers the kind and supplies the factory's
 * makers.
 */
#include "ui/main/viewinfo/StartViewInfo.h"

#include "app/core/Factory.h"
#include "system/folders/Folders.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr int kStartNameText = 5;
constexpr int kStartAddressString = 40;

} // namespace

CWString CHVStartViewInfo::GetDisplayName() const
{
    return GetProductText(kStartNameText);
}

CWString CHVStartViewInfo::GetTooltip() const
{
    return GetProductStartPageTooltip();
}

std::unique_ptr<CHVViewContent> CHVStartViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    const CWString strUrl = GetStartPageUrl();
    if (strUrl.IsEmpty())
        return nullptr;
    // The view receives a clone, so it does not depend on this object's lifetime.
    return CreateWebViewContent(refParent, nParam, Clone(), strUrl);
}

CViewHeaderWnd* CHVStartViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t)
{
    return CreateLinkFilesHeader(*this, refParent);
}

CWString CHVStartViewInfo::GetStartPageUrl()
{
    CWString strPath = FindDataFile(u"Start/index.html", eFindDataFileWebPages);
    // The product string may be empty too; CreateView then returns null.
    return strPath.IsEmpty() ? GetProductString(kStartAddressString) : strPath;
}

void InstallViewInfoFactory()
{
    RegisterViewInfoKind(eViewKindStart, [](int) { return std::make_unique<CHVStartViewInfo>(); });
    SHVFactoryMakers makers;
    makers.fnViewInfoFromText = [](const CWString& strText) {
        // The maker hands out a raw pointer, so release() passes ownership to the caller.
        return CHVViewInfo::CreateViewInfoFromText(strText).release();
    };
    makers.fnDefaultViewInfo = []() -> CHVViewInfo* { return new CHVStartViewInfo(); };
    InstallFactoryMakers(std::move(makers));
}
