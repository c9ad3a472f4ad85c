#pragma once
// The contract between the program and an encoder plug-in: a module of ours registered under
// "Plugins\Encoders\<name>" that exports "CreateEncoder". The encoder object belongs to the
// caller; texts cross the module boundary as null-terminated UTF-16 strings, and a property
// text is allocated with malloc by the plug-in and freed by the caller.
// Thread: Start, BeginBuffer, Finish and the properties on the caller's thread; EncodeBuffer on
// the encode thread. The callback runs on the UI thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IVXEncoder;

// Laid out like WAVEFORMATEX: 18 bytes, the last field carrying 18.
#pragma pack(push, 1)
struct SWaveFormat {
    uint16_t nFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t nBitsPerSample = 0;
    uint16_t nSize = 18;
};
#pragma pack(pop)
static_assert(sizeof(SWaveFormat) == 18);

inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatFloat = 3;
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

class IVXEncoderCallback {
public:
    virtual void VXEncoder_Finished(IVXEncoder* pEncoder) = 0;
    virtual void VXEncoder_Failure(IVXEncoder* pEncoder, int nCode, const char16_t* pszMessage) = 0;
    virtual void OnEncoderProgress(IVXEncoder* pEncoder, int nPercent) = 0;

protected:
    ~IVXEncoderCallback() = default;
};

// The recorder dialog knows the encoders' callback by this name.
using IEncoderEvents = IVXEncoderCallback;

class IVXEncoder {
public:
    virtual ~IVXEncoder() = default;
    // Encodes "Source Filename" itself (encoders with "File Input"); nonzero on success.
    virtual int Start() = 0;
    virtual int Reserved() = 0;
    // Encoders with "Buffer Input": the format and the data size in bytes, then the buffers,
    // then Finish; each nonzero on success.
    virtual int BeginBuffer(const SWaveFormat* pFormat, uint32_t nSizeLow, uint32_t nSizeHigh) = 0;
    virtual int EncodeBuffer(const void* pData, uint32_t nBytes) = 0;
    virtual int Finish() = 0;
    // Shows the settings dialog; nonzero when the settings changed.
    virtual int Configure() = 0;
    virtual int IsConfigurable() = 0;
    // A malloc'd text the caller frees, or null.
    virtual char16_t* GetProperty(const char16_t* pszName) = 0;
    virtual void SetProperty(const char16_t* pszName, const char16_t* pszValue) = 0;
};

// One setting of an encoder's settings dialog: a list to choose from, or a check box when the
// list is empty.
struct SEncoderSettingField {
    std::u16string m_strLabel;
    std::vector<std::u16string> m_astrChoices;
    int m_nValue = 0; // the chosen entry, or 0/1 for a check box
};

// The program's side of an encoder's settings dialog. A module holds its own copy of the
// window code, whose windows nobody would see: the encoder describes its settings and the
// program shows them. Thread: the UI thread.
class IVXEncoderHost {
public:
    // Shows the fields under the caption; true on OK, the fields then holding the choices.
    virtual bool EditEncoderSettings(std::u16string_view svCaption, std::vector<SEncoderSettingField>& aFields) = 0;

protected:
    ~IVXEncoderHost() = default;
};

// The plug-in's export: the encoder of that index, or null.
using CreateEncoderFunction = IVXEncoder* (*)(int nIndex, IVXEncoderCallback* pCallback);
inline constexpr char16_t kCreateEncoderExport[] = u"CreateEncoder";
inline constexpr int kEncoderInterfaceVersion = 5;
// The optional export that hands a configurable plug-in the program's host (null: none) right
// after the module loads.
using SetEncoderHostFunction = void (*)(IVXEncoderHost* pHost);
inline constexpr char16_t kSetEncoderHostExport[] = u"SetEncoderHost";
