// Writes the stock tree of the full-screen interface's library views, "browser (divanta).zrd",
// with the library's own view-scheme writer: the library's standard media-type schemes, each
// with the views the interface offers beside one another (Album, Artist, Genre for audio, and
// the Showroom, whose songs the interface shows as a 3D wall of their albums).
//
// Usage: MakeDivantaViews <output file>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "system/modules/FieldNames.h"

namespace {

struct SStockView {
    const char16_t* m_pszName;
    std::initializer_list<const char16_t*> m_fields; // empty: the files themselves
    bool m_bLocation = false;
};

void AddView(CBrowserDB& database, int nParentID, const SStockView& view)
{
    HVDB* pLibrary = database.GetDatabase();
    auto spScheme = MakeRef<CBrowserScheme>(pLibrary);
    spScheme->SetName(view.m_pszName);
    if (view.m_bLocation)
        spScheme->GetCategories().Add(
            new CBrowserCategory(pLibrary, BROWSER_CATEGORY_LOCATION, CWString(), CWString(), false, 3));
    for (const char16_t* pszField : view.m_fields)
        spScheme->GetCategories().Add(
            new CBrowserCategory(pLibrary, BROWSER_CATEGORY_FIELD, pszField, CWString(), false, 3));
    CPropertyObject& properties = spScheme->GetProperties();
    properties.SetInt(kSchemeShowInDivanta, 1);
    properties.SetInt(kSchemeHonorParentSearch, 1);
    properties.SetInt(kSchemeHidden, 0);
    (void)database.AddScheme(nParentID, spScheme);
}

int WriteStockViews(const std::filesystem::path& output, const CWString& strWork);

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeDivantaViews <output file>\n");
        return 2;
    }
    const std::filesystem::path output(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(output.parent_path(), error);
    // A library of its own in a folder of its own (also as the home): its fields give the
    // categories their sorting by name.
    std::string strWork = (std::filesystem::temp_directory_path() / "halvora-stock-views-XXXXXX").string();
    if (!mkdtemp(strWork.data())) {
        std::fprintf(stderr, "MakeDivantaViews: no temporary folder\n");
        return 1;
    }
    setenv("HALVORA_HOME", strWork.c_str(), 1);
    const int nResult = WriteStockViews(output, CWString::FromUtf8(strWork + "/"));
    std::filesystem::remove_all(strWork, error);
    return nResult;
}

namespace {

int WriteStockViews(const std::filesystem::path& output, const CWString& strWork)
{
    HVDB library(u"Stock Views", strWork);
    if (!library.Load()) {
        std::fprintf(stderr, "MakeDivantaViews: the work library did not load\n");
        return 1;
    }
    CBrowserDB database(&library);
    database.SeedRandom(1);
    const int nAudio = database.GetMediaTypeSchemeID(true, MEDIA_TYPE_SCHEME_AUDIO);
    const int nImages = database.GetMediaTypeSchemeID(true, MEDIA_TYPE_SCHEME_IMAGES);
    const int nVideo = database.GetMediaTypeSchemeID(true, MEDIA_TYPE_SCHEME_VIDEO);
    for (const SStockView& view :
         {SStockView{u"Album", {kFieldAlbum}}, SStockView{u"Artist", {kFieldArtist, kFieldAlbum}},
          SStockView{u"Genre", {kFieldGenre, kFieldAlbum}}, SStockView{u"Showroom", {}}})
        AddView(database, nAudio, view);
    for (const SStockView& view : {SStockView{u"Folder", {}, true}, SStockView{u"Keywords", {kFieldKeywords}}})
        AddView(database, nImages, view);
    for (const SStockView& view : {SStockView{u"Name", {}}, SStockView{u"Genre", {kFieldGenre}}})
        AddView(database, nVideo, view);
    // The stock views version of the interface's view tree.
    database.GetFirstScheme()->GetProperties().SetInt(u"Divanta: (1:1)(19:Stock Views Version)", 1);
    if (!database.SaveFile(CWString::FromUtf8(output.string()))) {
        std::fprintf(stderr, "MakeDivantaViews: cannot write %s\n", output.string().c_str());
        return 1;
    }
    return 0;
}

} // namespace
