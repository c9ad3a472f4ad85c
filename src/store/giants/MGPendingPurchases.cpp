/*
 * Keeps the list of charged purchases in memory and mirrors it to a text file. The constructor
 * reads the file through Load and FromText; Add and Remove change the list and then write all of
 * it again through ToText and Save. ToText and FromText must agree on the order of the tokens, and
 * a change to that order needs a new c_nVersion so that older files are not misread.
 */
#include "store/giants/MGPendingPurchases.h"

#include <algorithm>
#include <filesystem>

#include "system/files/TextFile.h"
#include "system/log/LogScope.h"

namespace {

constexpr char16_t kMagic[] = u"MGPP";

} // namespace

CWString SMGPendingPurchase::GetDownloadUrl() const
{
    // Empty when the record has no such field, as for an order that named no address.
    const auto it = mapFields.find(u"Filename");
    return it != mapFields.end() ? it->second : CWString();
}

CMGPendingPurchases::CMGPendingPurchases(CWString strPath) : m_strPath(std::move(strPath))
{
    Load();
}

CWString CMGPendingPurchases::ToText(const std::vector<SMGPendingPurchase>& aPurchases)
{
    CWString strText;
    strText.AppendCountedToken(kMagic);
    strText.AppendCountedInt(c_nVersion);
    for (const SMGPendingPurchase& purchase : aPurchases) {
        // The line break comes before each purchase, not after it, so the text has no trailing
        // break, and an empty list gives the header tokens alone. FromText relies on this.
        strText += u'\n';
        strText.AppendCountedToken(purchase.strTrackId.View());
        strText.AppendCountedToken(purchase.strReference.View());
        strText.AppendCountedToken(purchase.strAsset.View());
        for (const auto& [strName, strValue] : purchase.mapFields) {
            strText.AppendCountedToken(strName.View());
            strText.AppendCountedToken(strValue.View());
        }
    }
    return strText;
}

bool CMGPendingPurchases::FromText(const CWString& strText, std::vector<SMGPendingPurchase>& aPurchases)
{
    aPurchases.clear();
    int nPos = 0;
    // The magic is read first and moves nPos on to the version. A missing version reads as -1,
    // which never equals c_nVersion.
    if (strText.ReadCountedToken(nPos) != CWString(kMagic) || strText.ReadCountedInt(nPos, -1) != c_nVersion)
        return false;
    while (nPos < strText.GetLength()) {
        if (strText[nPos] != u'\n')
            return false;
        ++nPos;
        SMGPendingPurchase purchase;
        const int nStart = nPos;
        purchase.strTrackId = strText.ReadCountedToken(nPos);
        purchase.strReference = strText.ReadCountedToken(nPos);
        purchase.strAsset = strText.ReadCountedToken(nPos);
        // A line without tokens leaves nPos at nStart. The track id may not be empty because Add
        // and Remove find a purchase by it.
        if (nPos == nStart || purchase.strTrackId.IsEmpty())
            return false;
        // The pairs have no count in front; they end where no counted token follows, at a line
        // break or the end of the text. A name without a value rejects the whole text.
        while (strText.StartsWithCountedToken(nPos)) {
            const CWString strName = strText.ReadCountedToken(nPos);
            if (!strText.StartsWithCountedToken(nPos))
                return false;
            purchase.mapFields[strName] = strText.ReadCountedToken(nPos);
        }
        aPurchases.push_back(std::move(purchase));
    }
    return true;
}

// A missing file is the normal first start and gives an empty list without a log line. For a file
// that does not read, the list is cleared because FromText may already have appended the purchases
// before the line it rejected. The error code overloads keep the file system calls from throwing
// on a file system error.
void CMGPendingPurchases::Load()
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(m_strPath.ToUtf8(), error))
        return;
    CWString strText;
    if (LoadTextFromFileOrUrl(m_strPath, strText, eTextFileUtf8) && FromText(strText, m_aPurchases))
        return;
    // Charged purchases are never written over: the file is set aside for the user to see.
    m_aPurchases.clear();
    fs::rename(m_strPath.ToUtf8(), (m_strPath + u".unreadable").ToUtf8(), error);
    LogLine(eLogStore, u"CMGPendingPurchases::Load", u"The pending purchases do not read; set aside as %s.unreadable",
            m_strPath.GetString());
}

bool CMGPendingPurchases::Save() const
{
    const bool bSaved = SaveTextFile(ToText(m_aPurchases), m_strPath, eTextFileUtf8);
    if (!bSaved)
        LogLine(eLogStore, u"CMGPendingPurchases::Save", u"The pending purchases could not be written to %s",
                m_strPath.GetString());
    return bSaved;
}

// The list changes before the file is written, so after false the purchase is held in memory but
// its saving is not assured.
bool CMGPendingPurchases::Add(const SMGPendingPurchase& purchase)
{
    auto it = std::find_if(m_aPurchases.begin(), m_aPurchases.end(),
                           [&](const SMGPendingPurchase& kept) { return kept.strTrackId == purchase.strTrackId; });
    if (it != m_aPurchases.end())
        *it = purchase;
    else
        m_aPurchases.push_back(purchase);
    return Save();
}

bool CMGPendingPurchases::Remove(const CWString& strTrackId)
{
    const auto nBefore = m_aPurchases.size();
    std::erase_if(m_aPurchases, [&](const SMGPendingPurchase& kept) { return kept.strTrackId == strTrackId; });
    // An unknown track counts as success and skips the write. False therefore means that a
    // purchase was removed from the list but the file could not be written.
    return nBefore == m_aPurchases.size() || Save();
}
