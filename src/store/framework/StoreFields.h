#pragma once
// The library fields whose names begin "Store Field: ", a store item's purchasable forms
// (VXStoreAsset) with their list and its text in "Store Field: Available Assets", and the entry
// of a store's account menu.
// Text form of one asset: counted tokens kind (64-bit decimal), description, code, price,
// currency, available (counted integer), fileType, mediaType; assets are joined by "|", and the
// reader splits at every "|" (a "|" inside a token breaks that asset).
// Thread: any; a list is not shared for writing.

#include <cstdint>
#include <vector>

#include "core/WString.h"

class HVDB;

inline constexpr char16_t kStoreFieldStoreName[] = u"Store Field: Store Name";
inline constexpr char16_t kStoreFieldAvailableAssets[] = u"Store Field: Available Assets";
inline constexpr char16_t kStoreFieldTrackId[] = u"Store Field: Track ID";
inline constexpr char16_t kStoreFieldAlbumId[] = u"Store Field: Album ID";
inline constexpr char16_t kStoreFieldArtistId[] = u"Store Field: Artist ID";
inline constexpr char16_t kStoreFieldGenreId[] = u"Store Field: Genre ID";

// Asset kinds (bits of the 64-bit mask).
inline constexpr uint64_t kAssetSampleStream = 0x1;
inline constexpr uint64_t kAssetFreeStream = 0x2;
inline constexpr uint64_t kAssetSubscriptionStream = 0x4;
inline constexpr uint64_t kAssetSubscriptionDownload = 0x8;
inline constexpr uint64_t kAssetWmaDownload = 0x10;
inline constexpr uint64_t kAssetMp3Download = 0x20;
inline constexpr uint64_t kAssetWholeAlbum = 0x40;
inline constexpr uint64_t kAssetPortable = 0x80;
inline constexpr uint64_t kAssetDownloadKinds = kAssetWmaDownload | kAssetMp3Download;
inline constexpr uint64_t kAssetStreamAndDownloadKinds = 0x3F;

// Adds a store field (flags 0x4001f) to the database; a field already there only gets its
// display names refreshed.
void DeclareStoreField(const CWString& strName, int nDataType, HVDB& database);
// "Description" for "Store Field: Purchase Description", else the name without "Store Field: ".
CWString GetStoreFieldDisplayName(const CWString& strName);
// The fields every store declares in its catalog database and in the user's library.
void DeclareCatalogStoreFields(HVDB& database, bool bNumericIds);
void DeclareLibraryStoreFields(HVDB& database);

class VXStoreAsset {
public:
    VXStoreAsset() = default;
    explicit VXStoreAsset(const CWString& strText);
    virtual ~VXStoreAsset() = default;
    VXStoreAsset(const VXStoreAsset&) = default;
    VXStoreAsset& operator=(const VXStoreAsset&) = default;

    void FromText(const CWString& strText, bool bKindOnly = false);
    void ToText(CWString& strOut) const;
    bool operator==(const VXStoreAsset& other) const;

    uint64_t kind = 0;
    CWString code;
    CWString description;
    CWString price;
    CWString currency;
    int available = 0;
    CWString fileType;
    CWString mediaType;
};

// The asset's name from its kind: "Asset %d", or the first matching kind's name with " Album"
// (" Series") and " for Portable" added.
void GetAssetDescription(const VXStoreAsset& asset, CWString& strOut);

class VXStoreAssetList {
public:
    VXStoreAssetList() = default;
    // Parses the text with the stream and download kinds.
    explicit VXStoreAssetList(const CWString& strText);

    int GetCount() const { return static_cast<int>(m_aAssets.size()); }
    // A copy; the default asset (kind 0, empty texts) for an index out of range.
    VXStoreAsset GetAsset(int nIndex) const;
    CWString GetAssetDescription(int nIndex) const { return At(nIndex).description; }
    CWString GetAssetPrice(int nIndex) const { return At(nIndex).price; }
    CWString GetAssetCurrency(int nIndex) const { return At(nIndex).currency; }
    CWString GetAssetCode(int nIndex) const { return At(nIndex).code; }
    CWString GetAssetFileType(int nIndex) const { return At(nIndex).fileType; }
    CWString GetAssetMediaType(int nIndex) const { return At(nIndex).mediaType; }
    // "$" for "USD" (any case), else empty.
    CWString GetCurrencySymbol(int nIndex) const;

    // Appends a copy unless an equal asset is listed.
    void AddAsset(const VXStoreAsset& asset);
    void AddAssets(const VXStoreAssetList& other);
    void AddNewAsset(uint64_t nKind, const CWString& strFileType, const CWString& strMediaType, const CWString& strCode,
                     const CWString& strPrice, const CWString& strCurrency, int nAvailable);
    void ToText(CWString& strOut) const;
    void RemoveAllAssets() { std::vector<VXStoreAsset>().swap(m_aAssets); }

private:
    const VXStoreAsset& At(int nIndex) const;

    std::vector<VXStoreAsset> m_aAssets;
    VXStoreAsset m_default;
};

// Reads the assets of the text whose kind shares a bit with the mask into the list; without a
// list only answers whether one exists.
bool ParseAvailableAssets(VXStoreAssetList* pList, const CWString& strText, uint64_t nMask);

// One entry of a store's account or download menu.
struct VXStoreMenuItem {
    VXStoreMenuItem() = default;
    VXStoreMenuItem(int nCommand, const CWString& strText, int nFlags) : command(nCommand), text(strText), flags(nFlags)
    {
    }
    int command = 0;
    CWString text;
    int flags = 0;
    int reserved = 0;
};
