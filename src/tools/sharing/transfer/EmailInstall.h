#pragma once
// Start-up: Send To > Email / Web > "Mail Recipient..." e-mails the files.

void InstallEmailSharing();
