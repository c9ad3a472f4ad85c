/*
 * Mirrors a list of purchases between memory and one text file. The constructor reads the file,
 * and an Add, or a Remove that took something out, writes the whole list back, so the file follows
 * the list whenever the write succeeds. ToText and FromText are the two halves of the format and
 * must change together. The notices at the end turn purchases into messages for the user, and
 * CUndeliveredTeller posts such a message at most once.
 */
#include "store/framework/StorePendingPurchases.h"

#include <algorithm>
#include <filesystem>

#include "platform/window/UiThread.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

CWString SStorePendingPurchase::GetDownloadUrl() const
{
    return GetField(u"Filename");
}

CWString SStorePendingPurchase::GetField(const char16_t* pszName) const
{
    const auto it = mapFields.find(pszName);
    return it != mapFields.end() ? it->second : CWString();
}

CWString SStorePendingPurchase::GetReference() const
{
    return strReference.IsNotEmpty() ? strReference
                                     : CWString::FormatNew(Translate(u"track %s").GetString(), strItemId.GetString());
}

CStorePendingPurchases::CStorePendingPurchases(CWString strPath, const char16_t* pszMark)
    : m_strPath(std::move(strPath)), m_strMark(pszMark)
{
    // Load compares the file's mark with m_strMark, which is set by now.
    Load();
}

CWString CStorePendingPurchases::ToText() const
{
    CWString strText;
    strText.AppendCountedToken(m_strMark.View());
    strText.AppendCountedInt(c_nVersion);
    for (const SStorePendingPurchase& purchase : m_aPurchases) {
        // The newline separates purchases. Tokens carry their own count, so a newline inside a
        // value is not taken for the next purchase.
        strText += u'\n';
        strText.AppendCountedToken(purchase.strItemId.View());
        strText.AppendCountedToken(purchase.strReference.View());
        strText.AppendCountedToken(purchase.strAsset.View());
        for (const auto& [strName, strValue] : purchase.mapFields) {
            strText.AppendCountedToken(strName.View());
            strText.AppendCountedToken(strValue.View());
        }
    }
    return strText;
}

bool CStorePendingPurchases::FromText(const CWString& strText)
{
    m_aPurchases.clear();
    int nPos = 0;
    // A missing version reads as -1, which never equals c_nVersion.
    if (strText.ReadCountedToken(nPos) != m_strMark || strText.ReadCountedInt(nPos, -1) != c_nVersion)
        return false;
    while (nPos < strText.GetLength()) {
        if (strText[nPos] != u'\n') {
            m_aPurchases.clear();
            return false;
        }
        ++nPos;
        SStorePendingPurchase purchase;
        const int nStart = nPos;
        purchase.strItemId = strText.ReadCountedToken(nPos);
        purchase.strReference = strText.ReadCountedToken(nPos);
        purchase.strAsset = strText.ReadCountedToken(nPos);
        // The position must have moved and the item id must not be empty, as Find, Add and Remove
        // go by that id.
        bool bWhole = nPos != nStart && purchase.strItemId.IsNotEmpty();
        // A token cut short reads nothing and leaves the place where it was: the text is not whole.
        while (bWhole && strText.StartsWithCountedToken(nPos)) {
            const int nNameAt = nPos;
            const CWString strName = strText.ReadCountedToken(nPos);
            const int nValueAt = nPos;
            const CWString strValue = strText.ReadCountedToken(nPos);
            // Both reads must move the position. If the name ends at 50 and no value follows,
            // nValueAt and nPos are both 50 and the text is refused.
            bWhole = nNameAt != nValueAt && nValueAt != nPos;
            if (bWhole)
                purchase.mapFields[strName] = strValue;
        }
        if (!bWhole) {
            // One broken purchase empties the whole list; Load then sets the file aside instead of
            // letting a later Save write back just the part that was read.
            m_aPurchases.clear();
            return false;
        }
        m_aPurchases.push_back(std::move(purchase));
    }
    return true;
}

void CStorePendingPurchases::Load()
{
    namespace fs = std::filesystem;
    std::error_code error;
    // No file is the normal start with nothing pending: the list stays empty and nothing is set
    // aside.
    if (!fs::exists(m_strPath.ToUtf8(), error))
        return;
    CWString strText;
    if (LoadTextFromFileOrUrl(m_strPath, strText, eTextFileUtf8) && FromText(strText))
        return;
    // Charged purchases are never written over: the file is set aside for the user to see.
    m_aPurchases.clear();
    fs::rename(m_strPath.ToUtf8(), (m_strPath + u".unreadable").ToUtf8(), error);
    LogLine(eLogStore, u"CStorePendingPurchases::Load",
            u"The pending purchases do not read; set aside as %s.unreadable", m_strPath.GetString());
}

bool CStorePendingPurchases::Save() const
{
    const bool bSaved = SaveTextFile(ToText(), m_strPath, eTextFileUtf8);
    if (!bSaved)
        LogLine(eLogStore, u"CStorePendingPurchases::Save", u"The pending purchases could not be written to %s",
                m_strPath.GetString());
    return bSaved;
}

// The pointer leads into the vector and holds until the next Add, Remove or FromText.
const SStorePendingPurchase* CStorePendingPurchases::Find(const CWString& strItemId) const
{
    const auto it = std::find_if(m_aPurchases.begin(), m_aPurchases.end(),
                                 [&](const SStorePendingPurchase& kept) { return kept.strItemId == strItemId; });
    return it != m_aPurchases.end() ? &*it : nullptr;
}

bool CStorePendingPurchases::Add(const SStorePendingPurchase& purchase)
{
    // A known item is overwritten in its place, keeping the order. When the write fails the
    // purchase still stays in memory, and the next Save tries to write it again.
    auto it = std::find_if(m_aPurchases.begin(), m_aPurchases.end(),
                           [&](const SStorePendingPurchase& kept) { return kept.strItemId == purchase.strItemId; });
    if (it != m_aPurchases.end())
        *it = purchase;
    else
        m_aPurchases.push_back(purchase);
    return Save();
}

bool CStorePendingPurchases::Remove(const CWString& strItemId)
{
    const auto nBefore = m_aPurchases.size();
    std::erase_if(m_aPurchases, [&](const SStorePendingPurchase& kept) { return kept.strItemId == strItemId; });
    // An unknown item counts as success and does not touch the file.
    return nBefore == m_aPurchases.size() || Save();
}

CWString UndeliveredPurchaseNotice(const SStorePendingPurchase& purchase, const CWString& strWhy)
{
    // A purchase without a name is told by its item id.
    const CWString strName = purchase.GetField(u"Name");
    return CWString::FormatNew(Translate(u"Your purchase of \"%s\" is complete, but %s\r\nOrder reference: "
                                         u"%s\r\n\r\nThe purchase is kept: its download is tried again when "
                                         u"you download from the store and when the store is next opened.")
                                   .GetString(),
                               (strName.IsNotEmpty() ? strName : purchase.strItemId).GetString(), strWhy.GetString(),
                               purchase.GetReference().GetString());
}

CWString KeptPurchasesNotice(const std::vector<const SStorePendingPurchase*>& apPurchases)
{
    if (apPurchases.empty())
        return CWString();
    CWString strText = Translate(u"These purchases are complete, but they could not be downloaded yet; they are "
                                 u"kept and tried again. Order references:");
    for (const SStorePendingPurchase* pPurchase : apPurchases)
        strText += CWString::FormatNew(u"\r\n%s (%s)", pPurchase->GetField(u"Name").GetString(),
                                       pPurchase->GetReference().GetString());
    return strText;
}

void CUndeliveredTeller::Tell()
{
    // Sets the flag and reads its old value in one step: when several tracks fail at once on
    // different threads, one of them sees false and posts.
    if (m_bTold.exchange(true))
        return;
    // The notice goes by value: the task may run when the download that told is gone.
    (void)PostToUiThread([strNotice = m_strNotice] { ShowMessageBox(strNotice, Translate(u"Information")); });
}
