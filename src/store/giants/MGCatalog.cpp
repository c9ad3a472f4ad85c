#include "store/giants/MGCatalog.h"

std::unique_ptr<MGSimpleResult>
MGCatalogService::AddAudioTrackToShoppingCart(const MGAddAudioTrackToShoppingCartRequest& request,
                                              const CWString& strSession) const
{
    CMGRequest message(*this, u"AddAudioTrackToShoppingCart", &strSession);
    message.Add(u"AudioTrackID", request.audioTrackID);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    auto spResult = std::make_unique<MGSimpleResult>();
    CMGElement::Answer(response).ReadCode("ResultCode", c_addAudioTrackCodes, spResult->value);
    return spResult;
}

std::unique_ptr<MGSimpleResult> MGCatalogService::ClearShoppingCart(const CWString& strSession) const
{
    CMGRequest message(*this, u"ClearShoppingCart", &strSession);
    CSoapMessage response;
    if (Post(message, response) != 1)
        return nullptr;
    auto spResult = std::make_unique<MGSimpleResult>();
    CMGElement::Answer(response).ReadFlag("ClearShoppingCartResult", spResult->value);
    return spResult;
}
