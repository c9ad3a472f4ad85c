/*
 * Holds the product's names, options, colours and texts, read from an XML definition with a
 * built-in copy to fall back on. A load fills a fresh CImpl: once the document has parsed,
 * LoadParsed checks its root and version, copies the numbered items into maps and then swaps the
 * CImpl in. Reads by id use those maps without a lock, while reads by name or path walk the kept
 * document under its mutex, because NodeValue reads whatever element the document's cursor is on.
 * The swap itself takes no lock, so a load must be over before other threads ask.
 */
#include "modules/tools/ProductDefinition.h"

#include <cassert>
#include <functional>
#include <mutex>

#include "core/CharCase.h"
#include "core/WString.h"
#include "modules/tools/DefinitionNumber.h"
#include "system/xml/XmlDocument.h"

namespace {

// The highest "version" LoadParsed accepts. The built-in text must stay within it too, or the
// fallback itself would be refused.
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
    <StartPageTooltip>Start here: your library, playlists and what is new</StartPageTooltip>
    <Version>)" HALVORA_VERSION_TEXT R"(</Version>
    <DefaultShuffleMode>0</DefaultShuffleMode>
    <DefaultContinuousState>0</DefaultContinuousState>
    <FullSkin>Vododero</FullSkin>
    <MiniSkin>Slim</MiniSkin>
    <MegaSkin>Default</MegaSkin>
    <Nolk05Templates>Slideshow Gray</Nolk05Templates>
  </General>
  <SpecialFeatures>
    <AudioOnly>0</AudioOnly>
    <OrvelleStyle>0</OrvelleStyle>
    <SupportLegacyPlugins>0</SupportLegacyPlugins>
  </SpecialFeatures>
  <Options>
    <Option id="1" value="1"/><Option id="2" value="1"/><Option id="3" value="1"/><Option id="4" value="1"/>
    <Option id="6" value="1"/><Option id="7" value="1"/><Option id="11" value="1"/><Option id="12" value="1"/>
    <Option id="13" value="1"/><Option id="17" value="1"/><Option id="18" value="1"/><Option id="19" value="1"/>
    <Option id="20" value="1"/><Option id="22" value="1"/><Option id="27" value="1"/><Option id="31" value="1"/>
    <Option id="34" value="1"/><Option id="35" value="1"/><Option id="43" value="1"/><Option id="47" value="1"/>
    <Option id="49" value="1"/><Option id="51" value="1"/><Option id="58" value="1"/><Option id="59" value="1"/>
    <Option id="60" value="1"/><Option id="61" value="1"/>
    <Option id="64" value="1"/><Option id="65" value="1"/><Option id="66" value="1"/><Option id="69" value="1"/>
    <Option id="70" value="1"/><Option id="71" value="1"/><Option id="73" value="1"/><Option id="74" value="1"/>
    <Option id="79" value="1"/>
    <Option id="83" value="1"/><Option id="88" value="1"/><Option id="93" value="1"/><Option id="94" value="1"/>
    <Option id="95" value="1"/><Option id="96" value="1"/><Option id="97" value="1"/><Option id="107" value="1"/>
    <Option id="108" value="1"/><Option id="112" value="1"/><Option id="113" value="1"/><Option id="118" value="1"/>
    <Option id="119" value="1"/><Option id="120" value="1"/><Option id="121" value="1"/><Option id="124" value="1"/>
    <Option id="125" value="1"/><Option id="126" value="1"/><Option id="127" value="1"/><Option id="130" value="1"/>
    <Option id="131" value="1"/><Option id="133" value="1"/><Option id="134" value="1"/><Option id="135" value="1"/>
    <Option id="136" value="1"/><Option id="137" value="1"/><Option id="138" value="1"/><Option id="139" value="1"/>
    <Option id="140" value="1"/><Option id="141" value="1"/><Option id="142" value="1"/><Option id="143" value="1"/>
    <Option id="144" value="1"/><Option id="146" value="1"/><Option id="147" value="1"/><Option id="148" value="1"/>
    <Option id="152" value="1"/><Option id="154" value="1"/><Option id="158" value="1"/><Option id="159" value="1"/>
  </Options>
  <Integers>
    <Integer id="0" value="0x00000000"/><Integer id="1" value="0x00F0F0F0"/>
    <Integer id="2" value="0x00FFFFFF"/><Integer id="3" value="0x00A0A0A0"/>
    <Integer id="4" value="0x00F0F0F0"/>
    <Integer id="5" value="0x00FFFFFF"/><Integer id="6" value="0x00000000"/>
    <Integer id="7" value="0x00D77800"/><Integer id="8" value="0x00FFFFFF"/>
    <Integer id="9" value="0x00F7E5CC"/>
    <Integer id="24" value="0x00000000"/><Integer id="25" value="0x006D6D6D"/>
    <Integer id="26" value="0x00000000"/><Integer id="27" value="0x00FFFFFF"/>
    <Integer id="28" value="0x00F0F0F0"/><Integer id="30" value="0x0000FFFF"/>
    <Integer id="31" value="0x00000000"/><Integer id="32" value="0x006D6D6D"/>
    <Integer id="49" value="0x00302820"/><Integer id="50" value="0x00D77800"/>
    <Integer id="51" value="0x00FFFFFF"/><Integer id="52" value="0x00F6F2EE"/>
    <Integer id="53" value="0x00F0F0F0"/><Integer id="54" value="0x00FFFFFF"/>
    <Integer id="55" value="0x00A0A0A0"/>
    <Integer id="56" value="0x00000000"/><Integer id="57" value="0x00FFFFFF"/>
    <Integer id="58" value="0x00F0F0F0"/><Integer id="59" value="0x00D77800"/>
    <Integer id="60" value="0x006D6D6D"/><Integer id="61" value="0x00A0A0A0"/>
    <Integer id="62" value="0x00D0D0D0"/>
    <Integer id="69" value="0x00000000"/><Integer id="70" value="0x00FFFFFF"/>
    <Integer id="71" value="0x00FFFFFF"/><Integer id="72" value="0x00D77800"/>
    <Integer id="5" section="List" value="0x00FFFFFF"/><Integer id="6" section="List" value="0x00F8F6F4"/>
    <Integer id="7" section="List" value="0x00D77800"/><Integer id="8" section="List" value="0x00FFFFFF"/>
    <Integer id="9" section="List" value="0x00F7E5CC"/><Integer id="10" section="List" value="0x00000000"/>
    <Integer id="11" section="List" value="0x00FFFFFF"/><Integer id="12" section="List" value="0x00D77800"/>
    <Integer id="13" section="List" value="0x00FFFFFF"/><Integer id="14" section="List" value="0x00000000"/>
    <Integer id="15" section="List" value="0x00E6E6E6"/>
  </Integers>
  <Strings>
    <String id="35">https://www.amazon.com/digitalmusic</String>
    <String id="36">https://www.audible.com/</String>
    <String id="37">https://store.cdbaby.com/</String>
    <String id="38">https://www.audiolunchbox.com/</String>
  </Strings>
  <Stores>Calvent Halvora;Music Giants;Amazon;Audible;CD Baby;Audio Lunchbox</Stores>
  <Texts>
    <Text id="0">Standard View</Text><Text id="1">Mini View</Text>
    <Text id="2">Display View</Text><Text id="3">Theater View</Text>
    <Text id="4">Television</Text><Text id="5">Start</Text>
    <Text id="6">Playing Now</Text><Text id="7">Library</Text>
    <Text id="8">Audio</Text><Text id="9">Images</Text><Text id="10">Video</Text>
    <Text id="11">Drives &amp; Devices</Text><Text id="12">Playlists</Text>
    <Text id="13">Podcasts</Text><Text id="15">Web Media</Text>
    <Text id="14">Computer Folders</Text><Text id="20">Top Hits</Text>
    <Text id="21">Recently Imported</Text><Text id="22">Recently Played</Text>
    <Text id="23">Acquired</Text><Text id="24">Halvora Playlists</Text>
    <Text id="26">Library</Text><Text id="27">Drives &amp; Devices</Text>
    <Text id="28">Television</Text><Text id="29">Playlists</Text>
    <Text id="30">Playing Now</Text><Text id="31">Audio</Text>
    <Text id="32">Images</Text><Text id="33">Video</Text>
    <Text id="45">Play, rip and burn discs, and synchronize portable devices</Text>
    <Text id="51">Convert Video</Text>
    <Text id="52">n/a</Text><Text id="53">Sequence</Text>
  </Texts>
  <DefaultSettings/>
</ProductDefinition>
)";

// Lowers unit by unit, so the length stays the same. Section names go through this both when
// LoadParsed stores them and when GetInt looks them up; changing one side alone would make the
// keys miss.
std::u16string LowerText(std::u16string_view sv)
{
    std::u16string str(sv);
    for (char16_t& ch : str)
        ch = ToLowerUnit(ch);
    return str;
}

CWString Text(const char* psz)
{
    return CWString::FromUtf8(psz);
}

// The current element's value: its "value" attribute, else its text.
CWString NodeValue(const CXmlDocument& doc)
{
    // An empty "value" attribute counts as an absent one, so the element's text is used instead.
    const CWString strValue = doc.GetAttribute(CWString(u"value"));
    return strValue.IsNotEmpty() ? strValue : doc.GetData();
}

// Reads the "id" of the current element. The number means something only when bValid comes back
// true, so callers test that before they store anything.
long long IdOf(const CXmlDocument& doc, bool& bValid)
{
    long long n = 0;
    bValid = ParseDefinitionNumber(doc.GetAttribute(CWString(u"id")).ToUtf8(), n);
    return n;
}

// The first child element of posParent whose "name" attribute is strName (exact); it
// becomes current.
CXmlDocument::Pos ChildWithName(CXmlDocument& doc, CXmlDocument::Pos posParent, const CWString& strName)
{
    // No name is passed to FindNextMatch, so children of every element name are looked at and the
    // attribute alone decides.
    for (CXmlDocument::Pos pos = doc.FindNextMatch(0, posParent); pos; pos = doc.FindNextMatch(pos, posParent)) {
        if (doc.GetAttribute(CWString(u"name")) == strName)
            return pos;
    }
    return 0;
}

// Calls fnItem with each element named svItem inside the root's section svSection (no case).
void ForEachItem(CXmlDocument& doc, CXmlDocument::Pos posRoot, const char16_t* pszSection, const char16_t* pszItem,
                 const std::function<void()>& fnItem)
{
    // Just the first section of that name is read; a second one would be passed over.
    const CXmlDocument::Pos posSection = doc.FindNextMatch(0, posRoot, CWString(pszSection));
    if (!posSection)
        return;
    // fnItem gets no position: it reads the element that the search has just made current. The
    // next search starts from pos, not from wherever the cursor is by then.
    for (CXmlDocument::Pos pos = doc.FindNextMatch(0, posSection, CWString(pszItem)); pos;
         pos = doc.FindNextMatch(pos, posSection, CWString(pszItem)))
        fnItem();
}

} // namespace

// One loaded definition, complete in itself: the document, its lock and the maps drawn from it are
// replaced together, so a position can't be used with another document.
struct CProductDefinition::CImpl {
    // The definition-path walk moves the cursor and grows the document's position table, even
    // for const reads: one walk at a time, whatever thread asks.
    mutable std::mutex m_docMutex;
    mutable CXmlDocument m_doc;
    // A position inside m_doc, where every walk starts. It is not 0 once LoadParsed has accepted
    // the document.
    CXmlDocument::Pos m_posRoot = 0;
    // Holds the ids the definition lists, those with value 0 included; GetOptionFlag answers false
    // for both a 0 and a missing id.
    std::map<int, bool> m_mapOptions;
    // The key is the id with its section, empty for a general value. In the built-in definition id
    // 6 is there twice, as {6, ""} and as {6, "list"}.
    std::map<std::pair<int, std::u16string>, uint32_t> m_mapInts; // section lower-cased
    std::map<int, std::u16string> m_mapStrings;
    std::map<int, std::u16string> m_mapTexts;
};

const char* CProductDefinition::BuiltInDefinition()
{
    return kBuiltIn;
}

CProductDefinition::CProductDefinition()
{
    // The getters use m_spImpl without a null test, so a definition has to be in place from the
    // start.
    LoadBuiltIn();
}

// Defined here, where CImpl is complete, because the unique_ptr member needs the full type to
// delete it.
CProductDefinition::~CProductDefinition() = default;

// On failure the built-in definition replaces the one held before, so a false result never means
// that the former values are still there.
bool CProductDefinition::LoadFile(std::u16string_view svPath)
{
    auto spImpl = std::make_unique<CImpl>();
    // The order matters: spImpl is given away to LoadParsed only when the document has loaded, and
    // it isn't touched again afterwards.
    if (!spImpl->m_doc.LoadFile(CWString(svPath)) || !LoadParsed(std::move(spImpl))) {
        LoadBuiltIn();
        return false;
    }
    return true;
}

bool CProductDefinition::LoadText(std::u16string_view svXml)
{
    auto spImpl = std::make_unique<CImpl>();
    if (spImpl->m_doc.Parse(CWString(svXml)) && LoadParsed(std::move(spImpl)))
        return true;
    LoadBuiltIn();
    return false;
}

// Goes to LoadParsed directly and not through LoadText, which calls this method when it fails and
// would recurse without end.
void CProductDefinition::LoadBuiltIn()
{
    auto spImpl = std::make_unique<CImpl>();
    const bool bParsed = spImpl->m_doc.Parse(Text(kBuiltIn)) && LoadParsed(std::move(spImpl));
    // An edit that breaks the built-in text or its version stops a debug build here; with asserts
    // compiled out nothing reports it.
    assert(bParsed && "the built-in product definition must parse");
    (void)bParsed;
}

// Takes over an already parsed document. On false the new CImpl is dropped and m_spImpl stays as
// it was; falling back is left to the caller.
bool CProductDefinition::LoadParsed(std::unique_ptr<CImpl> spImpl)
{
    CXmlDocument& doc = spImpl->m_doc;
    // The root's name is exact; the sections below it match without case.
    doc.SetNameCase(EXmlNameCase::Exact);
    // The search makes the root current, which is what lets the version be read from doc in the
    // test below.
    const CXmlDocument::Pos posRoot = doc.FindNextMatch(0, 0, CWString(u"ProductDefinition"));
    long long nVersion = 0;
    // A missing root, a version that isn't a number and one outside 1 to kDefinitionVersion are
    // all refused, so version="2" fails as a whole and isn't read in part.
    if (!posRoot || !ParseDefinitionNumber(doc.GetAttribute(CWString(u"version")).ToUtf8(), nVersion) || nVersion < 1 ||
        nVersion > kDefinitionVersion)
        return false;
    // This setting stays with the document, so the later walks in General and GetDefinitionText
    // match element names without case as well.
    doc.SetNameCase(EXmlNameCase::Ignore);
    spImpl->m_posRoot = posRoot;
    // Shared by the four readers below; IdOf sets it anew for each element before it is tested.
    bool bValid = false;
    // An option with a valid id is stored even if its value can't be read, and then counts as off.
    // When an id is listed twice the later element wins, here and in the other maps.
    ForEachItem(doc, posRoot, u"Options", u"Option", [&] {
        const long long n = IdOf(doc, bValid);
        long long nValue = 0;
        if (bValid)
            spImpl->m_mapOptions[static_cast<int>(n)] =
                ParseDefinitionNumber(doc.GetAttribute(CWString(u"value")).ToUtf8(), nValue) && nValue != 0;
    });
    // An integer whose value can't be read is left out, unlike an option. GetInt can then still
    // fall back to the general value of the same id.
    ForEachItem(doc, posRoot, u"Integers", u"Integer", [&] {
        const long long n = IdOf(doc, bValid);
        long long nValue = 0;
        if (bValid && ParseDefinitionNumber(NodeValue(doc).ToUtf8(), nValue))
            spImpl->m_mapInts[{static_cast<int>(n), LowerText(doc.GetAttribute(CWString(u"section")).View())}] =
                static_cast<uint32_t>(nValue);
    });
    // The assignment copies the text out of the temporary that NodeValue returns, so the map owns
    // its strings.
    ForEachItem(doc, posRoot, u"Strings", u"String", [&] {
        const long long n = IdOf(doc, bValid);
        if (bValid)
            spImpl->m_mapStrings[static_cast<int>(n)] = NodeValue(doc).View();
    });
    ForEachItem(doc, posRoot, u"Texts", u"Text", [&] {
        const long long n = IdOf(doc, bValid);
        if (bValid)
            spImpl->m_mapTexts[static_cast<int>(n)] = NodeValue(doc).View();
    });
    // Done last, so the getters never see half-filled maps. The former CImpl is freed here
    // together with its mutex.
    m_spImpl = std::move(spImpl);
    return true;
}

// Finds the section and then the element in it on each call. A missing section and a missing
// element both give an empty text.
std::u16string CProductDefinition::General(const char* pszName) const
{
    // Held until the value is copied out, since another walk would move the cursor between the
    // search and NodeValue.
    std::lock_guard lock(m_spImpl->m_docMutex);
    CXmlDocument& doc = m_spImpl->m_doc;
    const CXmlDocument::Pos posGeneral = doc.FindNextMatch(0, m_spImpl->m_posRoot, CWString(u"General"));
    if (!posGeneral || !doc.FindNextMatch(0, posGeneral, Text(pszName)))
        return {};
    return std::u16string(NodeValue(doc).View());
}

std::u16string CProductDefinition::GetNameWithVersion() const
{
    // General takes and releases the lock for each of these calls. Taking it here as well would
    // deadlock, as std::mutex isn't recursive.
    const std::u16string strVersion = GetVersionText();
    return strVersion.empty() ? GetProductName() : GetProductName() + u" " + strVersion;
}

bool CProductDefinition::GetOptionFlag(int nId) const
{
    const auto it = m_spImpl->m_mapOptions.find(nId);
    return it != m_spImpl->m_mapOptions.end() && it->second;
}

// With the built-in colours, id 6 in section "LIST" gives 0x00F8F6F4, while id 1 has no entry for
// that section and gives its general 0x00F0F0F0. An id found in neither place gives 0, which can't
// be told from a stored 0.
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
    if (svPath.substr(0, 3) != u"/*/")
        return false;
    std::lock_guard lock(m_spImpl->m_docMutex);
    CXmlDocument& doc = m_spImpl->m_doc;
    CXmlDocument::Pos pos = m_spImpl->m_posRoot;
    std::u16string_view svRest = svPath.substr(3);
    while (pos && !svRest.empty()) {
        const size_t nSlash = svRest.find(u'/');
        const CWString strPart(svRest.substr(0, nSlash));
        svRest = nSlash == std::u16string_view::npos ? std::u16string_view() : svRest.substr(nSlash + 1);
        // An empty part with more parts after it matches nothing and ends the walk as not found.
        CXmlDocument::Pos next = strPart.IsEmpty() ? 0 : doc.FindNextMatch(0, pos, strPart);
        // The last part alone may also be the "name" attribute of a child, and only after no
        // element of that name was found.
        if (!next && svRest.empty())
            next = ChildWithName(doc, pos, strPart);
        pos = next;
    }
    if (!pos || pos == m_spImpl->m_posRoot)
        return false;
    // The search that gave pos also made its element current, so NodeValue reads the right one.
    strValue = NodeValue(doc).View();
    return true;
}

int CProductDefinition::GetDefinitionValue(std::u16string_view svPath, int nDefault) const
{
    std::u16string strValue;
    long long n = 0;
    if (!GetDefinitionText(svPath, strValue) || !ParseDefinitionNumber(CWString(strValue).ToUtf8(), n))
        return nDefault;
    return static_cast<int>(n);
}
