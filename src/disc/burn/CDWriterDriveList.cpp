/*
 * Keeps the list of disc writers and the burning options between runs. Building a
 * CCDWriterDriveList loads both from the settings; SaveAll writes both back, while DetectWriters
 * rewrites just the drives. A detection merges what the control reports into the loaded drives by
 * name, so a known drive keeps its chosen speed. The selection is held as a name, not an index,
 * and is checked again whenever the drives were loaded or detected. One process-wide lock covers
 * each clearing and rewriting of the stored drives, and the background thread passes its result on
 * through those settings alone.
 */
#include "disc/burn/CDWriterDriveList.h"

#include <mutex>

#include "core/NumberText.h"
#include "platform/disc/CdWriter.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

// The speeds must stay in rising order, because GetSpeedChoices stops at the first one above the
// drive's maximum.
constexpr const char16_t* kSpeedList =
    u"1 X;2 X;4 X;6 X;8 X;10 X;12 X;14 X;16 X;18 X;20 X;24 X;28 X;32 X;36 X;40 X;44 X;48 X;52 X;56 X;60 X;64 X;"
    u"68 X;72 X;76 X;80 X";
constexpr int kDetectStopMs = 5000;

// Detections on several threads write "CD Writer" one after the other.
std::mutex& WriterSettingsLock()
{
    // A function-local static is built once, on first use, even when several threads arrive
    // together. The mutex is not recursive, so code that holds it must not call SaveAll or
    // DetectWriters.
    static std::mutex s_lock;
    return s_lock;
}

int ReadPreference(const char16_t* pszName, int nDefault)
{
    return g_PreferencesKey.IsOpen() ? g_PreferencesKey.ReadInt(pszName, nDefault) : nDefault;
}

// The trimming matters because these texts are joined into the drive name, which is both the
// sub-key name and what a detection matches on.
CWString Utf16(const std::string& strText)
{
    CWString strOut = CWString::FromUtf8(strText.c_str());
    strOut.Trim();
    return strOut;
}

} // namespace

CCDWriterDriveList::CCDWriterDriveList()
{
    LoadOptions();
}

CCDWriterDriveList::~CCDWriterDriveList() = default;

void CCDWriterDriveList::LoadOptions()
{
    LoadSettings(m_aDrives);
    m_nCloseDisc = ReadPreference(u"Burning - Close Disc", 0);
    m_nUsePlaybackSettings = ReadPreference(u"Burning - Use Playback Settings", 0);
    m_nEjectAfterBurn = ReadPreference(u"Burning - Eject After Burn", 1);
    m_nTestMode = ReadPreference(u"Burning - Test Mode", 0);
    m_nDirectDecoding = ReadPreference(u"Burning - Direct Decoding", 1);
    m_nWriteCDText = ReadPreference(u"Burning - Write CD Text", 1);
    m_nIsoVersion = ReadPreference(u"Burning - ISO Version", 1);
    m_nDataFileSystem = ReadPreference(u"Burning - Data File System", 0);
    m_nPlaySoundAfterBurn = ReadPreference(u"Burning - Play Sound After Burn", 0);
    m_nEjectAfterRipping = ReadPreference(u"Ripping - Eject After Ripping", 1);
    // With the preferences closed, both strings keep the values they already have, which in a new
    // list are the defaults from the class.
    if (g_PreferencesKey.IsOpen()) {
        m_strCompleteSoundFile = g_PreferencesKey.ReadString(u"Burning - Complete Sound File", u"chord.wav");
        m_strWriterName = g_PreferencesKey.ReadString(u"Burning - Writer Name");
    }
    m_astrSpeedChoices.RemoveAll();
    (void)m_astrSpeedChoices.Split(kSpeedList, u";", false, ESplitEmpty::DropAll);
    // This has to come before GetSelected: it replaces a stored name that fits no drive with the
    // first drive, and the burn-proof test below must look at the drive that will really be used.
    ValidateSelection();
    const CCDWriterDrive* pSelected = GetSelected();
    if (pSelected && !pSelected->nBurnProof)
        m_nDirectDecoding = 0;
}

void CCDWriterDriveList::LoadSettings(std::vector<CCDWriterDrive>& aDrives)
{
    // The vector is emptied before the key is opened, so a missing key gives an empty list rather
    // than leftovers. A sub-key that cannot be opened is skipped and the rest still load.
    aDrives.clear();
    CSettingsKey key;
    if (!OpenSettingsKey(kCDWriterKey, key))
        return;
    for (const CWString& strName : key.GetSubKeyNames()) {
        CSettingsKey entry;
        if (!OpenSettingsKey(CWString(kCDWriterKey) + u"\\" + strName, entry))
            continue;
        CCDWriterDrive drive;
        drive.strName = strName;
        drive.strDriveLetter = entry.ReadString(u"DriveLetter");
        drive.nTargetId = entry.ReadInt(u"I", 0);
        drive.nLun = entry.ReadInt(u"L", 0);
        drive.nAdapter = entry.ReadInt(u"A", 0);
        // A missing maximum reads as 0, not as the struct's default of 1. bPresent stays false, as
        // it is for a detection to set.
        drive.nMaxSpeed = entry.ReadInt(u"SpeedMax", 0);
        drive.nSelectedSpeed = entry.ReadInt(u"SpeedSelected", 0);
        drive.nBurnProof = entry.ReadInt(u"BurnProof", 0) ? 1 : 0;
        aDrives.push_back(drive);
    }
}

// Adds or overwrites one sub-key per drive, but does not remove those of drives no longer in the
// list. SaveAll and DetectWriters therefore call ClearSettings first, and hold the lock around
// both, since neither function takes it.
void CCDWriterDriveList::SaveSettings(const std::vector<CCDWriterDrive>& aDrives)
{
    for (const CCDWriterDrive& drive : aDrives) {
        CSettingsKey entry;
        if (!OpenSettingsKey(CWString(kCDWriterKey) + u"\\" + drive.strName, entry, kSettingsCreate))
            continue;
        (void)entry.WriteString(u"DriveLetter", drive.strDriveLetter);
        (void)entry.WriteInt(u"I", drive.nTargetId);
        (void)entry.WriteInt(u"L", drive.nLun);
        (void)entry.WriteInt(u"A", drive.nAdapter);
        (void)entry.WriteInt(u"SpeedSelected", drive.nSelectedSpeed);
        (void)entry.WriteInt(u"SpeedMax", drive.nMaxSpeed);
        (void)entry.WriteInt(u"BurnProof", drive.nBurnProof ? 1 : 0);
        (void)entry.Flush();
    }
}

void CCDWriterDriveList::ClearSettings()
{
    CSettingsKey key;
    if (!OpenSettingsKey(kCDWriterKey, key))
        return;
    for (const CWString& strName : key.GetSubKeyNames())
        (void)key.DeleteSubKey(strName);
    (void)key.Flush();
}

void CCDWriterDriveList::SaveAll()
{
    {
        // The lock spans both steps: between them the stored list is empty, and another thread's
        // save landing there would mix two lists. The block ends before the preferences, which do
        // not need this lock.
        std::lock_guard lock(WriterSettingsLock());
        ClearSettings();
        SaveSettings(m_aDrives);
    }
    if (!g_PreferencesKey.IsOpen())
        return;
    g_PreferencesKey.WriteInt(u"Burning - Close Disc", m_nCloseDisc);
    g_PreferencesKey.WriteInt(u"Burning - Use Playback Settings", m_nUsePlaybackSettings);
    g_PreferencesKey.WriteInt(u"Burning - Eject After Burn", m_nEjectAfterBurn);
    g_PreferencesKey.WriteInt(u"Burning - Test Mode", m_nTestMode);
    g_PreferencesKey.WriteInt(u"Burning - Direct Decoding", m_nDirectDecoding);
    g_PreferencesKey.WriteInt(u"Burning - Write CD Text", m_nWriteCDText);
    g_PreferencesKey.WriteInt(u"Burning - ISO Version", m_nIsoVersion);
    g_PreferencesKey.WriteInt(u"Burning - Data File System", m_nDataFileSystem);
    g_PreferencesKey.WriteInt(u"Burning - Play Sound After Burn", m_nPlaySoundAfterBurn);
    g_PreferencesKey.WriteString(u"Burning - Complete Sound File", m_strCompleteSoundFile);
    g_PreferencesKey.WriteString(u"Burning - Writer Name", m_strWriterName);
    g_PreferencesKey.WriteInt(u"Ripping - Eject After Ripping", m_nEjectAfterRipping);
}

bool CCDWriterDriveList::CreateWriterControl()
{
    // The control is made once and kept as long as the list, so later calls return at once. After
    // a failure the pointer is still null and the next call tries again.
    if (!m_spControl)
        m_spControl = CreateCdWriter();
    if (m_spControl)
        return true;
    ShowMessageBox(Translate(u"Failed to create CD writer control."), Translate(u"Error"));
    return false;
}

int CCDWriterDriveList::DetectWriters()
{
    CLogScope scope(eLogGeneral, u"CCDWriterDriveList::DetectWriters");
    // Each drive counts as absent until the control reports it below; what is still unmarked after
    // the loop gets erased.
    for (CCDWriterDrive& drive : m_aDrives)
        drive.bPresent = false;
    // A control that cannot answer leaves the stored drives as they are.
    if (!CreateWriterControl() || !m_spControl->InitializeWriter(0)) {
        scope.Log(u"The writer control did not answer: %d stored drives kept", static_cast<int>(m_aDrives.size()));
        // Nothing was learned about the drives, so they are marked present again and the method
        // returns without touching the stored settings.
        for (CCDWriterDrive& drive : m_aDrives)
            drive.bPresent = true;
        ValidateSelection();
        return static_cast<int>(m_aDrives.size());
    }
    for (int i = 0; i < m_spControl->GetDeviceCount(); ++i) {
        SCdWriterDeviceInfo info;
        // The order of the tests counts: the address comes from GetDeviceInfo, and the device must
        // be selected before the speed and burn-proof queries below, which take no device
        // argument. A device without a drive path is left out.
        if (!m_spControl->GetDeviceInfo(i, info) ||
            !m_spControl->SelectDevice(info.nAdapter, info.nTarget, info.nLun) || info.strDrive.empty())
            continue;
        CCDWriterDrive found;
        found.strDriveLetter = Utf16(info.strDrive);
        // The path is part of the name, for example "/dev/sr0 VENDOR MODEL". The same writer under
        // another path is therefore a new drive and starts without the speed chosen before.
        found.strName = CWString::FormatNew(u"%s %s %s", found.strDriveLetter, Utf16(info.strVendor),
                                            Utf16(info.strProduct));
        found.nAdapter = info.nAdapter;
        found.nTargetId = info.nTarget;
        found.nLun = info.nLun;
        found.nMaxSpeed = m_spControl->GetMaxWriteSpeed();
        // A drive faster than 12 counts as burn-proof even if the control denies it: a maximum of
        // 16 gives 1, while 12 gives 1 only when HasBurnProof says so.
        found.nBurnProof = m_spControl->HasBurnProof() || found.nMaxSpeed > 12 ? 1 : 0;
        found.bPresent = true;
        bool bKnown = false;
        for (CCDWriterDrive& drive : m_aDrives) {
            if (drive.strName != found.strName)
                continue;
            // Only what the control reported is copied. nSelectedSpeed is left alone, so the
            // user's choice survives; a newly found drive has 0, which stands for the maximum.
            drive.nAdapter = found.nAdapter;
            drive.nTargetId = found.nTargetId;
            drive.nLun = found.nLun;
            drive.nMaxSpeed = found.nMaxSpeed;
            drive.nBurnProof = found.nBurnProof;
            drive.bPresent = true;
            bKnown = true;
        }
        if (!bKnown)
            m_aDrives.push_back(found);
    }
    std::erase_if(m_aDrives, [](const CCDWriterDrive& drive) { return !drive.bPresent; });
    {
        std::lock_guard lock(WriterSettingsLock());
        ClearSettings();
        SaveSettings(m_aDrives);
    }
    // The selected drive may just have been erased, in which case the first remaining one takes
    // over. This changes the name in memory; it reaches the preferences with SaveAll.
    ValidateSelection();
    scope.Log(u"%d writer drives", static_cast<int>(m_aDrives.size()));
    return static_cast<int>(m_aDrives.size());
}

void CCDWriterDriveList::ValidateSelection()
{
    for (const CCDWriterDrive& drive : m_aDrives) {
        if (drive.strName == m_strWriterName)
            return;
    }
    // Reached when no drive has the selected name. With an empty list the name stays empty, so
    // GetSelected returns null.
    m_strWriterName.Empty();
    if (!m_aDrives.empty())
        m_strWriterName = m_aDrives.front().strName;
}

// Returns 0 for an empty list too, so a caller must check the number of drives before using the
// index. When the name fits no drive, the first one becomes the selection, to agree with the
// returned 0.
int CCDWriterDriveList::GetSelectedIndex()
{
    for (size_t i = 0; i < m_aDrives.size(); ++i) {
        if (m_aDrives[i].strName.CompareNoCase(m_strWriterName) == 0)
            return static_cast<int>(i);
    }
    if (!m_aDrives.empty())
        m_strWriterName = m_aDrives.front().strName;
    return 0;
}

// Looks the drive up by its device path and not its name. When nothing matches, the selection
// stays as it was.
bool CCDWriterDriveList::SelectDrive(const CWString& strDrive)
{
    for (const CCDWriterDrive& drive : m_aDrives) {
        if (drive.strDriveLetter.CompareNoCase(strDrive) == 0) {
            m_strWriterName = drive.strName;
            return true;
        }
    }
    return false;
}

// The pointer leads into m_aDrives, so it must not be kept across LoadOptions or DetectWriters,
// which can move or erase the entries.
const CCDWriterDrive* CCDWriterDriveList::GetSelected() const
{
    for (const CCDWriterDrive& drive : m_aDrives) {
        if (drive.strName.CompareNoCase(m_strWriterName) == 0)
            return &drive;
    }
    return nullptr;
}

CWString CCDWriterDriveList::GetSelectedDrive() const
{
    const CCDWriterDrive* pDrive = GetSelected();
    return pDrive ? pDrive->strDriveLetter : CWString();
}

bool CCDWriterDriveList::GetSelectedAddress(int& nAdapter, int& nTargetId, int& nLun) const
{
    // The outputs are zeroed first, so a failed call leaves 0:0:0. That can also be a real
    // address, so the return value has to decide.
    nAdapter = nTargetId = nLun = 0;
    const CCDWriterDrive* pDrive = GetSelected();
    if (!pDrive)
        return false;
    nAdapter = pDrive->nAdapter;
    nTargetId = pDrive->nTargetId;
    nLun = pDrive->nLun;
    return true;
}

// An index out of range changes nothing. A speed of -1 selects the drive and keeps its speed,
// while 0 sets it back to the maximum. Both changes stay in memory until the settings are saved.
void CCDWriterDriveList::SetSelectedDrive(int nIndex, int nSpeed)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aDrives.size()))
        return;
    CCDWriterDrive& drive = m_aDrives[static_cast<size_t>(nIndex)];
    m_strWriterName = drive.strName;
    if (nSpeed != -1)
        drive.nSelectedSpeed = nSpeed;
}

CWStringArray CCDWriterDriveList::GetWriterNames() const
{
    CWStringArray astrNames;
    for (const CCDWriterDrive& drive : m_aDrives)
        astrNames.Add(drive.strName);
    return astrNames;
}

CWStringArray CCDWriterDriveList::GetDriveDescription() const
{
    CWStringArray astrLines;
    for (const CCDWriterDrive& drive : m_aDrives)
        astrLines.Add(CWString::FormatNew(u"Drive %s   Addr: %d:%d:%d  Speed:%d  MaxSpeed:%d  BurnProof:%s",
                                          drive.strName, drive.nAdapter, drive.nTargetId, drive.nLun,
                                          drive.nSelectedSpeed ? drive.nSelectedSpeed : drive.nMaxSpeed,
                                          drive.nMaxSpeed, drive.nBurnProof ? u"Yes" : u"No"));
    return astrLines;
}

bool CCDWriterDriveList::GetSpeedChoices(int nIndex, CWStringArray& astrChoices, int& nSelected)
{
    astrChoices.RemoveAll();
    nSelected = 0;
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aDrives.size()))
        return false;
    const CCDWriterDrive& drive = m_aDrives[static_cast<size_t>(nIndex)];
    // Without a control, or when it reports less than 1, the stored maximum limits the list.
    int nMax = m_spControl ? m_spControl->GetMaxWriteSpeed() : 0;
    if (nMax < 1)
        nMax = drive.nMaxSpeed;
    astrChoices.Add(u"Max");
    for (const CWString& strChoice : m_astrSpeedChoices) {
        const int nSpeed = static_cast<int>(TextToInt64(strChoice));
        if (nSpeed > nMax)
            break;
        // The count is taken before the entry is added, so it equals the entry's position. With a
        // maximum of 16 and a chosen speed of 8, "Max", 1, 2, 4 and 6 are already in, and
        // nSelected becomes 5. A chosen speed of 0, or one not offered, leaves 0, which is "Max".
        if (nSpeed == drive.nSelectedSpeed)
            nSelected = astrChoices.GetCount();
        astrChoices.Add(strChoice);
    }
    return true;
}

int CCDWriterDriveList::GetDirectDecoding() const
{
    const CCDWriterDrive* pSelected = GetSelected();
    // The option counts as set when there are no drives at all; otherwise the selected drive must
    // also be burn-proof, or the answer is 0.
    return m_aDrives.empty() || (pSelected && pSelected->nBurnProof) ? m_nDirectDecoding : 0;
}

void CCDWriterDriveList::SetPlaySound(bool bEnabled, const CWString& strSoundFile)
{
    m_nPlaySoundAfterBurn = bEnabled ? 1 : 0;
    // An empty name keeps the earlier file, so the sound can be switched off and on without losing
    // it.
    if (strSoundFile.IsNotEmpty())
        m_strCompleteSoundFile = strSoundFile;
}

CCDWriterDetectThread::CCDWriterDetectThread()
{
    // Both settings are made before Start, as the thread may run at once. Starting from the
    // constructor works because the class is final and has no members of its own still to be
    // built.
    m_bNotify = false;
    m_nStopTimeout = kDetectStopMs;
    (void)Start(THREAD_PRIORITY_LOWEST);
}

// The stop belongs here and not in the base class: once this destructor has finished, the Thread
// override no longer exists for a running thread to use.
CCDWriterDetectThread::~CCDWriterDetectThread()
{
    (void)Stop(kDetectStopMs);
}

int CCDWriterDetectThread::Thread()
{
    // The list is built on this thread, as a list belongs to its builder, and is gone when the
    // method returns. Lists built afterwards load the drives it stored.
    CCDWriterDriveList list;
    return list.DetectWriters();
}
