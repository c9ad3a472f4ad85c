/*
 * Supplies the popup's categories: values of a library field, values of a store's catalog field,
 * and the program's commands. The base class drives them: Prepare, where overridden, gathers the
 * data, Search fills the working results, and Choose later carries out the result that was picked.
 * A library value goes back to the search box through a callback, a store value opens a page of
 * the store, and a command is sent by code and parameter. The command results carry an index into
 * m_aCommands, which ties Choose to the list that Search read.
 */
#include "ui/main/search/QuickSearchCategories.h"

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "library/search/SearchTextUtilities.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/KeyboardInput.h"
#include "ui/main/commands/ResourceHelper.h"
#include "ui/main/search/SearchBox.h"

// ---- CQuickSearchLibraryCategory

CQuickSearchLibraryCategory::CQuickSearchLibraryCategory(const CWString& strCaption, HVDB* pLibrary,
                                                         const CWString& strField, QuickSearchFilesPtr spFiles,
                                                         FQuickSearchChooseValue fnChoose)
    : CQuickSearchFieldCategory(strCaption, pLibrary, strField, std::move(spFiles), false),
      m_fnChoose(std::move(fnChoose))
{
}

void CQuickSearchLibraryCategory::Choose(const QuickSearchResult& result)
{
    if (m_fnChoose)
        m_fnChoose(result.text, GetFieldName());
}

// ---- CQuickSearchStoreCategory

CQuickSearchStoreCategory::CQuickSearchStoreCategory(const CWString& strCaption, HVDB* pCatalog,
                                                     const CWString& strField, QuickSearchFilesPtr spFiles)
    : CQuickSearchFieldCategory(strCaption, pCatalog, strField, std::move(spFiles), true),
      m_strNamePattern(Translate(u"Show tracks containing '%s'..."))
{
}

int CQuickSearchStoreCategory::Search()
{
    if (!IsNameField())
        return CQuickSearchFieldCategory::Search();
    // Nothing is matched here; the score of 1.0 is above zero, which the popup's choice of best
    // results requires.
    GetWorking().results.push_back(
        QuickSearchResult{CWString::FormatNew(m_strNamePattern.GetString(), GetSearchText()), 1.0f, 0});
    return 1;
}

void CQuickSearchStoreCategory::Choose(const QuickSearchResult& result)
{
    ISearchBoxStore* pStore = GetSearchBoxStore();
    HVDB* pCatalog = GetLibrary();
    if (!pStore || !pCatalog)
        return;
    // For the name field result.text is the whole sentence shown in the row, so the typed text is
    // passed instead.
    if (IsNameField()) {
        pStore->OpenCatalogSearch(GetSearchText());
        return;
    }
    CMediaInfoArray found(pCatalog);
    {
        // The catalog is locked only for the search; the lock is released before the store opens
        // its page.
        CScopedLock lock(pCatalog->GetLock());
        (void)GetSearchResults(pCatalog, BuildFieldSearch(GetFieldName(), result.text), &found, false, nullptr, true, 1,
                               nullptr);
    }
    LogLine(eLogGeneral, u"CQuickSearchStoreCategory::Choose", u"%s %s: %d tracks", GetFieldName().GetString(),
            result.text.GetString(), found.GetCount());
    pStore->OpenCatalogPage(found);
}

// ---- The program's commands

std::vector<SQuickSearchCommand> GetProgramCommands()
{
    std::vector<SQuickSearchCommand> aCommands;
    CHVResourceHelper* pHelper = GetResourceHelper();
    if (!pHelper)
        return aCommands;
    for (const SCommandText& command : pHelper->GetCommandTexts()) {
        CWString strText = pHelper->GetCommandText(command.nCode, command.nParam, false, true);
        // Commands without a text are left out, as they could be neither matched nor shown.
        if (strText.IsNotEmpty())
            aCommands.push_back(SQuickSearchCommand{command.nCode, command.nParam, std::move(strText)});
    }
    return aCommands;
}

// ---- CQuickSearchCommandCategory

CQuickSearchCommandCategory::CQuickSearchCommandCategory(FCommandSource fnSource)
    : CQuickSearchCategory(Translate(u"Program Commands"), kQuickMatchWordStart), m_fnSource(std::move(fnSource))
{
}

// Stopping in the base destructor would be too late: m_aCommands is destroyed before that
// destructor runs, and a running Search still reads it.
CQuickSearchCommandCategory::~CQuickSearchCommandCategory()
{
    // The body reads this object's members.
    Stop(0x7FFFFFFF);
}

void CQuickSearchCommandCategory::Prepare()
{
    m_aCommands = m_fnSource ? m_fnSource() : GetProgramCommands();
}

int CQuickSearchCommandCategory::Search()
{
    CQuickSearchResults& working = GetWorking();
    for (size_t n = 0; n < m_aCommands.size(); ++n) {
        // Checked before every command so that a new keystroke, which waits for the old search to
        // stop, is not held up by the full list.
        if (IsStopRequested())
            return 0;
        const float fScore = GetMatcher().Score(m_aCommands[n].strText);
        // The index n is stored as extra, because two commands may have the same text; Choose
        // finds the command by it.
        if (fScore > 0.0f)
            working.results.push_back(QuickSearchResult{m_aCommands[n].strText, fScore, static_cast<int32_t>(n)});
    }
    return 1;
}

void CQuickSearchCommandCategory::Choose(const QuickSearchResult& result)
{
    // Guards against an index that does not fit the current list.
    if (result.extra < 0 || static_cast<size_t>(result.extra) >= m_aCommands.size())
        return;
    // Copied, so that code and parameter do not depend on m_aCommands while the command runs.
    const SQuickSearchCommand command = m_aCommands[static_cast<size_t>(result.extra)];
    SendHVCommandArgs(command.nCode, command.nParam);
}
