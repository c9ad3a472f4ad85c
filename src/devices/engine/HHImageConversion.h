#pragma once
// CHHImageConversionSettings: how pictures go to a device: as they are (mode 0), as JPEG files of
// their own size when they are not JPEG already (mode 1), or as JPEG files fitted into a target
// size (mode 2). Pictures are written with quality 75; a conversion never writes over its
// source.
// Thread: any.

#include <cstdint>

#include "core/WString.h"

class CHHImageConversionSettings {
public:
    CHHImageConversionSettings() = default;
    CHHImageConversionSettings(int nMode, int nWidth, int nHeight)
        : m_nMode(nMode), m_nWidth(nWidth), m_nHeight(nHeight)
    {
    }
    // From the device setting "Conversion - Image Conversion Mode" (4: the custom size).
    static CHHImageConversionSettings FromSetting(int nSetting, int nCustomWidth, int nCustomHeight);

    int GetMode() const { return m_nMode; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    // Whether the picture needs converting, and the bytes it is estimated to take then (-1 when
    // it goes as it is or its size cannot be read). 1.
    int NeedsConversion(const CWString& strPath, bool& bNeedsConversion, int64_t& nEstimatedBytes) const;
    bool Convert(const CWString& strSource, const CWString& strDestination) const;

private:
    int m_nMode = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
