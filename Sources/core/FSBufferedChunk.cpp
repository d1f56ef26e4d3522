/*
 * Marks the buffer as changed before each write or resize goes on to Data, even one that then
 * alters nothing.
 */
#include "core/FSBufferedChunk.h"

namespace orvel {

FSBufferedChunk::~FSBufferedChunk() = default;

long long FSBufferedChunk::write(const void* bytes, long long count)
{
    changed = true;
    return Data::write(bytes, count);
}

void FSBufferedChunk::setSize(long long size)
{
    changed = true;
    Data::setSize(size);
}

} // namespace orvel
