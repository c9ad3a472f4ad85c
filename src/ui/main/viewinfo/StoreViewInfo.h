#pragma once
// CHVStoreViewInfo: an online store's place (kind 30), named by the store (property "Store
// Name"). Its view is the store view that the stores install for the kind; its header is the
// store header installed for the kind.
// Thread: the UI thread.

#include "ui/main/viewinfo/HVViewInfo.h"

inline constexpr char16_t kViewInfoStoreName[] = u"Store Name";

class CHVStoreViewInfo : public CHVViewInfo {
public:
    CHVStoreViewInfo() : CHVViewInfo(eViewKindStore) {}
    explicit CHVStoreViewInfo(const CWString& strStoreName);

    CWString GetStoreName() const { return GetString(kViewInfoStoreName); }
    CWString GetDisplayName() const override;
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
};

// Registers the kind and hands the application's factory the maker of store places.
void InstallStoreViewInfo();
