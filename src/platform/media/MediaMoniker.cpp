/*
 * Turns a factory and an optional device into one line of text and back again. That text is the
 * moniker's identity: IsEqual compares it alone, so properties play no part. Parsing looks the
 * factory up before it builds anything, whereas the constructor takes its parts unchecked.
 */
#include "platform/media/MediaMoniker.h"

#include "platform/media/MediaDevices.h"

namespace {

constexpr std::u16string_view kMonikerPrefix = u"@gst:";
constexpr std::u16string_view kMonikerDevice = u":device=";

} // namespace

CMediaMoniker::CMediaMoniker(CWString strFactory, CWString strDevice, CProperties aProperties, EBag eBag)
    : m_strFactory(std::move(strFactory)),
      m_strDevice(std::move(strDevice)),
      m_aProperties(std::move(aProperties)),
      m_eBag(eBag)
{
}

CWString CMediaMoniker::GetDisplayName() const
{
    CWString strName(kMonikerPrefix);
    strName += m_strFactory;
    if (m_strDevice.IsNotEmpty()) {
        strName += kMonikerDevice;
        strName += m_strDevice;
    }
    return strName;
}

bool CMediaMoniker::ReadProperty(const CWString& strName, CWString& strValue) const
{
    if (m_eBag != EBag::Present)
        return false;
    // The first entry with the name wins; strValue stays untouched when none matches.
    for (const auto& [strKey, strText] : m_aProperties) {
        if (strKey == strName) {
            strValue = strText;
            return true;
        }
    }
    return false;
}

CMediaMonikerPtr ParseMediaMonikerDisplayName(const CWString& strDisplayName)
{
    if (!strDisplayName.StartsWith(kMonikerPrefix, ECase::Sensitive))
        return nullptr;
    CWString strRest = strDisplayName.MidFrom(static_cast<int>(kMonikerPrefix.size()));
    CWString strDevice;
    // Only the whole marker splits, so a device may itself hold colons:
    // "@gst:alsasink:device=hw:0" gives "alsasink" and "hw:0". With nothing after the marker the
    // device is empty, and GetDisplayName then leaves the marker out.
    const int nDevice = strRest.Find(kMonikerDevice);
    if (nDevice >= 0) {
        strDevice = strRest.MidFrom(nDevice + static_cast<int>(kMonikerDevice.size()));
        strRest = strRest.Left(nDevice);
    }
    if (strRest.IsEmpty() || !MediaFactoryExists(strRest))
        return nullptr;
    CWString strFriendly = strDevice.IsNotEmpty() ? strDevice : GetMediaFactoryLongName(strRest);
    return std::make_shared<const CMediaMoniker>(strRest, strDevice,
                                                 CMediaMoniker::CProperties{{u"FriendlyName", strFriendly}});
}
