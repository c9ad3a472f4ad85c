#pragma once
// The stack fixture with names on the files, for the indicator, the check and the copies: the
// report lines and tooltips name the files.

#include <initializer_list>

#include "library/storage/MediaFileMap.h"
#include "StackTestSupport.h"

class CStackRecordsTest : public CStackTest {
protected:
    void SetUp() override
    {
        CStackTest::SetUp();
        AddField(u"Name");
        AddField(u"Stack Tag", TypeString, kPerFileFlags);
        AddField(u"Playback Range");
    }

    // A library file with a name; without a path it gets one from the name.
    CMediaFile* AddNamed(const CWString& strName, const CWString& strPath = CWString())
    {
        CMediaFile* pFile = AddFile(strPath.IsEmpty() ? u"/files/" + strName + u".mp3" : strPath);
        pFile->SetString(u"Name", strName, false);
        return pFile;
    }

    // The keys joined as "Stack Files" holds them.
    static CWString Keys(std::initializer_list<CMediaFile*> apFiles)
    {
        CWStringArray aKeys;
        for (CMediaFile* pFile : apFiles)
            aKeys.Add(IntToText(pFile->GetKey()));
        return aKeys.Join(u"|");
    }
};
