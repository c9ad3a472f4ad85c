/*
 * Converts a saved view to and from one XML property text, and collects the files that suit a
 * given view as templates. Reading goes from the file's bytes to ReadSavedViewText, which checks
 * each part and hands over a complete view or none; LoadViewTemplates then filters with
 * SavedViewFits. Writing stores the same keys, so reader and writer have to change together. The
 * view scheme takes a detour in both directions, because its load and save work on a file path:
 * its bytes pass through a CPrivateTempFile and are held as Base64 in the XML.
 */
#include "ui/main/editors/SavedViewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ByteBuffer.h"
#include "core/Encoding.h"
#include "core/FileDescriptor.h"
#include "core/PropertyObject.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/xml/PropertyObjectXml.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

constexpr char16_t kRoot[] = u"ZVS";
// Saved views of the same items under this root (".zpx" files) are read too.
constexpr char16_t kOtherRoot[] = u"ZPX";
constexpr char16_t kVersion[] = u"1.1";
// The reader takes the version as a number and the writer as text, so this and kVersion have to be
// changed together.
constexpr double kVersionNumber = 1.1;
constexpr char16_t kViewInfoType[] = u"View Info Type";
constexpr char16_t kMediaTypes[] = u"Media Types";
constexpr char16_t kListSettings[] = u"List Settings";
constexpr char16_t kLibrarySettings[] = u"Library Settings";
constexpr char16_t kViewScheme[] = u"View Scheme";
constexpr char16_t kName[] = u"Name";
constexpr char16_t kDescription[] = u"Description";
constexpr char16_t kPreviewImage[] = u"Preview Image";

// A private file in the temporary folder, removed when it goes; its path is empty when none
// could be made.
class CPrivateTempFile {
public:
    CPrivateTempFile()
    {
        std::string strTemplate = GetTempFolder().ToUtf8();
        if (strTemplate.empty() || strTemplate.back() != '/')
            strTemplate += '/';
        strTemplate += "view_scheme.XXXXXX";
        // mkstemp creates and opens a new file that only this user can access, and replaces the
        // six X characters in the buffer itself; strTemplate therefore holds the real name
        // afterwards.
        const int nFile = ::mkstemp(strTemplate.data());
        // Leaving m_strPath empty both tells the caller of the failure and keeps the destructor
        // from removing anything.
        if (nFile < 0)
            return;
        m_file = CFileDescriptor(nFile);
        m_strPath = strTemplate;
    }
    ~CPrivateTempFile()
    {
        if (!m_strPath.empty())
            ::unlink(m_strPath.c_str());
    }
    // A copy would hold the same path, and the first of the two to go would remove the file under
    // the other.
    CPrivateTempFile(const CPrivateTempFile&) = delete;
    CPrivateTempFile& operator=(const CPrivateTempFile&) = delete;

    const std::string& GetPath() const { return m_strPath; }
    bool Write(const uint8_t* pData, size_t nSize)
    {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. A
        // result of 0 or less is a failure, which also keeps the loop from running forever.
        while (nSize > 0) {
            const ssize_t nWritten = ::write(m_file.Get(), pData, nSize);
            if (nWritten <= 0)
                return false;
            pData += nWritten;
            nSize -= static_cast<size_t>(nWritten);
        }
        return true;
    }

private:
    CFileDescriptor m_file;
    std::string m_strPath;
};

// The extra 3 leaves room for padding. With a cap of 8, a text of 16 characters (12 bytes, above
// 11) is refused at once. One of 12 characters is decoded, as it may hold 8 bytes and a padding
// sign; the exact length check then refuses it if it holds 9.
bool DecodeCapped(const CWString& strBase64, size_t nCap, CByteBuffer& out)
{
    // Four characters give three bytes: a text past the cap is refused before decoding.
    if (static_cast<size_t>(strBase64.GetLength()) / 4 * 3 > nCap + 3)
        return false;
    return static_cast<bool>(out.DecodeBase64(strBase64)) && out.GetLength() <= nCap;
}

CRefPtr<CBrowserScheme> ReadScheme(const CByteBuffer& bytes, HVDB* pLibrary)
{
    // The bytes go out through the descriptor without buffering, so they are already in the file
    // when the stream opens it by path. The file is removed on every way out of the function, as
    // its owner is a local object.
    CPrivateTempFile file;
    if (file.GetPath().empty() || !file.Write(bytes.GetData(), bytes.GetLength()))
        return nullptr;
    auto spScheme = MakeRef<CBrowserScheme>(pLibrary);
    try {
        CMediaFileIOLoad stream;
        stream.Load(CWString::FromUtf8(file.GetPath()));
        spScheme->Load(stream);
    } catch (const CFileException&) {
        return nullptr;
    }
    return spScheme;
}

// Every failure gives an empty text, which ReadSavedViewText takes to mean that the view has no
// scheme.
CWString SchemeText(const CBrowserScheme& scheme)
{
    CPrivateTempFile file;
    if (file.GetPath().empty())
        return CWString();
    try {
        CMediaFileIOSave stream;
        stream.Load(CWString::FromUtf8(file.GetPath()));
        scheme.Save(stream);
        // The file is read back only after Commit has succeeded; before that its content cannot be
        // relied on.
        if (!stream.Commit())
            return CWString();
    } catch (const CFileException&) {
        return CWString();
    }
    std::ifstream in(file.GetPath(), std::ios::binary);
    const std::string strBytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return EncodeBase64(strBytes.data(), strBytes.size());
}

} // namespace

bool SavedViewFits(const CSavedView& view, int nViewKind, uint32_t nMediaTypes)
{
    // The media types are bit masks and one shared bit is enough: a view with 6 fits a wanted 2
    // but not a wanted 1. A view with no bits set fits only when 0 is asked for.
    return view.nViewKind == nViewKind && (nMediaTypes == 0 || (view.nMediaTypes & nMediaTypes) != 0);
}

bool ReadSavedViewText(const CWString& strText, HVDB* pLibrary, CSavedView& view)
{
    // Callers may pass a text that never went through ReadSavedViewFile, so the size is limited
    // here as well, before any parsing.
    if (static_cast<size_t>(strText.GetLength()) > kMaxSavedViewFileBytes)
        return false;
    CPropertyObject items;
    if (strText.IsEmpty() || (LoadPropertyObjectXml(items, strText, kRoot, kVersionNumber) != 1 &&
                              LoadPropertyObjectXml(items, strText, kOtherRoot, kVersionNumber) != 1))
        return false;
    CSavedView read;
    // A file that names no kind fits no view.
    read.nViewKind = items.GetInt(kViewInfoType, -1);
    read.nMediaTypes = static_cast<uint32_t>(items.GetInt(kMediaTypes, 0));
    read.strName = items.GetString(kName, u"Unnamed View");
    read.strDescription = items.GetString(kDescription);
    // The nested settings must themselves be settings texts.
    read.strListSettings = items.GetString(kListSettings);
    // This holder only tests whether the texts parse; what it reads is not used, and the view
    // keeps the texts themselves.
    CXmlPropertyHolder check;
    if (read.strListSettings.IsNotEmpty() && !check.FromXml(read.strListSettings))
        return false;
    // Library settings and scheme are looked at only for library views, so in a file of another
    // kind they are ignored, even if damaged.
    if (read.nViewKind == eViewKindLibrary) {
        read.strLibrarySettings = items.GetString(kLibrarySettings);
        if (read.strLibrarySettings.IsNotEmpty() && !check.FromXml(read.strLibrarySettings))
            return false;
        const CWString strScheme = items.GetString(kViewScheme);
        if (strScheme.IsNotEmpty()) {
            CByteBuffer bytes;
            if (!DecodeCapped(strScheme, kMaxSavedViewSchemeBytes, bytes))
                return false;
            read.spScheme = ReadScheme(bytes, pLibrary);
            if (!read.spScheme)
                return false;
        }
    }
    const CWString strPreview = items.GetString(kPreviewImage);
    if (strPreview.IsNotEmpty()) {
        CByteBuffer bytes;
        if (!DecodeCapped(strPreview, kMaxSavedViewPreviewBytes, bytes))
            return false;
        read.aPreview.assign(bytes.GetData(), bytes.GetData() + bytes.GetLength());
    }
    // Everything was gathered in a local view, so each early return above leaves the caller's view
    // as it was.
    view = std::move(read);
    return true;
}

bool ReadSavedViewFile(const CWString& strPath, HVDB* pLibrary, CSavedView& view)
{
    std::ifstream in(strPath.ToUtf8(), std::ios::binary);
    if (!in)
        return false;
    std::string strBytes;
    char achChunk[65536];
    // The last read is usually short and fails, yet still delivers bytes, hence the gcount test:
    // 70000 bytes arrive as 65536 and then 4464. Checking after each chunk keeps memory within the
    // cap plus one chunk.
    while (in.read(achChunk, sizeof(achChunk)) || in.gcount() > 0) {
        strBytes.append(achChunk, static_cast<size_t>(in.gcount()));
        if (strBytes.size() > kMaxSavedViewFileBytes)
            return false;
    }
    return ReadSavedViewText(CWString::FromUtf8(strBytes), pLibrary, view);
}

CWString WriteSavedViewText(const CSavedView& view)
{
    CPropertyObject items;
    items.SetInt(kViewInfoType, view.nViewKind);
    // The cast keeps all 32 bits. A mask with the top bit set is stored as a negative number, and
    // the reader's cast back gives the same mask.
    items.SetInt(kMediaTypes, static_cast<int>(view.nMediaTypes));
    items.SetString(kName, view.strName);
    items.SetString(kDescription, view.strDescription, true);
    items.SetString(kListSettings, view.strListSettings, true);
    if (view.nViewKind == eViewKindLibrary) {
        items.SetString(kLibrarySettings, view.strLibrarySettings, true);
        if (view.spScheme)
            items.SetString(kViewScheme, SchemeText(*view.spScheme), true);
    }
    if (!view.aPreview.empty())
        items.SetString(kPreviewImage, EncodeBase64(view.aPreview.data(), view.aPreview.size()), true);
    return SavePropertyObjectXml(items, kRoot, kVersion);
}

std::vector<CSavedView> LoadViewTemplates(const std::vector<CWString>& astrFolders, HVDB* pLibrary, int nViewKind,
                                          uint32_t nMediaTypes)
{
    std::vector<CSavedView> aTemplates;
    for (const CWString& strFolder : astrFolders) {
        // With an error code, a folder that is missing or cannot be opened gives an empty loop
        // instead of an exception.
        std::error_code error;
        std::vector<std::filesystem::path> aFiles;
        for (const auto& entry : std::filesystem::directory_iterator(strFolder.ToUtf8(), error)) {
            if (entry.is_regular_file(error) &&
                (entry.path().extension() == ".zvs" || entry.path().extension() == ".zpx"))
                aFiles.push_back(entry.path());
        }
        // A directory is listed in no particular order. Sorting inside each folder gives a stable
        // list and keeps the folders in the order the caller gave.
        std::sort(aFiles.begin(), aFiles.end());
        for (const std::filesystem::path& file : aFiles) {
            // A fresh view for each file, because the previous one may have been moved from. A
            // file that does not read or fit is skipped without ending the search.
            CSavedView view;
            if (ReadSavedViewFile(CWString::FromUtf8(file.string()), pLibrary, view) &&
                SavedViewFits(view, nViewKind, nMediaTypes))
                aTemplates.push_back(std::move(view));
        }
    }
    return aTemplates;
}

std::vector<CWString> ViewTemplateFolders(HVDB* pLibrary)
{
    std::vector<CWString> astrFolders{CombinePath(GetInstallFolder(), u"Data/Saved Views/")};
    // A library without a folder of its own (in memory) has no templates of its own.
    if (pLibrary && pLibrary->GetLibraryFolder().IsNotEmpty())
        astrFolders.push_back(CombinePath(pLibrary->GetLibraryFolder(), u"Saved Views/"));
    return astrFolders;
}
