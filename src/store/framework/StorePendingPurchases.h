#pragma once
// The purchases that a store charged for and that have not yet arrived in the library, kept in
// "Pending Purchases.txt" of the store's working folder until their file has come, so a bought
// item is never lost: a failed download, or an order that named no way to fetch it, is tried
// again from the store's downloads and when the store is next opened, and told with the order's reference.
// File: the counted tokens of the store's mark ("MGPP", "MNPP") and the version (1), then one
// line per purchase: the item id, the order's reference, the asset's text form, then field name
// and value pairs of the record. A file that does not read is set aside under ".unreadable" and
// never overwritten.
// Thread: the UI thread.

#include <atomic>
#include <map>
#include <vector>

#include "core/WString.h"

struct SStorePendingPurchase {
    CWString strItemId;
    CWString strReference;
    CWString strAsset;
    // The record's fields, a download address ("Filename") among them where the order gave one.
    std::map<CWString, CWString> mapFields;

    CWString GetDownloadUrl() const;
    CWString GetField(const char16_t* pszName) const;
    // The order's reference, else "track <id>".
    CWString GetReference() const;
};

class CStorePendingPurchases {
public:
    static constexpr char16_t c_szFileName[] = u"Pending Purchases.txt";
    static constexpr int c_nVersion = 1;

    // strPath: the file, read at once; pszMark: the store's mark at its start.
    CStorePendingPurchases(CWString strPath, const char16_t* pszMark);

    const std::vector<SStorePendingPurchase>& GetPurchases() const { return m_aPurchases; }
    const SStorePendingPurchase* Find(const CWString& strItemId) const;
    // Replaces the purchase of the same item; false when the file could not be written.
    bool Add(const SStorePendingPurchase& purchase);
    // The purchase of the item has arrived.
    bool Remove(const CWString& strItemId);

    CWString ToText() const;
    // False for a text of another format, mark or version; the list then stays empty.
    bool FromText(const CWString& strText);

private:
    void Load();
    bool Save() const;

    CWString m_strPath;
    CWString m_strMark;
    std::vector<SStorePendingPurchase> m_aPurchases;
};

// "Your purchase of ... is complete, but <why>" with its reference, and that it is kept.
CWString UndeliveredPurchaseNotice(const SStorePendingPurchase& purchase, const CWString& strWhy);
// The purchases still kept, named with their references; empty for none.
CWString KeptPurchasesNotice(const std::vector<const SStorePendingPurchase*>& apPurchases);

// Tells once, on the UI thread, that a fresh purchase's download failed; the downloads of one
// purchase (an album's tracks) share it. Thread: Tell from any thread.
class CUndeliveredTeller {
public:
    explicit CUndeliveredTeller(CWString strNotice) : m_strNotice(std::move(strNotice)) {}
    void Tell();

private:
    CWString m_strNotice;
    std::atomic<bool> m_bTold{false};
};
