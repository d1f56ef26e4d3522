#include "metadata/MBMetadataDatabase.h"

#include <atomic>

namespace orvel {

namespace {

std::atomic<MBMetadataDatabase*> theMainDatabase { nullptr };

} // namespace

MBMetadataDatabase* MBMetadataDatabase::mainDatabase() { return theMainDatabase.load(); }

void MBMetadataDatabase::cleanup() { delete theMainDatabase.exchange(nullptr); }

void MBMetadataDatabase::setMainDatabase(MBMetadataDatabase* database)
{
    MBMetadataDatabase* previous = theMainDatabase.exchange(database);
    if (previous != database)
        delete previous;
}

} // namespace orvel
