/*
 * Loads, migrates and saves the user's gallery choices, and counts selected files against the
 * service's limits. The constructor loads at once; when no version is stored, Load hands over to
 * Migrate, which reads the older keys and saves them under the new ones, so later loads take the
 * normal path. The password travels through the secret store, apart from the other values.
 */
#include "tools/sharing/service/MyGalSettings.h"

#include "library/filelists/MediaInfoArray.h"
#include "system/modules/FieldNames.h"
#include "system/secrets/SecretStore.h"
#include "system/settings/Preferences.h"

namespace {

// Load and Save both pass this flag for the template, so the value is read the way it was written.
constexpr int kTemplateStoreFlag = 1;

struct SCounts {
    int nImages = 0;
    int nAudio = 0;
    int nVideos = 0;
    int64_t nSize = 0;
};

// Tallies the list by media type, ignoring case. A file of another type adds to no counter, yet
// its size still goes into the total; a size text without leading digits adds 0.
SCounts CountList(const CMediaInfoArray& files)
{
    SCounts counts;
    for (int i = 0; i < files.GetCount(); ++i) {
        const CWString strType = files.GetFieldByNameAt(i, kFieldMediaType);
        if (strType.CompareNoCase(u"Image") == 0)
            ++counts.nImages;
        else if (strType.CompareNoCase(u"Video") == 0)
            ++counts.nVideos;
        else if (strType.CompareNoCase(u"Audio") == 0)
            ++counts.nAudio;
        const std::string strSize = files.GetFieldByNameAt(i, kFieldFileSize).ToUtf8();
        counts.nSize += std::strtoll(strSize.c_str(), nullptr, 10);
    }
    return counts;
}

} // namespace

CMyGalSettings::CMyGalSettings()
{
    Load();
}

void CMyGalSettings::Load()
{
    CSettingsKey& key = g_PreferencesKey;
    const CWString strVersion = key.ReadString(u"MyGal - Ver");
    if (strVersion.IsEmpty()) {
        Migrate();
        return;
    }
    m_bRememberTitle = key.ReadInt(u"MyGal - RMTITLE", 1);
    // When titles are not remembered, both texts keep what the object already held, which is empty
    // in a new one.
    if (m_bRememberTitle) {
        m_strTitle = key.ReadString(u"MyGal - Title", u"My Gallery");
        m_strDescription = key.ReadString(u"MyGal - Description");
    }
    m_strTemplate = key.ReadString(u"MyGal - Template", kMyGalDefaultTemplate, kTemplateStoreFlag);
    // Applies to settings of version "1" alone. Save writes version "2", after which the stored
    // template counts again.
    if (strVersion == u"1" && key.ReadInt(u"MyGal - Use New Template", 0) == 1)
        m_strTemplate = kMyGalDefaultTemplate;
    m_strEmail = key.ReadString(u"MyGal - Email");
    m_bRememberPassword = key.ReadInt(u"MyGal - RMVXPW", 0);
    m_strPassword = m_bRememberPassword ? LoadSecret(kMyGalPasswordSecret) : CWString();
    m_bMakePublic = key.ReadInt(u"MyGal - Make MyGal Public", 1);
    m_bConvertVideo = 1;
}

void CMyGalSettings::Migrate()
{
    CSettingsKey& key = g_PreferencesKey;
    m_strEmail = key.ReadString(u"HTML Gallery Upload - Email");
    m_bRememberPassword = key.ReadInt(u"HTML Gallery Upload - RMVXPW", 0);
    m_strPassword = m_bRememberPassword ? LoadSecret(u"HTML Gallery Upload - VXPWD") : CWString();
    m_bMakePublic = key.ReadInt(u"HTML Gallery Creator - Make MyGal Public", 0);
    m_bConvertVideo = key.ReadInt(u"HTML Gallery Creator - Convert Video", 1);
    // Title and description are not taken over, so remembering them starts switched off; Save then
    // writes the version that keeps this method from running again.
    m_bRememberTitle = 0;
    m_strTemplate = kMyGalDefaultTemplate;
    Save();
}

void CMyGalSettings::Save() const
{
    CSettingsKey& key = g_PreferencesKey;
    (void)key.WriteString(u"MyGal - Ver", u"2");
    (void)key.WriteInt(u"MyGal - RMTITLE", m_bRememberTitle);
    if (m_bRememberTitle) {
        (void)key.WriteString(u"MyGal - Title", m_strTitle);
        (void)key.WriteString(u"MyGal - Description", m_strDescription);
    }
    (void)key.WriteString(u"MyGal - Template", m_strTemplate, kTemplateStoreFlag);
    (void)key.WriteString(u"MyGal - Email", m_strEmail);
    (void)key.WriteInt(u"MyGal - RMVXPW", m_bRememberPassword);
    // The settings never hold the password; the secret store keeps it only when asked to.
    (void)StoreSecret(kMyGalPasswordSecret, m_bRememberPassword ? m_strPassword : CWString());
    (void)key.WriteInt(u"MyGal - Make MyGal Public", m_bMakePublic);
    (void)key.WriteInt(u"MyGal - Convert Video", m_bConvertVideo);
}

bool CMyGalSettings::CountFiles(const CMediaInfoArray& files, bool bStore)
{
    const SCounts counts = CountList(files);
    if (bStore) {
        m_nImages = counts.nImages;
        m_nAudio = counts.nAudio;
        m_nVideos = counts.nVideos;
        m_nTotalSize = counts.nSize;
        return true;
    }
    // Check mode adds the whole list, whatever its types, to the stored counts: 58 stored files
    // and a list of 2 give 60 and pass, a list of 3 is refused. Audio and video share one limit,
    // so 2 stored videos leave room for 1 more file of either kind.
    if (GetFileCount() + files.GetCount() > kMyGalMaxFiles)
        return false;
    return m_nAudio + m_nVideos + counts.nAudio + counts.nVideos <= kMyGalMaxAudioVideo;
}
