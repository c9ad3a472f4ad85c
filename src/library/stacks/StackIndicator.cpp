/*
 * Works out which part a file plays in its stack and shows it as a small icon, a picture overlay,
 * a sort order or a line of text. GetStackRole derives the role from the record's stack fields,
 * and the other queries start from it. Role icons are shared by the whole process and looked up by
 * the constructor, while each indicator loads its overlay pictures on first use. Drawing and hit
 * testing share one rectangle, so a click lands where the overlay is drawn.
 */
#include "library/stacks/StackIndicator.h"

#include <atomic>

#include "core/WStringArray.h"
#include "library/root/HVDB.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/folders/Folders.h"
#include "system/modules/FieldNames.h"
#include "system/modules/IToolsImage.h"
#include "system/tools/Image.h"
#include "system/tools/SmallIcons.h"

namespace {

// Indexed by 3 - role: the collapsed top, the expanded top, the member.
const char16_t* const kRoleIconNames[] = {u"SmallThumbStackTopCollapsed", u"SmallThumbStackTopExpanded",
                                          u"SmallThumbStackMember"};
// In the same slot order as the icon names above; both tables must change together.
const char16_t* const kOverlayNames[] = {u"image:StackOverlay", u"image:StackTopOverlay", u"image:StackMemberOverlay"};
// Pixels of this colour in the overlay files are made transparent.
constexpr COLORREF kTransparentColor = RGB(255, 0, 255);

// Shared by every indicator of the process; -1 until looked up.
std::atomic<int> s_anRoleIcons[] = {-1, -1, -1};

// Turns roles 3, 2 and 1 into slots 0, 1 and 2. Callers check IsStackedRole first, since another
// role would index outside the tables.
int RoleSlot(int nRole)
{
    return kStackRoleCollapsedTop - nRole;
}

bool IsStackedRole(int nRole)
{
    return nRole >= kStackRoleMember && nRole <= kStackRoleCollapsedTop;
}

// Empty parts are dropped, so "12||15|" counts as 2 and an empty list as 0.
int CountStackKeys(const CWString& strStackFiles)
{
    CWStringArray aKeys;
    aKeys.Split(strStackFiles.View(), u"|", false, ESplitEmpty::DropAll);
    return aKeys.GetCount();
}

} // namespace

CStackIndicator::CStackIndicator(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
    // One slot still at -1 is enough to look up all the icons again.
    for (const std::atomic<int>& nIcon : s_anRoleIcons) {
        if (nIcon.load() == -1) {
            LoadRoleIcons();
            break;
        }
    }
}

CStackIndicator::~CStackIndicator() = default;

void CStackIndicator::LoadRoleIcons()
{
    CScopedLock lock(m_csLoad);
    for (int i = 0; i < kOverlayCount; ++i)
        s_anRoleIcons[i].store(GetSmallIconHelper().GetIconIndex(kRoleIconNames[i]));
}

CMediaFile* CStackIndicator::GetRecord(int nKey) const
{
    return m_pDatabase ? m_pDatabase->GetFileMap()->GetFile(nKey) : nullptr;
}

// With "Stack Top" 10, file 12 is a member, and file 10 is a collapsed or expanded top depending
// on its view. Whether the top exists is not checked, so a member of a broken stack still counts
// as a member.
int CStackIndicator::GetStackRole(CMediaFile* pFile)
{
    if (!pFile || pFile->GetSourceKind() != kSourceLibrary)
        return kStackRoleNone;
    const int nTop = CFileStackHelper::ReadStackTop(pFile);
    if (nTop == -1)
        return kStackRoleNone;
    if (nTop != pFile->GetKey())
        return kStackRoleMember;
    return CFileStackHelper::ReadStackView(pFile) != 0 ? kStackRoleCollapsedTop : kStackRoleExpandedTop;
}

int CStackIndicator::GetRoleIcon(int nKey)
{
    const int nRole = GetStackRole(GetRecord(nKey));
    return IsStackedRole(nRole) ? s_anRoleIcons[RoleSlot(nRole)].load() : -1;
}

// Returns false, leaving nResult untouched, when a record is null. Ascending, unstacked files come
// before stacked ones, and within one stack members come before their top. Stacked files of
// different stacks compare as equal.
bool CStackIndicator::CompareStackRoles(CMediaFile* pA, CMediaFile* pB, bool bAscending, int& nResult)
{
    if (!pA || !pB)
        return false;
    const int nRoleA = GetStackRole(pA);
    const int nRoleB = GetStackRole(pB);
    int nOrder = 0;
    if (nRoleA == nRoleB)
        nOrder = 0;
    else if (nRoleA == kStackRoleNone)
        nOrder = -1;
    else if (nRoleB == kStackRoleNone)
        nOrder = 1;
    else if (CFileStackHelper::ReadStackTop(pA) == CFileStackHelper::ReadStackTop(pB))
        nOrder = nRoleA < nRoleB ? -1 : 1;
    nResult = bAscending ? nOrder : -nOrder;
    return true;
}

CVXImage* CStackIndicator::GetOverlayImage(int nRole)
{
    if (!IsStackedRole(nRole))
        return nullptr;
    const int nSlot = RoleSlot(nRole);
    CScopedLock lock(m_csLoad);
    if (!m_abOverlayTried[nSlot]) {
        // Set before loading, so a missing or unreadable picture is tried once and not on every
        // draw. The slot then stays null, and DrawOverlay draws nothing.
        m_abOverlayTried[nSlot] = true;
        const CWString strPath = FindDataFile(kOverlayNames[nSlot]);
        std::unique_ptr<CVXImage> spImage = strPath.IsNotEmpty() ? CreateVXImage() : nullptr;
        if (spImage && spImage->LoadFile(strPath.View()) && spImage->SetTransparentColor(kTransparentColor))
            m_apOverlays[nSlot] = std::move(spImage);
    }
    return m_apOverlays[nSlot].get();
}

CVXImage* CStackIndicator::GetFileOverlay(int nKey)
{
    return GetOverlayImage(GetStackRole(GetRecord(nKey)));
}

// Places the overlay at the top right, a fifth of the picture in each direction and one pixel in
// from the edges. A picture at (10, 20), 150 wide and 100 high, gives left 129, top 21, right 159
// and bottom 41. Below five pixels in width or height the rectangle is empty.
RECT CStackIndicator::GetOverlayRect(const RECT& rcPicture)
{
    const int nWidth = rcPicture.right - rcPicture.left;
    const int nHeight = rcPicture.bottom - rcPicture.top;
    RECT rcOverlay;
    rcOverlay.left = rcPicture.left + (4 * nWidth) / 5 - 1;
    rcOverlay.top = rcPicture.top + 1;
    rcOverlay.right = rcOverlay.left + nWidth / 5;
    rcOverlay.bottom = rcOverlay.top + nHeight / 5;
    return rcOverlay;
}

int CStackIndicator::HitTest(const RECT& rcPicture, int nKey, int nX, int nY) const
{
    const RECT rcOverlay = GetOverlayRect(rcPicture);
    // Right and bottom are exclusive: with edges 129 and 159, x = 158 hits and x = 159 does not.
    const bool bInside = nX >= rcOverlay.left && nX < rcOverlay.right && nY >= rcOverlay.top && nY < rcOverlay.bottom;
    return bInside ? GetStackRole(GetRecord(nKey)) : kStackRoleNone;
}

void CStackIndicator::DrawOverlay(int nKey, CVXImage& target, const RECT& rcPicture)
{
    const CVXImage* pOverlay = GetFileOverlay(nKey);
    if (pOverlay)
        target.DrawImage(*pOverlay, GetOverlayRect(rcPicture), kDrawStretch);
}

CWString CStackIndicator::GetStackDescription(CMediaFile* pFile)
{
    const int nRole = GetStackRole(pFile);
    if (nRole == kStackRoleNone)
        return CWString();
    CMediaFile* pTop = nullptr;
    CWString strMembers;
    if (nRole == kStackRoleMember) {
        pTop = pFile->GetDatabase()->GetFileMap()->GetFile(CFileStackHelper::ReadStackTop(pFile));
        if (pTop)
            strMembers = pTop->GetString(kFieldStackFiles);
    } else {
        strMembers = pFile->GetString(kFieldStackFiles);
    }
    // The list leaves out the top, hence the extra one: "12|15" makes a stack of 3.
    const int nItems = CountStackKeys(strMembers) + 1;
    // This return also protects the last line: a member whose top has no record has a null pTop,
    // but then strMembers is empty and nItems is 1.
    if (nItems == 1)
        return u"Stack member of a broken stack.\n";
    if (nRole == kStackRoleCollapsedTop)
        return CWString::FormatNew(u"This is a stack of %d items.\n", nItems);
    if (nRole == kStackRoleExpandedTop)
        return CWString::FormatNew(u"This is the top file of a %d item stack.\n", nItems);
    return CWString::FormatNew(u"Stack member.  (Stack Top: %s.  %d items in stack)\n",
                               pTop->GetString(kFieldName).GetString(), nItems);
}
