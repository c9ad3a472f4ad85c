// One frame of a skinned window after a resize: a window of the engine holding 200 items
// (buttons, ten of them in mid-transition, sliders and scrolling info displays) is resized,
// the rectangles of its items are evaluated again from a layout of the new size, and the
// window is painted. Goal: under 8 ms a frame.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/BenchSupport.h"
#include "system/folders/Folders.h"
#include "ui/skins/engine/TessarkEngine.h"
#include "ui/skins/engine/TessarkWnd.h"
#include "ui/skins/layout/Layout.h"
#include "ui/skins/layout/LayoutDefinition.h"

namespace fs = std::filesystem;

namespace {

// The grid's shape is repeated in GridLayout, which gives each row 10% and each cell 5%: 10 rows
// and 20 columns add up to 100% both ways. Changing either constant means changing its percentage
// too.
constexpr int kRows = 10;
constexpr int kColumns = 20;
// Each row holds 12 buttons, 4 sliders and 4 info displays, which makes 120, 40 and 40 over the
// ten rows.
constexpr int kSliderColumn = 12; // columns before it hold buttons
constexpr int kDisplayColumn = 16;

// The name ties a skin entry to its layout item: WriteGridSkin puts it in the XML, GridLayout
// gives it to the cell, and PlaceItems looks up the rectangle by the item's name. Row 3, column 14
// is Cell3_14.
CWString CellName(int nRow, int nColumn)
{
    return CWString::FormatNew(u"Cell%d_%d", nRow, nColumn);
}

// The default skin's pictures under a main.xml with 200 items, one per cell of the grid.
void WriteGridSkin(const fs::path& folder)
{
    const fs::path source = (GetInstallFolder() + u"MiniSkins/Default").ToUtf8();
    for (const auto& entry : fs::directory_iterator(source))
        fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::overwrite_existing);
    static constexpr const char* c_apszEffects[] = {"", "VFill", "HFill", "Scroll", "OpenFill", "OpenScroll", "Rotate"};
    std::string strButtons, strSliders, strDisplays;
    for (int nRow = 0; nRow < kRows; ++nRow) {
        for (int nColumn = 0; nColumn < kColumns; ++nColumn) {
            const std::string strName = CellName(nRow, nColumn).ToUtf8();
            if (nColumn < kSliderColumn) {
                // Twelve button columns share seven effects, so columns 7 to 11 repeat those of
                // columns 0 to 4. The position is just a starting value, since PlaceItems sets the
                // rectangle on every frame.
                strButtons += "<Entry Name=\"" + strName + "\" NumberImages=\"3\" Bitmap=\"Play.png\" " +
                              "TransColor=\"FF00FF\" Position=\"0,0\" FX=\"" + c_apszEffects[nColumn % 7] + "\"/>";
            } else if (nColumn < kDisplayColumn) {
                strSliders += "<Entry Name=\"" + strName + "\" NumberImages=\"2\" Bitmap=\"Volume.png\" " +
                              "Position=\"0,0\"><Thumb Bitmap=\"Thumb.png\"/></Entry>";
            } else {
                strDisplays += "<Entry Name=\"" + strName + "\" Rect=\"0,0,10,10\" Align=\"" +
                               (nColumn % 2 ? "Left,Scroll" : "Rotate") + "\"/>";
            }
        }
    }
    // Written after the copy, so it replaces a main.xml that came with the pictures. The stream is
    // a temporary and closes at the end of this statement, so the file is complete before the skin
    // is loaded.
    std::ofstream(folder / "main.xml")
        << "<ZNS Version=\"1.0\"><Window Name=\"Grid\" Type=\"Main\" Bitmap=\"Player.png\"><Buttons>" << strButtons
        << "</Buttons><Sliders>" << strSliders << "</Sliders><InfoDisplays>" << strDisplays
        << "</InfoDisplays></Window></ZNS>";
}

// Ten rows from the top, twenty cells in each from the left.
CLayoutDefinition GridLayout()
{
    CLayoutDefinition definition;
    for (int nRow = 0; nRow < kRows; ++nRow) {
        const CWString strRow = CWString::FormatNew(u"Row%d", nRow);
        // The row goes in ahead of the cells, which name it in their fifth field.
        definition.m_aItems.push_back(CLayoutItem{strRow, u"Top", u"10%", u"", u"", u""});
        for (int nColumn = 0; nColumn < kColumns; ++nColumn)
            definition.m_aItems.push_back(CLayoutItem{CellName(nRow, nColumn), u"Left", u"5%", u"", strRow, u""});
    }
    return definition;
}

void PlaceItems(CTessarkWnd& wnd, CLayout& layout)
{
    CTessarkWindowItems& items = wnd.GetItems();
    for (int nList : {eTessarkButton, eTessarkSlider, eTessarkInfoDisplay}) {
        for (const auto& spItem : items.GetList(nList)) {
            const VXRect rc = layout.GetItemRect(spItem->m_strName);
            // A display takes the whole cell. Buttons and sliders take the cell's top left corner
            // and keep the size of their own frame, whatever the window's size.
            if (nList == eTessarkInfoDisplay) {
                spItem->m_rect = RECT{rc.left, rc.top, rc.right, rc.bottom};
                continue;
            }
            const SIZE frame = spItem->GetFrameSize();
            spItem->m_rect = RECT{rc.left, rc.top, rc.left + frame.cx, rc.top + frame.cy};
            if (nList == eTessarkSlider)
                static_cast<CTessarkSlider&>(*spItem).SetPosition(0.5);
        }
    }
}

void BM_SkinFrameAfterResize200Items(benchmark::State& state)
{
    CBenchFolder folder("halvora-skin-frame");
    WriteGridSkin(folder.GetPath());
    if (!TessarkLoadSkin(g_TessarkEngine, CWString::FromUtf8(folder.GetPath().string()))) {
        state.SkipWithError("the grid skin did not load");
        return;
    }
    CTessarkWnd& wnd = *g_TessarkEngine.m_pMainWnd;
    CTessarkWindowItems& items = wnd.GetItems();
    for (const auto& spItem : items.GetList(eTessarkInfoDisplay))
        static_cast<CTessarkInfoDisplay&>(*spItem).m_strText = u"A track title far too long for its cell";
    const auto& aButtons = items.GetList(eTessarkButton);
    const CLayoutDefinition definition = GridLayout();
    CLayout layout;
    int nFrame = 0;
    for (auto _ : state) {
        // Frames alternate between 640 x 480 and 600 x 450, beginning with the larger, so from the
        // second frame on each one is a real change of size.
        const int nWidth = nFrame % 2 ? 600 : 640;
        const int nHeight = nFrame % 2 ? 450 : 480;
        ++nFrame;
        ::SetWindowPos(wnd.GetSafeHwnd(), nullptr, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        items.m_background.m_rect = RECT{0, 0, nWidth, nHeight};
        // This has to come before PlaceItems, which reads the rectangles from the layout, and both
        // before the redraw, or the frame would show the items where the previous size put them.
        layout.Calculate(&definition, 0, 0, nWidth, nHeight);
        PlaceItems(wnd, layout);
        for (size_t i = 0; i < 10; ++i) {
            // A step of 7 spreads the ten over the list: with 120 buttons they are 0, 7, 14 and so
            // on up to 63, all different. State and progress are set again on each frame, so that
            // every measured redraw starts from the same point of the transition.
            auto& button = static_cast<CTessarkButton&>(*aButtons[i * 7 % aButtons.size()]);
            button.m_nDisplayState = 4;
            button.m_nTransitionProgress = 50;
        }
        ::RedrawWindow(wnd.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    TessarkUnloadSkin(g_TessarkEngine);
}
BENCHMARK(BM_SkinFrameAfterResize200Items)->Unit(benchmark::kMillisecond);

} // namespace
