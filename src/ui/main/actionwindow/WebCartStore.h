#pragma once
// CWebCartStore: an online store's cart kept by the store's web service at the address of
// the preference "Store - Cart Address" (none: no store). The cart contents (CCartContents)
// ask it as their provider: give the cart (a GET of the address answering the cart XML),
// delete an item (the same address with "delete=<row>" added to its query, answering the cart
// after the deletion), and open a link (an http or https address, in the desktop's browser).
// After each change the store tells the cart page (34062).
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "ui/main/actionwindow/CartContents.h"

inline constexpr char16_t kCartAddressSetting[] = u"Store - Cart Address";

class CWebCartStore final : public CCartStore, public ICartProvider {
public:
    explicit CWebCartStore(const CWString& strAddress);

    CShoppingCart* GetCart() override { return &m_cart; }
    int CartCommand(int nCode, CWString& strText, intptr_t nArgument, int nReserved) override;
    CCartContents& GetContents() { return m_cart; }

    // Tests: what opens a link (empty: the desktop's browser).
    std::function<bool(const CWString& strAddress)> openLink;

private:
    // The service's answer, or empty (with a log line) when it gave none.
    CWString Fetch(const CWString& strUrl);

    CWString m_strAddress;
    CCartContents m_cart;
};

// Start-up: with a cart address set, the store is listed and its cart read.
void InstallWebCartStore();
