#pragma once
// CEncoderPlugin wraps one registered encoder: its module, its encoder object and its
// settings, and starts an encoding. CEncoderManager lists the registered encoders for one
// settings section ("Ripping", "Recording", ...) and keeps the chosen one with the section's
// encoding options. Encoders register under "Plugins\Encoders\<name>" ("Path", "Index", "Ext",
// "IVersion" 5, "Settings"), the user's key first, then the machine-wide one.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "system/modules/IEncoder.h"
#include "system/modules/LibraryHandle.h"

class CEncodeThread;

inline constexpr char16_t kEncodersCategory[] = u"Encoders";
inline constexpr char16_t kUncompressedWavOutput[] = u"Uncompressed WAV Output";

class CEncoderPlugin {
public:
    CEncoderPlugin(const CWString& strName, const CWString& strSection);
    virtual ~CEncoderPlugin();

    const CWString& GetName() const { return m_strName; }
    const CWString& GetExtension() const { return m_strExtension; }
    // False when the encoder has no registration.
    bool IsRegistered() const { return m_strPath.IsNotEmpty(); }

    // Loads the module and makes its encoder with the callback (none for a property query),
    // handing it the stored "Settings"; false when the module or its encoder is missing.
    bool Load(IVXEncoderCallback* pCallback);
    // Stops the encode thread and releases the encoder and the module.
    void Unload();
    IVXEncoder* GetEncoder() const { return m_spEncoder.get(); }

    // A property; the encoder is loaded for the call when it is not loaded.
    CWString GetProperty(const CWString& strName);
    int GetIntProperty(const CWString& strName);
    void SetProperty(const CWString& strName, const CWString& strValue);
    // The encoder's own configuration; false when it has none. What the user changed is kept
    // as "Settings" of the user's key for the encoder and goes with every later load.
    bool Configure();

    // 0 started, -1 failed. With bFinal false the destination is a proposal: the encoder's
    // name for it is made unique and handed back without its extension.
    int StartEncoding(const CWString& strSource, const CWString& strDestination, bool bFinal);

private:
    template <typename TResult, typename TCall>
    TResult WithEncoder(TResult fallback, TCall call);

    CWString m_strName;
    CWString m_strSection;
    CWString m_strExtension;
    CWString m_strPath;
    int m_nIndex = 0;
    CWString m_strSettings;
    CLibraryHandle m_module;
    std::unique_ptr<IVXEncoder> m_spEncoder;
    std::unique_ptr<CEncodeThread> m_spThread;
    IVXEncoderCallback* m_pCallback = nullptr;
};

class CEncoderManager {
public:
    // Default name empty: "Windows Media", which never exists here, so a section without a
    // saved choice keeps no current encoder until one is selected.
    CEncoderManager(const CWString& strDefaultEncoder, int nDefaultConvertMode, const CWString& strSection,
                    const std::vector<CWString>* pAllowed = nullptr, bool bStreamingOnly = false);

    void LoadSettings();
    void SaveSettings();
    // The first encoder of exactly that name becomes current; none: no change.
    void SelectEncoder(const CWString& strName);

    int GetEncoderCount() const { return static_cast<int>(m_aspEncoders.size()); }
    CEncoderPlugin* GetEncoder(int nIndex) const;
    CEncoderPlugin* GetCurrentEncoder() const { return GetEncoder(m_nCurrent); }
    // -1 when none is current.
    int GetCurrentIndex() const { return m_nCurrent; }
    // An index out of range changes nothing.
    void SetCurrentIndex(int nIndex);
    // "Convert Mode (1)".
    int GetConvertMode() const { return m_nConvertMode; }
    void SetConvertMode(int nMode) { m_nConvertMode = nMode; }
    // The current encoder's own configuration; false when there is none or it has none.
    bool Configure();
    CWString GetCurrentEncoderName() const;
    CWString GetCurrentEncoderExt() const;
    CWString GetCurrentEncoderSettings() const;
    int ShouldConvert(const CWString& strFileType) const;
    int IsUncompressedWavOutput() const;
    int SupportsBufferInput() const;
    // "Rip And Encode Simultaneous".
    bool GetRipAndEncodeSimultaneous() const { return m_bSimultaneous; }
    void SetRipAndEncodeSimultaneous(bool bOn) { m_bSimultaneous = bOn; }

    bool GetDeleteWaveFiles() const { return m_bDeleteWave; }
    void SetDeleteWaveFiles(bool bOn) { m_bDeleteWave = bOn; }
    void SetNormalization(bool bOn, int nLevel)
    {
        m_bNormalize = bOn;
        m_nNormalizeLevel = nLevel;
    }
    bool GetNormalizationEnabled() const { return m_bNormalize; }
    int GetNormalizationLevel() const { return m_nNormalizeLevel; }

    // The names of all registered encoders, user's and machine-wide, without duplicates.
    static std::vector<CWString> ListEncoderNames();

private:
    CWString m_strSection;
    CWString m_strDefaultEncoder;
    int m_nDefaultConvertMode = 0;
    std::vector<std::unique_ptr<CEncoderPlugin>> m_aspEncoders;
    int m_nCurrent = -1;
    bool m_bDeleteWave = true;
    bool m_bNormalize = false;
    int m_nNormalizeLevel = 95;
    int m_nConvertMode = 0;
    bool m_bSimultaneous = true;
};

// The program's window side of the encoders' settings dialogs, handed to each module that asks
// for it when it loads (null: none; the caller keeps it alive).
void SetEncoderSettingsHost(IVXEncoderHost* pHost);

// Registers the encoders built with the program (their modules in the module folder) in the
// machine-wide keys, so that every section lists them.
void RegisterBuiltInEncoders();
