#include "platform/volumes/DVDCopyright.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

EDVDProtection ReadDVDProtection(const CWString& strDevice)
{
    if (!strDevice.StartsWith(u"/dev/", ECase::Sensitive))
        return EDVDProtection::Unknown;
    // O_NONBLOCK lets the open succeed without a disc; the ioctl then decides.
    const int nDrive = ::open(strDevice.ToUtf8().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (nDrive < 0)
        return EDVDProtection::Unknown;
    dvd_struct request = {};
    request.type = DVD_STRUCT_COPYRIGHT;
    request.copyright.layer_num = 0;
    const bool bRead = ::ioctl(nDrive, DVD_READ_STRUCT, &request) == 0;
    ::close(nDrive);
    if (!bRead)
        return EDVDProtection::Unknown;
    return request.copyright.cpst != 0 ? EDVDProtection::Protected : EDVDProtection::None;
}
