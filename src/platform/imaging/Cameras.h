#pragma once
// The cameras this machine reaches over USB or a serial port (libgphoto2), as opposed to those
// mounted as drives: a seam so that the acquisition never needs hardware. A camera's file
// arrives in bands (offset, bytes) after its announced size; the reader checks each band.
// Thread: a session on one thread at a time; the list may be asked on any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"

struct SCameraInfo {
    CWString strModel;
    CWString strPort; // "usb:001,005", "serial:/dev/ttyS0"
};

struct SCameraFile {
    CWString strFolder; // on the camera, "/store_00010001/DCIM/100CANON"
    CWString strName;
    uint64_t nSize = 0; // as the camera announces it
};

// Takes a band of a file's data at its offset; false stops the read.
using CameraBandSink = std::function<bool(uint64_t nOffset, const uint8_t* pData, size_t nSize)>;

class ICameraSession {
public:
    virtual ~ICameraSession() = default;
    // Every file on the camera, its folders walked; false when the camera failed.
    virtual bool ListFiles(std::vector<SCameraFile>& aFiles) = 0;
    // The file's data in bands; false when the camera failed or the sink stopped.
    virtual bool ReadFile(const SCameraFile& file, const CameraBandSink& fnSink) = 0;
    virtual bool DeleteFile(const SCameraFile& file) = 0;
};

class ICameras {
public:
    virtual ~ICameras() = default;
    virtual std::vector<SCameraInfo> ListCameras() = 0;
    // Null when the camera cannot be opened.
    virtual std::unique_ptr<ICameraSession> Open(const SCameraInfo& camera) = 0;
};

// The installed cameras, else libgphoto2's.
ICameras& GetCameras();
// Tests: replaces the cameras (null restores libgphoto2's); returns the previous installed ones.
ICameras* InstallCameras(ICameras* pCameras);
