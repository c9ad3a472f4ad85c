#pragma once
// The Music Giants catalog service: the catalog reads and the shopping cart. The cart calls
// carry the session; each call returns null when the post failed.

#include <memory>

#include "store/giants/MGSession.h"

struct MGAddAudioTrackToShoppingCartRequest {
    MGField<int> audioTrackID;
};

class MGCatalogService : public MGServiceProxy {
public:
    static constexpr std::initializer_list<std::u16string_view> c_addAudioTrackCodes = {u"Success",
                                                                                        u"UnknownAudioTrack"};

    explicit MGCatalogService(const SMGServiceConfig& config) : MGServiceProxy(config, EMGService::Catalog) {}

    // The value is the result code.
    std::unique_ptr<MGSimpleResult> AddAudioTrackToShoppingCart(const MGAddAudioTrackToShoppingCartRequest& request,
                                                                const CWString& strSession) const;
    // The value is the "ClearShoppingCartResult" boolean.
    std::unique_ptr<MGSimpleResult> ClearShoppingCart(const CWString& strSession) const;
};
