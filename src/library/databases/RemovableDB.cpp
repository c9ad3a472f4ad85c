#include "library/databases/RemovableDB.h"

#include <algorithm>

#include "core/Clock.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/TextCleanup.h"
#include "library/organise/LibraryServerClient.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaFile.h"
#include "platform/volumes/VolumeProvider.h"
#include "system/files/DVDPaths.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/ProcessInfo.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"

namespace {

// A drive is read from the hardware at most this often.
constexpr uint64_t kRefreshIntervalMs = 3000;
// "(0x" + 8 digits + "):" comes before the path on the disc.
constexpr int kVolumeIdLength = 13;
// Container versions up to this one wrote decimal-length strings and text integers.
constexpr int kLastTextContainerVersion = 10;
constexpr const char16_t* kInstallDriveToken = u"(Install Drive):";
// The burning settings keep one sub-key per writer drive, its drive in "DriveLetter".
constexpr char16_t kWriterDrivesKey[] = u"CD Writer";
constexpr char16_t kWriterDriveValue[] = u"DriveLetter";
constexpr char16_t kSmbScheme[] = u"smb://";
constexpr char16_t kServerScheme[] = u"d01o://";
constexpr char16_t kHttpScheme[] = u"http://";
constexpr int kSchemeLength = 7; // of both
constexpr char16_t kVideoSiteScheme[] = u"youtube://";

FResolveWebVideo& WebVideoResolver()
{
    static FResolveWebVideo s_fnResolve;
    return s_fnResolve;
}

// Reads a hexadecimal number as C's wcstoul with base 16 does: blanks, an optional "0x",
// then digits up to the first other character; no digits gives 0.
uint32_t ReadHexNumber(const CWString& strText)
{
    int i = 0;
    while (i < strText.GetLength() && (strText[i] == u' ' || strText[i] == u'\t'))
        ++i;
    if (strText.Mid(i, 2).CompareNoCase(u"0x") == 0)
        i += 2;
    uint64_t nValue = 0;
    for (; i < strText.GetLength(); ++i) {
        const int nDigit = HexDigitValue(strText[i]);
        if (nDigit < 0)
            break;
        nValue = std::min<uint64_t>((nValue << 4) | static_cast<uint64_t>(nDigit), UINT32_MAX);
    }
    return static_cast<uint32_t>(nValue);
}

CWString FormatSerialKey(uint32_t nSerial)
{
    return CWString::FormatNew(u"0x%08X", nSerial);
}

CWString SlashesForBackslashes(const CWString& strName)
{
    CWString strOut = strName;
    strOut.Replace(u"\\", u"/");
    return strOut;
}

// A local name: not empty, no address, not a television recording.
bool IsLocalName(const CWString& strPath)
{
    return strPath.IsNotEmpty() && !IsUrlText(strPath) && !IsTVFileName(strPath);
}

// The path below the mount point ("/a/b.mp3"), or empty when the path is not on it.
bool IsBelowMountPoint(const CWString& strPath, const CWString& strMountPoint)
{
    const int nLength = strMountPoint.GetLength();
    return nLength > 0 && strPath.GetLength() > nLength && strPath[nLength] == u'/' &&
           strPath.StartsWith(strMountPoint, ECase::Sensitive);
}

// The drives of the writer entries of the burning settings, as device paths without a
// trailing '/'. Device paths are case-sensitive: no case is changed.
CWStringArray LoadWriterDrives()
{
    CWStringArray aDrives;
    CSettingsKey key;
    if (!OpenSettingsKey(kWriterDrivesKey, key))
        return aDrives;
    for (const CWString& strEntry : key.GetSubKeyNames()) {
        CSettingsKey entry;
        if (!OpenSettingsKey(CWString(kWriterDrivesKey) + u"\\" + strEntry, entry))
            continue;
        CWString strDrive = entry.ReadString(kWriterDriveValue);
        strDrive.TrimRightSet(u"/");
        if (strDrive.IsNotEmpty())
            aDrives.Add(strDrive);
    }
    return aDrives;
}

// The length of the prefix of a network path before its server name; 0 for other texts.
int NetworkPrefixLength(const CWString& strText)
{
    if (strText.StartsWith(u"//", ECase::Sensitive))
        return 2;
    return strText.StartsWith(kSmbScheme, ECase::Insensitive) ? CWString(kSmbScheme).GetLength() : 0;
}

void SetRecordItems(CFileName& name, CMediaFile* pRecord)
{
    name.SetItem(u"MediaType", pRecord->GetString(kFieldMediaType));
    name.SetItem(u"FileType", pRecord->GetString(kFieldFileType));
    name.SetItemInt(u"DatabaseKey", pRecord->GetKey());
    if (pRecord->GetString(kFieldMediaType).CompareNoCase(u"Image") != 0)
        return;
    name.SetItem(u"EditInfo", pRecord->GetString(kFieldEditInfo));
    const int nRotation = pRecord->GetInt(kFieldRotation);
    if (nRotation != 0)
        name.SetItemInt(u"Rotation", -nRotation);
}

} // namespace

void SetWebVideoResolver(FResolveWebVideo fnResolve)
{
    WebVideoResolver() = std::move(fnResolve);
}

// ---- CCDInfo

CCDInfo::CCDInfo(const CWString& strDrive) : m_strDrive(strDrive)
{
}

bool CCDInfo::MMCDriveReady(IVolumeProvider& provider) const
{
    CLogScope scope(eLogCD, u"CCDInfo::MMCDriveReady");
    const bool bReady = provider.IsDriveReady(m_strDrive);
    scope.Log(u"%s ready: %d", m_strDrive, bReady ? 1 : 0);
    return bReady;
}

bool CCDInfo::Refresh(IVolumeProvider& provider)
{
    const uint64_t nNow = CClock::Get().GetTickCount64();
    if (m_nLastRefresh != 0 && nNow - m_nLastRefresh < kRefreshIntervalMs)
        return true;
    m_nLastRefresh = nNow;
    if (m_nBusy != 0)
        return true;
    m_nSerial = 0;
    m_strLabel.Empty();
    m_strMountPoint.Empty();
    if (!MMCDriveReady(provider))
        return true;
    SVolumeInfo info;
    if (!provider.ReadVolume(m_strDrive, info))
        return false;
    m_nSerial = info.m_nSerial;
    m_strMountPoint = info.m_strMountPoint;
    m_strLabel = info.m_strLabel;
    SCleanUpNameOptions options;
    options.m_bSingleSpacing = true;
    options.m_bTrimBlanksAndDashes = true;
    options.m_nCaseStyle = kTitleCaseTitle;
    CleanUpName(m_strLabel, options);
    m_nLastRefresh = CClock::Get().GetTickCount64();
    return true;
}

// ---- CRemovableDB

CRemovableDB::CRemovableDB(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

CRemovableDB::~CRemovableDB() = default;

int CRemovableDB::Load(const CWString& strPath)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLogScope scope(eLogDatabase, u"CRemovableDB::Load");
    m_mapVolumeNames.clear();
    m_bChanged = false;
    RescanDrives();
    // A new library has no file yet: nothing to read, and nothing went wrong.
    if (!FileExists(strPath))
        return 1;
    try {
        CMediaFileIOLoad stream;
        stream.Load(strPath);
        if (stream.GetVersion() <= kLastTextContainerVersion) {
            stream.m_bDecimalLengthStrings = true;
            stream.m_bTextIntegers = true;
        }
        // The count is not trusted: reading stops at the end of the file.
        const int32_t nCount = stream.ReadInt();
        for (int32_t i = 0; i < nCount; ++i) {
            const uint32_t nSerial = ReadHexNumber(stream.ReadString());
            m_mapVolumeNames[nSerial] = SlashesForBackslashes(stream.ReadString());
        }
    } catch (const CFileException&) {
        const int nRead = static_cast<int>(m_mapVolumeNames.size());
        scope.Log(u"Read %d names before a failure", nRead);
        // A damaged file is written again with what was read once a copy keeps it as it was.
        if (FileExists(strPath))
            m_bChanged = m_pDatabase
                             ->NoteDamagedFile(
                                 strPath, CWString::FormatNew(
                                              Translate(u"the volume names after the first %d").GetString(), nRead))
                             .IsNotEmpty();
    }
    return 1;
}

bool CRemovableDB::Save(const CWString& strPath, bool bForce)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLogScope scope(eLogDatabase, u"CRemovableDB::Save");
    if (!m_bChanged && !bForce)
        return false;
    try {
        CMediaFileIOSave stream;
        stream.Load(strPath);
        stream.WriteInt(static_cast<int32_t>(m_mapVolumeNames.size()));
        for (const auto& [nSerial, strName] : m_mapVolumeNames) {
            stream.WriteString(FormatSerialKey(nSerial).GetString());
            stream.WriteString(strName.GetString());
        }
        if (!stream.Commit()) {
            scope.Log(u"The file could not be put in place");
            return false;
        }
    } catch (const CFileException&) {
        scope.Log(u"Writing failed");
        return false;
    }
    m_bChanged = false;
    return true;
}

// ---- Drives

void CRemovableDB::RescanDrives()
{
    CScopedLock lock(m_pDatabase->GetLock());
    m_aDrives.clear();
    m_bWritersMarked = false;
    for (const SVolumeInfo& volume : GetVolumeProvider().GetVolumes()) {
        if (volume.m_bOptical && !FindDriveLocked(volume.m_strDevice))
            m_aDrives.push_back(std::make_unique<CCDInfo>(volume.m_strDevice));
    }
}

void CRemovableDB::OnDeviceChange(const CWString& strDrive, bool bRemoved)
{
    CScopedLock lock(m_pDatabase->GetLock());
    const bool bKnown = FindDriveLocked(strDrive) != nullptr;
    if (bKnown == bRemoved)
        RescanDrives();
}

bool CRemovableDB::IsCDDrive(const CWString& strDrive)
{
    CScopedLock lock(m_pDatabase->GetLock());
    return FindDriveLocked(strDrive) != nullptr;
}

bool CRemovableDB::IsWriterDrive(const CWString& strDrive)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (!m_bWritersMarked)
        MarkWriterDrivesLocked();
    const CCDInfo* pDrive = FindDriveLocked(strDrive);
    return pDrive && pDrive->m_bWriter;
}

bool CRemovableDB::FindWriterDrive(CWString& strDrive)
{
    CScopedLock lock(m_pDatabase->GetLock());
    for (const auto& spDrive : m_aDrives) {
        if (spDrive->m_bWriter) {
            strDrive = spDrive->m_strDrive;
            return true;
        }
    }
    return false;
}

void CRemovableDB::MarkWriterDrivesLocked()
{
    for (const CWString& strWriter : LoadWriterDrives()) {
        if (CCDInfo* pDrive = FindDriveLocked(strWriter))
            pDrive->m_bWriter = true;
    }
    m_bWritersMarked = true;
}

void CRemovableDB::SetDriveBusy(const CWString& strDrive, uint32_t nBits, bool bSet)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CCDInfo* pDrive = FindDriveLocked(strDrive);
    if (!pDrive)
        return;
    if (bSet)
        pDrive->m_nBusy |= nBits;
    else
        pDrive->m_nBusy &= ~nBits;
}

uint32_t CRemovableDB::GetDriveSerial(const CWString& strDrive)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CCDInfo* pDrive = FindDriveLocked(strDrive);
    if (!pDrive)
        return 0;
    pDrive->Refresh(GetVolumeProvider());
    return pDrive->m_nSerial;
}

CWString CRemovableDB::GetDriveVolumeId(const CWString& strDrive)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (!FindDriveLocked(strDrive))
        return strDrive;
    return FormatVolumeId(GetDriveSerial(strDrive));
}

void CRemovableDB::GetDriveLists(CWStringArray& aDrives, CWStringArray& aDisplayNames)
{
    CScopedLock lock(m_pDatabase->GetLock());
    aDrives.RemoveAll();
    aDisplayNames.RemoveAll();
    // One pass that brings the lowest drive to the front; the others keep the table's order.
    CWString strLowest;
    for (const auto& spDrive : m_aDrives) {
        const CWString& strDrive = spDrive->m_strDrive;
        const CWString strDisplayName = GetDriveDisplayName(strDrive, true);
        if (strLowest.IsEmpty() || strDrive.CompareNoCase(strLowest) < 0) {
            aDrives.InsertAt(0, strDrive);
            aDisplayNames.InsertAt(0, strDisplayName);
            strLowest = strDrive;
        } else {
            aDrives.Add(strDrive);
            aDisplayNames.Add(strDisplayName);
        }
    }
}

CWString CRemovableDB::GetDriveDisplayName(const CWString& strDrive, bool bWithDrive)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CWString strName = FindDriveLocked(strDrive) ? GetVolumeNameOfDrive(strDrive) : Translate(u"Invalid Drive");
    if (bWithDrive)
        strName += u" (" + strDrive + u")";
    return strName;
}

bool CRemovableDB::HasVolumeChanged()
{
    CScopedLock lock(m_pDatabase->GetLock());
    bool bChanged = false;
    for (const auto& spDrive : m_aDrives) {
        if (spDrive->m_nBusy != 0)
            continue;
        const uint32_t nSerial = spDrive->m_nSerial;
        const CWString strLabel = spDrive->m_strLabel;
        spDrive->Refresh(GetVolumeProvider());
        bChanged |= spDrive->m_nSerial != nSerial || spDrive->m_strLabel != strLabel;
    }
    return bChanged;
}

CCDInfo* CRemovableDB::FindDriveLocked(const CWString& strDrive)
{
    for (const auto& spDrive : m_aDrives) {
        if (spDrive->m_strDrive == strDrive)
            return spDrive.get();
    }
    return nullptr;
}

// ---- Volume-number paths

CWString CRemovableDB::FormatVolumeId(uint32_t nSerial)
{
    return u"(" + FormatSerialKey(nSerial) + u"):";
}

uint32_t CRemovableDB::ParseVolumeId(const CWString& strPath)
{
    return IsVolumeIdPath(strPath) ? ReadHexNumber(strPath.Mid(1, 10)) : 0;
}

CWString CRemovableDB::ResolvePath(const CWString& strPath)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (strPath.IsEmpty() || strPath[0] != u'/')
        return strPath;
    for (const auto& spDrive : m_aDrives) {
        spDrive->Refresh(GetVolumeProvider());
        if (IsBelowMountPoint(strPath, spDrive->m_strMountPoint))
            return FormatVolumeId(spDrive->m_nSerial) + strPath.MidFrom(spDrive->m_strMountPoint.GetLength());
    }
    return strPath;
}

// ---- Volume names

CWString CRemovableDB::GetVolumeName(uint32_t nSerial, bool bUnnamedWanted)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (nSerial == 0)
        return Translate(u"Compact Disc");
    const auto it = m_mapVolumeNames.find(nSerial);
    if (it != m_mapVolumeNames.end())
        return it->second;
    return bUnnamedWanted ? Translate(u"Unnamed Disc") : CWString();
}

void CRemovableDB::SetVolumeName(uint32_t nSerial, const CWString& strName)
{
    if (nSerial == 0)
        return;
    CScopedLock lock(m_pDatabase->GetLock());
    m_mapVolumeNames[nSerial] = SlashesForBackslashes(strName);
    m_pDatabase->InvalidateCachedField(kFieldVolumeName);
    m_bChanged = true;
}

CWString CRemovableDB::GetVolumeNameOfDrive(const CWString& strDrive)
{
    CScopedLock lock(m_pDatabase->GetLock());
    const uint32_t nSerial = GetDriveSerial(strDrive);
    CWString strName = GetVolumeName(nSerial, false);
    if (strName.IsNotEmpty())
        return strName;
    if (CCDInfo* pDrive = FindDriveLocked(strDrive)) {
        pDrive->Refresh(GetVolumeProvider());
        strName = pDrive->m_strLabel;
    }
    if (strName.IsEmpty())
        strName = Translate(u"Unnamed Disc");
    // A new disc is remembered under its label.
    SetVolumeName(nSerial, strName);
    return strName;
}

void CRemovableDB::SetVolumeNameOfDrive(const CWString& strDrive, const CWString& strName)
{
    SetVolumeName(GetDriveSerial(strDrive), strName);
}

CWString CRemovableDB::GetVolumeNameOfPath(const CWString& strPath)
{
    return GetVolumeName(ParseVolumeId(strPath), true);
}

CWString CRemovableDB::GetLocationName(const CWString& strPath)
{
    const int nPrefix = NetworkPrefixLength(strPath);
    if (nPrefix > 0) {
        const int nEnd = strPath.Find(u'/', nPrefix);
        return nEnd < 0 ? strPath.MidFrom(nPrefix) : strPath.Mid(nPrefix, nEnd - nPrefix);
    }
    if (IsVolumeIdPath(strPath))
        return GetVolumeNameOfPath(strPath);
    if (strPath.IsEmpty() || strPath[0] != u'/') {
        CWString strStart = strPath.Left(2);
        strStart.MakeUpper();
        return strStart;
    }
    // The mount point plays the part of the drive; a file that is not there (yet) is placed
    // by its nearest existing folder.
    CWString strExisting = strPath;
    CWString strMountPoint = GetMountPointOfPath(strExisting);
    while (strMountPoint.IsEmpty() && strExisting.GetLength() > 1) {
        strExisting.TrimRightSet(u"/");
        strExisting = GetPathFolder(strExisting);
        strMountPoint = GetMountPointOfPath(strExisting);
    }
    return strMountPoint.IsEmpty() ? CWString(u"/") : strMountPoint;
}

bool CRemovableDB::IsUNCPath(const CWString& strText)
{
    return NetworkPrefixLength(strText) > 0;
}

// ---- Stored file names

void CRemovableDB::ResolveFileName(CFileName& name, const CWString& strBaseFolder, bool bMustExist, CMediaFile* pRecord)
{
    // Names inside a packed archive are the archive's to resolve.
    if (name.GetPackedName().FindNoCase(u".zrx;") >= 0)
        return;
    const CWString strPath = name.GetPath();
    if (IsLocalName(strPath)) {
        CWString strResolved = strPath;
        if (IsVolumeIdPath(strPath)) {
            ResolveVolumePath(name, bMustExist);
            strResolved = name.GetPath();
        } else if (strPath.StartsWith(kInstallDriveToken, ECase::Insensitive)) {
            ExpandInstallDrive(strResolved);
        } else if (strBaseFolder.IsNotEmpty()) {
            strResolved = CombineWithBase(strBaseFolder, strPath);
        }
        // Disc tracks and DVD pseudo paths are no files to look for.
        const bool bCheckable = !IsDVDFilename(strResolved) && strResolved.Find(u".cda") < 0 &&
                                strResolved.Find(u".vcd") < 0;
        if (bMustExist && bCheckable && strResolved.IsNotEmpty()) {
            name.SetPath(strResolved);
            if (!name.Exists())
                strResolved.Empty();
        }
        name.SetPath(strResolved);
    }
    // A server's file is reached through its server, with the path escaped for the request;
    // without the server it cannot be reached at all. Other addresses stay as they are.
    if (strPath.StartsWith(kServerScheme, ECase::Insensitive)) {
        CWString strServerPath = GetServerAddress().IsEmpty() ? CWString() : strPath;
        EncodeServerUrlPath(strServerPath);
        name.SetPath(strServerPath);
    } else if (strPath.StartsWith(kVideoSiteScheme, ECase::Insensitive) && WebVideoResolver()) {
        // A video site's video by its id: played from the address its page gives.
        CWString strUrl;
        CWString strFileType;
        if (WebVideoResolver()(strPath.MidFrom(CWString(kVideoSiteScheme).GetLength()), strUrl, strFileType) &&
            strUrl.IsNotEmpty()) {
            name.SetPath(strUrl);
            name.SetItem(u"FileType", strFileType);
        }
    }
    if (pRecord && name.GetPath().IsNotEmpty())
        SetRecordItems(name, pRecord);
}

CFileName CRemovableDB::ResolveFileName(const CWString& strName, const CWString& strBaseFolder, bool bMustExist)
{
    CFileName name;
    if (strName.IsEmpty())
        return name;
    name.ParsePackedName(strName);
    ResolveFileName(name, strBaseFolder, bMustExist, nullptr);
    return name;
}

void CRemovableDB::ResolveVolumePath(CFileName& name, bool bMustExist)
{
    CScopedLock lock(m_pDatabase->GetLock());
    const CWString strPath = name.GetPath();
    const uint32_t nSerial = ParseVolumeId(strPath);
    for (const auto& spDrive : m_aDrives) {
        const bool bRead = spDrive->Refresh(GetVolumeProvider());
        // A disc that is not mounted has no path to give.
        if (bRead && spDrive->m_nSerial == nSerial && spDrive->m_strMountPoint.IsNotEmpty()) {
            name.SetPath(spDrive->m_strMountPoint + strPath.MidFrom(kVolumeIdLength));
            return;
        }
    }
    if (bMustExist)
        name.SetPath(CWString());
}

CWString CRemovableDB::GetLookupName(const CWString& strName)
{
    // The reduced name has "(Install Drive):" in place of the install folder's mount point.
    const CFileName name(strName);
    CWString strLookup = name.GetTVChannel();
    // A file of a DVD's video folder stands in the library as the DVD's entry.
    if (IsDVDFile(strLookup)) {
        CDVDPath dvd;
        if (dvd.SetFromFile(strLookup))
            strLookup = dvd.GetPseudoPath();
    }
    strLookup = ResolvePath(strLookup);
    // A server's file, as a request names it, is stored by the server's own name for it.
    const CWString strServer = GetServerAddress();
    if (strServer.IsNotEmpty() && strLookup.StartsWith(kHttpScheme, ECase::Insensitive) &&
        strLookup.StartsWith(kHttpScheme + strServer.MidFrom(kSchemeLength), ECase::Insensitive))
        strLookup = kServerScheme + strLookup.MidFrom(kSchemeLength);
    if (strLookup.StartsWith(kServerScheme, ECase::Insensitive))
        DecodeServerUrlPath(strLookup);
    return strLookup;
}

CWString CRemovableDB::GetServerAddress() const
{
    return m_pDatabase->IsServerClient() ? m_pDatabase->GetServerClient()->GetServerAddress() : CWString();
}

CWString CRemovableDB::CombineWithBase(const CWString& strBaseFolder, const CWString& strName) const
{
    const CWString strServer = GetServerAddress();
    if (strServer.IsEmpty())
        return CombinePath(strBaseFolder, strName);
    // A folder of the server's: the name is joined to the folder's path on the server and
    // reached through it.
    const CWString strCombined = CombinePath(strBaseFolder.MidFrom(strServer.GetLength()), strName);
    return kHttpScheme + strServer.MidFrom(kSchemeLength) + strCombined;
}
