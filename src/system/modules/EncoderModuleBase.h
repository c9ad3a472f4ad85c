#pragma once
// The common part of our encoder plug-in modules: the properties every encoder answers, the
// last error and the destination name with the encoder's own extension. A module derives its
// encoder from CEncoderModuleBase and answers BeginBuffer, EncodeBuffer and Finish.
// Thread: as IVXEncoder.

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/WString.h"
#include "system/modules/IEncoder.h"

class CEncoderModuleBase : public IVXEncoder {
public:
    explicit CEncoderModuleBase(const char16_t* pszExtension, bool bWavOutput = false)
        : m_strExtension(pszExtension), m_bWavOutput(bWavOutput)
    {
    }

    int Start() override { return 0; }
    int Reserved() override { return 0; }
    int Configure() override { return 0; }
    int IsConfigurable() override { return 0; }

    char16_t* GetProperty(const char16_t* pszName) override
    {
        const std::u16string_view name = pszName ? pszName : u"";
        if (name == u"Destination Filename")
            return CopyText(m_strDestination);
        if (name == u"Source Filename")
            return CopyText(m_strSource);
        if (name == u"Buffer Input")
            return CopyText(u"1");
        if (name == u"Uncompressed WAV Output")
            return CopyText(m_bWavOutput ? u"1" : u"0");
        if (name == u"File Input" || name == u"Configurable" || name == u"Streaming")
            return CopyText(u"0");
        if (name == u"Settings")
            return CopyText(CWString());
        if (name == u"Last Error")
            return CopyText(m_strLastError);
        return nullptr;
    }

    void SetProperty(const char16_t* pszName, const char16_t* pszValue) override
    {
        const std::u16string_view name = pszName ? pszName : u"";
        const CWString strValue = pszValue ? CWString(pszValue) : CWString();
        if (name == u"Source Filename")
            m_strSource = strValue;
        else if (name == u"Destination Filename")
            m_strDestination = WithExtension(strValue);
    }

protected:
    // 0, with the text kept as "Last Error".
    int Fail(const char16_t* pszText)
    {
        m_strLastError = pszText;
        return 0;
    }
    const CWString& GetDestination() const { return m_strDestination; }

private:
    static char16_t* CopyText(const CWString& strText)
    {
        const size_t nBytes = (static_cast<size_t>(strText.GetLength()) + 1) * sizeof(char16_t);
        auto* psz = static_cast<char16_t*>(std::malloc(nBytes));
        if (psz)
            std::memcpy(psz, strText.GetString(), nBytes);
        return psz;
    }
    CWString WithExtension(const CWString& strName) const
    {
        const CWString strSuffix = u"." + m_strExtension;
        if (strName.IsEmpty() || strName.CompareEnd(strSuffix.View(), ECase::Insensitive) == 0)
            return strName;
        return strName + strSuffix;
    }

    CWString m_strExtension;
    bool m_bWavOutput;
    CWString m_strSource;
    CWString m_strDestination;
    CWString m_strLastError;
};
