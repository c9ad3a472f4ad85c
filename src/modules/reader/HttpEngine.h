#pragma once
// The HTTP engine over libcurl: one multi handle per transfer, polled in short steps so a
// cancel request ends the transfer within a few tens of milliseconds.

#include "system/modules/IHttpEngine.h"

class CCurlHttpEngine final : public IHttpEngine {
public:
    CCurlHttpEngine();
    SHttpTransferResult Perform(const SHttpTransferDesc& desc, IHttpTransferSink& sink) override;
};
