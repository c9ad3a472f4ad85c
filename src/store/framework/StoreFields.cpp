#include "store/framework/StoreFields.h"

#include <charconv>
#include <string>

#include "core/TextFormat.h"
#include "core/WStringArray.h"
#include "library/fields/FieldArray.h"
#include "library/fields/FieldDefinitionRow.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "system/tools/Translation.h"

namespace {

constexpr uint32_t kStoreFieldFlags = 0x4001f;
constexpr char16_t kStoreFieldPrefix[] = u"Store Field: ";

struct SStoreFieldRow {
    const char16_t* m_pszName;
    int m_nDataType;
    bool m_bIdentifier; // an integer in a catalog that asks for numeric ids
};

// The fields of both declaration sets, in their order.
constexpr SStoreFieldRow kCommonStoreFields[] = {
    {kStoreFieldStoreName, TypeString, false},
    {kStoreFieldAvailableAssets, TypeString, false},
    {kStoreFieldTrackId, TypeString, true},
    {kStoreFieldAlbumId, TypeString, true},
    {kStoreFieldArtistId, TypeString, true},
    {kStoreFieldGenreId, TypeString, true},
    {u"Store Field: Ranking", TypeInteger, false},
    {u"Store Field: New Release", TypeInteger, false},
    {u"Store Field: Album Popularity", TypeInteger, false},
    {u"Store Field: Artist Popularity", TypeInteger, false},
    {u"Store Field: Number Of Tracks", TypeInteger, false},
};

constexpr SStoreFieldRow kLibraryOnlyStoreFields[] = {
    {u"Store Field: Amg Artist Bio", TypeString, false},
    {u"Store Field: Amg Album Review", TypeString, false},
    {u"Store Field: Similar Artists", TypeString, false},
    {u"Store Field: Playlist Image", TypeString, false},
    {u"Store Field: Playlist Type", TypeString, false},
    {u"Store Field: Playlist Guid", TypeString, false},
    {u"Store Field: Playlist Name", TypeString, false},
    {u"Store Field: Playlist Description", TypeString, false},
    {u"Store Field: Associated Video ID", TypeList, false},
    {u"Store Field: Purchase Date", TypeString, false},
    {u"Store Field: Purchase Description", TypeString, false},
};

uint64_t ParseKind(const CWString& strToken)
{
    const std::string strDigits = strToken.ToUtf8();
    uint64_t nKind = 0;
    const auto result = std::from_chars(strDigits.data(), strDigits.data() + strDigits.size(), nKind);
    return result.ec == std::errc() ? nKind : 0;
}

} // namespace

CWString GetStoreFieldDisplayName(const CWString& strName)
{
    if (strName.CompareNoCase(u"Store Field: Purchase Description") == 0)
        return CWString(u"Description");
    if (strName.StartsWith(kStoreFieldPrefix, ECase::Insensitive))
        return strName.MidFrom(static_cast<int>(std::char_traits<char16_t>::length(kStoreFieldPrefix)));
    return strName;
}

void DeclareStoreField(const CWString& strName, int nDataType, HVDB& database)
{
    const CWString strDisplay = GetStoreFieldDisplayName(strName);
    CWString strPlural = strDisplay;
    MakePlural(strPlural);
    CFieldArray* pFields = database.GetFieldArray();
    if (CLibraryField* pExisting = pFields->FindField(strName)) {
        const CWString strOldPlural = pExisting->GetPluralDisplayName(false);
        pExisting->SetDisplayNames(strDisplay, strOldPlural.IsEmpty() ? strPlural : strOldPlural);
        return;
    }
    const SFieldDefinitionRow row = {strName.GetString(), nDataType, kStoreFieldFlags, u"", false, false,
                                     EditStandard,        false};
    CLibraryField* pField = MakeFieldDefinition(&database, row);
    pField->SetDisplayNames(strDisplay, strPlural);
    (void)pFields->AddField(pField, MergeTechnical, false);
}

void DeclareCatalogStoreFields(HVDB& database, bool bNumericIds)
{
    for (const SStoreFieldRow& row : kCommonStoreFields)
        DeclareStoreField(row.m_pszName, row.m_bIdentifier && bNumericIds ? TypeInteger : row.m_nDataType, database);
}

void DeclareLibraryStoreFields(HVDB& database)
{
    for (const SStoreFieldRow& row : kCommonStoreFields)
        DeclareStoreField(row.m_pszName, row.m_nDataType, database);
    for (const SStoreFieldRow& row : kLibraryOnlyStoreFields)
        DeclareStoreField(row.m_pszName, row.m_nDataType, database);
}

// ---- VXStoreAsset

VXStoreAsset::VXStoreAsset(const CWString& strText)
{
    FromText(strText);
}

void VXStoreAsset::FromText(const CWString& strText, bool bKindOnly)
{
    int nPos = 0;
    kind = ParseKind(strText.ReadCountedToken(nPos));
    if (bKindOnly)
        return;
    description = strText.ReadCountedToken(nPos);
    code = strText.ReadCountedToken(nPos);
    price = strText.ReadCountedToken(nPos);
    currency = strText.ReadCountedToken(nPos);
    available = strText.ReadCountedInt(nPos);
    fileType = strText.ReadCountedToken(nPos);
    mediaType = strText.ReadCountedToken(nPos);
}

void VXStoreAsset::ToText(CWString& strOut) const
{
    strOut.Empty();
    strOut.AppendCountedToken(CWString::FromUtf8(std::to_string(kind)).View());
    strOut.AppendCountedToken(description.View());
    strOut.AppendCountedToken(code.View());
    strOut.AppendCountedToken(price.View());
    strOut.AppendCountedToken(currency.View());
    strOut.AppendCountedInt(available);
    strOut.AppendCountedToken(fileType.View());
    strOut.AppendCountedToken(mediaType.View());
}

bool VXStoreAsset::operator==(const VXStoreAsset& other) const
{
    return kind == other.kind && code == other.code && description == other.description && price == other.price &&
           currency == other.currency && available == other.available && fileType == other.fileType &&
           mediaType == other.mediaType;
}

void GetAssetDescription(const VXStoreAsset& asset, CWString& strOut)
{
    const bool bVideo = asset.mediaType == u"Video";
    strOut = CWString::FormatNew(u"Asset %d", static_cast<int>(static_cast<uint32_t>(asset.kind)));
    const struct {
        uint64_t m_nKind;
        const char16_t* m_pszName;
    } aNames[] = {
        {kAssetSampleStream, u"Sample Stream"},
        {kAssetFreeStream, u"Free Stream"},
        {kAssetSubscriptionStream, u"Subscription Stream"},
        {kAssetSubscriptionDownload, u"Subscription Download"},
        {kAssetWmaDownload, bVideo ? u"Video" : u"WMA"},
        {kAssetMp3Download, bVideo ? u"Video" : u"MP3"},
    };
    for (const auto& name : aNames) {
        if (asset.kind & name.m_nKind) {
            strOut = Translate(name.m_pszName);
            break;
        }
    }
    if (asset.kind & kAssetWholeAlbum)
        strOut += Translate(bVideo ? u" Series" : u" Album");
    if (asset.kind & kAssetPortable)
        strOut += Translate(u" for Portable");
}

// ---- VXStoreAssetList

VXStoreAssetList::VXStoreAssetList(const CWString& strText)
{
    if (strText.IsNotEmpty())
        (void)ParseAvailableAssets(this, strText, kAssetStreamAndDownloadKinds);
}

const VXStoreAsset& VXStoreAssetList::At(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_aAssets[static_cast<size_t>(nIndex)] : m_default;
}

VXStoreAsset VXStoreAssetList::GetAsset(int nIndex) const
{
    return At(nIndex);
}

CWString VXStoreAssetList::GetCurrencySymbol(int nIndex) const
{
    return At(nIndex).currency.CompareNoCase(u"USD") == 0 ? CWString(u"$") : CWString();
}

void VXStoreAssetList::AddAsset(const VXStoreAsset& asset)
{
    for (const VXStoreAsset& listed : m_aAssets) {
        if (listed == asset)
            return;
    }
    m_aAssets.push_back(asset);
}

void VXStoreAssetList::AddAssets(const VXStoreAssetList& other)
{
    for (const VXStoreAsset& asset : other.m_aAssets)
        AddAsset(asset);
}

void VXStoreAssetList::AddNewAsset(uint64_t nKind, const CWString& strFileType, const CWString& strMediaType,
                                   const CWString& strCode, const CWString& strPrice, const CWString& strCurrency,
                                   int nAvailable)
{
    VXStoreAsset asset;
    asset.kind = nKind;
    asset.fileType = strFileType;
    asset.mediaType = strMediaType;
    asset.code = strCode;
    asset.price = strPrice;
    asset.currency = strCurrency;
    asset.available = nAvailable;
    ::GetAssetDescription(asset, asset.description);
    AddAsset(asset);
}

void VXStoreAssetList::ToText(CWString& strOut) const
{
    strOut.Empty();
    CWString strAsset;
    for (size_t i = 0; i < m_aAssets.size(); ++i) {
        m_aAssets[i].ToText(strAsset);
        if (i > 0)
            strOut += u'|';
        strOut += strAsset;
    }
}

bool ParseAvailableAssets(VXStoreAssetList* pList, const CWString& strText, uint64_t nMask)
{
    bool bFound = false;
    int nStart = 0;
    while (nStart <= strText.GetLength() && strText.IsNotEmpty()) {
        int nEnd = strText.Find(u'|', nStart);
        if (nEnd < 0)
            nEnd = strText.GetLength();
        VXStoreAsset asset;
        asset.FromText(strText.Mid(nStart, nEnd - nStart), pList == nullptr);
        if (asset.kind & nMask) {
            if (!pList)
                return true;
            pList->AddAsset(asset);
            bFound = true;
        }
        nStart = nEnd + 1;
    }
    return bFound;
}
