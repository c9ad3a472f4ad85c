// "VXMNStore.xml" as the deployment writes it: plain or enciphered, keys in any case, the
// retailer identity filled into the partner login page, and defaults from the deployment's
// settings or built in for every key the file leaves out.

#include "store/config/StoreConfiguration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/BlockCipher.h"
#include "support/HalvoraTest.h"
#include "system/settings/SettingsKey.h"

namespace fs = std::filesystem;

namespace {

// Checks how VXMNStoreConfiguration::Read fills its fields from a small XML file. The fixture
// writes that file into the test's home folder, plain through WritePlain or enciphered through
// WriteEnciphered, and each helper returns the path to hand to Read. Values come from the file
// first, then from the deployment's settings, then from the built-in defaults. Deploy and
// SetDeployedEcomType must therefore run before the Read they are meant to affect.
// ExpectOnlyDefaults is the shared check for inputs from which nothing may be taken.
class StoreConfigurationTest : public CHalvoraTest {
protected:
    // The children go in unescaped, so a caller writes "&" as "&amp;" itself. Each call overwrites
    // the same file, so a path returned earlier names the newest content.
    CWString WritePlain(const std::string& strChildren)
    {
        const fs::path path = HomePath() / "VXMNStore.xml";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a caller can read the file. Binary mode keeps the line ends exactly as written.
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<configuration>" << strChildren << "</configuration>\r\n";
        return CWString::FromUtf8(path.string());
    }

    // "VXMN0001" and the UTF-16LE document enciphered under the key text.
    CWString WriteEnciphered(const std::u16string& strDocument, const std::u16string& strKey)
    {
        CBlockCipher cipher;
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // helper must return a path.
        EXPECT_TRUE(cipher.SetKey(strKey));
        // The cipher takes a length in bytes, hence two per char16_t; the terminating null is left
        // out.
        const auto sealed = cipher.Encipher(strDocument.data(), strDocument.size() * sizeof(char16_t));
        EXPECT_TRUE(sealed);
        // A name of its own, so that WritePlain does not overwrite the sealed file.
        const fs::path path = HomePath() / "VXMNStore-sealed.xml";
        std::ofstream file(path, std::ios::binary);
        file << "VXMN0001";
        file.write(reinterpret_cast<const char*>(sealed.Value().data()),
                   static_cast<std::streamsize>(sealed.Value().size()));
        return CWString::FromUtf8(path.string());
    }

    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper,
    // while the calling test goes on with the failure recorded.
    static void Deploy(const char16_t* pszName, const char16_t* pszValue)
    {
        CSettingsKey key;
        ASSERT_TRUE(key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate));
        ASSERT_TRUE(key.WriteString(pszName, pszValue));
    }

    // Holds only while no retailer is deployed. The rejected files carry other values, such as
    // "X", so a value that slipped through would show up here as something other than "MNUS".
    static void ExpectOnlyDefaults(const VXMNStoreConfiguration& config)
    {
        EXPECT_EQ(u"MNUS", config.m_strRetailerId);
        EXPECT_EQ(u"HLV", config.m_strSubRetailerId);
        EXPECT_TRUE(config.m_strPartnerLoginPage.IsEmpty());
        EXPECT_FALSE(config.m_bPartnerLogin);
        EXPECT_FALSE(config.m_bMp3Enabled);
        EXPECT_EQ(0, config.m_nEcomType);
    }
};

TEST_F(StoreConfigurationTest, AFileWithOnlyTheRetailerGivesDefaultsForTheRest)
{
    VXMNStoreConfiguration config;
    config.Read(WritePlain("<ZEZUDIRI_RETAILER_ID>ACME</ZEZUDIRI_RETAILER_ID>"));
    EXPECT_EQ(u"ACME", config.m_strRetailerId);
    EXPECT_EQ(u"HLV", config.m_strSubRetailerId);
    EXPECT_EQ(u"{A84E2DAD-ED8F-C805-9E0B-64E19B255FD5}", config.m_strDrmHelperClsid);
    EXPECT_EQ(u"{F8EE8BAC-BCD5-A9A5-22BE-C4F14E5F55DF}", config.m_strDrmHelperIid);
    EXPECT_EQ(u"u2|yn|sh|CtnxawCpe|jgm", config.m_strPartnerLogoutCookieList);
    // Only the end of each service address is compared, so the test does not depend on the default
    // host.
    EXPECT_TRUE(config.m_strSessionManagerService.View().ends_with(u"/ws/services/SessionManager"));
    EXPECT_TRUE(config.m_strDynamicApiService.View().ends_with(u"/ws/services/DynamicAPI"));
    EXPECT_TRUE(config.m_strInternalCommerceService.StartsWith(u"https://", ECase::Sensitive));
    EXPECT_TRUE(config.m_strInternalCommerceService.View().ends_with(u"/MNCommerce/Internal.asmx"));
    EXPECT_EQ(config.m_strCommerceNamespace, config.m_strInternalCommerceNamespace);
    // Find gives -1 when the text is absent. The default sign-up page still names MNUS although
    // the file's retailer is ACME: the file's identity does not reach this default.
    EXPECT_NE(-1, config.m_strSignUpPage.Find(u"/default.aspx?ri=MNUS&pc=24&pn=SignUpOffer"));
    EXPECT_TRUE(config.m_strMerchantName.IsEmpty());
    EXPECT_TRUE(config.m_strPartnerCheckoutPage.IsEmpty());
}

TEST_F(StoreConfigurationTest, KeysInAnyCaseAndOnlyTrueSwitchesOn)
{
    struct SCase {
        const char* szChildren;
        bool bPartnerLogin;
        bool bMp3;
        int nEcomType;
    };
    // "true" counts in any case, while "1" and "yes" leave a switch off, and an ECOM_TYPE that is
    // no number gives 0. In the last row the key comes twice and the later "no" wins over the
    // earlier "true".
    const SCase kCases[] = {
        {"<partner_login>true</partner_login><Mp3_Enabled>TRUE</Mp3_Enabled><ecom_type>2</ecom_type>", true, true, 2},
        {"<PARTNER_LOGIN>True</PARTNER_LOGIN><MP3_ENABLED>1</MP3_ENABLED><ECOM_TYPE>x</ECOM_TYPE>", true, false, 0},
        {"<PARTNER_LOGIN>FALSE</PARTNER_LOGIN><MP3_ENABLED>yes</MP3_ENABLED><ECOM_TYPE>3</ECOM_TYPE>", false, false, 3},
        {"<PARTNER_LOGIN>true</PARTNER_LOGIN><PARTNER_LOGIN>no</PARTNER_LOGIN>", false, false, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szChildren);
        VXMNStoreConfiguration config;
        // Every row starts with a lower-case key and an unknown element, so an unknown key must
        // not stop the reading of those after it.
        config.Read(WritePlain(std::string("<zezudiri_subretailer_id>SUB</zezudiri_subretailer_id><Other>x</Other>") +
                               c.szChildren));
        EXPECT_EQ(u"SUB", config.m_strSubRetailerId);
        EXPECT_EQ(c.bPartnerLogin, config.m_bPartnerLogin);
        EXPECT_EQ(c.bMp3, config.m_bMp3Enabled);
        EXPECT_EQ(c.nEcomType, config.m_nEcomType);
    }
}

TEST_F(StoreConfigurationTest, ThePartnerLoginPageCarriesTheRetailerIdentity)
{
    VXMNStoreConfiguration config;
    // The page stands before the retailer in the file, so the placeholders can only be filled once
    // the whole document is read; filling them on the spot would give MNUS. The retailer is
    // replaced at both places, and the sub-retailer, which the file leaves out, becomes the
    // default HLV.
    config.Read(WritePlain("<PARTNER_LOGIN_PAGE>https://partner.example.test/login?r=ZEZUDIRI_RETAILER_ID&amp;"
                           "s=ZEZUDIRI_SUBRETAILER_ID&amp;again=ZEZUDIRI_RETAILER_ID</PARTNER_LOGIN_PAGE>"
                           "<ZEZUDIRI_RETAILER_ID>ACME</ZEZUDIRI_RETAILER_ID>"));
    EXPECT_EQ(u"https://partner.example.test/login?r=ACME&s=HLV&again=ACME", config.m_strPartnerLoginPage);
}

TEST_F(StoreConfigurationTest, TheDeploymentsSettingsReplaceTheBuiltInDefaultsButNotTheFile)
{
    Deploy(u"ZEZUDIRI_RETAILER_ID", u"DPLY");
    Deploy(u"MN_CONFIGURATION", u"http://127.0.0.1:9/Configuration.asmx");
    VXMNStoreConfiguration config;
    // The file names only the image server, so the retailer and the configuration service must
    // come from the settings.
    config.Read(WritePlain("<MN_IMAGE_SERVER>http://127.0.0.1:9/images/</MN_IMAGE_SERVER>"));
    EXPECT_EQ(u"DPLY", config.m_strRetailerId);
    EXPECT_EQ(u"http://127.0.0.1:9/Configuration.asmx", config.m_strConfigurationService);
    EXPECT_EQ(u"http://127.0.0.1:9/images/", config.m_strImageServer);
    // The same object is read again: now the file names the retailer, and FILE wins over the
    // deployed DPLY.
    config.Read(WritePlain("<ZEZUDIRI_RETAILER_ID>FILE</ZEZUDIRI_RETAILER_ID>"));
    EXPECT_EQ(u"FILE", config.m_strRetailerId);
    // The commerce type the Options write: taken when the file names none.
    EXPECT_EQ(0, config.m_nEcomType);
    ASSERT_TRUE(VXMNStoreConfiguration::SetDeployedEcomType(2));
    // An empty configuration element is still a valid document, so the type falls back to the
    // deployed 2; the next file's 1 then overrides it.
    config.Read(WritePlain(""));
    EXPECT_EQ(2, config.m_nEcomType);
    config.Read(WritePlain("<ECOM_TYPE>1</ECOM_TYPE>"));
    EXPECT_EQ(1, config.m_nEcomType);
}

TEST_F(StoreConfigurationTest, TheEncipheredFormIsReadWithTheDeployedKey)
{
    // The text starts with a byte order mark and holds a letter outside ASCII, so the test also
    // shows that the UTF-16 content comes through unchanged.
    const std::u16string strDocument =
        u"\uFEFF<?xml version=\"1.0\" encoding=\"utf-16\"?><configuration><ZEZUDIRI_RETAILER_ID>S\u00C9AL"
        u"</ZEZUDIRI_RETAILER_ID><MP3_ENABLED>true</MP3_ENABLED></configuration>";
    {
        SCOPED_TRACE("the built-in key");
        VXMNStoreConfiguration config;
        config.Read(WriteEnciphered(strDocument, std::u16string(VXMNStoreConfiguration::GetCipherKeyText().View())));
        EXPECT_EQ(u"S\u00C9AL", config.m_strRetailerId);
        EXPECT_TRUE(config.m_bMp3Enabled);
    }
    // This overwrites the file of the block above, which has been read by then. The next two
    // blocks share it, so the deployed key is the only difference between them.
    const CWString strSealedWithTestKey = WriteEnciphered(strDocument, u"0123456789ABCDEF0123456789ABCDEF");
    {
        SCOPED_TRACE("another key gives defaults only");
        VXMNStoreConfiguration config;
        config.Read(strSealedWithTestKey);
        ExpectOnlyDefaults(config);
    }
    {
        SCOPED_TRACE("the deployment's key");
        // The key must be in the settings before Read, which otherwise deciphers with the built-in
        // one and ends in defaults, as in the block before.
        Deploy(VXMNStoreConfiguration::c_pszCipherKeySetting, u"0123456789ABCDEF0123456789ABCDEF");
        VXMNStoreConfiguration config;
        config.Read(strSealedWithTestKey);
        EXPECT_EQ(u"S\u00C9AL", config.m_strRetailerId);
    }
}

TEST_F(StoreConfigurationTest, FilesThatGiveNoDocumentGiveDefaultsOnly)
{
    struct SCase {
        std::string strBytes;
        const char* szWhy;
    };
    // In the fourth row the retailer's value comes before the error, so nothing read ahead of a
    // syntax error may be kept. In the last row the configuration element is not the root, and a
    // second top-level element follows it.
    const SCase kCases[] = {
        {"VXMN0001" + std::string(64, '\x5A'), "enciphered bytes that do not decipher"},
        {"VXMN0001", "the mark alone"},
        {"<ZEZUDIRI_RETAILER_ID>X</ZEZUDIRI_RETAILER_ID>", "neither plain nor enciphered"},
        {"<configuration><ZEZUDIRI_RETAILER_ID>X</configuration>", "not well formed"},
        {"<settings><configuration/></settings><ZEZUDIRI_RETAILER_ID>X</ZEZUDIRI_RETAILER_ID>", "no document"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const fs::path path = HomePath() / "VXMNStore-broken.xml";
        std::ofstream(path, std::ios::binary) << c.strBytes;
        // A fresh object for each row, so no value from an earlier row can hide or cause a
        // failure.
        VXMNStoreConfiguration config;
        config.Read(CWString::FromUtf8(path.string()));
        ExpectOnlyDefaults(config);
    }
    // A path without a file behaves like a broken document: defaults.
    VXMNStoreConfiguration missing;
    missing.Read(CWString::FromUtf8((HomePath() / "none.xml").string()));
    ExpectOnlyDefaults(missing);
}

} // namespace
