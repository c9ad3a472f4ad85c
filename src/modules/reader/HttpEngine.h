#pragma once
// The HTTP engine over libcurl: a multi handle per transfer, polled in short steps so a cancel
// request ends the transfer within a few tens of milliseconds. The handles of a finished
// transfer are kept for the engine's next one, so a caller that sends several requests through
// one engine reuses them and the server's kept-alive connection; transfers running at the same
// time each have their own.

#include <memory>
#include <mutex>

#include "system/modules/IHttpEngine.h"

class CCurlHttpEngine final : public IHttpEngine {
public:
    CCurlHttpEngine();
    ~CCurlHttpEngine() override;
    SHttpTransferResult Perform(const SHttpTransferDesc& desc, IHttpTransferSink& sink) override;

private:
    struct SHandles;
    std::unique_ptr<SHandles> TakeHandles();
    void KeepHandles(std::unique_ptr<SHandles> spHandles);

    std::mutex m_idleLock;
    std::unique_ptr<SHandles> m_spIdle;
};
