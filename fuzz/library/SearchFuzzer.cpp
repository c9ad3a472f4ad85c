// The search language: a typed or pasted search text run over a small library.

#include "library/filelists/MediaInfoArray.h"
#include "library/LibraryFuzz.h"
#include "library/search/SearchHelper.h"

std::vector<std::string> MakeFuzzSeeds()
{
    return {"[Artist]=[Lumen] or [Genre]=Jazz ~sort=[Name]-d ~n=2", "[Duration]=>1:30 [Rating]=2-4 -[Keywords]=pop",
            "lumen song ~mix=5,1,{[Genre]=Rock},2,{[Genre]=Jazz}",
            "[Date Imported]=<3d ~t=4m ~dup=[Album] ~limit=2,[Artist]",
            "([File Size]=>0.5 or [Track #]=1) ~s=1 ~seq ~d=all"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    fuzz::PrepareProcess(fuzz::ETools::With);
    if (nSize > 4096)
        return 0;
    HVDB* pDatabase = fuzz::RecordsLibrary().m_spDatabase.get();
    CMediaInfoArray result(pDatabase);
    // Every source: the library's records are all Main, but a "~d" may ask for others.
    GetSearchResults(pDatabase, fuzz::InputText(pData, nSize), &result, false, nullptr, true, -1, nullptr);
    return 0;
}
