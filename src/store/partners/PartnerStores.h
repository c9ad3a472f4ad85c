#pragma once
// RegisterPartnerMusicStores(): the store manager can make the music service's store under the
// partner's name ("Orlenta Halvora") and "Merivo".

void RegisterPartnerMusicStores();
