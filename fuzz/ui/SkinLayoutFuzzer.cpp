// Skin layout files: a skin's "main.xml" read for its header and every window's items, and
// layout definitions read and calculated.

#include "support/FuzzTarget.h"
#include "system/xml/XmlDocument.h"
#include "ui/skins/engine/TessarkReader.h"
#include "ui/skins/layout/Layout.h"
#include "ui/skins/layout/LayoutDefinition.h"

namespace {

// Parses arbitrary text once and gives the same document to two readers: ReadSkin for the header
// and the windows' items, CalculateLayouts for layout definitions. Both search below the root
// element by position, and both stop after 16 matches, so that a long file can't make a run slow.
// A document without a readable skin header still reaches the layout part.
void ReadSkin(CXmlDocument& document, const CWString& strFolder)
{
    STessarkHeader header;
    if (!ReadTessarkHeader(document, header))
        return;
    const CXmlDocument::Pos posRoot = document.FindNextMatch(0, 0, CWString());
    std::vector<CWString> astrNames;
    for (CXmlDocument::Pos pos = document.FindNextMatch(0, posRoot, u"Window"); pos && astrNames.size() < 16;
         pos = document.FindNextMatch(pos, posRoot, u"Window"))
        astrNames.push_back(document.GetAttribute(u"Name"));
    // The names are collected before any window is read, so the search above doesn't depend on
    // what reading a window does to the document's current position.
    for (const CWString& strName : astrNames) {
        CTessarkWindowItems items;
        CWString strError;
        (void)ReadTessarkWindowItems(document, strFolder, strName, items, strError);
    }
}

// One CLayout serves all definitions. The value and the area set first give the input names to
// refer to: the second seed uses "Text Height" in a size and "Client" as a base.
void CalculateLayouts(CXmlDocument& document)
{
    CLayout layout;
    layout.SetValue(u"Text Height", 16);
    layout.SetArea(u"Client", 0, 0, 640, 480);
    const CXmlDocument::Pos posRoot = document.FindNextMatch(0, 0, CWString());
    int nCount = 0;
    for (CXmlDocument::Pos pos = document.FindNextMatch(0, posRoot, u"Layout"); pos && nCount < 16;
         pos = document.FindNextMatch(pos, posRoot, u"Layout"), ++nCount) {
        CLayoutDefinition definition;
        CLayoutDefinition::Read(document, definition);
        layout.Calculate(&definition, 0, 0, 800, 600);
        // The item names come from the input, so empty, repeated and odd ones are looked up too.
        for (const CLayoutItem& item : definition.m_aItems)
            (void)layout.GetItemRect(item.m_strName);
    }
}

} // namespace

std::vector<std::string> MakeFuzzSeeds()
{
    // The first text is meant for ReadSkin, the second for CalculateLayouts, with sums,
    // percentages, min() and nested brackets in its sizes.
    return {
        "<ZNS Version=\"1.0\"><Tooltips><Entry><Colors Text=\"FFFFFF\"/><Font Facename=\"Sans\" Size=\"9\"/></Entry>"
        "</Tooltips><Window Name=\"Main\" Type=\"Main\" Bitmap=\"Back.png\" TransColor=\"FF00FF\"><Buttons>"
        "<Entry Name=\"Play\" NumberImages=\"3\" Bitmap=\"Play.png\" Position=\"1,2\" FX=\"HFill\"/></Buttons>"
        "<Placeholders><Entry Name=\"List\" Type=\"Tracklist\" Rect=\"0,0,9,9\"/></Placeholders>"
        "<InfoDisplays><Entry Name=\"T\" Rect=\"1,2,3,4\" Align=\"Left,Scroll\"/></InfoDisplays>"
        "<Events><Entry Event=\"OnInitialize\" Action=\"Script\" ActionData=\"go\"/></Events></Window></ZNS>",
        "<Layouts><Layout Name=\"Main\"><Item Name=\"Side\" Placement=\"Left\" Size=\"25%+Text Height\" Crop=\"4\"/>"
        "<Item Name=\"Top\" Placement=\"Top\" Size=\"10,5%\" Base=\"Side\" Condition=\"wide\"/>"
        "<Item Name=\"In\" Placement=\"Inside\" Size=\"min(3,4)\" Base=\"Client\"/>"
        "<Item Name=\"C\" Placement=\"Center\" Size=\"((((1))))%%\"/></Layout></Layouts>",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > 64 * 1024)
        return 0;
    fuzz::PrepareProcess(fuzz::ETools::Without);
    CXmlDocument document;
    if (!document.Parse(CWString::FromUtf8(std::string_view(reinterpret_cast<const char*>(pData), nSize))))
        return 0;
    ReadSkin(document, CWString::FromUtf8(fuzz::ScratchPath("skin")));
    CalculateLayouts(document);
    return 0;
}
