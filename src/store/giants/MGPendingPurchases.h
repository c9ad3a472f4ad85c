#pragma once
// The Music Giants purchases that the store charged for and that have not yet arrived in the
// library, kept in "Pending Purchases.txt" of the store's working folder until their file has
// come, so a bought track is never lost: a failed download, or an order that named no address
// to fetch it from, is tried again from the store's downloads and at the next start.
// File: the counted tokens "MGPP" and the version (1), then one line per purchase: the track
// id, the order's reference, the asset's text form, then field name and value pairs of the
// record. A file that does not read is set aside under ".unreadable" and never overwritten.
// Thread: the UI thread.

#include <map>
#include <vector>

#include "core/WString.h"

struct SMGPendingPurchase {
    CWString strTrackId;
    CWString strReference;
    CWString strAsset;
    // The record's fields, its download address ("Filename") among them.
    std::map<CWString, CWString> mapFields;

    CWString GetDownloadUrl() const;
};

class CMGPendingPurchases {
public:
    static constexpr char16_t c_szFileName[] = u"Pending Purchases.txt";
    static constexpr int c_nVersion = 1;

    // strPath: the file; it is read at once.
    explicit CMGPendingPurchases(CWString strPath);

    const std::vector<SMGPendingPurchase>& GetPurchases() const { return m_aPurchases; }
    // Replaces the purchase of the same track; false when the file could not be written.
    bool Add(const SMGPendingPurchase& purchase);
    // The purchase of the track has arrived.
    bool Remove(const CWString& strTrackId);

    static CWString ToText(const std::vector<SMGPendingPurchase>& aPurchases);
    // False for a text of another format or version; the list then stays empty.
    static bool FromText(const CWString& strText, std::vector<SMGPendingPurchase>& aPurchases);

private:
    void Load();
    bool Save() const;

    CWString m_strPath;
    std::vector<SMGPendingPurchase> m_aPurchases;
};
