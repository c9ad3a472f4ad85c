/*
 * Keeps the named library locations in the settings and converts a location between its typed,
 * stored and shown forms. The constructor reads names and locations into two parallel arrays;
 * SetLibrary and Replace change the arrays and then have Write put the whole list back. Locations
 * are held as read or given, so FindNameForPath normalizes both sides before it compares, and
 * Write applies the stored form. The server search comes from the product option and sits at the
 * index after the last stored entry, outside the arrays.
 */
#include "tools/library/LibraryList.h"

#include <cstdlib>

#include "platform/shell/KnownFolders.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"

namespace {

// Entries older versions wrote beside the libraries; they are no libraries.
constexpr const char16_t* kDroppedEntries[] = {kLibraryServerSearchName, u"Search for Quillons"};

constexpr char16_t kHalvoraHomePrefix[] = u"$HALVORA_HOME/";

// HALVORA_HOME with its trailing "/"; empty when it is not set.
CWString HalvoraHomeFolder()
{
    return CWString::FromUtf8(GetHalvoraHomeUtf8());
}

// HOME as it is set, with no "/" added, so callers supply the separator; empty when it is not set.
CWString HomeFolder()
{
    const char* pszHome = std::getenv("HOME");
    return pszHome ? CWString::FromUtf8(pszHome) : CWString();
}

} // namespace

bool IsLibraryServerLocation(const CWString& strLocation)
{
    return strLocation.StartsWith(kLibraryServerScheme, ECase::Insensitive);
}

CWString NormalizeLibraryAddress(const CWString& strLocation)
{
    CWString strText = strLocation;
    strText.Trim();
    if (strText.IsEmpty())
        return strText;
    // Expanded before the folder test below: with a home of "/opt/h/", "$HALVORA_HOME/lib.v2"
    // becomes an absolute path, and its "." does not turn it into a server address.
    if (strText.StartsWith(kHalvoraHomePrefix, ECase::Sensitive)) {
        const CWString strHome = HalvoraHomeFolder();
        const CWString strRest = strText.MidFrom(CWString(kHalvoraHomePrefix).GetLength());
        // Without the variable the home is the user's own, as for the data folder.
        strText = (strHome.IsNotEmpty() ? strHome : HomeFolder() + u"/") + strRest;
    }
    const bool bPath = strText[0] == u'/' || strText[0] == u'~';
    if (!bPath && (strText.Find(u'.') >= 0 || IsLibraryServerLocation(strText))) {
        if (!IsLibraryServerLocation(strText))
            strText = CWString(kLibraryServerScheme) + strText;
        const int nLast = strText.GetLength() - 1;
        if (strText[nLast] == u'/' || strText[nLast] == u'\\')
            strText = strText.Left(nLast);
        return strText;
    }
    // "~" is expanded only when it stands alone or before "/": with HOME as "/home/u", "~/Music"
    // gives "/home/u/Music/", while "~x/Music" keeps its "~" and is still a folder.
    if (strText[0] == u'~' && (strText.GetLength() == 1 || strText[1] == u'/'))
        strText = HomeFolder() + strText.MidFrom(1);
    return EnsureTrailingBackslash(strText, u'/');
}

CWString StoredLibraryLocation(const CWString& strLocation)
{
    const CWString strNormal = NormalizeLibraryAddress(strLocation);
    const CWString strHome = HalvoraHomeFolder();
    // strHome ends in "/", so a home of "/opt/h/" does not match "/opt/h2/lib/". Normalizing first
    // expands a form that is already stored, so storing it again gives the same text.
    if (strHome.IsEmpty() || IsLibraryServerLocation(strNormal) || !strNormal.StartsWith(strHome, ECase::Sensitive))
        return strNormal;
    // Both prefixes end in "/", so the rest joins directly: "/opt/h/lib/" becomes
    // "$HALVORA_HOME/lib/".
    return CWString(kHalvoraHomePrefix) + strNormal.MidFrom(strHome.GetLength());
}

CWString GetLibraryLocationDisplayForm(const CWString& strLocation)
{
    CWString strText = strLocation;
    // The length test keeps the root folder "/" from becoming empty.
    if (strText.GetLength() > 1 && strText[strText.GetLength() - 1] == u'/')
        strText = strText.Left(strText.GetLength() - 1);
    if (IsLibraryServerLocation(strText))
        strText = strText.MidFrom(CWString(kLibraryServerScheme).GetLength());
    return strText;
}

CLibraryList::CLibraryList() : m_bServerSearch(GetProductOption(kLibraryServerSearchOption))
{
    CSettingsKey key;
    if (!OpenSettingsKey(kLibraryListKey, key))
        return;
    // Deleted before the names are read, or the old entries would be listed as libraries.
    for (const char16_t* pszDropped : kDroppedEntries)
        (void)key.DeleteValue(pszDropped);
    const CWStringArray astrNames = key.GetValueNames();
    for (int i = 0; i < astrNames.GetCount(); ++i) {
        m_astrNames.Add(astrNames[i]);
        m_astrLocations.Add(key.ReadString(astrNames[i]));
    }
}

CWString CLibraryList::GetName(int nIndex) const
{
    if (IsServerSearch(nIndex))
        return kLibraryServerSearchName;
    return nIndex >= 0 && nIndex < GetStoredCount() ? m_astrNames[nIndex] : CWString();
}

CWString CLibraryList::GetLocation(int nIndex) const
{
    if (IsServerSearch(nIndex))
        return kLibraryServerSearchLocation;
    return nIndex >= 0 && nIndex < GetStoredCount() ? m_astrLocations[nIndex] : CWString();
}

bool CLibraryList::Contains(const CWString& strName) const
{
    if (m_bServerSearch && strName == kLibraryServerSearchName)
        return true;
    for (int i = 0; i < GetStoredCount(); ++i)
        if (m_astrNames[i].CompareNoCase(strName.View()) == 0)
            return true;
    return false;
}

CWString CLibraryList::GetPath(const CWString& strName) const
{
    if (m_bServerSearch && strName == kLibraryServerSearchName)
        return kLibraryServerSearchLocation;
    for (int i = 0; i < GetStoredCount(); ++i)
        if (m_astrNames[i] == strName)
            return m_astrLocations[i];
    return CWString();
}

CWString CLibraryList::FindNameForPath(const CWString& strLocation) const
{
    const CWString strWanted = NormalizeLibraryAddress(strLocation);
    const bool bServer = IsLibraryServerLocation(strWanted);
    for (int i = 0; i < GetCount(); ++i) {
        const CWString strEntry = NormalizeLibraryAddress(GetLocation(i));
        if (bServer ? strEntry.CompareNoCase(strWanted.View()) == 0 : strEntry == strWanted)
            return GetName(i);
    }
    return CWString();
}

void CLibraryList::SetLibrary(const CWString& strName, const CWString& strLocation)
{
    if (strName == kLibraryServerSearchName)
        return;
    for (int i = 0; i < GetStoredCount(); ++i) {
        if (m_astrNames[i] == strName) {
            m_astrLocations[i] = strLocation;
            Write();
            return;
        }
    }
    m_astrNames.Add(strName);
    m_astrLocations.Add(strLocation);
    Write();
}

void CLibraryList::Replace(const CWStringArray& astrNames, const CWStringArray& astrLocations)
{
    m_astrNames.RemoveAll();
    m_astrLocations.RemoveAll();
    // A surplus in the longer array is ignored, so that names and locations stay paired.
    for (int i = 0; i < astrNames.GetCount() && i < astrLocations.GetCount(); ++i) {
        if (astrNames[i] == kLibraryServerSearchName ||
            NormalizeLibraryAddress(astrLocations[i]).CompareNoCase(kLibraryServerSearchLocation) == 0)
            continue;
        m_astrNames.Add(astrNames[i]);
        m_astrLocations.Add(astrLocations[i]);
    }
    Write();
}

// Clears the key and writes every entry again, so that removed and renamed libraries leave the
// settings. The arrays must hold the complete list by then, since whatever they lack is lost. When
// the key cannot be opened, the change stays in this object only.
void CLibraryList::Write()
{
    CSettingsKey key;
    if (!OpenSettingsKey(kLibraryListKey, key, kSettingsCreate))
        return;
    (void)key.RemoveAllValues();
    for (int i = 0; i < GetStoredCount(); ++i)
        (void)key.WriteString(m_astrNames[i], StoredLibraryLocation(m_astrLocations[i]));
    (void)key.Flush();
}
