#pragma once
// CGetInternetImage: the cover-art services outside the program that the lookup asks for
// image addresses: the Kordex search (artist, album), the DVD title search and the Gracenote
// download (an image of a file, written to a path). Each answer is a list of addresses
// joined by "|", empty when nothing was found, and each call stops when the cancel word turns
// non-zero. The program's object asks the services over HTTP at the addresses the settings
// hold; tests install their own.
// Settings: "Kordex": "Server" (the service's base address), "Test URLs" (non-zero: port 8888
// and "/cgi-bin/test/"); "Gracenote": "Cover Art Server" (empty: no Gracenote lookup).
// Thread: one object per driving thread.

#include <atomic>
#include <functional>
#include <memory>

#include "core/WString.h"

inline constexpr char16_t kKordexSettingsKey[] = u"Kordex";
inline constexpr char16_t kKordexServerSetting[] = u"Server";
inline constexpr char16_t kKordexTestUrlsSetting[] = u"Test URLs";
inline constexpr char16_t kKordexDefaultServer[] = u"http://kordex.vantrel.com";
inline constexpr char16_t kGracenoteSettingsKey[] = u"Gracenote";
inline constexpr char16_t kGracenoteServerSetting[] = u"Cover Art Server";

class CGetInternetImage {
public:
    virtual ~CGetInternetImage() = default;

    // Writes an image for the media file to strTargetPath; the service's answer text.
    virtual CWString DownloadGracenoteImage(const CWString& strFileName, const CWString& strTargetPath,
                                            const std::atomic<int>* pCancel) = 0;
    virtual CWString SearchKordex(const CWString& strArtist, const CWString& strAlbum, const CWString& strRequester,
                                  const std::atomic<int>* pCancel) = 0;
    virtual CWString SearchDVDTitle(const CWString& strTitle, const std::atomic<int>* pCancel) = 0;
    // Why the last search has no answer when the service failed (cannot be reached, an error
    // status); empty when it answered, with pictures or without.
    virtual CWString GetFailure() const { return CWString(); }
};

// The installed object, else the program's; null when there is none.
std::unique_ptr<CGetInternetImage> CreateGetInternetImage();
// Tests: the factory CreateGetInternetImage uses (an empty one restores the program's).
void SetInternetImageFactory(std::function<std::unique_ptr<CGetInternetImage>()> fnFactory);

// The Kordex base address from the settings, with the test server's port and path when
// "Test URLs" is set (and bNeverTest is not): "http://host/cgi-bin/" or
// "http://host:8888/cgi-bin/test/".
CWString GetKordexCgiBase(bool bNeverTest = false);
