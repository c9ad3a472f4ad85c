#pragma once
// CHHCacheSettings: names the temporary files that conversions for a device write (the
// converted copy of a source, in the temporary folder, with the encoder's extension), and
// reads the older global conversion-cache settings ("HH - Cache ..." under "Properties") that
// the devices' own cache settings replaced.
//
// Ruling: a temporary name is reserved by creating the file (O_EXCL), so two conversions
// running at once never take the same name.
// Thread: any; each user makes its own.

#include "core/WString.h"

// base (+ " (n)") + "." + extension, the first that could be created (empty, O_EXCL); empty
// when none could be made.
CWString ReserveNumberedFile(const CWString& strBase, const CWString& strExtension);

class CHHCacheSettings {
public:
    explicit CHHCacheSettings(const CWString& strExtension);

    // The temporary folder, one trailing "/".
    const CWString& GetTempFolder() const { return m_strTempFolder; }
    // Folder + the source's title + "." + extension, counted (" (1)") when taken; the file is
    // created empty. Empty when no name could be reserved.
    CWString MakeTempFileName(const CWString& strSourcePath) const;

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
