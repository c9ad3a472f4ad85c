#pragma once
// The categories the search box's popup lists for a library view: one per default search
// field of the view's media types (choosing a value searches the view for it), and the
// program's commands (choosing one runs it); for a store view, one per search field of the
// store over its catalog (choosing a value shows the store's page of the tracks that have it).
// Thread: the UI thread, except the search bodies (see CQuickSearchCategory).

#include <functional>
#include <vector>

#include "library/search/QuickSearchCategory.h"

// Puts a value and its field into the search box, which then searches the view.
using FQuickSearchChooseValue = std::function<void(const CWString& strValue, const CWString& strField)>;

class CQuickSearchLibraryCategory : public CQuickSearchFieldCategory {
public:
    CQuickSearchLibraryCategory(const CWString& strCaption, HVDB* pLibrary, const CWString& strField,
                                QuickSearchFilesPtr spFiles, FQuickSearchChooseValue fnChoose);
    void Choose(const QuickSearchResult& result) override;

private:
    FQuickSearchChooseValue m_fnChoose;
};

// "Name" offers no values: its one result shows the first store's search for the typed text.
// Matches are strict. Choosing needs the store subsystem (SetSearchBoxStore).
class CQuickSearchStoreCategory : public CQuickSearchFieldCategory {
public:
    CQuickSearchStoreCategory(const CWString& strCaption, HVDB* pCatalog, const CWString& strField,
                              QuickSearchFilesPtr spFiles);
    void Choose(const QuickSearchResult& result) override;

protected:
    int Search() override;

private:
    bool IsNameField() const { return GetFieldName() == kNameField; }

    static constexpr char16_t kNameField[] = u"Name";
    CWString m_strNamePattern; // translated on the UI thread
};

struct SQuickSearchCommand {
    int nCode = 0;
    intptr_t nParam = 0;
    CWString strText;
};
// The program's commands with their texts as menus show them, in the resources' order.
std::vector<SQuickSearchCommand> GetProgramCommands();

class CQuickSearchCommandCategory : public CQuickSearchCategory {
public:
    using FCommandSource = std::function<std::vector<SQuickSearchCommand>()>;
    // Without a source the program's commands.
    explicit CQuickSearchCommandCategory(FCommandSource fnSource = nullptr);
    ~CQuickSearchCommandCategory() override;
    void Choose(const QuickSearchResult& result) override;

protected:
    void Prepare() override;
    int Search() override;

private:
    FCommandSource m_fnSource;
    std::vector<SQuickSearchCommand> m_aCommands; // rebuilt by Prepare while no search runs
};
