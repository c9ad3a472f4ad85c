#pragma once
// The common part of our encoder plug-in modules: the properties every encoder answers, the
// last error and the destination name with the encoder's own extension. A module derives its
// encoder from CEncoderModuleBase and answers BeginBuffer, EncodeBuffer and Finish.
// A configurable encoder adds its settings (AddSetting); the base then answers "Configurable"
// and "Settings" ("Key=value;..." with each choice's index) and shows them through the
// program's host on Configure. The module exports SetEncoderHost, which calls SetHost.
// Thread: as IVXEncoder.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
    int Configure() override
    {
        IVXEncoderHost* pHost = Host();
        if (!pHost || m_aSettings.empty())
            return 0;
        std::vector<SEncoderSettingField> aFields;
        for (const SSetting& setting : m_aSettings)
            aFields.push_back(setting.field);
        if (!pHost->EditEncoderSettings(m_strCaption, aFields) || aFields.size() != m_aSettings.size())
            return 0;
        bool bChanged = false;
        for (size_t i = 0; i < aFields.size(); ++i)
            bChanged = SetValue(m_aSettings[i], aFields[i].m_nValue) || bChanged;
        return bChanged ? 1 : 0;
    }
    int IsConfigurable() override { return m_aSettings.empty() ? 0 : 1; }

    static void SetHost(IVXEncoderHost* pHost) { Host() = pHost; }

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
        if (name == u"Configurable")
            return CopyText(m_aSettings.empty() ? u"0" : u"1");
        if (name == u"File Input" || name == u"Streaming")
            return CopyText(u"0");
        if (name == u"Settings")
            return CopyText(FormatSettings());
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
        else if (name == u"Settings")
            ParseSettings(strValue.View());
    }

protected:
    // The settings dialog's caption, given once before the settings.
    void SetSettingsCaption(const char16_t* pszCaption) { m_strCaption = pszCaption; }
    // A setting under its key in the "Settings" text: a list (or a check box without choices).
    void AddSetting(const char16_t* pszKey, const char16_t* pszLabel, std::vector<std::u16string> astrChoices,
                    int nDefault)
    {
        SSetting setting{pszKey, {pszLabel, std::move(astrChoices), 0}};
        (void)SetValue(setting, nDefault);
        m_aSettings.push_back(std::move(setting));
    }
    // The chosen entry of the setting with that key; 0 for an unknown key.
    int GetSetting(std::u16string_view svKey) const
    {
        for (const SSetting& setting : m_aSettings)
            if (setting.strKey == svKey)
                return setting.field.m_nValue;
        return 0;
    }

    // 0, with the text kept as "Last Error".
    int Fail(const char16_t* pszText)
    {
        m_strLastError = pszText;
        return 0;
    }
    const CWString& GetDestination() const { return m_strDestination; }

private:
    struct SSetting {
        std::u16string strKey;
        SEncoderSettingField field;
    };

    static IVXEncoderHost*& Host()
    {
        static IVXEncoderHost* s_pHost = nullptr;
        return s_pHost;
    }
    // A value outside the setting's range is refused; true when the value changed.
    static bool SetValue(SSetting& setting, int nValue)
    {
        const int nCount = setting.field.m_astrChoices.empty() ? 2
                                                               : static_cast<int>(setting.field.m_astrChoices.size());
        if (nValue < 0 || nValue >= nCount || nValue == setting.field.m_nValue)
            return false;
        setting.field.m_nValue = nValue;
        return true;
    }
    CWString FormatSettings() const
    {
        std::u16string strText;
        for (const SSetting& setting : m_aSettings) {
            if (!strText.empty())
                strText += u';';
            strText += setting.strKey + u'=' + CWString::FormatNew(u"%d", setting.field.m_nValue).GetString();
        }
        return CWString(strText.c_str());
    }
    // Unknown keys and bad values are passed over: an older or damaged text keeps the rest.
    void ParseSettings(std::u16string_view svText)
    {
        while (!svText.empty()) {
            const size_t nEnd = std::min(svText.find(u';'), svText.size());
            const std::u16string_view svPair = svText.substr(0, nEnd);
            svText.remove_prefix(std::min(nEnd + 1, svText.size()));
            const size_t nEqual = svPair.find(u'=');
            if (nEqual == std::u16string_view::npos)
                continue;
            const std::u16string_view svValue = svPair.substr(nEqual + 1);
            if (svValue.empty() || svValue.size() > 3 ||
                !std::all_of(svValue.begin(), svValue.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
                continue;
            int nValue = 0;
            for (char16_t c : svValue)
                nValue = nValue * 10 + (c - u'0');
            for (SSetting& setting : m_aSettings)
                if (setting.strKey == svPair.substr(0, nEqual))
                    (void)SetValue(setting, nValue);
        }
    }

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
    std::u16string m_strCaption;
    std::vector<SSetting> m_aSettings;
};
