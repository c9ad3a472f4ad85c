#pragma once
// After the column stores of a library have loaded: each store that met damage is noted for
// the user with the number of records whose values may be lost, and a file name that was
// built from a lost value (Name, Artist, Album, Genre, Track #) is stored as text that says
// so ("/music/Band/<damaged Album>/05 Song.mp3") instead of reading with that part left out;
// a record whose own file name was lost reads "<damaged Filename of file 57>". The damaged
// store files themselves were kept aside as they loaded.
// Thread: the loading thread, under the database lock.

class HVDB;

void NoteDamagedStores(HVDB& database);
