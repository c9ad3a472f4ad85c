#pragma once
// The audio conversion of the File Conversion dialog: the encoders it writes with and the
// conversion of one file through GStreamer (decodebin ! audioconvert ! audioresample ! the
// encoder ! filesink).
// CConversionEncoders stands where the encoder manager of a settings section goes: the
// GStreamer encoders by name, the current one kept as "Encoder Name" of the section's settings
// key, and the same-type test (mode 1 never, mode 2 when the file type is the current
// encoder's output type).
// Thread: the UI thread (ConvertAudioFile pumps through its callback).

#include <cstdint>
#include <vector>

#include "core/WString.h"

struct SConversionEncoder {
    const char16_t* pszName;
    const char16_t* pszOutputType; // the extension of the files it writes
    const char* pszEncoder;        // the GStreamer encoder element
    const char* pszMuxer;          // the container element after it, or null
};

inline constexpr char16_t kFileConversionSection[] = u"File Conversion";
inline constexpr char16_t kDefaultConversionEncoder[] = u"FLAC Encoder";
inline constexpr int kSameTypeNever = 1;
inline constexpr int kSameTypeCompare = 2;

class CConversionEncoders {
public:
    CConversionEncoders(const CWString& strSection, const CWString& strDefaultName);

    // The current encoder's name, else the default name.
    CWString GetCurrentEncoderName() const;
    // Null when no encoder of that name exists here.
    const SConversionEncoder* GetCurrentEncoder() const;
    // The first encoder of exactly that name becomes current; unchanged when none has it.
    void SelectEncoder(const CWString& strName);
    void SaveSettings() const;
    bool IsCurrentEncoder(const CWString& strFileType, int nMode) const;

    // The encoder of that name whose GStreamer elements are installed; null otherwise.
    static const SConversionEncoder* FindEncoder(const CWString& strName);
    // The names of the encoders whose GStreamer elements are installed, in table order.
    static std::vector<CWString> ListInstalledEncoderNames();

private:
    CWString m_strSection;
    CWString m_strDefaultName;
    const SConversionEncoder* m_pCurrent = nullptr;
};

// The converter's callback: kind 0 reports a percentage (answer 0 to stop, 1 to go on), kind 1
// asks the caller to dispatch its waiting window messages (answer 1).
inline constexpr int kConvertProgressPercent = 0;
inline constexpr int kConvertProgressPump = 1;
using ConvertProgressCallback = int (*)(int nKind, int nPercent, void* pContext);

struct SConvertRequest {
    CWString strSource;
    CWString strOutputBase; // the output path without "." and extension
    CWString strEncoderName;
    bool bSameType = false; // the source already has the encoder's type: nothing to do
    // The output path (base + "." + type) was reserved by the caller: it is written as it is.
    bool bReservedTarget = false;
    // A track inside a larger file: only the audio from the start to the end (ms; an end of 0
    // runs to the file's end) is written, beginning at time 0.
    int64_t nStartMs = 0;
    int64_t nEndMs = 0;
};

inline constexpr int kConvertSucceeded = 1;
inline constexpr int kConvertNothingToDo = 2;
inline constexpr int kConvertFailed = 0;

// Converts the source into base + "." + the encoder's type, numbered (" (1)") when that file
// exists, so a file is never written over. The output path is set once the file was begun (a
// failed or stopped conversion leaves it for the caller to delete); the error text on failure.
int ConvertAudioFile(const SConvertRequest& request, ConvertProgressCallback fnProgress, void* pContext,
                     CWString& strOutput, CWString& strError);
