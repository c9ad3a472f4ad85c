/*
 * Loads, edits and saves the filter choices for one file type in one playback zone. Load reads the
 * zone's own key through LoadFrom and turns to the zone-independent key when the first holds no
 * choice; Save writes back to the zone's key alone. GetVideoRenderer and GetBitrateMonitor also
 * work before Load, each reading just its own value. The transform filters live in two parallel
 * arrays, monikers and names, which must keep the same order and length.
 */
#include "playback/directshow/DShowZoneFilters.h"

#include "playback/directshow/FilterOperations.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr const char16_t* kZoneFiltersRoot = u"Playback Engine\\DirectX Playback";

} // namespace

CDShowZoneFilters::CDShowZoneFilters(const CWString& strFileType, int nZone)
    : m_strFileType(strFileType), m_nZone(nZone)
{
    Clear();
}

CDShowZoneFilters::~CDShowZoneFilters()
{
    Clear();
}

// Drops the filters but leaves the renderer and bitrate monitor numbers and m_bLoaded as they are,
// so Load after a finished Load still reads nothing.
void CDShowZoneFilters::Clear()
{
    m_spSourceFilter.reset();
    m_aTransformFilters.clear();
    m_aTransformNames.RemoveAll();
}

// Zones count from 0 in the code and from 1 in the key: zone 0 with "avi" gives "Playback
// Engine\DirectX Playback\Zone 1 Filters\avi", kZoneIndependent gives "Playback Engine\DirectX
// Playback\Filters\avi".
CWString CDShowZoneFilters::GetKeyName(int nZone, const CWString& strFileType)
{
    CWString strKey(kZoneFiltersRoot);
    if (nZone == kZoneIndependent)
        strKey += u"\\Filters\\";
    else
        strKey.AppendFormat(u"\\Zone %d Filters\\", nZone + 1);
    strKey += strFileType;
    return strKey;
}

// Matches the bare extension in either case. "wma" is not among the types, so it keeps its source
// filter.
bool CDShowZoneFilters::IsWindowsMediaType(const CWString& strFileType)
{
    for (const char16_t* pszType : {u"wmv", u"asf", u"wvx", u"wsx"}) {
        if (strFileType.CompareNoCase(pszType) == 0)
            return true;
    }
    return false;
}

int CDShowZoneFilters::Load()
{
    if (m_bLoaded)
        return 1;
    if (!LoadFrom(m_nZone)) {
        Clear();
        LoadFrom(kZoneIndependent);
    }
    // Set even when neither key held a choice: the settings are read once, and the getters return
    // the members from here on.
    m_bLoaded = true;
    return 1;
}

bool CDShowZoneFilters::LoadFrom(int nZone)
{
    CSettingsKey key;
    OpenSettingsKey(GetKeyName(nZone, m_strFileType), key);
    if (!IsWindowsMediaType(m_strFileType)) {
        const CWString strSource = key.ReadString(u"SourceFilter");
        if (strSource.IsNotEmpty())
            GetMonikerFromDisplayName(strSource, &m_spSourceFilter);
    }
    m_aTransformNames.RemoveAll();
    m_aTransformFilters.clear();
    CWStringArray aNames;
    aNames.Split(key.ReadString(u"TransformFilters"), u";", false, ESplitEmpty::DropAll);
    // A name goes with its filter: one that no longer parses (uninstalled) drops out of both,
    // so a save never writes a filter under another's name.
    for (int n = 0; n < aNames.GetCount(); ++n) {
        const CWString strDisplayName = key.ReadString(aNames.GetAt(n));
        CMediaMonikerPtr spMoniker;
        if (strDisplayName.IsNotEmpty() && SUCCEEDED(GetMonikerFromDisplayName(strDisplayName, &spMoniker))) {
            m_aTransformFilters.push_back(std::move(spMoniker));
            m_aTransformNames.Add(aNames.GetAt(n));
        }
    }
    m_nVideoRenderer = key.ReadInt(u"VideoRendererFilter", kVideoRendererAutomatic);
    m_nBitrateMonitor = key.ReadInt(u"BitrateMonitorFilter", 1);
    const bool bAudio = IsAudioFileType(m_strFileType);
    if (bAudio)
        m_nAudioRenderer = key.ReadInt(u"VantrelAudioRenderer", -1);
    // A filter counts only if its moniker parsed, so a zone whose filters are all gone can still
    // fall back. Without filters, an audio type is judged by its audio renderer and the others by
    // the video renderer; a bitrate monitor value alone does not count.
    if (m_spSourceFilter || !m_aTransformFilters.empty())
        return true;
    return bAudio ? m_nAudioRenderer != -1 : m_nVideoRenderer != kVideoRendererAutomatic;
}

int CDShowZoneFilters::GetVideoRenderer()
{
    if (!m_bLoaded) {
        CSettingsKey zoneKey;
        OpenSettingsKey(GetKeyName(m_nZone, m_strFileType), zoneKey);
        m_nVideoRenderer = zoneKey.ReadInt(u"VideoRendererFilter", kVideoRendererAutomatic);
        // Automatic also stands for a missing value, so both cases ask the common key. m_bLoaded
        // stays false, and the next call reads the settings again.
        if (m_nVideoRenderer == kVideoRendererAutomatic) {
            CSettingsKey commonKey;
            OpenSettingsKey(GetKeyName(kZoneIndependent, m_strFileType), commonKey);
            m_nVideoRenderer = commonKey.ReadInt(u"VideoRendererFilter", kVideoRendererAutomatic);
        }
    }
    return m_nVideoRenderer;
}

int CDShowZoneFilters::GetBitrateMonitor()
{
    if (!m_bLoaded) {
        CSettingsKey zoneKey;
        OpenSettingsKey(GetKeyName(m_nZone, m_strFileType), zoneKey);
        // -1 marks a missing value here, so a stored 0 is kept and does not fall through to the
        // common key.
        m_nBitrateMonitor = zoneKey.ReadInt(u"BitrateMonitorFilter", -1);
        if (m_nBitrateMonitor == -1) {
            CSettingsKey commonKey;
            OpenSettingsKey(GetKeyName(kZoneIndependent, m_strFileType), commonKey);
            m_nBitrateMonitor = commonKey.ReadInt(u"BitrateMonitorFilter", 1);
        }
    }
    return m_nBitrateMonitor;
}

bool CDShowZoneFilters::AddTransformFilter(const CMediaMonikerPtr& spMoniker, const CWString& strName)
{
    if (!spMoniker)
        return false;
    m_aTransformFilters.push_back(spMoniker);
    CWString strValueName = strName;
    // ";" separates the names in "TransformFilters": "A;B" would come back as two names, so it is
    // kept as "A_B".
    strValueName.ReplaceChar(u';', u'_');
    m_aTransformNames.Add(strValueName);
    return true;
}

int CDShowZoneFilters::Save()
{
    CSettingsKey key;
    if (!OpenSettingsKey(GetKeyName(m_nZone, m_strFileType), key, kSettingsCreate))
        return 0;
    // The old values must go first, since the writes below skip what is unset: a removed source
    // filter would otherwise stay in the key.
    key.RemoveAllValues();
    if (m_spSourceFilter && !IsWindowsMediaType(m_strFileType))
        key.WriteString(u"SourceFilter", GetMonikerDisplayName(m_spSourceFilter));
    for (int n = 0; n < m_aTransformNames.GetCount(); ++n) {
        if (n < static_cast<int>(m_aTransformFilters.size()) && m_aTransformFilters[n]) {
            // A filter without a display name gets no value, though its name stays in the list
            // written below; LoadFrom passes over such a name.
            const CWString strDisplayName = GetMonikerDisplayName(m_aTransformFilters[n]);
            if (strDisplayName.IsNotEmpty())
                key.WriteString(m_aTransformNames.GetAt(n), strDisplayName);
        }
    }
    key.WriteString(u"TransformFilters", m_aTransformNames.Join(u";"));
    if (m_nVideoRenderer != kVideoRendererAutomatic)
        key.WriteInt(u"VideoRendererFilter", m_nVideoRenderer);
    key.WriteInt(u"BitrateMonitorFilter", m_nBitrateMonitor);
    key.WriteInt(u"VantrelAudioRenderer", m_nAudioRenderer);
    key.Flush();
    return 0;
}
