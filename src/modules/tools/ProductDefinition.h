/*
 * Answers questions about the product from a loaded XML definition: names come from its General
 * section, flags, numbers and texts from tables by id, and other values by path. The constructor
 * already loads the built-in definition, so each getter works before LoadFile or LoadText is
 * called and after either has failed.
 */
#pragma once
// The product definition read from our XML file, with a built-in default. Tables are built
// at load; afterwards any thread may ask (walks of the document take turns).

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "system/modules/IToolsProduct.h"

class CProductDefinition final : public CProductInfo {
public:
    CProductDefinition();
    ~CProductDefinition() override;

    // False means that the file was refused and the built-in definition is now in use; LoadText
    // does the same.
    bool LoadFile(std::u16string_view svPath) override;
    bool LoadText(std::u16string_view svXml) override;

    std::u16string GetProductName() const override { return General("ProductName"); }
    std::u16string GetShortName() const override { return General("ShortName"); }
    std::u16string GetDisplayName() const override { return General("DisplayName"); }
    std::u16string GetApplicationName() const override { return General("ApplicationName"); }
    std::u16string GetTitleText() const override { return General("TitleText"); }
    std::u16string GetMakerName() const override { return General("MakerName"); }
    std::u16string GetKeyName() const override { return General("KeyName"); }
    std::u16string GetProgramFileName() const override { return General("ProgramFileName"); }
    std::u16string GetWebAddress() const override { return General("WebAddress"); }
    std::u16string GetVersionText() const override { return General("Version"); }
    // Joins name and version with a space, or gives the name alone when the version is empty.
    std::u16string GetNameWithVersion() const override;

    bool GetOptionFlag(int nId) const override;
    // An id without a value for svSection falls back to its general value, then to 0.
    uint32_t GetInt(int nId, std::u16string_view svSection) const override;
    std::u16string GetString(int nId) const override;
    std::u16string GetText(int nId) const override;
    bool GetDefinitionText(std::u16string_view svPath, std::u16string& strValue) const override;
    int GetDefinitionValue(std::u16string_view svPath, int nDefault) const override;
    std::u16string GetStartPageTooltip() const override { return General("StartPageTooltip"); }

    // The definition that stands in when no file can be read.
    static const char* BuiltInDefinition();

private:
    // Kept out of the header so that users of the class don't need the XML document's header.
    struct CImpl;
    std::u16string General(const char* pszName) const;
    void LoadBuiltIn();
    bool LoadParsed(std::unique_ptr<CImpl> spImpl);
    std::unique_ptr<CImpl> m_spImpl;
};
