// The rule text form of the smartlist and search editor: a typed, pasted or loaded search read
// into rules and modifiers and written back. Reading the written text again must give the rows
// it was written from, so that opening and confirming the editor never changes a search, and a
// search without modifiers must find the same files once written back.

#include <cstdlib>
#include <set>

#include "library/filelists/MediaInfoArray.h"
#include "library/LibraryFuzz.h"
#include "library/search/SearchHelper.h"
#include "library/search/SmartlistRules.h"

std::vector<std::string> MakeFuzzSeeds()
{
    return {"([Genre]=[Rock] or [Genre]=[Pop]) [Last Played]=<1d ~t=60",
            "((([Genre]=[Rock] or [Genre]=[Pop]) and [Rating]=5) or [Artist]=[Echo]) ~sort=Random",
            "-[Genre]=[Rock] [Artist]=abc,def [Rating]=4-5 +[Keywords]=[rock],[] ~nodup=[Artist],[Name]",
            "[Genre]=[Rock] or ) (( ~d=cm ~t=1.5h ~fill=[Pod] -playlistid==12,=40",
            "[Artist]=\"lum\" -[Name]=[song\" [Album]=\"ash] [File Size]=>10mb ~limit=-1,2,[Artist]"};
}

namespace {

// The rows as text, field by field.
std::string RowsOf(const CSmartlistRules& rules)
{
    std::string strRows;
    for (const auto& spRule : rules.m_aRules) {
        const SRuleRowText row = RowTextOfRule(*spRule);
        strRows += row.strField.ToUtf8() + '\x1' + std::to_string(row.nComparison) + '\x1' +
                   row.aValues.Join(u"\x2").ToUtf8() + '\x1' + row.strUnitSuffix.ToUtf8() + '\x1' +
                   row.strOpenMarks.ToUtf8() + '\x1' + row.strCloseMarks.ToUtf8() + '\n';
    }
    for (const auto& spModifier : rules.m_aModifiers)
        strRows += FormatModifierText(RowTextOfModifier(*spModifier)).ToUtf8() + '\n';
    return strRows;
}

bool SameFiles(HVDB* pDatabase, const CWString& strA, const CWString& strB)
{
    CMediaInfoArray a(pDatabase);
    CMediaInfoArray b(pDatabase);
    GetSearchResults(pDatabase, strA, &a, false, nullptr, true, -1, nullptr);
    GetSearchResults(pDatabase, strB, &b, false, nullptr, true, -1, nullptr);
    std::set<int> setA;
    std::set<int> setB;
    for (int i = 0; i < a.GetCount(); ++i)
        setA.insert(a.GetKeyAt(i));
    for (int i = 0; i < b.GetCount(); ++i)
        setB.insert(b.GetKeyAt(i));
    return setA == setB;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    fuzz::PrepareProcess(fuzz::ETools::With);
    if (nSize > 4096)
        return 0;
    HVDB* pDatabase = fuzz::RecordsLibrary().m_spDatabase.get();
    const CSmartlistRules first(pDatabase, fuzz::InputText(pData, nSize));
    const CWString strWritten = ComposeSearchText(first);
    const CSmartlistRules second(pDatabase, strWritten);
    // The rows read back from what they wrote are the rows read.
    if (RowsOf(first) != RowsOf(second))
        std::abort();
    // The written search finds what the read one found (modifiers may draw at random).
    const CWString strRead = fuzz::InputText(pData, nSize);
    if (strRead.Find(u'~') < 0 && !SameFiles(pDatabase, strRead, strWritten))
        std::abort();
    return 0;
}
