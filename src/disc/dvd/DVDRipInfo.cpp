/*
 * Holds a DVD's titles in memory and moves them between the disc, a flat name/value XML text and
 * one-line descriptions. A scan fills the title list from the disc's navigation files; Save writes
 * the list out and Load rebuilds it. ScanDisc and Load both begin from the defaults of Reset, so
 * no titles of an earlier disc or text survive them. A scan marks no title, so SelectLongestTitle
 * has to follow it when a choice is wanted.
 */
#include "disc/dvd/DVDRipInfo.h"

#include "core/TextFormat.h"
#include "disc/dvd/DVDIfo.h"
#include "system/settings/SettingsKey.h"
#include "system/xml/XmlPropertyHolder.h"

namespace {

// Per-title properties are told apart by a number of at least two digits: Name with 3 gives
// Name03, with 100 gives Name100. Title 0 is Name00 and so does not collide with the plain Name of
// the whole rip.
CWString Indexed(const char16_t* pszItem, int nIndex)
{
    return CWString(pszItem) + CWString::FormatNew(u"%02d", nIndex);
}

CWString Decimal(int nValue)
{
    return CWString::FormatNew(u"%d", nValue);
}

} // namespace

CDVDRipInfo::CDVDRipInfo()
{
    Reset();
}

int CDVDRipInfo::ReadClipSetting()
{
    CSettingsKey key;
    return key.Open(kDVDClipLengthKey) ? key.ReadInt(kDVDClipLengthSetting, 0) : 0;
}

void CDVDRipInfo::WriteClipSetting(int nSeconds)
{
    CSettingsKey key;
    if (key.Open(kDVDClipLengthKey, kSettingsCreate))
        (void)key.WriteInt(kDVDClipLengthSetting, nSeconds);
}

void CDVDRipInfo::Reset()
{
    Titles.clear();
    RipMode = 0;
    ClipSeconds = ReadClipSetting();
    Name = u"DVD Rip";
}

bool CDVDRipInfo::Load(const CWString& strXml)
{
    Reset();
    CXmlPropertyHolder items;
    if (!items.FromXml(strXml))
        return false;
    RipMode = items.GetValue(u"RipMode", 0);
    if (RipMode != 0 && RipMode != 1)
        RipMode = 0;
    Name = items.Get(u"Name", u"DVD Rip");
    // A text without this entry gives 0, not the stored setting that Reset has just read.
    ClipSeconds = items.GetValue(u"ClipSeconds", 0);
    const int nTitles = items.GetValue(u"NumTitles", 0);
    for (int i = 0; i < nTitles; ++i) {
        CDVDRipTitle title;
        title.Name = items.Get(Indexed(u"Name", i));
        title.Number = items.GetValue(Indexed(u"Number", i), 0);
        title.Duration = items.GetValue(Indexed(u"Duration", i), 0);
        title.SelectedForRip = items.GetValue(Indexed(u"SelectedForRip", i), 0);
        title.SelectedAudioStream = items.GetValue(Indexed(u"SelectedAudioStream", i), 0);
        const CWString strList = items.Get(Indexed(u"AudioStreamList", i));
        int nPos = 0;
        // Each read moves nPos past one token; the loop ends where no further token begins, so an
        // empty list adds no streams.
        while (strList.StartsWithCountedToken(nPos))
            title.AudioStreamList.Add(strList.ReadCountedToken(nPos));
        Titles.push_back(std::move(title));
    }
    return true;
}

CWString CDVDRipInfo::Save() const
{
    CXmlPropertyHolder items;
    items.SetString(u"RipMode", Decimal(RipMode));
    items.SetString(u"ClipSeconds", Decimal(ClipSeconds));
    items.SetString(u"Name", Name);
    items.SetString(u"NumTitles", Decimal(static_cast<int>(Titles.size())));
    for (size_t i = 0; i < Titles.size(); ++i) {
        const CDVDRipTitle& title = Titles[i];
        const int n = static_cast<int>(i);
        items.SetString(Indexed(u"Name", n), title.Name);
        items.SetString(Indexed(u"Number", n), Decimal(title.Number));
        items.SetString(Indexed(u"Duration", n), Decimal(title.Duration));
        items.SetString(Indexed(u"SelectedForRip", n), Decimal(title.SelectedForRip));
        items.SetString(Indexed(u"SelectedAudioStream", n), Decimal(title.SelectedAudioStream));
        CWString strList;
        for (int a = 0; a < title.AudioStreamList.GetSize(); ++a)
            strList.AppendCountedToken(title.AudioStreamList[a].View());
        items.SetString(Indexed(u"AudioStreamList", n), strList);
    }
    // The description is written only when a title is marked, and Load does not read it back.
    const int nSelected = GetSelectedTitle();
    if (nSelected >= 0)
        items.SetString(u"Text", GetTitleText(Titles[static_cast<size_t>(nSelected)], true));
    return items.ToXml();
}

bool CDVDRipInfo::ScanDisc(const CWString& strIfoPath)
{
    const CDVDVmgIfo disc(strIfoPath);
    Reset();
    if (!disc.IsValid())
        return true;
    for (int i = 0; i < disc.GetTitleCount(); ++i) {
        const CDVDTitle& scanned = disc.GetTitle(i);
        CDVDRipTitle title;
        title.Number = i + 1;
        title.Duration = scanned.GetDuration();
        for (int a = 0; a < static_cast<int>(scanned.GetAudioStreams().size()); ++a)
            title.AudioStreamList.Add(scanned.GetAudioStreamText(a));
        Titles.push_back(std::move(title));
    }
    return true;
}

bool CDVDRipInfo::SelectLongestTitle()
{
    if (Titles.empty())
        return false;
    size_t nLongest = 0;
    // The comparison is strict, so the earliest of equal titles wins: 90, 300 and 300 seconds mark
    // the second. The same pass clears every old mark, so exactly one title is marked afterwards.
    for (size_t i = 0; i < Titles.size(); ++i) {
        Titles[i].SelectedForRip = 0;
        if (Titles[i].Duration > Titles[nLongest].Duration)
            nLongest = i;
    }
    Titles[nLongest].SelectedForRip = 1;
    RipMode = 1;
    return true;
}

int CDVDRipInfo::GetSelectedTitle() const
{
    for (size_t i = 0; i < Titles.size(); ++i)
        if (Titles[i].SelectedForRip != 0)
            return static_cast<int>(i);
    return -1;
}

CWString CDVDRipInfo::GetTitleText(const CDVDRipTitle& title, bool bWithAudio) const
{
    const CWString strName = title.Name.IsNotEmpty() ? title.Name : CWString::FormatNew(u"Title %d", title.Number);
    CWString strAudio;
    if (bWithAudio) {
        // The index may come from a stored text, so it is checked against the list: index 2 with
        // two streams, or index 0 with none, gives "(No audio)".
        const bool bValid = title.SelectedAudioStream >= 0 &&
                            title.SelectedAudioStream < title.AudioStreamList.GetSize();
        strAudio = u"(" + (bValid ? title.AudioStreamList[title.SelectedAudioStream] : CWString(u"No audio")) + u")";
    }
    return CWString::FormatNew(u"%s %s %s", strName, strAudio, FormatDuration2(title.Duration));
}
