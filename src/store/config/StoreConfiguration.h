#pragma once
// VXMNStoreConfiguration: the music service's settings read from "VXMNStore.xml" in the
// program's folder: plain XML ("<configuration" anywhere in the bytes), or "VXMN0001" followed
// by the UTF-16 document enciphered with CBlockCipher. Every member has a value after Read: the
// file's, else the deployment's setting of the same name under "Store Configuration", else
// the built-in default ("ECOM_TYPE" the same, its setting a decimal text that the Options
// write). The cipher key text is that key's "Cipher Key" value (built-in
// default kDefaultCipherKey); a file that does not decipher gives defaults only.
// Thread: any; each user reads its own record.

#include "core/WString.h"

class VXMNStoreConfiguration {
public:
    static constexpr char16_t c_pszFileName[] = u"VXMNStore.xml";
    static constexpr char16_t c_pszSettingsKey[] = u"Store Configuration";
    static constexpr char16_t c_pszCipherKeySetting[] = u"Cipher Key";
    static constexpr char16_t c_pszEncipheredMagic[] = u"VXMN0001";
    static constexpr char16_t c_pszEcomTypeKey[] = u"ECOM_TYPE";

    // Reads the default file.
    VXMNStoreConfiguration();
    // Starts from nothing and reads the file: empty for "VXMNStore.xml", a bare name for another
    // file in the program's folder, or a full path.
    void Read(const CWString& strFile);
    // The plain or deciphered document; empty when the file gives none.
    static CWString ReadText(const CWString& strPath);
    // The key text the enciphered form is read with.
    static CWString GetCipherKeyText();
    // The deployment's value for a key, else the built-in default (empty for keys without one).
    static CWString GetDefault(const CWString& strKey);
    // The commerce type of the settings (0 without one), which the file's "ECOM_TYPE" overrides.
    static int GetDeployedEcomType();
    static bool SetDeployedEcomType(int nType);

    CWString m_strRetailerId;                // ZEZUDIRI_RETAILER_ID
    CWString m_strSubRetailerId;             // ZEZUDIRI_SUBRETAILER_ID
    CWString m_strConfigurationService;      // MN_CONFIGURATION
    CWString m_strImageServer;               // MN_IMAGE_SERVER
    CWString m_strDiscoveryNamespace;        // MN_FULFILLMENT_AND_DISCOVERY_SOAP_NAMESPACE
    CWString m_strCommerceNamespace;         // MN_COMMERCE_SOAP_NAMESPACE
    CWString m_strSessionManagerService;     // JAVIEN_SESSION_MANAGER_WEB_SERVICE
    CWString m_strDynamicApiService;         // JAVIEN_DYNAMIC_API_WEB_SERVICE
    CWString m_strMerchantName;              // JAVIEN_MERCHANT_NAME
    CWString m_strPartnerLoginPage;          // PARTNER_LOGIN_PAGE, retailer ids filled in
    CWString m_strPartnerLoginResponseUrl;   // PARTNER_LOGIN_RESPONSE_URL
    CWString m_strPartnerLoginResponseHome;  // PARTNER_LOGIN_RESPONSE_HOME_URL
    CWString m_strUnnamed;                   // set by no key
    CWString m_strDrmHelperClsid;            // WMHELPERCLSID
    CWString m_strDrmHelperIid;              // WMHELPERIID
    CWString m_strSignUpPage;                // VXSTORE_SIGNUP_PAGE
    CWString m_strPartnerCheckoutPage;       // PARTNER_CHECKOUT_PAGE
    CWString m_strPartnerSignUpPage;         // PARTNER_SIGNUP_PAGE
    CWString m_strPartnerLogoutCookieList;   // PARTNER_LOGOUT_COOKIE_LIST, "|"-separated
    CWString m_strPartnerLogout;             // PARTNER_LOGOUT
    CWString m_strInternalCommerceService;   // MN_INTERNAL_WS
    CWString m_strInternalCommerceNamespace; // MN_INTERNAL_WS_NAMESPACE
    bool m_bPartnerLogin = false;            // PARTNER_LOGIN
    bool m_bMp3Enabled = false;              // MP3_ENABLED
    int m_nEcomType = 0;                     // ECOM_TYPE

private:
    void Reset();
    void TakeValue(const CWString& strKey, const CWString& strValue);
    void FillDefaults(std::initializer_list<int> anMembers);
};
