#pragma once
// After the column stores of a library have loaded: each store that met damage is noted for
// the user with the number of records whose values may be lost. A record whose file name is
// built from a lost value (Name, Artist, Album, Genre, Track #) keeps its stored name and is
// marked (CDamagedRecords), so that it reads "/music/Band/<damaged Album>/05 Song.mp3" until
// the value is back; a record whose own file name was lost reads "<damaged Filename of file
// 57>", marked too; every other record that lacks a value the store may have lost is noted
// (CDamagedRecords), so that later loads report the loss until it is undone or accepted. The
// damaged store files themselves were kept aside as they loaded.
// Thread: the loading thread, under the database lock.

class HVDB;

void NoteDamagedStores(HVDB& database);
