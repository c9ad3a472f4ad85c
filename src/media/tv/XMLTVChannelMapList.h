#pragma once
// CXMLTVChannelMapList: the channel list of the Load Program Guide wizard's channel page, a
// report list with the columns "Channel" and "XMLTV": the library's TV channels by name, each
// with the name the XMLTV data gives its "TV XMLTV ID" (the identifier itself when the data
// does not hold it). Choosing another identifier for a channel sets its field at once: the
// import maps programmes to channels through it.
// Thread: the UI thread.

#include <map>

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/base/WinTypes.h"

class CXMLTVChannelMapList {
public:
    static constexpr int c_nColumnWidth = 200;

    // Takes the page's report list and gives it its two columns.
    void Attach(HWND hList);
    // The channels, shown with the names of the XMLTV data's identifiers (identifier -> name).
    void Fill(const std::map<CWString, CWString>& channelMap);
    int GetCount() const { return m_channels.GetCount(); }
    // -1 when no row is selected.
    int GetSelectedRow() const;
    // Empty outside the rows.
    CWString GetChannelId(int nRow) const;
    void SetChannelId(int nRow, const CWString& strId);

private:
    void ShowXMLTVCell(int nRow);

    HWND m_hList = nullptr;
    CMediaInfoArray m_channels;
    std::map<CWString, CWString> m_channelMap;
};
