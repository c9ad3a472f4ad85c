#pragma once
// A store host that records the links a store opens, as "kind address" and as the address alone.

#include <string>
#include <vector>

#include "store/framework/Store.h"
#include "store/framework/StoreLink.h"

class CLinkRecordingHost final : public IStoreHost {
public:
    bool OpenStoreLink(VXStore*, const VXStoreLink& link) override
    {
        astrOpened.push_back(std::to_string(link.kind) + " " + link.text.ToUtf8());
        astrAddresses.push_back(link.text.ToUtf8());
        return true;
    }
    CHVDownloadQueue* GetDownloadQueue() override { return nullptr; }
    HWND GetMainWindow() override { return nullptr; }
    void PostStoreNotification(intptr_t) override {}
    void Clear()
    {
        astrOpened.clear();
        astrAddresses.clear();
    }

    std::vector<std::string> astrOpened;
    std::vector<std::string> astrAddresses;
};
