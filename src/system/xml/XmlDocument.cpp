/*
 * Holds an XML text as a pugixml tree and offers a cursor, numbered positions and light views for
 * reading and changing it. Bytes are brought to UTF-8, HTML entities are turned into references
 * when asked for, and the parsed tree is checked for a single root. The cursor consists of a
 * level, a current element and a chosen child; searches move it and new elements are placed by it.
 * Positions and views refer to nodes of the present tree, so parsing or assigning a text makes
 * them stale. An assigned text stays as it is until it is parsed.
 */
#include "system/xml/XmlDocument.h"

#include <pugixml.hpp>

#include <algorithm>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/CharCase.h"
#include "core/TextCleanup.h"
#include "system/files/TextFile.h"

namespace {

// parse_fragment makes pugixml accept loose text, several roots or none; HasValidTopLevel then
// decides. Declaration and comments are kept so that they survive saving, and blank text is kept
// when it is the sole content of an element.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                   pugi::parse_ws_pcdata_single | pugi::parse_fragment;
// Written without added indents or line breaks. pugixml puts in no declaration of its own; one
// that was parsed is part of the tree and is written with it.
constexpr unsigned kFormatOptions = pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags;

bool IsElement(const pugi::xml_node& node)
{
    return node.type() == pugi::node_element;
}

// A query name ends at its first blank, "=", "/", "[" or "]".
std::u16string_view QueryName(std::u16string_view sv)
{
    // Item[2] and Item=x both ask for Item; what follows the name is cut off, not evaluated.
    const size_t nEnd = sv.find_first_of(u" =/[]");
    return nEnd == std::u16string_view::npos ? sv : sv.substr(0, nEnd);
}

bool IsAnyName(std::u16string_view svQuery)
{
    return svQuery.empty() || svQuery == u"*";
}

bool IsNameUnitAllowed(char16_t ch)
{
    // Control characters and the blank are refused, while everything above 0x7F passes, so
    // accented letters are allowed.
    if (ch <= 0x20 || ch == 0x7F)
        return false;
    return std::u16string_view(u"<>&\"'=/!?;,()[]{}\\`").find(ch) == std::u16string_view::npos;
}

bool IsValidName(std::u16string_view sv)
{
    // n2 passes, but 2n, -n and .n do not: a name cannot begin with a digit, a hyphen or a dot.
    if (sv.empty() || sv[0] == u'-' || sv[0] == u'.' || (sv[0] >= u'0' && sv[0] <= u'9'))
        return false;
    for (char16_t ch : sv) {
        if (!IsNameUnitAllowed(ch))
            return false;
    }
    return true;
}

// The encoding the declaration names, lower case; empty without one.
std::string DeclaredEncoding(std::string_view svBytes)
{
    if (!svBytes.starts_with("<?xml"))
        return std::string();
    // Without an end mark find gives npos, and min turns that into the whole text.
    const std::string_view svDeclaration = svBytes.substr(0, std::min(svBytes.find("?>"), svBytes.size()));
    const size_t nName = svDeclaration.find("encoding");
    if (nName == std::string_view::npos)
        return std::string();
    size_t i = svDeclaration.find_first_of("\"'", nName);
    if (i == std::string_view::npos)
        return std::string();
    const char chQuote = svDeclaration[i];
    const size_t nEnd = svDeclaration.find(chQuote, i + 1);
    // A value whose quote is not closed counts as empty.
    std::string strEncoding(svDeclaration.substr(i + 1, nEnd == std::string_view::npos ? 0 : nEnd - i - 1));
    for (char& ch : strEncoding)
        ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return strEncoding;
}

// The five entities XML defines itself.
bool IsXmlEntityName(std::string_view svName)
{
    return svName == "amp" || svName == "lt" || svName == "gt" || svName == "quot" || svName == "apos";
}

// The named HTML entities XML does not define, outside comments, CDATA sections and
// instructions, as character references: the parser reads each as its character, once.
// False (nothing written) when the text has none.
bool HtmlEntitiesAsReferences(std::string_view svUtf8, std::string& strOut)
{
    // A semicolon further away than this is taken to belong to other text, and the ampersand is
    // left alone.
    constexpr size_t kMaxName = 10;
    static constexpr std::pair<std::string_view, std::string_view> kSkipped[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    strOut.clear();
    size_t nCopied = 0;
    for (size_t i = svUtf8.find_first_of("&<"); i != std::string_view::npos; i = svUtf8.find_first_of("&<", i)) {
        if (svUtf8[i] == '<') {
            const auto* pSkip = std::find_if(std::begin(kSkipped), std::end(kSkipped), [&](const auto& skip) {
                return svUtf8.substr(i).starts_with(skip.first);
            });
            if (pSkip == std::end(kSkipped)) {
                // An ordinary tag: one character is passed over, not the whole tag, so that
                // entities in its attribute values are found.
                ++i;
                continue;
            }
            // An unclosed comment, section or instruction ends the search, and the rest goes to
            // the parser as it stands.
            const size_t nEnd = svUtf8.find(pSkip->second, i + pSkip->first.size());
            if (nEnd == std::string_view::npos)
                break;
            i = nEnd + pSkip->second.size();
            continue;
        }
        const size_t nEnd = svUtf8.find(';', i + 1);
        const std::string_view svName = nEnd == std::string_view::npos || nEnd - i - 1 > kMaxName
                                            ? std::string_view()
                                            : svUtf8.substr(i + 1, nEnd - i - 1);
        // The null character marks a name that is empty, defined by XML itself or not known; such
        // an ampersand stays in place.
        const char16_t ch = svName.empty() || IsXmlEntityName(svName) ? u'\0' : HtmlEntityCharacter(svName);
        if (ch == u'\0') {
            ++i;
            continue;
        }
        strOut.append(svUtf8.substr(nCopied, i - nCopied));
        // A character with code 160 is written as &#160;.
        strOut += "&#" + std::to_string(static_cast<unsigned>(ch)) + ";";
        // nCopied is the first source byte not yet written. A replacement leaves it above 0, which
        // is how the end tells whether there was one.
        i = nCopied = nEnd + 1;
    }
    if (nCopied == 0)
        return false;
    strOut.append(svUtf8.substr(nCopied));
    return true;
}

// The document's bytes as UTF-8: a UTF-16 byte-order mark, or a declaration naming Latin-1 or
// Windows-1252, is honoured; other bytes are read as UTF-8 as they stand.
std::string_view DocumentUtf8(std::string_view svBytes, std::string& strConverted)
{
    const auto* pBytes = reinterpret_cast<const unsigned char*>(svBytes.data());
    const bool bUtf16 = svBytes.starts_with("\xFF\xFE") || svBytes.starts_with("\xFE\xFF");
    static constexpr std::string_view kSingleByte[] = {"iso-8859-1", "iso8859-1",    "latin1", "latin-1", "l1",
                                                       "iso_8859-1", "windows-1252", "cp1252", "x-cp1252"};
    // UTF-16 bytes are not searched for a declaration, as its letters do not stand side by side in
    // them.
    const std::string strEncoding = bUtf16 ? std::string() : DeclaredEncoding(svBytes);
    const bool bSingleByte = std::find(std::begin(kSingleByte), std::end(kSingleByte), strEncoding) !=
                             std::end(kSingleByte);
    // The returned view points into the caller's bytes here and into strConverted below, so both
    // must outlive its use. ParseBytes relies on the difference to see whether it may parse in
    // place.
    if (!bUtf16 && !bSingleByte)
        return svBytes;
    // Windows-1252 is the reading of Latin-1 that the web's readers give it.
    strConverted = DecodeTextFileBytes(pBytes, svBytes.size(), bUtf16 ? 0 : eTextFileAnsi).ToUtf8();
    return strConverted;
}

std::u16string_view TrimBlanks(std::u16string_view sv)
{
    while (!sv.empty() && (sv.front() == u' ' || sv.front() == u'\t'))
        sv.remove_prefix(1);
    while (!sv.empty() && (sv.back() == u' ' || sv.back() == u'\t'))
        sv.remove_suffix(1);
    return sv;
}

std::string ToUtf8(std::u16string_view sv)
{
    return CWString(sv).ToUtf8();
}

CWString FromUtf8(const char* psz)
{
    return CWString::FromUtf8(psz ? std::string_view(psz) : std::string_view());
}

// Text nodes directly inside the element, in order.
CWString DataOf(const pugi::xml_node& node)
{
    // An element with x, then a child holding y, then z gives xz: text inside child elements is
    // left out.
    std::string strData;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            strData += child.value();
    }
    return CWString::FromUtf8(strData);
}

// One root element at most, and no text outside it.
bool HasValidTopLevel(const pugi::xml_document& doc)
{
    int nElements = 0;
    for (const pugi::xml_node& node : doc.children()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return false;
        if (IsElement(node))
            ++nElements;
    }
    // No element at all is accepted too, so an empty text or one with comments alone parses.
    return nElements <= 1;
}

// pugixml hands its output over in pieces; they are collected in one string.
struct CStringWriter : pugi::xml_writer {
    std::string strOut;
    void write(const void* pData, size_t nSize) override { strOut.append(static_cast<const char*>(pData), nSize); }
};

// A parsed text has its line ends normalised, so a carriage return left in the output can
// only come from text that was set: keep it as a reference so that it reads back.
std::string EscapeCarriageReturns(const std::string& strIn)
{
    std::string strOut;
    strOut.reserve(strIn.size());
    for (char ch : strIn) {
        if (ch == '\r')
            strOut += "&#13;";
        else
            strOut += ch;
    }
    return strOut;
}

// Empty steps are dropped: /a//b/ gives a and b, and a lone slash gives no step. The views point
// into sv's characters, which must outlive the result.
std::vector<std::u16string_view> SplitPath(std::u16string_view sv)
{
    std::vector<std::u16string_view> aSteps;
    while (!sv.empty()) {
        const size_t nSlash = sv.find(u'/');
        const std::u16string_view svStep = sv.substr(0, nSlash);
        if (!svStep.empty())
            aSteps.push_back(svStep);
        if (nSlash == std::u16string_view::npos)
            break;
        sv.remove_prefix(nSlash + 1);
    }
    return aSteps;
}

} // namespace

// The tree with its cursor and position table. pugixml nodes are handles to memory owned by m_doc,
// so the stored handles have to be cleared or mapped anew whenever the tree is replaced.
class CXmlDocument::CImpl {
public:
    CImpl() { ResetCursor(); }

    void CopyFrom(const CImpl& other)
    {
        // The tree is copied deeply first; the other document's handles are translated afterwards,
        // since taken over as they are they would point into its tree.
        m_doc.reset(other.m_doc);
        m_ownBytes.Clear(); // the copy holds its own texts
        m_strText = other.m_strText;
        m_bHasTree = other.m_bHasTree;
        m_eCase = other.m_eCase;
        m_bHtmlEntities = other.m_bHtmlEntities;
        const auto mapNodes = MapNodes(other.m_doc);
        const auto mapped = [&](const pugi::xml_node& node) {
            const auto it = mapNodes.find(node.internal_object());
            // A null handle is not in the map and stays null.
            return it == mapNodes.end() ? pugi::xml_node() : it->second;
        };
        m_nodeLevel = mapped(other.m_nodeLevel);
        m_nodeCurrent = mapped(other.m_nodeCurrent);
        m_nodeChild = mapped(other.m_nodeChild);
        m_aTable.clear();
        m_mapTable.clear();
        // Registered in the old order, the nodes get the same numbers, so positions taken from the
        // source are valid in the copy.
        for (const pugi::xml_node& node : other.m_aTable)
            PosOf(mapped(node));
    }

    void ResetCursor()
    {
        // At the top the level is the document node itself, with no element chosen yet.
        m_nodeLevel = m_doc;
        m_nodeCurrent = pugi::xml_node();
        m_nodeChild = pugi::xml_node();
    }

    void ResetTree()
    {
        // The tree goes before the bytes it may point into; the table and the cursor follow
        // because their handles are dead by then.
        m_doc.reset();
        m_ownBytes.Clear();
        m_aTable.clear();
        m_mapTable.clear();
        ResetCursor();
    }

    bool ParseText(const CWString& strText)
    {
        std::u16string_view sv = strText.View();
        if (!sv.empty() && sv.front() == u'\uFEFF')
            sv.remove_prefix(1);
        return ParseBytes(ToUtf8(sv));
    }

    // pOwnBytes: bytes the document may keep and parse in place when they are UTF-8 already
    // (a file read for it), so they are not copied.
    bool ParseBytes(std::string_view svBytes, CByteBuffer* pOwnBytes = nullptr)
    {
        ResetTree();
        m_strText = CWString();
        // Set before parsing, so that after a failure the document is an empty tree and no longer
        // the text assigned earlier.
        m_bHasTree = true;
        std::string strConverted;
        std::string_view svUtf8 = DocumentUtf8(svBytes, strConverted);
        if (svUtf8.starts_with("\xEF\xBB\xBF"))
            svUtf8.remove_prefix(3);
        // Declared outside the condition because svUtf8 may point into it until the parse is done.
        std::string strReferenced;
        if (m_bHtmlEntities && HtmlEntitiesAsReferences(svUtf8, strReferenced))
            svUtf8 = strReferenced;
        const auto* pOwnData = pOwnBytes ? reinterpret_cast<const char*>(pOwnBytes->GetData()) : nullptr;
        // True while svUtf8 still lies within the buffer handed over. After a conversion or an
        // entity replacement it points into a local string, which load_buffer has to copy.
        const bool bInPlace = pOwnData && svUtf8.data() >= pOwnData &&
                              svUtf8.data() + svUtf8.size() <= pOwnData + pOwnBytes->GetLength();
        // The buffer is taken over before the parse, since the tree will point into it. svUtf8
        // stays in use, so the move must not relocate the data.
        if (bInPlace)
            m_ownBytes = std::move(*pOwnBytes);
        const pugi::xml_parse_result result =
            bInPlace ? m_doc.load_buffer_inplace(const_cast<char*>(svUtf8.data()), svUtf8.size(), kParseOptions,
                                                 pugi::encoding_utf8)
                     : m_doc.load_buffer(svUtf8.data(), svUtf8.size(), kParseOptions, pugi::encoding_utf8);
        // pugixml may accept two roots or loose text; both are refused here, and the tree is
        // dropped.
        if (result && HasValidTopLevel(m_doc))
            return true;
        ResetTree();
        return false;
    }

    CWString Serialise() const
    {
        // An assigned text comes back unchanged until it is parsed.
        if (!m_bHasTree)
            return m_strText;
        CStringWriter writer;
        m_doc.save(writer, "", kFormatOptions, pugi::encoding_utf8);
        return CWString::FromUtf8(EscapeCarriageReturns(writer.strOut));
    }

    bool NameMatches(const pugi::xml_node& node, std::u16string_view svQuery) const
    {
        if (IsAnyName(svQuery))
            return true;
        return NameEquals(node.name(), svQuery);
    }

    // A name as the document holds it (UTF-8) against a query: ASCII, nearly every name, is
    // compared unit for unit without a converted copy.
    bool NameEquals(const char* pszName, std::u16string_view svQuery) const
    {
        size_t i = 0;
        for (; pszName[i] != '\0'; ++i) {
            const auto c = static_cast<unsigned char>(pszName[i]);
            // Item against ite stops here with i = 3; Ite against item leaves the loop with i = 3
            // and fails the size check at the end.
            if (i >= svQuery.size())
                return false;
            // Beyond ASCII one UTF-8 byte no longer stands for one UTF-16 unit, so the whole name
            // is converted and compared afresh.
            if (c >= 0x80 || svQuery[i] >= 0x80)
                return NamesEqual(FromUtf8(pszName).View(), svQuery);
            const char16_t q = svQuery[i];
            if (m_eCase == EXmlNameCase::Exact ? c != q : ToLowerUnit(c) != ToLowerUnit(q))
                return false;
        }
        return i == svQuery.size();
    }

    bool NamesEqual(std::u16string_view a, std::u16string_view b) const
    {
        return m_eCase == EXmlNameCase::Exact ? a == b : EqualsNoCaseUnits(a, b);
    }

    // The first matching element among parent's children after nodeAfter (or from the first).
    pugi::xml_node FindMatchAfter(const pugi::xml_node& nodeParent, const pugi::xml_node& nodeAfter,
                                  std::u16string_view svName) const
    {
        const std::u16string_view svQuery = QueryName(svName);
        // With nodeAfter given, nodeParent is not looked at, so callers must pass a node that is a
        // child of that parent.
        pugi::xml_node node = nodeAfter ? nodeAfter.next_sibling() : nodeParent.first_child();
        for (; node; node = node.next_sibling()) {
            if (IsElement(node) && NameMatches(node, svQuery))
                return node;
        }
        return pugi::xml_node();
    }

    pugi::xml_attribute FindAttribute(const pugi::xml_node& node, std::u16string_view svName) const
    {
        // Here an empty name or a star is no wildcard, unlike in element searches: it is compared
        // like any other name.
        for (const pugi::xml_attribute& attr : node.attributes()) {
            if (NameEquals(attr.name(), svName))
                return attr;
        }
        return pugi::xml_attribute();
    }

    // Follows a "/"-path: the first step after nodeAfter at the level, then first children.
    pugi::xml_node FollowPath(const pugi::xml_node& nodeLevel, const pugi::xml_node& nodeAfter,
                              std::u16string_view svPath) const
    {
        const std::vector<std::u16string_view> aSteps = SplitPath(svPath);
        // An empty path or a lone slash asks for the next element of whatever name.
        if (aSteps.empty())
            return FindMatchAfter(nodeLevel, nodeAfter, u"");
        pugi::xml_node node = FindMatchAfter(nodeLevel, nodeAfter, aSteps[0]);
        // Each step follows its first match alone: if the first a has no b but the second has one,
        // a/b finds nothing.
        for (size_t i = 1; node && i < aSteps.size(); ++i)
            node = FindMatchAfter(node, pugi::xml_node(), aSteps[i]);
        return node;
    }

    // Numbers a node on first use and returns the same number from then on, with 0 for none. The
    // document counts as none, which is why the parent position at the top is 0.
    Pos PosOf(const pugi::xml_node& node) const
    {
        if (!node || node.type() == pugi::node_document)
            return 0;
        const auto it = m_mapTable.find(node.internal_object());
        if (it != m_mapTable.end())
            return it->second;
        m_aTable.push_back(node);
        // The number is the index plus 1: the first node, at index 0, gets 1.
        const Pos pos = static_cast<Pos>(m_aTable.size());
        m_mapTable.emplace(node.internal_object(), pos);
        return pos;
    }

    pugi::xml_node NodeOf(Pos pos) const
    {
        // Anything outside 1 to the table's size gives a null node.
        if (pos < 1 || static_cast<size_t>(pos) > m_aTable.size())
            return pugi::xml_node();
        return m_aTable[static_cast<size_t>(pos) - 1];
    }

    bool HasRoot() const
    {
        for (const pugi::xml_node& node : m_doc.children()) {
            if (IsElement(node))
                return true;
        }
        return false;
    }

    CByteBuffer m_ownBytes; // the bytes a tree parsed in place points into: they outlive it
    // Members are destroyed in reverse order, so the tree must stay declared after the bytes.
    pugi::xml_document m_doc;
    CWString m_strText;      // assigned and not yet parsed
    bool m_bHasTree = false; // the tree, not m_strText, is the document
    EXmlNameCase m_eCase = EXmlNameCase::Ignore;
    bool m_bHtmlEntities = false;
    // The parent whose children the cursor walks; the document at the top.
    pugi::xml_node m_nodeLevel;
    // A child of m_nodeLevel, or null for the place before the first one.
    pugi::xml_node m_nodeCurrent;
    // A child of m_nodeCurrent, or null when none is chosen.
    pugi::xml_node m_nodeChild;
    // Mutable because asking a const document for a position may add an entry; such const calls
    // still write to shared state.
    mutable std::vector<pugi::xml_node> m_aTable;
    mutable std::unordered_map<const void*, Pos> m_mapTable;

private:
    // Both trees have the same shape: walk them together.
    std::unordered_map<const void*, pugi::xml_node> MapNodes(const pugi::xml_document& docFrom) const
    {
        std::unordered_map<const void*, pugi::xml_node> map;
        // The document node is included so that a cursor at the top level is translated too.
        map.emplace(docFrom.internal_object(), m_doc);
        pugi::xml_node a = docFrom.first_child();
        pugi::xml_node b = m_doc.first_child();
        while (a) {
            map.emplace(a.internal_object(), b);
            if (a.first_child()) {
                a = a.first_child();
                b = b.first_child();
                continue;
            }
            // With no child to go down to, climb to the nearest node that has a next sibling,
            // moving b in step. Arriving at the document means the whole tree was walked.
            while (a && !a.next_sibling()) {
                a = a.parent();
                b = b.parent();
                if (a == docFrom)
                    return map;
            }
            a = a.next_sibling();
            b = b.next_sibling();
        }
        return map;
    }
};

// The implementation object exists from construction on, and a move puts a new one back, so the
// methods use m_spImpl without a null check.
CXmlDocument::CXmlDocument() : m_spImpl(std::make_unique<CImpl>())
{
}

// The result of the load is dropped; after a failure the document is empty, which HasContent
// shows.
CXmlDocument::CXmlDocument(const CWString& strPath) : CXmlDocument()
{
    (void)LoadFile(strPath);
}

CXmlDocument::CXmlDocument(const CXmlDocument& other) : CXmlDocument()
{
    m_spImpl->CopyFrom(*other.m_spImpl);
}

CXmlDocument& CXmlDocument::operator=(const CXmlDocument& other)
{
    // pugixml empties the target before it copies, so self-assignment would lose the tree.
    if (this != &other)
        m_spImpl->CopyFrom(*other.m_spImpl);
    return *this;
}

CXmlDocument::CXmlDocument(CXmlDocument&& other) noexcept : m_spImpl(std::move(other.m_spImpl))
{
    // The source gets a fresh empty document and can be used again.
    other.m_spImpl = std::make_unique<CImpl>();
}

CXmlDocument& CXmlDocument::operator=(CXmlDocument&& other) noexcept
{
    // The other object receives the previous document and releases it in its own time.
    std::swap(m_spImpl, other.m_spImpl);
    return *this;
}

// Defined here because the unique pointer needs the complete CImpl to delete it.
CXmlDocument::~CXmlDocument() = default;

// Affects later lookups through the document and leaves the tree alone.
void CXmlDocument::SetNameCase(EXmlNameCase eCase)
{
    m_spImpl->m_eCase = eCase;
}

EXmlNameCase CXmlDocument::GetNameCase() const
{
    return m_spImpl->m_eCase;
}

// Takes effect on texts parsed afterwards, not on the present tree, so it belongs before the load.
void CXmlDocument::ReadHtmlEntities()
{
    m_spImpl->m_bHtmlEntities = true;
}

bool CXmlDocument::LoadFile(const CWString& strPathOrUrl)
{
    CByteBuffer buffer;
    if (strPathOrUrl.IsEmpty() || !buffer.LoadFromFileOrUrl(strPathOrUrl)) {
        // Failure leaves an empty tree, so nothing of an earlier document remains.
        m_spImpl->ResetTree();
        m_spImpl->m_strText = CWString();
        m_spImpl->m_bHasTree = true;
        return false;
    }
    // A file must hold a root element.
    const std::string_view svBytes(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    // ParseBytes may keep the buffer, so it must not be used after this call. A file holding
    // comments alone is parsed and stays loaded, yet the result is false.
    return m_spImpl->ParseBytes(svBytes, &buffer) && HasContent();
}

// Stores the text without parsing it: until Parse is called lookups find nothing, and an element
// added before that replaces the text.
void CXmlDocument::SetText(const CWString& strText)
{
    m_spImpl->ResetTree();
    m_spImpl->m_strText = strText;
    m_spImpl->m_bHasTree = false;
}

// Takes the assigned text, or the tree written out again, so on a document already parsed it
// resets the cursor and voids positions.
bool CXmlDocument::Parse()
{
    const CWString strText = m_spImpl->Serialise();
    return m_spImpl->ParseText(strText);
}

bool CXmlDocument::Parse(const CWString& strText)
{
    return m_spImpl->ParseText(strText);
}

bool CXmlDocument::ParseUtf8(std::string_view svText)
{
    return m_spImpl->ParseBytes(svText);
}

// Skips a declaration or comments before the root. The view holds a plain node pointer and does
// not keep the document alive.
CXmlElementView CXmlDocument::GetRootView() const
{
    for (const pugi::xml_node& node : m_spImpl->m_doc.children()) {
        if (IsElement(node))
            return CXmlElementView(node.internal_object());
    }
    return CXmlElementView();
}

bool CXmlDocument::HasContent() const
{
    return m_spImpl->HasRoot();
}

CWString CXmlDocument::GetText() const
{
    return m_spImpl->Serialise();
}

bool CXmlDocument::SaveFile(const CWString& strPath) const
{
    return SaveTextFile(GetText(), strPath, eTextFileUtf8);
}

bool CXmlDocument::FindElement(const CWString& strName)
{
    CImpl& impl = *m_spImpl;
    std::u16string_view sv = strName.View();
    pugi::xml_node nodeLevel = impl.m_nodeLevel;
    pugi::xml_node nodeAfter = impl.m_nodeCurrent;
    // A leading slash starts from the document whatever the cursor; otherwise the search goes on
    // after the current element, so repeating a call steps through the matches.
    if (!sv.empty() && sv.front() == u'/') {
        nodeLevel = impl.m_doc;
        nodeAfter = pugi::xml_node();
    }
    const pugi::xml_node node = impl.FollowPath(nodeLevel, nodeAfter, sv);
    // The cursor moves on success alone, so another search can start from the same place after a
    // failed one.
    if (!node)
        return false;
    // A path may end below the old level: a/b leaves b current and a as the level.
    impl.m_nodeLevel = node.parent();
    impl.m_nodeCurrent = node;
    impl.m_nodeChild = pugi::xml_node();
    return true;
}

bool CXmlDocument::FindChildElement(const CWString& strName)
{
    CImpl& impl = *m_spImpl;
    if (!impl.m_nodeCurrent)
        return false;
    // Continues after the child found last; RewindChild makes it start over.
    const pugi::xml_node node = impl.FindMatchAfter(impl.m_nodeCurrent, impl.m_nodeChild, strName.View());
    if (!node)
        return false;
    impl.m_nodeChild = node;
    return true;
}

// Goes back before the first element without leaving the level.
void CXmlDocument::RewindLevel()
{
    m_spImpl->m_nodeCurrent = pugi::xml_node();
    m_spImpl->m_nodeChild = pugi::xml_node();
}

void CXmlDocument::RewindChild()
{
    m_spImpl->m_nodeChild = pugi::xml_node();
}

bool CXmlDocument::EnterElement()
{
    CImpl& impl = *m_spImpl;
    if (!impl.m_nodeCurrent)
        return false;
    impl.m_nodeLevel = impl.m_nodeCurrent;
    // A child chosen with FindChildElement becomes the current element; without one the next
    // FindElement starts at the first child.
    impl.m_nodeCurrent = impl.m_nodeChild;
    impl.m_nodeChild = pugi::xml_node();
    return true;
}

// Reverses EnterElement: the element just left becomes current again, and what was current below
// it becomes the chosen child. At the top there is nothing to leave, and the false ends loops that
// climb.
bool CXmlDocument::LeaveElement()
{
    CImpl& impl = *m_spImpl;
    if (impl.m_nodeLevel.type() != pugi::node_element)
        return false;
    impl.m_nodeChild = impl.m_nodeCurrent;
    impl.m_nodeCurrent = impl.m_nodeLevel;
    impl.m_nodeLevel = impl.m_nodeLevel.parent();
    return true;
}

CXmlDocument::Pos CXmlDocument::FindNextMatch(Pos posAfter, Pos posParent, const CWString& strName)
{
    CImpl& impl = *m_spImpl;
    // Position 0 stands for the document as parent, while a number not in the table gives a null
    // node and ends the call.
    const pugi::xml_node nodeParent = posParent ? impl.NodeOf(posParent) : pugi::xml_node(impl.m_doc);
    if (!nodeParent)
        return 0;
    const pugi::xml_node nodeAfter = impl.NodeOf(posAfter);
    // An after-node under another parent is refused, because the search would run among its own
    // siblings and ignore the parent given.
    if (posAfter && (!nodeAfter || nodeAfter.parent() != nodeParent))
        return 0;
    const pugi::xml_node node = impl.FindMatchAfter(nodeParent, nodeAfter, strName.View());
    if (!node)
        return 0;
    // The cursor follows the match, so GetData and GetAttribute can read it at once; a failed call
    // leaves the cursor alone.
    impl.m_nodeLevel = nodeParent;
    impl.m_nodeCurrent = node;
    impl.m_nodeChild = pugi::xml_node();
    return impl.PosOf(node);
}

CXmlDocument::Pos CXmlDocument::GetPosition() const
{
    return m_spImpl->PosOf(m_spImpl->m_nodeCurrent);
}

CXmlDocument::Pos CXmlDocument::GetChildPosition() const
{
    return m_spImpl->PosOf(m_spImpl->m_nodeChild);
}

CXmlDocument::Pos CXmlDocument::GetParentPosition() const
{
    return m_spImpl->PosOf(m_spImpl->m_nodeLevel);
}

CXmlElementView CXmlDocument::GetCurrentView() const
{
    const pugi::xml_node& node = m_spImpl->m_nodeCurrent;
    return node ? CXmlElementView(node.internal_object()) : CXmlElementView();
}

CWString CXmlDocument::GetNodeName() const
{
    // pugixml returns an empty string for the name of a null node, so no check is needed.
    return FromUtf8(m_spImpl->m_nodeCurrent.name());
}

CWString CXmlDocument::GetData() const
{
    return DataOf(m_spImpl->m_nodeCurrent);
}

CWString CXmlDocument::GetAttribute(const CWString& strName) const
{
    const CImpl& impl = *m_spImpl;
    if (!impl.m_nodeCurrent)
        return CWString();
    // A missing attribute gives a null handle whose value is an empty string, so missing and empty
    // look alike.
    return FromUtf8(impl.FindAttribute(impl.m_nodeCurrent, strName.View()).value());
}

CWString CXmlDocument::GetAttributeCopy(const CWString& strName) const
{
    return GetAttribute(strName);
}

// Starts from the first child on each call and leaves the chosen child as it is.
CWString CXmlDocument::GetChildData(const CWString& strName) const
{
    const CImpl& impl = *m_spImpl;
    if (!impl.m_nodeCurrent)
        return CWString();
    return DataOf(impl.FindMatchAfter(impl.m_nodeCurrent, pugi::xml_node(), strName.View()));
}

// Searches from the document whatever the cursor, so the first step names the root.
CWString CXmlDocument::FindElementData(const CWString& strPath) const
{
    const CImpl& impl = *m_spImpl;
    return DataOf(impl.FollowPath(impl.m_doc, pugi::xml_node(), strPath.View()));
}

// Appends an element at the end of its parent, which is the level or, with eXmlAddChild, the
// current element. The checks come before the first change, so a refused call leaves document and
// cursor untouched.
bool CXmlDocument::AddElement(const CWString& strText, const CWString& strName, int nFlags)
{
    CImpl& impl = *m_spImpl;
    const std::u16string_view svFull = strName.View();
    // The name may be followed by attributes: Item Name="a" is cut into Item and the rest.
    const size_t nBlank = svFull.find_first_of(u" \t");
    const std::u16string_view svName = svFull.substr(0, nBlank);
    if (!IsValidName(svName))
        return false;
    pugi::xml_document docAttributes;
    if (nBlank != std::u16string_view::npos) {
        const std::u16string_view svAttributes = TrimBlanks(svFull.substr(nBlank));
        // Wrapped in a dummy tag, the attributes can be parsed by pugixml, which also resolves
        // references in their values.
        const std::string strTag = "<x " + ToUtf8(svAttributes) + "/>";
        if (!docAttributes.load_buffer(strTag.data(), strTag.size(), pugi::parse_default, pugi::encoding_utf8))
            return false;
    }
    // Without a current element the child flag has no effect and the element goes on the level.
    const bool bAsChild = (nFlags & eXmlAddChild) != 0 && impl.m_nodeCurrent;
    pugi::xml_node nodeParent = bAsChild ? impl.m_nodeCurrent : impl.m_nodeLevel;
    // A document takes one root; a second would fail HasValidTopLevel when read back.
    if (nodeParent.type() == pugi::node_document && impl.HasRoot())
        return false;
    if (!impl.m_bHasTree) {
        // A text assigned but never parsed is replaced by the tree being built.
        impl.m_strText = CWString();
        impl.m_bHasTree = true;
    }
    pugi::xml_node node = nodeParent.append_child(ToUtf8(svName).c_str());
    for (const pugi::xml_attribute& attr : docAttributes.first_child().attributes())
        node.append_attribute(attr.name()).set_value(attr.value());
    // An empty text adds no text node.
    if (!strText.IsEmpty())
        node.append_child(pugi::node_pcdata).set_value(strText.ToUtf8().c_str());
    if (bAsChild) {
        // The new child is chosen but the current element stays, so several children can be added
        // in a row.
        impl.m_nodeChild = node;
        return true;
    }
    impl.m_nodeCurrent = node;
    impl.m_nodeChild = pugi::xml_node();
    return true;
}

bool CXmlDocument::AddElementInt(const CWString& strName, int nValue, int nFlags)
{
    return AddElement(CWString::FormatNew(u"%d", nValue), strName, nFlags);
}

bool CXmlDocument::SetAttribute(const CWString& strName, const CWString& strValue)
{
    CImpl& impl = *m_spImpl;
    if (!impl.m_nodeCurrent || !IsValidName(strName.View()))
        return false;
    // Found under the document's name rule: with case ignored, setting NAME changes an existing
    // Name and keeps its spelling.
    pugi::xml_attribute attr = impl.FindAttribute(impl.m_nodeCurrent, strName.View());
    if (!attr)
        attr = impl.m_nodeCurrent.append_attribute(strName.ToUtf8().c_str());
    return attr.set_value(strValue.ToUtf8().c_str());
}

bool CXmlDocument::SetAttribute(const CWString& strName, int nValue)
{
    return SetAttribute(strName, CWString::FormatNew(u"%d", nValue));
}

bool CXmlDocument::AddRawXml(const CWString& strXml)
{
    CImpl& impl = *m_spImpl;
    if (!impl.m_nodeCurrent)
        return false;
    const std::string strUtf8 = strXml.ToUtf8();
    pugi::xml_document docFragment;
    // Without this option a declaration in the fragment is dropped and not copied into the
    // element.
    constexpr unsigned kFragmentOptions = kParseOptions & ~pugi::parse_declaration;
    // The fragment is parsed apart from the document, so a malformed one changes nothing.
    if (!docFragment.load_buffer(strUtf8.data(), strUtf8.size(), kFragmentOptions, pugi::encoding_utf8))
        return false;
    // The nodes belong to the temporary document, so they are copied, in order, behind the
    // existing children.
    for (const pugi::xml_node& node : docFragment.children())
        impl.m_nodeCurrent.append_copy(node);
    return true;
}

namespace {

// Views keep pugixml's node pointer as void*; this makes a handle from it without a search or a
// copy.
pugi::xml_node NodeOfView(void* pNode)
{
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(pNode));
}

// Changes A to Z alone. Bytes of multi-byte UTF-8 characters stay as they are, so accented letters
// must match exactly.
char LowerAscii(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool EqualsNoCaseAscii(std::string_view a, std::string_view b)
{
    // Lowering ASCII letters keeps the length, so different lengths can be refused at once.
    if (a.size() != b.size())
        return false;
    // Names are mostly written as asked for: the same letters are passed over before any is lowered.
    size_t i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    for (; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// The same for a stored name, read only as far as it matches.
bool NameEqualsNoCaseAscii(const char* pszName, std::string_view svWanted)
{
    // Names are mostly written as asked for: the same letters are passed over before any is lowered.
    size_t i = 0;
    // The stored name's terminating zero differs from a wanted letter, so the scan stops there and
    // does not run past the name.
    while (i < svWanted.size() && pszName[i] == svWanted[i])
        ++i;
    for (; i < svWanted.size(); ++i) {
        if (pszName[i] == '\0' || LowerAscii(pszName[i]) != LowerAscii(svWanted[i]))
            return false;
    }
    // The stored name must end here too, or Items would match Item.
    return pszName[i] == '\0';
}

bool ElementNamed(const pugi::xml_node& node, std::string_view svName)
{
    // An empty name stands for any element.
    return IsElement(node) && (svName.empty() || NameEqualsNoCaseAscii(node.name(), svName));
}

} // namespace

// False for an empty view. Unlike the document's own lookups, views ignore ASCII case whatever
// SetNameCase was given.
bool CXmlElementView::NameIs(std::string_view svName) const
{
    return m_pNode && EqualsNoCaseAscii(NodeOfView(m_pNode).name(), svName);
}

bool CXmlElementView::NameContains(std::string_view svPart) const
{
    if (!m_pNode)
        return false;
    const std::string_view svName = NodeOfView(m_pNode).name();
    // Tries each start where the part still fits: for a name of 5 bytes and a part of 3 that is 0
    // to 2. The sum on the left avoids an unsigned difference that would wrap when the part is
    // longer.
    for (size_t i = 0; i + svPart.size() <= svName.size(); ++i) {
        if (EqualsNoCaseAscii(svName.substr(i, svPart.size()), svPart))
            return true;
    }
    return false;
}

CWString CXmlElementView::GetName() const
{
    return m_pNode ? FromUtf8(NodeOfView(m_pNode).name()) : CWString();
}

// The characters are not copied but belong to the tree, so the result must not outlive it.
std::string_view CXmlElementView::GetNameUtf8() const
{
    return m_pNode ? std::string_view(NodeOfView(m_pNode).name()) : std::string_view();
}

bool XmlNameIs(std::string_view svName, std::string_view svWanted)
{
    return EqualsNoCaseAscii(svName, svWanted);
}

CWString CXmlElementView::GetData() const
{
    if (!m_pNode)
        return CWString();
    // One text node (the usual case) is converted without an intermediate copy.
    const pugi::xml_node node = NodeOfView(m_pNode);
    const pugi::xml_node first = node.first_child();
    if (first && !first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return FromUtf8(first.value());
    // Several nodes, or a single child that is no text, go through the joining version.
    return DataOf(node);
}

CWString CXmlElementView::GetAttribute(std::string_view svName) const
{
    const std::string_view svValue = GetAttributeUtf8(svName);
    return svValue.empty() ? CWString() : CWString::FromUtf8(svValue);
}

// The result points into the tree. A missing attribute gives a view with a null pointer, an empty
// one a view of length 0 with an address.
std::string_view CXmlElementView::GetAttributeUtf8(std::string_view svName) const
{
    if (!m_pNode)
        return std::string_view();
    for (pugi::xml_attribute attr = NodeOfView(m_pNode).first_attribute(); attr; attr = attr.next_attribute()) {
        if (NameEqualsNoCaseAscii(attr.name(), svName))
            return attr.value();
    }
    return std::string_view();
}

void CXmlElementView::GetAttributesUtf8(std::span<const std::string_view> asvNames,
                                        std::span<std::string_view> asvValues) const
{
    // The fixed array needs no allocation; longer requests are served in portions, so 20 values
    // take one pass of 16 and one of 4.
    const char* apszValues[16];
    for (size_t nStart = 0; nStart < asvValues.size(); nStart += std::size(apszValues)) {
        const size_t nPart = std::min(asvValues.size() - nStart, std::size(apszValues));
        // With fewer names than values the start is held at the end of the names, and the
        // remaining values come out empty.
        GetAttributeTexts(asvNames.subspan(std::min(nStart, asvNames.size())), std::span(apszValues, nPart));
        for (size_t i = 0; i < nPart; ++i)
            asvValues[nStart + i] = apszValues[i] ? std::string_view(apszValues[i]) : std::string_view();
    }
}

void CXmlElementView::GetAttributeTexts(std::span<const std::string_view> asvNames,
                                        std::span<const char*> apszValues) const
{
    // Null marks a name not found yet, and it stays in slots beyond the names given.
    std::fill(apszValues.begin(), apszValues.end(), nullptr);
    if (!m_pNode)
        return;
    const size_t nCount = std::min(asvNames.size(), apszValues.size());
    size_t nFound = 0;
    // Attributes mostly stand in the order asked for: each search starts after the last name found.
    size_t nNext = 0;
    for (pugi::xml_attribute attr = NodeOfView(m_pNode).first_attribute(); attr && nFound < nCount;
         attr = attr.next_attribute()) {
        const char* pszName = attr.name();
        for (size_t k = 0; k < nCount; ++k) {
            // Wraps round the wanted names: with 3 names and nNext = 2, k = 0, 1, 2 tries 2, 0, 1.
            const size_t i = nNext + k < nCount ? nNext + k : nNext + k - nCount;
            // The first attribute of a name counts, as for GetAttributeUtf8.
            if (apszValues[i] == nullptr && NameEqualsNoCaseAscii(pszName, asvNames[i])) {
                apszValues[i] = attr.value();
                ++nFound;
                nNext = i + 1 < nCount ? i + 1 : 0;
                break;
            }
        }
    }
}

CXmlElementView CXmlElementView::FirstChild(std::string_view svName) const
{
    if (!m_pNode)
        return CXmlElementView();
    // Comments and text between the elements are passed over.
    for (pugi::xml_node node = NodeOfView(m_pNode).first_child(); node; node = node.next_sibling()) {
        if (ElementNamed(node, svName))
            return CXmlElementView(node.internal_object());
    }
    return CXmlElementView();
}

// Stays among the children of the same parent, so a loop begun with FirstChild ends with an empty
// view after the last match.
CXmlElementView CXmlElementView::NextSibling(std::string_view svName) const
{
    if (!m_pNode)
        return CXmlElementView();
    for (pugi::xml_node node = NodeOfView(m_pNode).next_sibling(); node; node = node.next_sibling()) {
        if (ElementNamed(node, svName))
            return CXmlElementView(node.internal_object());
    }
    return CXmlElementView();
}
