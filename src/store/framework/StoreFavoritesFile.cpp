// "Favorites.xml": a root "VXStoreFavorites" of version "1.0" with one "Item" per favorite
// (Name, Type, TrackId, Data, TimeStamp). Data is the link's "VXSVT" text with its HTML
// entities escaped, then escaped again by the XML writer; TimeStamp is whole seconds since 1970
// UTC. Written as UTF-8, so names in any script come back as they went.

#include <algorithm>

#include "core/ByteBuffer.h"
#include "core/NumberText.h"
#include "core/TextCleanup.h"
#include "store/framework/Store.h"
#include "store/framework/StoreFavorites.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr char16_t kFileHead[] = u"<VXStoreFavorites version=\"1.0\">";
constexpr char16_t kFileTail[] = u"</VXStoreFavorites>";
constexpr int kMaxBackups = 100;

CWString ChildText(const CXmlElementView& item, std::string_view svName)
{
    const CXmlElementView child = item.FirstChild(svName);
    return child ? child.GetData() : CWString();
}

// A file this version cannot read is copied aside under the first free backup name, so the
// next save cannot lose it; a file kept so already is not copied again at the next start.
void BackUpUnreadable(const CWString& strPath)
{
    CByteBuffer file;
    (void)file.LoadFromFileOrUrl(strPath);
    for (int i = 0; i < kMaxBackups; ++i) {
        const CWString strBackup = i == 0 ? strPath + u".bak"
                                          : CWString::FormatNew(u"%s.%d.bak", strPath.GetString(), i);
        if (FileExists(strBackup)) {
            CByteBuffer backup;
            if (backup.LoadFromFileOrUrl(strBackup) && backup.GetLength() == file.GetLength() &&
                std::equal(backup.GetData(), backup.GetData() + backup.GetLength(), file.GetData()))
                return;
            continue;
        }
        const BOOL bCopied = CopyFileW(strPath, strBackup, TRUE);
        LogLine(eLogStore, u"VXStoreFavorites::Load", u"Unreadable favorites kept as %s%s", strBackup.GetString(),
                bCopied ? u"" : u" (failed)");
        return;
    }
}

} // namespace

CWString VXStoreFavorites::GetFilePath() const
{
    CWString strFolder;
    if (m_pStore)
        m_pStore->GetStoreFolder(strFolder, true);
    return strFolder.IsEmpty() ? CWString() : strFolder + kFavoritesFileName;
}

int VXStoreFavorites::Load()
{
    m_aFavorites.clear();
    const CWString strPath = GetFilePath();
    if (strPath.IsEmpty() || !FileExists(strPath))
        return 1;
    CWString strText;
    CXmlDocument document;
    const bool bRead = LoadTextFromFileOrUrl(strPath, strText) && document.Parse(strText);
    const CXmlElementView root = bRead ? document.GetRootView() : CXmlElementView();
    if (!root || !root.NameIs("VXStoreFavorites") || root.GetAttribute("version") != u"1.0") {
        BackUpUnreadable(strPath);
        return 1;
    }
    for (CXmlElementView item = root.FirstChild("Item"); item; item = item.NextSibling("Item")) {
        const CWString strName = ChildText(item, "Name");
        CWString strData = ChildText(item, "Data");
        if (strName.IsEmpty() || strData.IsEmpty())
            continue;
        DecodeHtmlEntities(strData);
        auto spFavorite = std::make_unique<VXStoreFavorite>(ParseLeadingInt(ChildText(item, "Type").View()));
        spFavorite->link.Load(strData);
        spFavorite->name = strName;
        spFavorite->trackId = ChildText(item, "TrackId");
        const CWString strTime = ChildText(item, "TimeStamp");
        if (strTime.IsEmpty()) {
            spFavorite->timeStamp = GetLocalTimeAsDate();
        } else {
            CDateTime time(static_cast<double>(TextToInt64(strTime)) / 86400.0 + CDateTime::kUnixEpochDays);
            time.UtcToLocal();
            spFavorite->timeStamp = time;
        }
        m_aFavorites.push_back(std::move(spFavorite));
    }
    Tidy();
    return 1;
}

int VXStoreFavorites::Save()
{
    const CWString strPath = GetFilePath();
    if (strPath.IsEmpty())
        return 0;
    CWString strText = kFileHead;
    for (const auto& spFavorite : m_aFavorites) {
        CWString strData;
        spFavorite->link.Save(strData);
        EscapeHtmlEntities(strData);
        CXmlDocument item;
        (void)item.AddElement(CWString(), u"Item");
        (void)item.EnterElement();
        (void)item.AddElement(spFavorite->name, u"Name");
        (void)item.AddElementInt(u"Type", spFavorite->type);
        (void)item.AddElement(spFavorite->trackId, u"TrackId");
        (void)item.AddElement(strData, u"Data");
        (void)item.AddElement(CWString::FormatNew(u"%lld", static_cast<long long>(spFavorite->timeStamp.ToUnixTime())),
                              u"TimeStamp");
        strText += item.GetText();
    }
    strText += kFileTail;
    return SaveTextFile(strText, strPath, eTextFileUtf8) ? 1 : 0;
}
