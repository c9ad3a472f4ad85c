// The settings file: a copied or damaged file is read when the program starts.

#include "platform/registry/RegistryFile.h"
#include "support/FuzzTarget.h"

// Formats a small key tree as the seed text, then parses each input and, when that gives a tree,
// formats it again. All of this happens in memory, so no scratch folder is prepared.
std::vector<std::string> MakeFuzzSeeds()
{
    CRegistryKeyNode root;
    CRegistryKeyNode& properties = root.CreateSubKey(u"Properties");
    properties.SetValue(u"Volume", SRegistryValue::FromDword(80));
    properties.SetValue(u"Stamp", SRegistryValue::FromQword(1700000000));
    properties.SetValue(u"Folder", SRegistryValue::FromString(u"/home/a/Music"));
    // A high surrogate with no partner, then a zero. The length 3 is passed explicitly so that the
    // zero stays in the text.
    const char16_t aOdd[] = {u'a', 0xd800, 0};
    properties.SetValue(u"Odd", SRegistryValue::FromString(CWString(std::u16string_view(aOdd, 3))));
    const uint8_t abPlacement[] = {1, 2, 3, 4, 255};
    properties.SetValue(u"Placement", SRegistryValue::FromBinary(abPlacement, sizeof(abPlacement)));
    properties.CreateSubKey(u"Confirm");
    return {FormatRegistryText(root)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > 64 * 1024)
        return 0;
    auto root = ParseRegistryText(std::string_view(reinterpret_cast<const char*>(pData), nSize));
    if (root)
        (void)FormatRegistryText(*root.Value());
    return 0;
}
