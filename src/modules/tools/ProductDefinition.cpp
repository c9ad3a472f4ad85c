#include "modules/tools/ProductDefinition.h"

#include <pugixml.hpp>

#include <cassert>
#include <cstring>
#include <strings.h>

#include "core/CharCase.h"
#include "modules/tools/XmlText.h"

namespace {

constexpr long long kDefinitionVersion = 1;

// Colours are 0x00BBGGRR; the ids are the controls' (see IToolsProduct.h).
const char kBuiltIn[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ProductDefinition version="1">
  <General>
    <ProductName>Halvora</ProductName>
    <ShortName>Halvora</ShortName>
    <DisplayName>Halvora</DisplayName>
    <ApplicationName>Halvora</ApplicationName>
    <TitleText>Halvora</TitleText>
    <MakerName>Vantrel</MakerName>
    <KeyName>Halvora</KeyName>
    <ProgramFileName>halvora</ProgramFileName>
    <WebAddress></WebAddress>
    <Version>)" HALVORA_VERSION_TEXT R"(</Version>
    <DefaultShuffleMode>0</DefaultShuffleMode>
    <DefaultContinuousState>0</DefaultContinuousState>
    <FullSkin>0</FullSkin>
    <Nolk05Templates></Nolk05Templates>
  </General>
  <SpecialFeatures>
    <AudioOnly>0</AudioOnly>
    <OrvelleStyle>0</OrvelleStyle>
    <SupportLegacyPlugins>0</SupportLegacyPlugins>
  </SpecialFeatures>
  <Options>
    <Option id="69" value="1"/><Option id="70" value="1"/><Option id="71" value="1"/>
    <Option id="73" value="1"/><Option id="74" value="1"/><Option id="141" value="1"/>
    <Option id="144" value="1"/><Option id="152" value="1"/><Option id="158" value="1"/>
    <Option id="11" value="1"/><Option id="19" value="1"/><Option id="20" value="1"/>
  </Options>
  <Integers>
    <Integer id="0" value="0x00000000"/><Integer id="1" value="0x00F0F0F0"/>
    <Integer id="2" value="0x00FFFFFF"/><Integer id="3" value="0x00A0A0A0"/>
    <Integer id="4" value="0x00FFFFFF"/>
    <Integer id="5" value="0x00FFFFFF"/><Integer id="6" value="0x00000000"/>
    <Integer id="7" value="0x00D77800"/><Integer id="8" value="0x00FFFFFF"/>
    <Integer id="9" value="0x00F7E5CC"/>
    <Integer id="24" value="0x00000000"/><Integer id="25" value="0x006D6D6D"/>
    <Integer id="26" value="0x00000000"/><Integer id="27" value="0x00FFFFFF"/>
    <Integer id="28" value="0x00F0F0F0"/><Integer id="30" value="0x0000FFFF"/>
    <Integer id="31" value="0x00000000"/><Integer id="32" value="0x006D6D6D"/>
    <Integer id="56" value="0x00000000"/><Integer id="57" value="0x00FFFFFF"/>
    <Integer id="58" value="0x00F0F0F0"/><Integer id="59" value="0x00D77800"/>
    <Integer id="60" value="0x006D6D6D"/><Integer id="61" value="0x00A0A0A0"/>
    <Integer id="62" value="0x00D0D0D0"/>
  </Integers>
  <Strings/>
  <Texts>
    <Text id="0">Standard View</Text><Text id="1">Mini View</Text>
    <Text id="2">Display View</Text><Text id="3">Theater View</Text>
    <Text id="6">Playing Now</Text><Text id="7">Library</Text>
    <Text id="11">Drives &amp; Devices</Text><Text id="12">Playlists</Text>
    <Text id="14">Computer Folders</Text><Text id="20">Top Hits</Text>
    <Text id="21">Recently Imported</Text><Text id="22">Recently Played</Text>
    <Text id="23">Acquired</Text><Text id="24">Halvora Playlists</Text>
    <Text id="26">Library</Text><Text id="27">Drives &amp; Devices</Text>
    <Text id="28">Television</Text><Text id="29">Playlists</Text>
    <Text id="30">Playing Now</Text><Text id="31">Audio</Text>
    <Text id="32">Images</Text><Text id="33">Video</Text>
    <Text id="52">n/a</Text><Text id="53">Sequence</Text>
  </Texts>
  <DefaultSettings/>
</ProductDefinition>
)";

std::u16string LowerText(std::u16string_view sv)
{
    std::u16string str(sv);
    for (char16_t& ch : str)
        ch = ToLowerUnit(ch);
    return str;
}

bool NameIs(const pugi::xml_node& node, std::string_view svName)
{
    return std::strlen(node.name()) == svName.size() && strncasecmp(node.name(), svName.data(), svName.size()) == 0;
}

pugi::xml_node ChildNoCase(const pugi::xml_node& parent, std::string_view svName)
{
    for (const pugi::xml_node& child : parent.children()) {
        if (child.type() == pugi::node_element && NameIs(child, svName))
            return child;
    }
    return {};
}

pugi::xml_node ChildWithName(const pugi::xml_node& parent, std::string_view svName)
{
    for (const pugi::xml_node& child : parent.children()) {
        if (child.type() == pugi::node_element && svName == child.attribute("name").as_string())
            return child;
    }
    return {};
}

std::string NodeValue(const pugi::xml_node& node)
{
    const pugi::xml_attribute value = node.attribute("value");
    return value ? value.as_string() : node.child_value();
}

}  // namespace

struct CProductDefinition::CImpl {
    pugi::xml_document m_doc;
    pugi::xml_node m_root;
    std::map<int, bool> m_mapOptions;
    std::map<std::pair<int, std::u16string>, uint32_t> m_mapInts;  // section lower-cased
    std::map<int, std::u16string> m_mapStrings;
    std::map<int, std::u16string> m_mapTexts;
};

const char* CProductDefinition::BuiltInDefinition()
{
    return kBuiltIn;
}

CProductDefinition::CProductDefinition()
{
    LoadBuiltIn();
}

CProductDefinition::~CProductDefinition() = default;

bool CProductDefinition::LoadFile(std::u16string_view svPath)
{
    auto spImpl = std::make_unique<CImpl>();
    if (!spImpl->m_doc.load_file(TextToUtf8Text(svPath).c_str()) || !LoadParsed(std::move(spImpl))) {
        LoadBuiltIn();
        return false;
    }
    return true;
}

bool CProductDefinition::LoadText(std::u16string_view svXml)
{
    auto spImpl = std::make_unique<CImpl>();
    const std::string strXml = TextToUtf8Text(svXml);
    if (spImpl->m_doc.load_buffer(strXml.data(), strXml.size()) && LoadParsed(std::move(spImpl)))
        return true;
    LoadBuiltIn();
    return false;
}

void CProductDefinition::LoadBuiltIn()
{
    auto spImpl = std::make_unique<CImpl>();
    const bool bParsed = spImpl->m_doc.load_string(kBuiltIn) && LoadParsed(std::move(spImpl));
    assert(bParsed && "the built-in product definition must parse");
    (void)bParsed;
}

bool CProductDefinition::LoadParsed(std::unique_ptr<CImpl> spImpl)
{
    const pugi::xml_node root = spImpl->m_doc.document_element();
    long long nVersion = 0;
    if (std::string_view(root.name()) != "ProductDefinition" ||
        !ParseDefinitionNumber(root.attribute("version").as_string(), nVersion) || nVersion < 1 ||
        nVersion > kDefinitionVersion)
        return false;
    spImpl->m_root = root;
    long long n = 0;
    for (const pugi::xml_node& option : ChildNoCase(root, "Options").children("Option")) {
        if (ParseDefinitionNumber(option.attribute("id").as_string(), n))
            spImpl->m_mapOptions[static_cast<int>(n)] = option.attribute("value").as_int() != 0;
    }
    for (const pugi::xml_node& item : ChildNoCase(root, "Integers").children("Integer")) {
        long long nValue = 0;
        if (ParseDefinitionNumber(item.attribute("id").as_string(), n) && ParseDefinitionNumber(NodeValue(item), nValue))
            spImpl->m_mapInts[{static_cast<int>(n), LowerText(Utf8ToText(item.attribute("section").as_string()))}] =
                static_cast<uint32_t>(nValue);
    }
    for (const pugi::xml_node& item : ChildNoCase(root, "Strings").children("String")) {
        if (ParseDefinitionNumber(item.attribute("id").as_string(), n))
            spImpl->m_mapStrings[static_cast<int>(n)] = Utf8ToText(NodeValue(item).c_str());
    }
    for (const pugi::xml_node& item : ChildNoCase(root, "Texts").children("Text")) {
        if (ParseDefinitionNumber(item.attribute("id").as_string(), n))
            spImpl->m_mapTexts[static_cast<int>(n)] = Utf8ToText(NodeValue(item).c_str());
    }
    m_spImpl = std::move(spImpl);
    return true;
}

std::u16string CProductDefinition::General(const char* pszName) const
{
    return Utf8ToText(NodeValue(ChildNoCase(ChildNoCase(m_spImpl->m_root, "General"), pszName)).c_str());
}

std::u16string CProductDefinition::GetNameWithVersion() const
{
    const std::u16string strVersion = GetVersionText();
    return strVersion.empty() ? GetProductName() : GetProductName() + u" " + strVersion;
}

bool CProductDefinition::GetOptionFlag(int nId) const
{
    const auto it = m_spImpl->m_mapOptions.find(nId);
    return it != m_spImpl->m_mapOptions.end() && it->second;
}

uint32_t CProductDefinition::GetInt(int nId, std::u16string_view svSection) const
{
    const auto& map = m_spImpl->m_mapInts;
    auto it = map.find({nId, LowerText(svSection)});
    // A section the table does not name takes the id's general value.
    if (it == map.end() && !svSection.empty())
        it = map.find({nId, std::u16string()});
    return it == map.end() ? 0 : it->second;
}

std::u16string CProductDefinition::GetString(int nId) const
{
    const auto it = m_spImpl->m_mapStrings.find(nId);
    return it == m_spImpl->m_mapStrings.end() ? std::u16string() : it->second;
}

std::u16string CProductDefinition::GetText(int nId) const
{
    const auto it = m_spImpl->m_mapTexts.find(nId);
    return it == m_spImpl->m_mapTexts.end() ? std::u16string() : it->second;
}

bool CProductDefinition::GetDefinitionText(std::u16string_view svPath, std::u16string& strValue) const
{
    std::string strPath = TextToUtf8Text(svPath);
    if (strPath.rfind("/*/", 0) != 0)
        return false;
    pugi::xml_node node = m_spImpl->m_root;
    std::string_view svRest = std::string_view(strPath).substr(3);
    while (node && !svRest.empty()) {
        const size_t nSlash = svRest.find('/');
        const std::string_view svPart = svRest.substr(0, nSlash);
        svRest = nSlash == std::string_view::npos ? std::string_view() : svRest.substr(nSlash + 1);
        pugi::xml_node next = ChildNoCase(node, svPart);
        if (!next && svRest.empty())
            next = ChildWithName(node, svPart);
        node = next;
    }
    if (!node || node == m_spImpl->m_root)
        return false;
    strValue = Utf8ToText(NodeValue(node).c_str());
    return true;
}

int CProductDefinition::GetDefinitionValue(std::u16string_view svPath, int nDefault) const
{
    std::u16string strValue;
    long long n = 0;
    if (!GetDefinitionText(svPath, strValue) || !ParseDefinitionNumber(TextToUtf8Text(strValue), n))
        return nDefault;
    return static_cast<int>(n);
}
