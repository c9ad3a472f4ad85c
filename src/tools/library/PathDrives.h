#pragma once
// The kind of drive a file path lies on, for the library check's rule that files on drives
// which come and go are kept while their folder cannot be reached. On Linux the drive is the
// mount that holds the path: a network or FUSE file system is remote, a disc file system or
// an optical device optical, a block device the kernel marks removable removable. A path
// under a mount point folder (/media, /run/media, /mnt) that nothing is mounted on now lies
// on the root file system only by accident: it is absent, not fixed.
// Thread: any; an installed provider is for tests and start-up only.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/WString.h"

enum class EPathDrive { Fixed, Removable, Remote, Optical, Absent };

using PathDriveProvider = std::function<EPathDrive(const CWString& strPath)>;

struct SMountEntry;

// The drive of an absolute path among these mounts (/proc/self/mountinfo's); the devices'
// removable marks are remembered in *pmapRemovable when given (by device).
EPathDrive PathDriveFromMounts(const std::string& strPath, const std::vector<SMountEntry>& aMounts,
                               std::map<std::string, bool>* pmapRemovable = nullptr);
// The drive of an absolute path, through the installed provider when there is one.
EPathDrive GetPathDriveKind(const CWString& strPath);
// Replaces the provider (an empty function restores the system's); returns the previous one.
PathDriveProvider InstallPathDriveProvider(PathDriveProvider fnProvider);
