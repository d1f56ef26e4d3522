/*
 * Looks after the fields a catalogue's user defines and answers field lists and names by joining
 * them with the built-in fields and those of the shared metadata store. A user field lives in an
 * ordered list of IDs and a map from ID to name, which registration updates together under the
 * data lock. Layouts coming from another catalogue are matched by field name, since the same ID
 * can name a different user field there.
 */
#include "catalog/MediaBrowserLibrary.h"

#include "catalog/MediaBrowserLibraryChangeListener.h"
#include "core/Dictionary.h"
#include "core/NumberText.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataDefaultFields.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/Language.h"

namespace orvel {

namespace {

// The order in which the built-in fields head a field list.
constexpr int builtinListOrder[] = {
    StaticMetadata_Name,
    StaticMetadata_Type,
    StaticMetadata_Codec,
    StaticMetadata_FPS,
    StaticMetadata_FilePath,
    StaticMetadata_Width,
    StaticMetadata_Height,
    StaticMetadata_CreationDate,
    StaticMetadata_ModificationDate,
    StaticMetadata_Rate,
    StaticMetadata_FileSize,
    StaticMetadata_SurfaceSize,
    StaticMetadata_Duration,
    StaticMetadata_Volume,
};

// The built-in name of a group 1 field in the current language; empty outside the table.
String builtinFieldName(int id)
{
    for (const DefaultMetadataField& field : defaultFileInfoFields())
        if (field.id == id)
            return tableText(field.textSlot);
    return String();
}

// Relies on the built-in IDs forming one unbroken range with Name lowest and FPS highest.
bool isBuiltinField(int id) { return id >= StaticMetadata_Name && id <= StaticMetadata_FPS; }

String decimalKey(int id) { return String(formatInteger(id).c_str()); }

} // namespace

void MediaBrowserLibrary::raiseUserFieldCounterTo(int usedID)
{
    // The low 24 bits hold the field's number, the bits above them its group.
    int number = usedID & 0xFFFFFF;
    int counter = m_nextUserFieldID.load();
    // A failed exchange reloads the counter, so the test runs again and a higher value set by
    // another thread is never lowered: number 12 raises a counter of 9 but leaves one of 15.
    while (counter < number && !m_nextUserFieldID.compare_exchange_weak(counter, number)) { }
}

bool MediaBrowserLibrary::registerUserMetadataField(String name, bool checkName, bool inform)
{
    lock(true);
    if (checkName) {
        for (int id : m_userFieldIDs) {
            auto named = m_userFieldNames.find(id);
            // An ID without a name counts as having an empty one.
            const String& existing = named != m_userFieldNames.end() ? named->second : String();
            if (existing == name) {
                unlock(true);
                return false;
            }
        }
    }
    // Without the name check, two fields may end up sharing a name under different IDs.
    int id = takeUserFieldID();
    m_userFieldIDs.push_back(id);
    m_userFieldNames[id] = name;
    unlock(true);
    if (inform)
        informUserMetadataFieldsChanged();
    // Needed for the uninformed case, where nothing else here marks the catalogue as changed.
    setDirty();
    return true;
}

String MediaBrowserLibrary::metadataFieldIDtoString(int id)
{
    if (isBuiltinField(id))
        return builtinFieldName(id);
    if (metadataGroupOf(id) == MetadataGroup_User) {
        lock(false);
        auto named = m_userFieldNames.find(id);
        String name = named != m_userFieldNames.end() ? named->second : String();
        unlock(false);
        return name;
    }
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    return store ? store->metadataFieldToString(id) : String();
}

void MediaBrowserLibrary::getMetadataFields(std::vector<int>& ids, bool withBuiltins)
{
    lock(false);
    ids = m_userFieldIDs;
    if (MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase())
        store->grabMetadataID(ids, true);
    unlock(false);
    // Put in front, so the built-ins lead whatever was collected before.
    if (withBuiltins)
        ids.insert(ids.begin(), std::begin(builtinListOrder), std::end(builtinListOrder));
}

void MediaBrowserLibrary::getMetadataMetadataIDtoStringFields(std::map<int, String>& names, bool withBuiltins)
{
    lock(false);
    names = m_userFieldNames;
    if (MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase())
        store->grabMetadataIDToFieldString(names, true);
    unlock(false);
    if (withBuiltins)
        for (int id : builtinListOrder)
            names[id] = builtinFieldName(id);
}

Dictionary* MediaBrowserLibrary::generateMetadataIDtoStringDict()
{
    auto* descriptor = new Dictionary;
    // This reference passes to the caller, who has to release it.
    descriptor->retain();
    lock(false);
    for (auto& [id, name] : m_userFieldNames)
        descriptor->setObject(decimalKey(id), new String(name));
    unlock(false);
    std::map<int, String> storeFields;
    if (MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase())
        store->grabMetadataIDToFieldString(storeFields, false);
    for (auto& [id, name] : storeFields)
        descriptor->setObject(decimalKey(id), new String(name));
    return descriptor;
}

void MediaBrowserLibrary::informUserMetadataFieldsChanged()
{
    // No file is listed: the flag alone says that the set of fields changed.
    std::vector<int> noFiles;
    tellListeners([&noFiles](MediaBrowserLibraryChangeListener& listener) {
        listener.notifyMBMetadataChanged(noFiles, true);
    });
    setDirty();
}

// The same ID wins alone if it bears the name here too; otherwise every field of that name is
// returned, in ascending ID order, or none. Coming from field 7 "Client", a catalogue where 7 is
// "Scene" and 9 and 12 are "Client" gives 9 and 12.
std::vector<int> MediaBrowserLibrary::userFieldIDsNamed(const String& name, int id)
{
    auto same = m_userFieldNames.find(id);
    if (same != m_userFieldNames.end() && same->second == name)
        return { id };
    std::vector<int> ids;
    for (auto& [fieldID, fieldName] : m_userFieldNames)
        if (fieldName == name)
            ids.push_back(fieldID);
    return ids;
}

void MediaBrowserLibrary::remapLayoutUserMetadataComingFrom(CustomMetadataLayout& layout, MediaBrowserLibrary* source)
{
    std::vector<int> remapped;
    for (int id : layout.metadata) {
        if (metadataGroupOf(id) != MetadataGroup_User) {
            remapped.push_back(id);
            continue;
        }
        // Without a source the name behind the ID is unknown, so the user field is dropped.
        if (!source)
            continue;
        auto named = source->m_userFieldNames.find(id);
        if (named == source->m_userFieldNames.end())
            continue;
        // One column may become several or vanish; the others keep their order.
        for (int targetID : userFieldIDsNamed(named->second, id))
            remapped.push_back(targetID);
    }
    layout.metadata.swap(remapped);
}

} // namespace orvel
