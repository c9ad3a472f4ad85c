/*
 * Builds the store's settings record from an XML file, the deployment's settings and built-in
 * defaults, in that order of precedence. Read clears the record, turns the file into text through
 * ReadText, passes each child of the root element to TakeValue and then lets FillDefaults complete
 * chosen members that are still empty. One table, kTextKeys, ties each text key to its member and
 * default and drives clearing, reading and filling alike. The settings are opened anew at each
 * lookup, so a changed value counts from the next Read.
 */
#include "store/config/StoreConfiguration.h"

#include <array>
#include <charconv>
#include <string>

#include "core/BlockCipher.h"
#include "core/ByteBuffer.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/settings/SettingsKey.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr char16_t kDefaultCipherKey[] = u"Vantrel Halvora VXMNStore 0001 configuration";
// Compared byte by byte, so a plain file has to be in an encoding that keeps ASCII as single
// bytes, such as UTF-8.
constexpr std::string_view kPlainMarker = "<configuration";
constexpr std::string_view kMagic = "VXMN0001";

// One row of the table: the name used both in the file and in the settings, the member it sets,
// and the built-in default, null where there is none. FillDefaults addresses rows by position, so
// a row inserted in the middle shifts the numbers that Read passes.
struct SConfigurationKey {
    const char16_t* pszKey; // null for the member no key sets
    CWString VXMNStoreConfiguration::*pMember;
    const char16_t* pszDefault;
};

// The text members in their order (members 1 to 22).
const std::array<SConfigurationKey, 22> kTextKeys = {{
    {u"ZEZUDIRI_RETAILER_ID", &VXMNStoreConfiguration::m_strRetailerId, u"MNUS"},
    {u"ZEZUDIRI_SUBRETAILER_ID", &VXMNStoreConfiguration::m_strSubRetailerId, u"HLV"},
    {u"MN_CONFIGURATION", &VXMNStoreConfiguration::m_strConfigurationService,
     u"https://configuration.zezudiri.com/Configuration/ConfigurationService.asmx"},
    {u"MN_IMAGE_SERVER", &VXMNStoreConfiguration::m_strImageServer, u"https://images.zezudiri.com/"},
    {u"MN_FULFILLMENT_AND_DISCOVERY_SOAP_NAMESPACE", &VXMNStoreConfiguration::m_strDiscoveryNamespace,
     u"http://services.zezudiri.com/FulfillmentAndDiscovery"},
    {u"MN_COMMERCE_SOAP_NAMESPACE", &VXMNStoreConfiguration::m_strCommerceNamespace,
     u"http://services.zezudiri.com/Commerce"},
    {u"JAVIEN_SESSION_MANAGER_WEB_SERVICE", &VXMNStoreConfiguration::m_strSessionManagerService,
     u"https://api.javien.com/ws/services/SessionManager"},
    {u"JAVIEN_DYNAMIC_API_WEB_SERVICE", &VXMNStoreConfiguration::m_strDynamicApiService,
     u"https://api.javien.com/ws/services/DynamicAPI"},
    {u"JAVIEN_MERCHANT_NAME", &VXMNStoreConfiguration::m_strMerchantName, nullptr},
    {u"PARTNER_LOGIN_PAGE", &VXMNStoreConfiguration::m_strPartnerLoginPage, nullptr},
    {u"PARTNER_LOGIN_RESPONSE_URL", &VXMNStoreConfiguration::m_strPartnerLoginResponseUrl, nullptr},
    {u"PARTNER_LOGIN_RESPONSE_HOME_URL", &VXMNStoreConfiguration::m_strPartnerLoginResponseHome, nullptr},
    {nullptr, &VXMNStoreConfiguration::m_strUnnamed, nullptr},
    {u"WMHELPERCLSID", &VXMNStoreConfiguration::m_strDrmHelperClsid, u"{A84E2DAD-ED8F-C805-9E0B-64E19B255FD5}"},
    {u"WMHELPERIID", &VXMNStoreConfiguration::m_strDrmHelperIid, u"{F8EE8BAC-BCD5-A9A5-22BE-C4F14E5F55DF}"},
    {u"VXSTORE_SIGNUP_PAGE", &VXMNStoreConfiguration::m_strSignUpPage,
     u"https://www.zezudiri.com/default.aspx?ri=MNUS&pc=24&pn=SignUpOffer"},
    {u"PARTNER_CHECKOUT_PAGE", &VXMNStoreConfiguration::m_strPartnerCheckoutPage, nullptr},
    {u"PARTNER_SIGNUP_PAGE", &VXMNStoreConfiguration::m_strPartnerSignUpPage, nullptr},
    {u"PARTNER_LOGOUT_COOKIE_LIST", &VXMNStoreConfiguration::m_strPartnerLogoutCookieList, u"u2|yn|sh|CtnxawCpe|jgm"},
    {u"PARTNER_LOGOUT", &VXMNStoreConfiguration::m_strPartnerLogout, nullptr},
    {u"MN_INTERNAL_WS", &VXMNStoreConfiguration::m_strInternalCommerceService,
     u"https://commerce.zezudiri.com/MNCommerce/Internal.asmx"},
    {u"MN_INTERNAL_WS_NAMESPACE", &VXMNStoreConfiguration::m_strInternalCommerceNamespace,
     u"http://services.zezudiri.com/Commerce"},
}};

// Only the word itself counts, in either case: "true" is true, while "1", "yes" or an empty text
// is false.
bool IsTrueText(const CWString& strValue)
{
    return strValue.CompareNoCase(u"TRUE") == 0;
}

// A decimal number at the start of the text (blanks before it skipped); 0 when there is none.
int DecimalValue(const CWString& strValue)
{
    const std::string strText = strValue.ToUtf8();
    size_t nStart = strText.find_first_not_of(" \t\r\n");
    if (nStart == std::string::npos)
        return 0;
    // std::from_chars takes a minus sign but no plus sign, so the plus is skipped by hand: "
    // +12abc" gives 12.
    if (strText[nStart] == '+')
        ++nStart;
    int nValue = 0;
    const auto result = std::from_chars(strText.data() + nStart, strText.data() + strText.size(), nValue);
    // A number too large for an int also ends as 0, because from_chars then reports an error.
    return result.ec == std::errc() ? nValue : 0;
}

// Expects bytes that begin with kMagic, which ReadText has checked; with fewer bytes the length
// subtraction below would wrap around. A key that is refused or a failed decipher gives an empty
// text.
CWString DecipheredText(const std::string& strBytes)
{
    CBlockCipher cipher;
    if (!cipher.SetKey(VXMNStoreConfiguration::GetCipherKeyText().View()))
        return CWString();
    const auto plain = cipher.Decipher(strBytes.data() + kMagic.size(), strBytes.size() - kMagic.size());
    if (!plain)
        return CWString();
    const std::vector<uint8_t>& abPlain = plain.Value();
    std::u16string strText;
    strText.reserve(abPlain.size() / 2);
    // Joins byte pairs with the low byte first, so 0x41 0x00 becomes "A". An odd last byte is
    // dropped.
    for (size_t i = 0; i + 1 < abPlain.size(); i += 2)
        strText.push_back(static_cast<char16_t>(abPlain[i] | (abPlain[i + 1] << 8)));
    // A byte order mark would otherwise stand in front of the document's first tag.
    if (!strText.empty() && strText.front() == u'\xFEFF')
        strText.erase(0, 1);
    return CWString(strText.c_str());
}

} // namespace

VXMNStoreConfiguration::VXMNStoreConfiguration()
{
    Read(CWString());
}

// An empty setting counts as none, so the cipher never gets an empty key text from here.
CWString VXMNStoreConfiguration::GetCipherKeyText()
{
    CSettingsKey key;
    CWString strKey = key.Open(c_pszSettingsKey) ? key.ReadString(c_pszCipherKeySetting) : CWString();
    return strKey.IsEmpty() ? CWString(kDefaultCipherKey) : strKey;
}

CWString VXMNStoreConfiguration::GetDefault(const CWString& strKey)
{
    for (const SConfigurationKey& entry : kTextKeys) {
        // The row without a key is passed over before the comparison, which needs a text.
        if (!entry.pszKey || strKey.CompareNoCase(entry.pszKey) != 0)
            continue;
        CSettingsKey key;
        const CWString strDeployed = key.Open(c_pszSettingsKey) ? key.ReadString(entry.pszKey) : CWString();
        // An empty deployed value does not hide the built-in default.
        if (strDeployed.IsNotEmpty())
            return strDeployed;
        return entry.pszDefault ? CWString(entry.pszDefault) : CWString();
    }
    return CWString();
}

int VXMNStoreConfiguration::GetDeployedEcomType()
{
    CSettingsKey key;
    return key.Open(c_pszSettingsKey) ? DecimalValue(key.ReadString(c_pszEcomTypeKey)) : 0;
}

bool VXMNStoreConfiguration::SetDeployedEcomType(int nType)
{
    CSettingsKey key;
    // Written as decimal text because GetDeployedEcomType parses it back with DecimalValue: 3 is
    // stored as "3".
    return key.Open(c_pszSettingsKey, kSettingsCreate) &&
           key.WriteString(c_pszEcomTypeKey, CWString::FormatNew(u"%d", nType));
}

CWString VXMNStoreConfiguration::ReadText(const CWString& strPath)
{
    CByteBuffer buffer;
    if (strPath.IsEmpty() || !buffer.LoadFromFileOrUrl(strPath))
        return CWString();
    const std::string strBytes(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    // The plain marker is tested first and may stand anywhere, since an XML declaration or a byte
    // order mark can come before it. The enciphered form must have its magic at the very first
    // byte.
    if (strBytes.find(kPlainMarker) != std::string::npos)
        return DecodeTextFileBytes(buffer.GetData(), buffer.GetLength());
    if (strBytes.starts_with(kMagic))
        return DecipheredText(strBytes);
    return CWString();
}

void VXMNStoreConfiguration::Reset()
{
    // Going through the table also clears the member that no key sets, which is why it has a row.
    for (const SConfigurationKey& entry : kTextKeys)
        this->*entry.pMember = CWString();
    m_bPartnerLogin = false;
    m_bMp3Enabled = false;
    m_nEcomType = 0;
}

void VXMNStoreConfiguration::TakeValue(const CWString& strKey, const CWString& strValue)
{
    // These three are not texts and so are not in the table. Unknown keys are ignored, and when an
    // element is repeated the last one wins.
    if (strKey.CompareNoCase(u"PARTNER_LOGIN") == 0) {
        m_bPartnerLogin = IsTrueText(strValue);
    } else if (strKey.CompareNoCase(u"MP3_ENABLED") == 0) {
        m_bMp3Enabled = IsTrueText(strValue);
    } else if (strKey.CompareNoCase(c_pszEcomTypeKey) == 0) {
        m_nEcomType = DecimalValue(strValue);
    } else {
        for (const SConfigurationKey& entry : kTextKeys) {
            if (entry.pszKey && strKey.CompareNoCase(entry.pszKey) == 0)
                this->*entry.pMember = strValue;
        }
    }
}

void VXMNStoreConfiguration::FillDefaults(std::initializer_list<int> anMembers)
{
    for (const int nMember : anMembers) {
        // Members are numbered from 1, so 14 reads row 13, the WMHELPERCLSID entry. A number must
        // lie between 1 and 22 and must not be 13, whose key is null.
        const SConfigurationKey& entry = kTextKeys[static_cast<size_t>(nMember - 1)];
        CWString& strValue = this->*entry.pMember;
        // An element that is present but empty in the file is treated like a missing one.
        if (strValue.IsEmpty())
            strValue = GetDefault(entry.pszKey);
    }
}

void VXMNStoreConfiguration::Read(const CWString& strFile)
{
    Reset();
    CWString strPath = strFile.IsEmpty() ? CWString(c_pszFileName) : strFile;
    // Anything that does not start with a slash is taken as relative to the install folder.
    if (!strPath.StartsWith(u"/", ECase::Sensitive))
        strPath = GetInstallFolder() + strPath;
    CXmlDocument document;
    bool bEcomTypeRead = false;
    if (document.Parse(ReadText(strPath)) && document.FindElement(u"configuration") && document.EnterElement()) {
        while (document.FindElement()) {
            // Remembers that the element was there, so that an ECOM_TYPE of 0 in the file is not
            // replaced by the deployed type.
            bEcomTypeRead = bEcomTypeRead || document.GetNodeName().CompareNoCase(c_pszEcomTypeKey) == 0;
            TakeValue(document.GetNodeName(), document.GetData());
        }
    }
    if (!bEcomTypeRead)
        m_nEcomType = GetDeployedEcomType();
    // The retailer ids must be complete before the login page is filled in below. Members 9 to 12,
    // 17, 18 and 20 are in neither list, so they stay empty unless the file sets them.
    FillDefaults({1, 2, 3, 4, 5, 6, 7, 8, 14, 15, 19});
    if (m_strPartnerLoginPage.IsNotEmpty()) {
        // With the built-in ids, "ri=ZEZUDIRI_RETAILER_ID" becomes "ri=MNUS". Neither placeholder
        // contains the other, so the first replacement cannot damage the second.
        m_strPartnerLoginPage.Replace(u"ZEZUDIRI_RETAILER_ID", m_strRetailerId.View());
        m_strPartnerLoginPage.Replace(u"ZEZUDIRI_SUBRETAILER_ID", m_strSubRetailerId.View());
    }
    FillDefaults({16, 21, 22});
}
