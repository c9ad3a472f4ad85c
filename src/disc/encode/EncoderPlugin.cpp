/*
 * Finds registered encoders in the settings, loads their modules on demand and starts encodings
 * with them. A plug-in object reads its registration once, when constructed; Load then makes the
 * encoder object from the module, and property queries on an unloaded plug-in load it just for the
 * call. StartEncoding needs a preceding Load and either lets the encoder read the source itself or
 * feeds it through a CEncodeThread. The manager builds its list in the constructor and leaves it
 * unchanged afterwards, so the current choice can be a plain index into it.
 */
#include "disc/encode/EncoderPlugin.h"

#include <algorithm>
#include <cstdlib>

#include "core/NumberText.h"
#include "disc/encode/EncodeThread.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/ModuleLoader.h"
#include "system/settings/PluginKeys.h"

namespace {

// An encoder registered under this name is left out of every manager's list, though
// ListEncoderNames still returns it.
constexpr char16_t kSkippedEncoder[] = u"MP3 Encoder VBR";
constexpr char16_t kNoEncoderName[] = u"Windows Media";

// The encoders built with the program: name, module, extension.
struct SBuiltInEncoder {
    const char16_t* pszName;
    const char16_t* pszModule;
    const char16_t* pszExtension;
};
constexpr SBuiltInEncoder kBuiltInEncoders[] = {
    {u"FLAC", u"VXEncFlac.so", u"flac"},
    {u"MP3", u"VXEncLame.so", u"mp3"},
    {u"Ogg Vorbis", u"VXEncVorbis.so", u"ogg"},
    {u"WAV", u"VXEncWav.so", u"wav"},
};

// Load passes this pointer on as it stands at that moment, so a host set later reaches only
// modules loaded after it.
IVXEncoderHost* g_pSettingsHost = nullptr;

// The user's key of the encoder, where its chosen settings live whichever key registered it.
CWString UserEncoderKey(const CWString& strName)
{
    return CWString(kPluginsKeyName) + u"\\" + kEncodersCategory + u"\\" + strName;
}

// Takes ownership of a text returned by an encoder: it is copied and then released with free, so
// the pointer must not be used again. Null becomes an empty text.
CWString TakeText(char16_t* psz)
{
    CWString strText = psz ? CWString(psz) : CWString();
    std::free(psz);
    return strText;
}

} // namespace

CEncoderPlugin::CEncoderPlugin(const CWString& strName, const CWString& strSection)
    : m_strName(strName), m_strSection(strSection)
{
    // Without a key the path stays empty, which is what IsRegistered tests and what makes Load
    // fail.
    std::unique_ptr<CSettingsKey> spKey = OpenPluginKey(kEncodersCategory, strName, kEncoderInterfaceVersion);
    if (!spKey)
        return;
    m_strPath = spKey->ReadString(u"Path");
    m_nIndex = spKey->ReadInt(u"Index", 0);
    m_strExtension = spKey->ReadString(u"Ext");
    m_strSettings = spKey->ReadString(u"Settings");
    // The user's value replaces the registered one whenever it exists, even when it is empty;
    // hence the test for existence and not for text.
    CSettingsKey user;
    if (user.Open(UserEncoderKey(strName)) && user.ValueExists(u"Settings") >= 0)
        m_strSettings = user.ReadString(u"Settings");
}

CEncoderPlugin::~CEncoderPlugin()
{
    Unload();
}

// Starts from an unloaded state, so a second Load replaces the encoder and ends an encoding still
// running on the old one. On failure the module is freed again and GetEncoder stays null.
bool CEncoderPlugin::Load(IVXEncoderCallback* pCallback)
{
    Unload();
    if (m_strPath.IsEmpty() || !m_module.Load(m_strPath))
        return false;
    auto pfnCreate = reinterpret_cast<CreateEncoderFunction>(m_module.GetProc(kCreateEncoderExport));
    if (!pfnCreate) {
        m_module.Free();
        return false;
    }
    m_spEncoder.reset(pfnCreate(m_nIndex, pCallback));
    if (!m_spEncoder) {
        m_module.Free();
        return false;
    }
    m_pCallback = pCallback;
    // The host export is optional: a module without it still loads.
    if (auto pfnHost = reinterpret_cast<SetEncoderHostFunction>(m_module.GetProc(kSetEncoderHostExport)))
        pfnHost(g_pSettingsHost);
    // Empty settings are not sent, which leaves the encoder with the values it starts with.
    if (m_strSettings.IsNotEmpty())
        m_spEncoder->SetProperty(u"Settings", m_strSettings.GetString());
    return true;
}

// The order matters: the worker calls the encoder, and the encoder's code lives in the module, so
// the thread goes first, then the encoder, then the module. Calling it when nothing is loaded does
// no harm, as Load does at its start.
void CEncoderPlugin::Unload()
{
    m_spThread.reset();
    m_spEncoder.reset();
    m_pCallback = nullptr;
    m_module.Free();
}

// Runs the call on the loaded encoder, or on one loaded without a callback for this call alone,
// and returns the fallback when that load fails. The result is taken before Unload, so it must not
// point into the encoder or its module; GetProperty therefore returns a copied text.
template <typename TResult, typename TCall>
TResult CEncoderPlugin::WithEncoder(TResult fallback, TCall call)
{
    const bool bTemporary = !m_spEncoder;
    if (bTemporary && !Load(nullptr))
        return fallback;
    TResult result = call(*m_spEncoder);
    if (bTemporary)
        Unload();
    return result;
}

CWString CEncoderPlugin::GetProperty(const CWString& strName)
{
    return WithEncoder(CWString(),
                       [&](IVXEncoder& encoder) { return TakeText(encoder.GetProperty(strName.GetString())); });
}

int CEncoderPlugin::GetIntProperty(const CWString& strName)
{
    return static_cast<int>(TextToInt64(GetProperty(strName)));
}

// Unlike GetProperty this does not load the encoder: a value set on a temporary one would be gone
// with it. Without a loaded encoder the call has no effect.
void CEncoderPlugin::SetProperty(const CWString& strName, const CWString& strValue)
{
    if (m_spEncoder)
        m_spEncoder->SetProperty(strName.GetString(), strValue.GetString());
}

bool CEncoderPlugin::Configure()
{
    return WithEncoder(false, [this](IVXEncoder& encoder) {
        if (encoder.IsConfigurable() == 0)
            return false;
        // A configuration that returns 0 leaves the stored settings alone, but the answer is still
        // true because the encoder has one.
        if (encoder.Configure() == 0)
            return true;
        // Read back while the encoder still exists, since a temporary one is unloaded right after
        // this call. The member serves the next Load of this object, the user's key serves objects
        // constructed later.
        m_strSettings = TakeText(encoder.GetProperty(u"Settings"));
        CSettingsKey user;
        if (user.Open(UserEncoderKey(m_strName), kSettingsCreate))
            (void)user.WriteString(u"Settings", m_strSettings);
        return true;
    });
}

int CEncoderPlugin::StartEncoding(const CWString& strSource, const CWString& strDestination, bool bFinal)
{
    if (!m_spEncoder)
        return -1;
    CWString strTarget = strDestination;
    // The encoder is given the proposal and asked for it again, so that its own form of the name
    // is the one made unique. The stripped result is then set as the destination below.
    if (!bFinal) {
        SetProperty(u"Destination Filename", strTarget);
        strTarget = GetProperty(u"Destination Filename");
        MakeFileNameUnique(strTarget);
        strTarget = GetPathFolder(strTarget) + GetPathTitle(strTarget);
    }
    SetProperty(u"Source Filename", strSource);
    SetProperty(u"Destination Filename", strTarget);
    // File input is preferred when an encoder offers both ways: it then opens the source itself
    // and no worker is made. Buffer input is the second choice, and an encoder with neither fails.
    if (GetIntProperty(u"File Input") != 0)
        return m_spEncoder->Start() != 0 ? 0 : -1;
    if (GetIntProperty(u"Buffer Input") == 0)
        return -1;
    m_spThread = std::make_unique<CEncodeThread>(*this, m_pCallback);
    if (m_spThread->Begin(strSource))
        return 0;
    // A thread that could not begin is dropped at once, so the plug-in holds no idle worker.
    m_spThread.reset();
    return -1;
}

CEncoderManager::CEncoderManager(const CWString& strDefaultEncoder, int nDefaultConvertMode, const CWString& strSection,
                                 const std::vector<CWString>* pAllowed, bool bStreamingOnly)
    : m_strSection(strSection),
      m_strDefaultEncoder(strDefaultEncoder.IsEmpty() ? CWString(kNoEncoderName) : strDefaultEncoder),
      m_nDefaultConvertMode(nDefaultConvertMode)
{
    for (const CWString& strName : ListEncoderNames()) {
        if (strName == kSkippedEncoder)
            continue;
        auto spPlugin = std::make_unique<CEncoderPlugin>(strName, strSection);
        if (spPlugin->IsRegistered())
            m_aspEncoders.push_back(std::move(spPlugin));
    }
    // A list of allowed names takes precedence: bStreamingOnly is not looked at when one is given.
    // The streaming test asks the encoder itself, so each module is loaded and unloaded once here.
    if (pAllowed || bStreamingOnly) {
        std::erase_if(m_aspEncoders, [&](const std::unique_ptr<CEncoderPlugin>& spPlugin) {
            if (pAllowed)
                return std::find(pAllowed->begin(), pAllowed->end(), spPlugin->GetName()) == pAllowed->end();
            return spPlugin->GetIntProperty(u"Streaming") == 0;
        });
    }
    // Comes last because the saved name is looked up in the finished list.
    LoadSettings();
}

std::vector<CWString> CEncoderManager::ListEncoderNames()
{
    CWStringArray aNames;
    LoadPluginList(kEncodersCategory, aNames, true);
    std::vector<CWString> aList;
    for (int i = 0; i < aNames.GetCount(); ++i)
        aList.push_back(aNames[i]);
    return aList;
}

// Without a section, or when its key cannot be opened, each option takes its default: delete wave
// files on, normalization off at level 95, simultaneous on, and the convert mode and encoder given
// to the constructor.
void CEncoderManager::LoadSettings()
{
    CSettingsKey key;
    const bool bOpen = m_strSection.IsNotEmpty() && key.Open(m_strSection);
    m_bDeleteWave = !bOpen || key.ReadInt(u"Delete Wave Files", 1) != 0;
    m_bNormalize = bOpen && key.ReadInt(u"Encoder Enable Normalization", 0) != 0;
    m_nNormalizeLevel = bOpen ? key.ReadInt(u"Encoder Normalization Level", 95) : 95;
    m_nConvertMode = bOpen ? key.ReadInt(u"Convert Mode (1)", m_nDefaultConvertMode) : m_nDefaultConvertMode;
    m_bSimultaneous = !bOpen || key.ReadInt(u"Rip And Encode Simultaneous", 1) != 0;
    SelectEncoder(bOpen ? key.ReadString(u"Encoder Name", m_strDefaultEncoder) : m_strDefaultEncoder);
}

void CEncoderManager::SaveSettings()
{
    CSettingsKey key;
    if (m_strSection.IsEmpty() || !key.Open(m_strSection, kSettingsCreate))
        return;
    // With no current encoder the stored name is left as it is, so the choice of an encoder that
    // is not registered at the moment survives a save.
    if (const CEncoderPlugin* pCurrent = GetCurrentEncoder())
        (void)key.WriteString(u"Encoder Name", pCurrent->GetName());
    (void)key.WriteInt(u"Delete Wave Files", m_bDeleteWave ? 1 : 0);
    (void)key.WriteInt(u"Encoder Normalization Level", m_nNormalizeLevel);
    (void)key.WriteInt(u"Encoder Enable Normalization", m_bNormalize ? 1 : 0);
    (void)key.WriteInt(u"Convert Mode (1)", m_nConvertMode);
    (void)key.WriteInt(u"Rip And Encode Simultaneous", m_bSimultaneous ? 1 : 0);
}

void CEncoderManager::SelectEncoder(const CWString& strName)
{
    for (size_t i = 0; i < m_aspEncoders.size(); ++i) {
        if (m_aspEncoders[i]->GetName() == strName) {
            m_nCurrent = static_cast<int>(i);
            return;
        }
    }
}

void CEncoderManager::SetCurrentIndex(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetEncoderCount())
        m_nCurrent = nIndex;
}

bool CEncoderManager::Configure()
{
    CEncoderPlugin* pCurrent = GetCurrentEncoder();
    return pCurrent && pCurrent->Configure();
}

CEncoderPlugin* CEncoderManager::GetEncoder(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetEncoderCount() ? m_aspEncoders[static_cast<size_t>(nIndex)].get() : nullptr;
}

// Without a current encoder this gives the default name, so a text here does not prove that an
// encoder is selected; the extension and settings below are empty then.
CWString CEncoderManager::GetCurrentEncoderName() const
{
    const CEncoderPlugin* pCurrent = GetCurrentEncoder();
    return pCurrent ? pCurrent->GetName() : m_strDefaultEncoder;
}

CWString CEncoderManager::GetCurrentEncoderExt() const
{
    const CEncoderPlugin* pCurrent = GetCurrentEncoder();
    return pCurrent ? pCurrent->GetExtension() : CWString();
}

CWString CEncoderManager::GetCurrentEncoderSettings() const
{
    CEncoderPlugin* pCurrent = GetCurrentEncoder();
    return pCurrent ? pCurrent->GetProperty(u"Settings") : CWString();
}

int CEncoderManager::ShouldConvert(const CWString& strFileType) const
{
    if (m_strSection.IsEmpty())
        return 0;
    if (m_nConvertMode == 1)
        return 0;
    if (m_nConvertMode == 2 || m_nConvertMode == 3)
        return strFileType == GetCurrentEncoderExt() ? 1 : 0;
    return 1;
}

int CEncoderManager::IsUncompressedWavOutput() const
{
    CEncoderPlugin* pCurrent = GetCurrentEncoder();
    return pCurrent && pCurrent->GetIntProperty(kUncompressedWavOutput) != 0 ? 1 : 0;
}

// An encoder without buffer input gives 0 whatever the option says. With no current encoder the
// option alone decides.
int CEncoderManager::SupportsBufferInput() const
{
    CEncoderPlugin* pCurrent = GetCurrentEncoder();
    if (!pCurrent || pCurrent->GetIntProperty(u"Buffer Input") != 0)
        return m_bSimultaneous ? 1 : 0;
    return 0;
}

void SetEncoderSettingsHost(IVXEncoderHost* pHost)
{
    g_pSettingsHost = pHost;
}

void RegisterBuiltInEncoders()
{
    const CWString strFolder = CModuleLoader::GetModuleFolder();
    for (const SBuiltInEncoder& encoder : kBuiltInEncoders) {
        const CWString strPath = strFolder + encoder.pszModule;
        CSettingsKey key;
        // A key that cannot be opened for writing skips just this encoder; the rest are still
        // tried.
        if (!key.OpenHive(HKEY_LOCAL_MACHINE,
                          CWString(kMachinePluginsKeyName) + u"\\" + kEncodersCategory + u"\\" + encoder.pszName,
                          kSettingsCreate))
            continue;
        // An entry is rewritten only when the module's path or the interface version differs, so
        // an unchanged start writes and logs nothing.
        if (key.ReadString(u"Path") == strPath && key.ReadInt(u"IVersion", 0) == kEncoderInterfaceVersion)
            continue;
        (void)key.WriteString(u"Path", strPath);
        (void)key.WriteInt(u"Index", 0);
        (void)key.WriteString(u"Ext", encoder.pszExtension);
        (void)key.WriteInt(u"IVersion", kEncoderInterfaceVersion);
        LogLine(eLogGeneral, u"RegisterBuiltInEncoders", u"Registered %s", CWString(encoder.pszName));
    }
}
