#include "devices/engine/HHVideoConversion.h"

namespace {

constexpr char kWindowsMedia[] =
    "video/x-ms-asf,parsed=true:video/x-wmv,wmvversion=2:audio/x-wma,wmaversion=2:video/x-raw,width=320,height=240,framerate=15/1";

constexpr SHHVideoConversion kWmv{u"wmv", kWindowsMedia};
constexpr SHHVideoConversion k3gp{
    u"3gp", "video/quicktime,variant=3gpp:video/x-h263,variant=itu:audio/mpeg,mpegversion=4:video/x-raw,width=176,"
            "height=144,framerate=15/1"};
constexpr SHHVideoConversion kFlv{
    u"flv", "video/x-flv:video/x-flash-video,flvversion=1:audio/mpeg,mpegversion=1,layer=3:video/x-raw,framerate=25/1"};
constexpr SHHVideoConversion kAvi{
    u"avi", "video/x-msvideo:video/mpeg,mpegversion=4,systemstream=false:audio/mpeg,mpegversion=1,layer=3:video/x-raw,"
            "framerate=25/1"};
constexpr SHHVideoConversion kMp4{
    u"mp4",
    "video/quicktime,variant=iso:video/x-h263,variant=itu:audio/mpeg,mpegversion=4:video/x-raw,width=352,height=288,"
    "framerate=25/1"};

} // namespace

const SHHVideoConversion* FindHHVideoConversion(int nMode)
{
    switch (nMode) {
    case 0:
        return nullptr;
    case 1:
    case 3:
        return &kWmv;
    case 2:
        return &k3gp;
    case 7:
        return &kFlv;
    case 8:
    case 10:
        return &kAvi;
    default:
        return &kMp4;
    }
}
