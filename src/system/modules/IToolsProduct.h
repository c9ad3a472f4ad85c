#pragma once
// The tools module's product definition (reached through GetProductInfo).
//
// The definition is an XML file of ours ("Data/ProductDefinition.xml" in the install folder);
// a built-in default stands in when it is missing or unreadable:
//   <ProductDefinition version="1">
//       <General><ProductName>Halvora</ProductName>...<DefaultShuffleMode>0</DefaultShuffleMode></General>
//       <SpecialFeatures><AudioOnly>0</AudioOnly></SpecialFeatures>
//       <Options><Option id="69" value="1"/></Options>
//       <Integers><Integer id="5" section="List" value="0x00FFFFFF"/></Integers>
//       <Strings><String id="13">https://...&amp;command=&amp;</String></Strings>
//       <Texts><Text id="7">Library</Text></Texts>
//       <DefaultSettings><Setting name="Sorting - Empty Values Last" value="1"/></DefaultSettings>
//   </ProductDefinition>
// Values by path: "/*/" matches the root, then element names (no case); a last component
// that names no element matches a child's "name" attribute. A value is the element's "value"
// attribute, else its text.
// Ruling: option 0 is "list-field categories are hierarchical"; product text 3 is the fourth
// UI mode's name and 6 the playing-now list; the display-view name, the skin download address
// and the device-picture address get their own ids when their callers are built.
// Thread: any, once loaded; Load is for start-up and tests.

#include <cstdint>

#include <string>
#include <string_view>

class CProductInfo {
public:
    static constexpr int c_nInterfaceVersion = 1;
    virtual ~CProductInfo() = default;

    // Loads a definition file; false (and the built-in default in use) when it cannot be read.
    virtual bool LoadFile(std::u16string_view strPath) = 0;
    // Loads a definition from text; false (and the built-in default in use) on bad XML, a
    // wrong root or a newer version.
    virtual bool LoadText(std::u16string_view strXml) = 0;

    virtual std::u16string GetProductName() const = 0;
    virtual std::u16string GetShortName() const = 0;
    virtual std::u16string GetDisplayName() const = 0;     // the program name used in messages
    virtual std::u16string GetApplicationName() const = 0; // heads the main window's title ("App Name")
    virtual std::u16string GetTitleText() const = 0;       // the frame caption
    virtual std::u16string GetMakerName() const = 0;
    virtual std::u16string GetKeyName() const = 0;         // mutex, settings paths, file-command channel
    virtual std::u16string GetProgramFileName() const = 0; // relative to the install folder
    virtual std::u16string GetWebAddress() const = 0;
    virtual std::u16string GetVersionText() const = 0;
    virtual std::u16string GetNameWithVersion() const = 0;

    virtual bool GetOptionFlag(int nId) const = 0;
    bool IsOptionSet(int nId) const { return GetOptionFlag(nId); }
    // A number by (id, section); 0 when the definition has none.
    virtual uint32_t GetInt(int nId, std::u16string_view strSection) const = 0;
    // Empty when missing.
    virtual std::u16string GetString(int nId) const = 0;
    virtual std::u16string GetText(int nId) const = 0;

    // The value at a path; false when the definition has none.
    virtual bool GetDefinitionText(std::u16string_view strPath, std::u16string& strValue) const = 0;
    // The value at a path as a number; the default when absent or not a number.
    virtual int GetDefinitionValue(std::u16string_view strPath, int nDefault) const = 0;
    // The tooltip of the start page's tree item.
    virtual std::u16string GetStartPageTooltip() const = 0;
};
