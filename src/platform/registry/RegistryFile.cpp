/*
 * Converts between a tree of keys and its XML text, without touching the disk. Parsing checks the
 * syntax, the root element and the version numbers, then walks the elements recursively to fill a
 * new tree; the first error abandons the whole tree. Formatting walks the tree the same way in
 * reverse. Both directions share the element names and the type table below, so a change to either
 * alters which existing files can be read.
 */
#include "platform/registry/RegistryFile.h"

#include <pugixml.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>

#include "core/Encoding.h"
#include "core/LittleEndian.h"

namespace {

constexpr const char* kRootElement = "HalvoraSettings";
constexpr const char* kKeyElement = "Key";
constexpr const char* kValueElement = "Value";

struct STypeName {
    ERegistryType m_eType;
    const char* m_pszName;
};
// Used in both directions: by enum value when writing, by name when reading. The names are stored
// in the files, so a renamed entry would make values written earlier fail as an unknown type.
constexpr STypeName kTypeNames[] = {
    {ERegistryType::Dword, "DWORD"},
    {ERegistryType::Qword, "QWORD"},
    {ERegistryType::String, "String"},
    {ERegistryType::Binary, "Binary"},
};

const char* TypeName(ERegistryType eType)
{
    for (const auto& entry : kTypeNames) {
        if (entry.m_eType == eType)
            return entry.m_pszName;
    }
    // Reached only for a type that has no row in the table.
    return "String";
}

bool TypeFromName(std::string_view svName, ERegistryType& eType)
{
    for (const auto& entry : kTypeNames) {
        if (svName == entry.m_pszName) {
            eType = entry.m_eType;
            return true;
        }
    }
    return false;
}

CError DamagedError(const std::string& strWhat)
{
    return MakeError(EINVAL, "settings file is damaged: " + strWhat);
}

// ---- Texts that UTF-8 cannot carry

bool SurvivesUtf8(const CWString& strText)
{
    for (int i = 0; i < strText.GetLength(); ++i) {
        const char16_t ch = strText[i];
        // Attributes are set through c_str(), where a zero unit would cut the text short.
        if (ch == 0)
            return false;
        // A high surrogate needs a low one straight after it: D83D DE00 passes, D83D 0041 does
        // not. The extra step of i jumps over the low half, which the test below would otherwise
        // take for a lone one.
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            if (i + 1 >= strText.GetLength() || strText[i + 1] < 0xDC00 || strText[i + 1] > 0xDFFF)
                return false;
            ++i;
            continue;
        }
        if (ch >= 0xDC00 && ch <= 0xDFFF)
            return false;
    }
    return true;
}

CWString EncodeUtf16Units(const CWString& strText)
{
    // Working on raw units keeps what a conversion to UTF-8 could not: the lone surrogate D800
    // becomes the bytes 00 D8, written as "ANg=".
    const std::vector<uint8_t> abBytes = Utf16ToLEBytes(strText.View());
    return EncodeBase64(abBytes.data(), abBytes.size());
}

CResult<CWString> DecodeUtf16Units(const CWString& strBase64)
{
    auto bytes = DecodeBase64(strBase64);
    // Each unit takes two bytes, so an odd count, such as 3, would end in half a unit.
    if (!bytes || bytes.Value().size() % 2 != 0)
        return DamagedError("a UTF-16LE text is not whole units of Base64");
    const auto& abBytes = bytes.Value();
    return CWString(std::u16string_view(Utf16FromLEBytes(abBytes.data(), abBytes.size())));
}

// ---- Reading

template <typename T>
bool ParseDecimal(std::string_view svText, T& nValue)
{
    // from_chars stops at the first character that does not fit and still reports success, hence
    // the test that it reached the end: "12x" and "12 " are refused. A number too large for T is
    // refused through ec, as "4294967296" is for a DWORD.
    const char* pEnd = svText.data() + svText.size();
    const auto result = std::from_chars(svText.data(), pEnd, nValue);
    return result.ec == std::errc() && result.ptr == pEnd && !svText.empty();
}

CResult<SRegistryValue> ReadValue(const pugi::xml_node& node, const std::string& strName)
{
    // Left unset until TypeFromName succeeds. A missing attribute reads as an empty string in
    // pugixml, so a value without "Type" ends here as an unknown type.
    ERegistryType eType;
    if (!TypeFromName(node.attribute("Type").value(), eType))
        return DamagedError("value \"" + strName + "\" has an unknown type \"" + node.attribute("Type").value() + "\"");
    const std::string_view svData = node.attribute("Data").value();
    SRegistryValue value;
    value.m_eType = eType;
    switch (eType) {
    case ERegistryType::Dword: {
        uint32_t nValue = 0;
        if (!ParseDecimal(svData, nValue))
            return DamagedError("value \"" + strName + "\" is not a 32-bit number");
        value.m_nNumber = nValue;
        return value;
    }
    case ERegistryType::Qword:
        if (!ParseDecimal(svData, value.m_nNumber))
            return DamagedError("value \"" + strName + "\" is not a 64-bit number");
        return value;
    case ERegistryType::String: {
        // No "Encoding" means that the data is the text itself. A missing "Data" then gives an
        // empty text, while for the two number types it is an error.
        const std::string_view svEncoding = node.attribute("Encoding").value();
        if (svEncoding.empty()) {
            value.m_strText = CWString::FromUtf8(svData);
            return value;
        }
        if (svEncoding != "UTF-16LE")
            return DamagedError("value \"" + strName + "\" has an unknown encoding");
        auto text = DecodeUtf16Units(CWString::FromUtf8(svData));
        if (!text)
            return text.Error();
        value.m_strText = text.Value();
        return value;
    }
    case ERegistryType::Binary: {
        auto bytes = DecodeBase64(CWString::FromUtf8(svData));
        if (!bytes)
            return DamagedError("value \"" + strName + "\" is not Base64");
        value.m_abData = std::move(bytes).Value();
        return value;
    }
    }
    return DamagedError("value \"" + strName + "\"");
}

// Fills key from the children of node and calls itself for each nested key. On an error key may
// already hold some of the entries, so the caller has to discard the tree, as ParseRegistryText
// does.
CResult<void> ReadKey(const pugi::xml_node& node, CRegistryKeyNode& key)
{
    for (const pugi::xml_node& child : node.children()) {
        // Stray text between the elements is passed over rather than treated as damage.
        if (child.type() != pugi::node_element)
            continue;
        // Tests that the attribute is there, not that it has content: a value may have an empty
        // name, but a key with one is refused below.
        const pugi::xml_attribute name = child.attribute("Name");
        if (!name)
            return DamagedError(std::string("an element \"") + child.name() + "\" has no name");
        const std::string strName = name.value();
        if (std::strcmp(child.name(), kKeyElement) == 0) {
            // The backslash separates the parts of a Windows registry path, so a key name must not
            // hold one. Value names are not limited in this way.
            if (strName.empty() || strName.find('\\') != std::string::npos)
                return DamagedError("a key is named \"" + strName + "\"");
            auto result = ReadKey(child, key.CreateSubKey(CWString::FromUtf8(strName)));
            if (!result)
                return result;
            continue;
        }
        if (std::strcmp(child.name(), kValueElement) != 0)
            return DamagedError(std::string("unknown element \"") + child.name() + "\"");
        auto value = ReadValue(child, strName);
        if (!value)
            return value.Error();
        key.SetValue(CWString::FromUtf8(strName), std::move(value).Value());
    }
    return {};
}

// A newer file is refused by its "OldestReader", not by its "Version". With both constants at 1,
// Version 2 with OldestReader 1 is accepted, Version 2 with OldestReader 2 is refused, and so is
// Version 0. Numbers that are missing or malformed give EINVAL, as other damage does; a version
// that does not fit gives ENOTSUP.
CResult<void> CheckVersion(const pugi::xml_node& root)
{
    int nVersion = 0;
    int nOldestReader = 0;
    if (!ParseDecimal(std::string_view(root.attribute("Version").value()), nVersion) ||
        !ParseDecimal(std::string_view(root.attribute("OldestReader").value()), nOldestReader))
        return DamagedError("the version numbers are missing");
    if (nVersion < kRegistryOldestReadVersion)
        return MakeError(ENOTSUP, "settings file format " + std::to_string(nVersion) +
                                      " is older than the oldest this program reads (" +
                                      std::to_string(kRegistryOldestReadVersion) + ")");
    if (nOldestReader > kRegistryFormatVersion)
        return MakeError(ENOTSUP, "settings file format " + std::to_string(nVersion) +
                                      " needs a program that reads format " + std::to_string(nOldestReader) +
                                      "; this one reads up to " + std::to_string(kRegistryFormatVersion));
    return {};
}

// ---- Writing

void WriteValue(pugi::xml_node& parent, const CRegistryKeyNode::SNamedValue& entry)
{
    pugi::xml_node node = parent.append_child(kValueElement);
    // pugixml copies the string it is given, so the temporary may go at the end of the statement.
    node.append_attribute("Name") = entry.m_strName.ToUtf8().c_str();
    node.append_attribute("Type") = TypeName(entry.m_value.m_eType);
    const SRegistryValue& value = entry.m_value;
    switch (value.m_eType) {
    case ERegistryType::Dword:
    case ERegistryType::Qword:
        // Both widths share one number field; only the "Type" attribute tells them apart in the
        // file.
        node.append_attribute("Data") = std::to_string(value.m_nNumber).c_str();
        return;
    case ERegistryType::String:
        // Plain text is preferred, as it stays readable in the file. "Encoding" is written only
        // for the other case, and its presence is what makes ReadValue decode Base64.
        if (SurvivesUtf8(value.m_strText)) {
            node.append_attribute("Data") = value.m_strText.ToUtf8().c_str();
            return;
        }
        node.append_attribute("Encoding") = "UTF-16LE";
        node.append_attribute("Data") = EncodeUtf16Units(value.m_strText).ToUtf8().c_str();
        return;
    case ERegistryType::Binary:
        node.append_attribute("Data") = EncodeBase64(value.m_abData.data(), value.m_abData.size()).ToUtf8().c_str();
        return;
    }
}

void WriteKey(pugi::xml_node& node, const CRegistryKeyNode& key)
{
    // Values come before the subkeys in the output, but ReadKey accepts them in any mixture.
    for (const auto& entry : key.Values())
        WriteValue(node, entry);
    for (const auto& spSubKey : key.SubKeys()) {
        pugi::xml_node child = node.append_child(kKeyElement);
        child.append_attribute("Name") = spSubKey->GetName().ToUtf8().c_str();
        WriteKey(child, *spSubKey);
    }
}

} // namespace

CResult<std::unique_ptr<CRegistryKeyNode>> ParseRegistryText(std::string_view svText)
{
    pugi::xml_document document;
    // The encoding is fixed so that pugixml does not guess it from the first bytes.
    const pugi::xml_parse_result parsed = document.load_buffer(svText.data(), svText.size(), pugi::parse_default,
                                                               pugi::encoding_utf8);
    if (!parsed)
        return DamagedError(std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset));
    const pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), kRootElement) != 0)
        return DamagedError(std::string("the root element is \"") + root.name() + "\"");
    // Checked before the content, so that a file of a newer form is reported as such and not as
    // damaged because of an element or type unknown here.
    auto version = CheckVersion(root);
    if (!version)
        return version.Error();
    auto spRoot = std::make_unique<CRegistryKeyNode>();
    auto result = ReadKey(root, *spRoot);
    if (!result)
        return result.Error();
    return spRoot;
}

std::string FormatRegistryText(const CRegistryKeyNode& root)
{
    pugi::xml_document document;
    // The declaration has to be the first node of the document.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node node = document.append_child(kRootElement);
    node.append_attribute("Version") = kRegistryFormatVersion;
    node.append_attribute("OldestReader") = kRegistryOldestReadVersion;
    WriteKey(node, root);
    std::ostringstream stream;
    document.save(stream, "  ", pugi::format_default, pugi::encoding_utf8);
    return stream.str();
}
