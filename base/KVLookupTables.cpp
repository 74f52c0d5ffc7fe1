#include "KVDatabaseAccess.h"
#include "KVLogging.h"

void KV::DatabaseAccess::load_all_lookup_tables()
{
    KV_LOG_INFO << "loading the lookup tables";
}
