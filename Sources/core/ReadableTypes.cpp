/*
 * Builds sets of class IDs, from a list or by adding to a copy of another set, and supplies one
 * shared set for plain values.
 */
#include "core/ReadableTypes.h"

#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/String.h"

namespace orvel {

ReadableTypes::ReadableTypes(std::initializer_list<ObjectTypeID> types)
    : m_types(types)
{
}

ReadableTypes::ReadableTypes(const ReadableTypes& base, std::initializer_list<ObjectTypeID> more)
    : m_types(base.m_types)
{
    m_types.insert(more);
}

const ReadableTypes& ReadableTypes::values()
{
    // Built on the first call, once even when several threads call together.
    static const ReadableTypes types { String::classTypeAsID(), Integer::classTypeAsID(), Double::classTypeAsID(),
        Data::classTypeAsID(), List::classTypeAsID(), Dictionary::classTypeAsID() };
    return types;
}

} // namespace orvel
