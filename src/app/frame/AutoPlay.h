#pragma once
// CAutoPlayRegistration: the tools core's AutoPlay member. Elsewhere the program asks the
// desktop's AutoPlay to leave new discs and cameras to it; this desktop has no AutoPlay that
// could compete (new media reach the program through its own volume watching), so the
// registration only says so in the log and the revocation does nothing.
// InstallAutoPlayRegistration lets the tools core make it (GetAutoPlay).
// Thread: the UI thread.

#include "app/core/Tool.h"

class CAutoPlayRegistration final : public CHVTool {
public:
    CAutoPlayRegistration();
    ~CAutoPlayRegistration() override;
    bool IsRegistered() const { return false; }
};

void InstallAutoPlayRegistration();
