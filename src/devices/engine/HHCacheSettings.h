#pragma once
// CHHCacheSettings: names the temporary files that conversions for a device write (the
// converted copy of a source, in the temporary folder, with the encoder's extension), and
// reads the older global conversion-cache settings ("HH - Cache ..." under "Properties") that
// the devices' own cache settings replaced.
//
// Ruling: a temporary name is reserved by creating the file (O_EXCL), so two conversions
// running at once never take the same name.
// Thread: any; each user makes its own.

#include <cstdint>

#include "core/WString.h"

class CMediaFile;

// base (+ " (n)") + "." + extension, the first that could be created (empty, O_EXCL); empty
// when none could be made.
CWString ReserveNumberedFile(const CWString& strBase, const CWString& strExtension);

// What a conversion reads of a library record: its file on disk, the title its output is
// named with and, for a track inside a larger file (a "Playback Range"), the track's range in
// ms (an end of 0 runs to the file's end). A track's title carries " (data - Name)", its
// post-extension data and name, so each track of one file gets an output of its own.
struct SHHConversionSource {
    CWString strPath;
    CWString strTitle;
    int64_t nStartMs = 0;
    int64_t nEndMs = 0;
    bool IsRange() const { return nStartMs > 0 || nEndMs > 0; }
};
SHHConversionSource GetHHConversionSource(CMediaFile* pRecord);

class CHHCacheSettings {
public:
    explicit CHHCacheSettings(const CWString& strExtension);

    // The temporary folder, one trailing "/".
    const CWString& GetTempFolder() const { return m_strTempFolder; }
    // Folder + the source's title + "." + extension, counted (" (1)") when taken; the file is
    // created empty. Empty when no name could be reserved.
    CWString MakeTempFileName(const CWString& strSourcePath) const;
    // The same for a title of the caller's.
    CWString ReserveTempFile(const CWString& strTitle) const;

    int IsCachePerDevice() const;
    int IsCacheUpgraded() const;
    void SetCacheUpgraded() const;
    // The older cache's folder ("<dir>/VXHHCache/"); empty when none was set.
    CWString GetCacheDirectory() const;
    CWString GetCacheRule() const;

private:
    CWString UpgradedValueName() const;

    CWString m_strDeviceName;
    int m_nPerDevice = -1;
    CWString m_strTempFolder;
    CWString m_strExtension;
};
