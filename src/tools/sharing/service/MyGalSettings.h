#pragma once
// CMyGalSettings: the user's choices for the gallery service ("Nolk05 Galleries") and the
// counts of the files selected for it. The values live in "Properties" ("MyGal - ...").
// Rulings:
// - The password never goes into the settings: with "Remember Password" it is kept in the
//   secret store (under "MyGal - VXPWD"), else nowhere.
// - A first run after an update takes the HTML gallery creator's account values once and
//   writes "MyGal - Ver" at once.
// Thread: any; one object is used by one thread (the worker gets a copy).

#include <cstdint>

#include "core/WString.h"

class CMediaInfoArray;

inline constexpr char16_t kMyGalDefaultTemplate[] = u"Slideshow Gray";
inline constexpr int kMyGalMaxFiles = 60;
inline constexpr int kMyGalMaxAudioVideo = 3;
inline constexpr char16_t kMyGalPasswordSecret[] = u"MyGal - VXPWD";

class CMyGalSettings {
public:
    // Loads the settings.
    CMyGalSettings();

    void Load();
    void Save() const;

    // Check mode (bStore false): true when the list may join the files counted so far.
    // Store mode: the list's counts and total size replace the stored ones; always true.
    bool CountFiles(const CMediaInfoArray& files, bool bStore);
    int GetFileCount() const { return m_nImages + m_nAudio + m_nVideos; }

    CWString m_strTitle;
    CWString m_strDescription;
    CWString m_strEmail;
    CWString m_strPassword;
    CWString m_strTemplate;
    int m_bMakePublic = 1;
    int m_bConvertVideo = 1;
    int m_bRememberPassword = 0;
    int m_bRememberTitle = 1;
    int m_nImages = 0;
    int m_nAudio = 0;
    int m_nVideos = 0;
    int64_t m_nTotalSize = 0;

private:
    void Migrate();
};
