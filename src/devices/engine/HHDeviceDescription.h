#pragma once
// CHHDeviceDescription: what the program knows of one portable device, as named texts: its
// identity and type, its drive, the base paths of its files (device paths, "\" between
// components), what it accepts and how it is synchronised; the user's choices are layered on
// top from the device's settings key ("User Setting - <key>"), older setting names migrated.
// PluginRegistration: a device plug-in's registration record (its "Path" names the library).
//
// Rulings:
// - A WMDMID serial longer than its 140 bytes, and a plug-in "Path" longer than its 1,024
//   characters, are refused: the structure stays cleared, the record's Path empty (logged).
// Thread: the owner's.

#include <array>
#include <cstdint>

#include "core/PropertyObject.h"
#include "core/WStringArray.h"
#include "platform/base/Guid.h"

class CSettingsKey;

// Device types ("DeviceType").
inline constexpr int kHHDeviceUnknown = -1;
inline constexpr int kHHDeviceDrive = 0;
inline constexpr int kHHDevicePlugin = 1;
inline constexpr int kHHDeviceWMDM = 2;
inline constexpr int kHHDeviceIpod = 3;
inline constexpr int kHHDeviceFolder = 4;

// Separates the parts of a match or change key.
inline constexpr char16_t kHHKeySeparator = u'\x0001';

inline constexpr char16_t kHHFolderRule[] = u"[Artist]\\[Album]\\";
inline constexpr char16_t kHHNoPlaylists[] = u"NO_PLAYLISTS";
inline constexpr char16_t kHHUserSettingPrefix[] = u"User Setting - ";

// The WMDMID structure: size word, vendor word, 128 bytes of identifier, serial-length word.
inline constexpr int kWMDMIDSize = 140;
using SWMDMID = std::array<uint8_t, kWMDMIDSize>;

inline constexpr int kPluginPathMax = 1024;

struct PluginRegistration {
    uint32_t nReserved = 0;
    GUID CLSID{};
    GUID IID{};
    GUID EIID{};
    CWString strPath; // at most kPluginPathMax characters
};

class CHHDeviceDescription : public CPropertyObject {
public:
    CHHDeviceDescription();

    CWString GetDisplayName() const { return GetString(u"DisplayName"); }
    CWString GetVendorName() const { return GetString(u"VendorName"); }
    CWString GetSupportedFileTypes() const { return GetString(u"SupportedFileTypes"); }
    CWString GetChangeKeyExpression() const { return GetString(u"ChangeKeyExpression"); }
    CWString GetInstallURL() const { return GetString(u"InstallURL"); }
    CWString GetImageName() const { return GetString(u"ImageName"); }
    CWString GetVideoConversionProfile() const { return GetString(u"VideoConversionProfile"); }
    CWString GetRootBasePath() const { return GetString(u"RootBasePath"); }
    CWString GetAudioBasePath() const { return GetString(u"AudioBasePath"); }
    CWString GetImageBasePath() const { return GetString(u"ImageBasePath"); }
    CWString GetVideoBasePath() const { return GetString(u"VideoBasePath"); }
    CWString GetDataBasePath() const { return GetString(u"DataBasePath"); }
    CWString GetPlaylistBasePath() const { return GetString(u"PlaylistBasePath"); }
    CWString GetAudibleBasePath() const { return GetString(u"AudibleBasePath"); }
    CWString GetDeviceName() const { return GetString(u"DeviceName"); }
    CWString GetDriveLetter() const { return GetString(u"DriveLetter"); }
    CWString GetWMDMName() const { return GetString(u"WMDMName"); }
    CWString GetDeviceUID() const { return GetString(u"DeviceUID"); }
    int GetDeviceType() const { return GetInt(u"DeviceType", kHHDeviceUnknown); }

    void SetDeviceUID(const CWString& strUID) { SetString(u"DeviceUID", strUID); }
    CWString GetDrivePath() const;
    void SetDrivePath(const CWString& strPath);

    int GetSupportedFileTypeList(CWStringArray& astrTypes) const;
    bool SupportsAudibleFiles() const;
    CWString GetMatchKeyExpression(bool bWithoutFileSize) const;
    // False (and the structure cleared) when there is no serial or it does not fit.
    bool GetWMDMSerialNumber(SWMDMID& serial) const;
    bool IsCamera() const;

    void SetDefaults(int nType);
    void NormalizeBasePaths(bool bTypeKnown);

    // ---- The user's choices in the device's settings key
    void LoadUserSetting(CSettingsKey& key, const CWString& strName, const CWString& strOldName);
    void LoadUserSettings(CSettingsKey& key);
    void LoadUseWMDMSetting(CSettingsKey& key);
    void SaveUserSetting(CSettingsKey& key, const CWString& strName);
    void SaveUserSettings(CSettingsKey& key);
};

// The default match and change expressions of a type (with or without the file size).
CWString DefaultMatchKeyExpression(int nType, bool bWithoutFileSize);
CWString DefaultChangeKeyExpression(int nType);

// Whether the folder (a drive path or mount point) holds the sub-folder at its root, its name
// compared without regard to case.
bool HasRootFolder(const CWString& strDrivePath, const CWString& strName);

// Fills the record from a registration key (null or unopened: a zero record); always 1.
int LoadPluginRegistration(const CSettingsKey* pKey, PluginRegistration& registration);
