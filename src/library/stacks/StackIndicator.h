#pragma once
// CStackIndicator: what a file view shows of file stacks for one library: the role of a file
// (member, top of an expanded or of a collapsed stack), its small icon, the overlay in the
// corner of its thumbnail, the tooltip line, and the stack column's sort order.
// The overlay images load on first use; the icon indexes are looked up once per process.
// Thread: any; the critical section guards the first loading of images and icon indexes, and
// records are read through the locking accessors.

#include <memory>

#include "core/ScopedLock.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "platform/base/WinTypes.h"
#include "system/Forward.h"

// Roles of a file.
inline constexpr int kStackRoleNone = 0;
inline constexpr int kStackRoleMember = 1;
inline constexpr int kStackRoleExpandedTop = 2;
inline constexpr int kStackRoleCollapsedTop = 3;

class CStackIndicator {
public:
    explicit CStackIndicator(HVDB* pDatabase);
    ~CStackIndicator();
    CStackIndicator(const CStackIndicator&) = delete;
    CStackIndicator& operator=(const CStackIndicator&) = delete;

    // Looks up the small icons of the three roles.
    void LoadRoleIcons();
    static int GetStackRole(CMediaFile* pFile);
    // The small icon of the file's role; -1 for none.
    int GetRoleIcon(int nKey);
    // False (nResult untouched) when a record is missing. Files outside stacks come first,
    // members before their top; files of different stacks compare equal.
    static bool CompareStackRoles(CMediaFile* pA, CMediaFile* pB, bool bAscending, int& nResult);
    // The overlay picture of a role (null for role 0 or a picture that cannot be loaded).
    CVXImage* GetOverlayImage(int nRole);
    // The overlay picture of the file's role.
    CVXImage* GetFileOverlay(int nKey);
    // The corner of the picture the overlay takes: a fifth of its size, one pixel in.
    static RECT GetOverlayRect(const RECT& rcPicture);
    // The role of the file when the point lies in the overlay, else 0.
    int HitTest(const RECT& rcPicture, int nKey, int nX, int nY) const;
    // Draws the overlay of the file's role onto the target picture.
    void DrawOverlay(int nKey, CVXImage& target, const RECT& rcPicture);
    // The tooltip line; empty for a file outside stacks.
    static CWString GetStackDescription(CMediaFile* pFile);

private:
    CMediaFile* GetRecord(int nKey) const;

    // Roles 3, 2 and 1, in that order.
    static constexpr int kOverlayCount = 3;
    std::unique_ptr<CVXImage> m_apOverlays[kOverlayCount];
    bool m_abOverlayTried[kOverlayCount] = {};
    CCriticalSection m_csLoad;
    HVDB* m_pDatabase;
};
