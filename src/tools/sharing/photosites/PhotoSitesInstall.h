#pragma once
// Start-up: the photo sites become send-to destinations.

void InstallPhotoSiteSharing();
