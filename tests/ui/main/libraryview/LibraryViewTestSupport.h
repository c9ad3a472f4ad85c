#pragma once
// Shared by the library view's tests: the views' fixture with a library of songs (Artist,
// Album, Genre, Year), a scheme below the first scheme, library places shown in the active
// tab, and a 3D engine that the tests switch on.

#include <memory>
#include <vector>

#include "../views/ViewsTestSupport.h"
#include "library/organise/BrowserCategory.h"
#include "ui/main/libraryview/Library3D.h"
#include "ui/main/libraryview/LibraryView.h"
#include "ui/main/libraryview/LibraryViewLayout.h"

namespace libraryview_test {

class CFake3DEngine final : public I3DEngine {
public:
    int IsAvailable(int) override { return 1; }
    VXWnd* CreateWall(CPropertyObject&, const VXWndRef& refParent) override;
    void RefillWall(VXWnd&) override { ++m_nRefills; }
    int m_nRefills = 0;
};

class CLibraryViewTest : public views_test::CViewsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A scheme below the first scheme with field categories; its ID.
    int AddScheme(const char16_t* pszName, const std::vector<const char16_t*>& apszFields, bool bBidirectional = true);
    void AddSong(const char16_t* pszName, const char16_t* pszArtist, const char16_t* pszAlbum);
    // Shows the scheme's place in the active tab; its view (null when none was made).
    CLibraryView* ShowScheme(int nSchemeID);
    // The view's stored mode index.
    void StoreModeIndex(int nSchemeID, const char16_t* pszIndex);
    static void Enable3D(bool bOn);

    std::vector<CBrowserCategory*> MakeFields(const std::vector<const char16_t*>& apszFields);
};

} // namespace libraryview_test
