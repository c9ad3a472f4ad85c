#pragma once
// What libcdio opens for an optical drive: the device itself, or the BIN/CUE image that stands
// as the drive (the program's test hook HALVORA_CD_IMAGE installs one).
// Thread: any; setting an image is for start-up and test set-up.

#include "core/WString.h"

// The cue sheet libcdio reads for the device; an empty cue path removes the image.
void SetCdImageForDevice(const CWString& strDevice, const CWString& strCuePath);
// The cue sheet standing as the device, else the device.
CWString GetCdReadSource(const CWString& strDevice);
// Whether the source is a cue sheet (read through libcdio's BIN/CUE driver).
bool IsCueSheetSource(const CWString& strSource);
