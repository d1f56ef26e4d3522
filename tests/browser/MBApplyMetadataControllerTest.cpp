#include "browser/BatchJobRecorder.h"
#include "browser/PaneTestSupport.h"
#include "browser/panes/MBApplyMetadataController.h"
#include "browser/panes/MBFieldEdit.h"
#include "browser/panes/MBMetadataMenu.h"
#include "browser/panes/MBPaneHost.h"
#include "browser/panes/MBSelectionEdit.h"
#include "browser/panes/MBTempMetadataFieldDesc.h"
#include "browser/panes/MBWebMapLocation.h"
#include "catalog/CatalogTestSupport.h"
#include "core/Broadcaster.h"
#include "core/List.h"
#include "core/Message.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "core/UndoManager.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "metadata/EditsJournal.h"
#include "metadata/HeldBackStore.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MBMetadataDatabaseStream.h"
#include "metadata/MetadataFieldID.h"
#include "platform/TemporaryFolder.h"
#include "render/Palette.h"
#include "ui/BoxView.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/PopupButton.h"
#include "ui/ScrollView.h"
#include "thesaurus/MBThesaurus.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

using namespace orvel;

namespace {

constexpr int headline = StaticMetadata_IPTCHeadline;
constexpr int psHeadline = StaticMetadata_PSHEADLINE;
constexpr int exifOrientation = StaticMetadata_EXIFOrientation;

std::string text(const String& s);

class Host : public MBPaneHost {
public:
    explicit Host(MBPreviewController* grid)
        : grid(grid)
    {
    }
    MBPreviewController* previewController() override { return grid; }
    void smartFoldersNeedUpdate(bool) override { ++smartRebuilds; }
    int integerPreference(const String& key, int defaultValue) override
    {
        auto found = preferences.find(text(key));
        return found == preferences.end() ? defaultValue : found->second;
    }
    void setIntegerPreference(const String& key, int value) override { preferences[text(key)] = value; }

    MBPreviewController* grid;
    int smartRebuilds { 0 };
    std::map<std::string, int> preferences;
};

std::string text(const String& s) { return s.asCString(); }

MBMetadata* recordWith(std::map<int, const char*> values)
{
    auto* record = new MBMetadata;
    for (auto& [id, value] : values)
        record->fields[id] = MBMetadata::stringToKey(String(value));
    return record;
}

// Three images in the root: a (headline Sea), b (headline Dune), c (no headline); the catalogue
// has one personal field, "Mood".
class MetadataPaneTest : public testing::Test {
protected:
    void SetUp() override
    {
        MediaServer::cleanup();
        MBMetadataDatabase::initWithPath(String(storeFolder.c_str()));
        const std::pair<int, const char*> storeFields[]
            = { { headline, "Headline" }, { psHeadline, "Headline" }, { exifOrientation, "TIFF:Orientation" } };
        for (auto [id, name] : storeFields)
            MBMetadataDatabase::mainDatabase()->registerMetadataField(id, String(name));
        catalogue = newCatalogue("Fixture");
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        catalogue->registerUserMetadataField(String("Mood"), true, false);
        mood = catalogue->userFieldIDs().front();
        addGroup(catalogue, catalogue->rootGroup(), "All", { "/m/a.jpg", "/m/b.jpg", "/m/c.jpg" });
        const char* headlines[] = { "Sea", "Dune", nullptr };
        int i = 0;
        for (const char* path : { "/m/a.jpg", "/m/b.jpg", "/m/c.jpg" }) {
            MediaBrowserFile* item = itemOf(catalogue, path);
            item->mediaType = MediaTypeImage;
            std::map<int, const char*> values;
            if (headlines[i])
                values[headline] = headlines[i];
            MBMetadata* record = recordWith(values);
            item->setMetadata(record);
            items.push_back(item);
            ++i;
        }
        sources.level = catalogue->rootGroup();
        sources.rows = { 0 };
        panes.grid.calibrate(false, false);
    }
    void TearDown() override
    {
        deletePane();
        MediaBrowserLibrary::setCurrentLibrary(nullptr);
        catalogue->terminate();
        catalogue->release();
        MBMetadataDatabase::cleanup();
        std::filesystem::remove_all(storeFolder);
    }

    // The fields outlive the pane, their handler, until their window goes: their typing steps in
    // the program's undo history must not reach them meanwhile.
    void deletePane()
    {
        if (pane)
            for (auto& [id, field] : pane->fieldTextFields)
                field->clearUndoGroup();
        delete pane;
        pane = nullptr;
    }
    void makePane()
    {
        pane = new MBApplyMetadataController(panes.zone, &host);
        pane->setChoice(MBMetadataMenu::metadataAll);
        pane->updateFieldsVisibilty();
    }
    void select(std::set<int> rows)
    {
        panes.grid.listView()->setMultiSelection(rows);
        pane->updateFieldSelectionChanged();
    }
    TextField* field(int id) { return pane->fieldTextFields.at(id); }
    std::string shownText(int id) { return text(field(id)->text()); }
    // As a keystroke reports it.
    void type(int id, const char* typed) { field(id)->setStringValue(String(typed), 0, true); }
    std::string headlineOf(MediaBrowserFile* item)
    {
        auto found = item->metadata()->fields.find(headline);
        return found == item->metadata()->fields.end() ? "<none>" : text(MBMetadata::keyToString(found->second));
    }

    // A folder of its own: another run of these tests may be writing its store at the same time.
    TemporaryFolder storeParent;
    std::string storeFolder { storeParent / "MetadataPaneStore" };
    MediaBrowserLibrary* catalogue { nullptr };
    int mood { 0 };
    std::vector<MediaBrowserFile*> items;
    PaneFolderSources sources;
    PaneWindow panes { &sources };
    Host host { &panes.grid };
    MBApplyMetadataController* pane { nullptr };
    BatchJobRecorder jobs;
};

TEST(MetadataPaneValues, JoinedValuesAndTheirCut)
{
    String longA(std::string(200, 'a').c_str()), longB(std::string(200, 'b').c_str()), longC(std::string(3, 'c').c_str());
    using Set = std::set<String, StringLess>;
    bool cut = true;
    EXPECT_EQ(text(MBApplyMetadataController::joinedValues(Set { String("Sea") }, &cut)), "Sea");
    EXPECT_FALSE(cut);
    EXPECT_EQ(text(MBApplyMetadataController::joinedValues(Set { String("Sea"), String("Dune") })),
        "Dune; Sea <Multiple Values>");
    // The empty value comes first and shows as nothing.
    EXPECT_EQ(text(MBApplyMetadataController::joinedValues(Set { String(), String("H.264") })),
        "H.264 <Multiple Values>");
    // Two values are never cut, however long; the third past 256 units is.
    EXPECT_EQ(MBApplyMetadataController::joinedValues(Set { longA, longB }, &cut).length(), 402 + 18);
    EXPECT_FALSE(cut);
    String three = MBApplyMetadataController::joinedValues(Set { longA, longB, longC }, &cut);
    EXPECT_TRUE(cut);
    EXPECT_TRUE(three.endsWith(String("ccc; ... <Multiple Values>")));
}

TEST_F(MetadataPaneTest, ValuesOfOneOrManyFilesAndTwinsTypedTogether)
{
    makePane();
    select({ 0 });
    EXPECT_EQ(shownText(headline), "Sea");
    EXPECT_EQ(shownText(StaticMetadata_Type), "Image");
    select({ 0, 1, 2 });
    EXPECT_EQ(shownText(headline), "Dune; Sea <Multiple Values>");
    // c has no headline: the files differ, though only a holds one.
    select({ 0, 2 });
    EXPECT_EQ(shownText(headline), "Sea <Multiple Values>");
    EXPECT_EQ(shownText(StaticMetadata_Type), "Image");
    select({ 2 });
    EXPECT_EQ(shownText(headline), "");
    EXPECT_FALSE(pane->saveButton->isVisible());

    type(headline, "Storm");
    EXPECT_EQ(shownText(psHeadline), "Storm");
    EXPECT_EQ(pane->pendingEdits.size(), 2u);
    EXPECT_TRUE(pane->saveButton->isVisible());
    EXPECT_FALSE(pane->markAllEditedButton->isVisible());
    {
        ReadLockHold hold(pane->fieldCaptions.at(psHeadline)->captionLock());
        EXPECT_EQ(pane->fieldCaptions.at(psHeadline)->colorRef, &UISelectColor);
    }
    // A pending edit wins over the files' values, also in the fields made anew for the layout.
    select({ 0 });
    EXPECT_EQ(shownText(headline), "Storm");
    pane->refreshFieldChange();
    EXPECT_EQ(shownText(headline), "Storm");
    EXPECT_EQ(shownText(psHeadline), "Storm");

    // Cancel puts the files' values back.
    ControlMessage cancel(ControlValueChanged, pane->cancelButton);
    pane->handle(&cancel);
    EXPECT_TRUE(pane->pendingEdits.empty());
    EXPECT_EQ(shownText(headline), "Sea");
}

TEST_F(MetadataPaneTest, SavingWritesRecordsPersonalFieldsAndStartsTheWriter)
{
    makePane();
    select({ 0, 1 });
    type(headline, "Storm");
    ControlMessage save(ControlValueChanged, pane->saveButton);
    pane->handle(&save);
    EXPECT_EQ(headlineOf(items[0]), "Storm");
    EXPECT_EQ(headlineOf(items[1]), "Storm");
    EXPECT_EQ(headlineOf(items[2]), "<none>");
    EXPECT_EQ(jobs.metadataWrites(), std::vector<int> { 2 });
    EXPECT_EQ(host.smartRebuilds, 1);
    EXPECT_FALSE(pane->saveButton->isVisible());
    // The edited field and its twin are marked for the file; a field only listed stays as the
    // file has it (an empty value would remove it). Personal fields all get an entry.
    for (MediaBrowserFile* item : { items[0], items[1] }) {
        EXPECT_EQ(item->metadata()->unwrittenFields, (std::set<int> { headline, psHeadline }));
        EXPECT_EQ(item->metadata()->fields.count(exifOrientation), 0u);
        MBMetadata* stored = MBMetadataDatabase::mainDatabase()->metadataForURL(item->urlID());
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored, item->metadata());
        stored->release();
    }
    EXPECT_TRUE(items[2]->metadata()->unwrittenFields.empty());
    EXPECT_EQ(items[0]->userMetadata.count(mood), 1u);

    // Only a personal field: the items change, no file is written. Enter saves.
    jobs.started.clear();
    select({ 2 });
    type(mood, "Calm");
    Message enter(TextField::returnMessageID, nullptr);
    pane->handle(&enter);
    EXPECT_EQ(text(MBMetadata::keyToString(items[2]->userMetadata.at(mood))), "Calm");
    EXPECT_TRUE(jobs.metadataWrites().empty());
}

TEST_F(MetadataPaneTest, SavingKeepsTheFieldsNotEditedAsTheyWere)
{
    constexpr int city = StaticMetadata_IPTCCity;
    MBMetadataDatabase::mainDatabase()->registerMetadataField(city, String("City"));
    MBMetadata* record = items[0]->metadata();
    record->fields[city] = MBMetadata::stringToKey("Oslo");
    // A rating given before and not written yet stays to be written.
    record->setEdited(StaticMetadata_IPTCXapRating, MBMetadata::stringToKey("4"));
    makePane();
    select({ 0 });
    type(headline, "Storm");
    ControlMessage save(ControlValueChanged, pane->saveButton);
    pane->handle(&save);
    MBMetadata* saved = items[0]->metadata();
    EXPECT_NE(saved, record);
    EXPECT_EQ(text(MBMetadata::keyToString(saved->fields.at(city))), "Oslo");
    EXPECT_EQ(text(MBMetadata::keyToString(saved->fields.at(StaticMetadata_IPTCXapRating))), "4");
    EXPECT_EQ(saved->unwrittenFields, (std::set<int> { headline, psHeadline, StaticMetadata_IPTCXapRating }));
    EXPECT_EQ(saved->fields.size(), 4u);
    // The record handed to the writer is the one stored.
    EXPECT_EQ(jobs.metadataWrites(), std::vector<int> { 1 });
}

TEST_F(MetadataPaneTest, AMarkedFieldWithACutTextIsNotWritten)
{
    std::string longText(120, 'x');
    const char* values[] = { "alpha", "beta", "gamma" };
    for (int i = 0; i < 3; ++i)
        items[i]->metadata()->fields[headline] = MBMetadata::stringToKey(String((longText + values[i]).c_str()));
    makePane();
    select({ 0, 1, 2 });
    ASSERT_TRUE(field(headline)->text().endsWith(String("; ... <Multiple Values>")));
    // Marking keeps the shown, cut text: saving must not put it into the files.
    Button* mark = pane->markButtons.at(headline);
    ControlMessage marked(ControlValueChanged, mark);
    pane->handle(&marked);
    EXPECT_EQ(pane->pendingEdits.count(headline), 1u);
    ControlMessage save(ControlValueChanged, pane->saveButton);
    pane->handle(&save);
    EXPECT_EQ(headlineOf(items[0]), longText + "alpha");
    EXPECT_EQ(headlineOf(items[2]), longText + "gamma");
    // Nor does its twin, which was handed the same cut text: nothing goes to the files.
    EXPECT_EQ(items[0]->metadata()->fields.count(psHeadline), 0u);
    EXPECT_TRUE(jobs.metadataWrites().empty());

    // Typed into, the field is written.
    select({ 0, 1, 2 });
    type(headline, "Short");
    pane->handle(&save);
    EXPECT_EQ(headlineOf(items[1]), "Short");
}

TEST_F(MetadataPaneTest, ChoiceAndWidthDecideTheRowsShown)
{
    makePane();
    select({ 0 });
    auto visible = [&](int id) { return field(id)->isVisible(); };
    // "All": every row but the empty EXIF ones.
    EXPECT_TRUE(visible(headline) && visible(mood) && visible(StaticMetadata_Name));
    EXPECT_FALSE(visible(exifOrientation));
    EXPECT_TRUE(pane->groupCaptions.at(MetadataGroup_FileInfo)->isVisible());
    pane->setChoice(MBMetadataMenu::metadataUser);
    pane->updateFieldsVisibilty();
    EXPECT_TRUE(visible(mood));
    EXPECT_FALSE(visible(headline));
    EXPECT_TRUE(pane->editFieldsButton->isVisible());
    EXPECT_EQ(text(pane->markButtons.at(headline)->stringID()), "I");
    EXPECT_FALSE(pane->groupCaptions.at(MetadataGroup_FileInfo)->isVisible());

    // A layout shows its fields in its order, without headings.
    catalogue->customLayouts().push_back(CustomMetadataLayout(String("Mine"), { psHeadline, StaticMetadata_Name }));
    pane->rebuildMetadataPopup(false);
    pane->setChoice(MBMetadataMenu::layoutChoiceBase);
    pane->updateFieldsVisibilty();
    EXPECT_TRUE(visible(psHeadline) && visible(StaticMetadata_Name));
    EXPECT_FALSE(visible(mood));
    EXPECT_LT(field(psHeadline)->frame().top, field(StaticMetadata_Name)->frame().top);

    // Narrow panes show no mark buttons; the bottom bar goes below 70 pixels.
    pane->setChoice(MBMetadataMenu::metadataAll);
    pane->updateFieldsVisibilty();
    panes.zone->setFrame({ 0, 0, 150, 60 });
    EXPECT_FALSE(pane->markButtons.at(headline)->isVisible());
    EXPECT_FALSE(pane->bottomBar->isVisible());
    panes.zone->setFrame({ 0, 0, 400, 500 });
    EXPECT_TRUE(pane->markButtons.at(headline)->isVisible());
    EXPECT_TRUE(pane->bottomBar->isVisible());
    EXPECT_EQ(pane->metadataPopup->frame().left, 273);
}

// Chosen with the mouse, as the open pop-up's rows are clicked.
void chooseAt(PopupButton* popup, const std::string& title)
{
    std::vector<MenuItem> items = popup->items();
    for (size_t index = 0; index < items.size(); ++index) {
        if (text(items[index].titles[0]) == title) {
            popup->menuSelected(int(index));
            return;
        }
    }
    ADD_FAILURE() << "no item " << title;
}

// The title the pop-up's face shows: its item whose id is the value.
std::string faceOf(PopupButton* popup)
{
    for (const MenuItem& item : popup->items())
        if (item.menuID == int(popup->doubleValue(0)) && !item.isSeparator())
            return text(item.titles[0]);
    return "";
}

TEST_F(MetadataPaneTest, TheChoiceIsKeptInThePreferences)
{
    pane = new MBApplyMetadataController(panes.zone, &host);
    // A fresh home shows every field, under a labelled pop-up.
    EXPECT_EQ(pane->choice(), MBMetadataMenu::metadataAll);
    EXPECT_EQ(faceOf(pane->metadataPopup), "All");
    chooseAt(pane->metadataPopup, "Photoshop");
    EXPECT_EQ(pane->choice(), 8);
    EXPECT_EQ(faceOf(pane->metadataPopup), "Photoshop");
    pane->writePreferences();
    EXPECT_EQ(host.preferences.at("MBMetadataPopUp"), 8);
    deletePane();
    pane = new MBApplyMetadataController(panes.zone, &host);
    EXPECT_EQ(pane->choice(), 8);
    EXPECT_EQ(faceOf(pane->metadataPopup), "Photoshop");
    // A separator chosen changes nothing.
    std::vector<MenuItem> items = pane->metadataPopup->items();
    for (size_t index = 0; index < items.size(); ++index)
        if (items[index].isSeparator())
            pane->metadataPopup->menuSelected(int(index));
    EXPECT_EQ(pane->choice(), 8);
}

// Each item of the pop-up, chosen with the mouse, shows its own group's rows and only them.
TEST_F(MetadataPaneTest, EachBuiltInChoiceShowsItsOwnFields)
{
    constexpr int dicom = StaticMetadata_DICOMPatientName;
    constexpr int dublinCore = StaticMetadata_DCTITLE;
    constexpr int gps = 0x07000002;
    for (auto [id, name] : { std::pair { dicom, "Patient Name" }, { dublinCore, "Title" }, { gps, "GPS:Latitude" } })
        MBMetadataDatabase::mainDatabase()->registerMetadataField(id, String(name));
    items[0]->metadata()->fields[exifOrientation] = MBMetadata::stringToKey(String("1"));
    items[0]->metadata()->fields[gps] = MBMetadata::stringToKey(String("48.8"));
    pane = new MBApplyMetadataController(panes.zone, &host);
    select({ 0 });
    const std::vector<int> rows = { mood, StaticMetadata_Name, headline, dicom, dublinCore, psHeadline, exifOrientation, gps };
    struct Case {
        const char* title;
        std::vector<int> shown;
        bool editFields;
        bool locate;
    } cases[] = {
        { "User Metadata", { mood }, true, false },
        { "File Info", { StaticMetadata_Name }, false, false },
        { "IPTC", { headline }, false, false },
        { "EXIF", { exifOrientation }, false, false },
        { "DICOM", { dicom }, false, false },
        { "Dublin Core", { dublinCore }, false, false },
        { "Photoshop", { psHeadline }, false, false },
        { "GPS", { gps }, false, true },
        { "All", rows, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        chooseAt(pane->metadataPopup, c.title);
        EXPECT_EQ(faceOf(pane->metadataPopup), c.title);
        for (int id : rows) {
            bool expected = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
            EXPECT_EQ(field(id)->isVisible(), expected) << std::hex << id;
        }
        EXPECT_EQ(pane->editFieldsButton->isVisible(), c.editFields);
        EXPECT_EQ(pane->locateButton->isVisible(), c.locate);
    }
}

TEST_F(MetadataPaneTest, MenusOfBothPanes)
{
    auto titles = [](const std::vector<MenuItem>& menu) {
        std::string out;
        for (const MenuItem& item : menu)
            out += std::to_string(item.menuID) + (item.isSeparator() ? "" : ":" + text(item.titles[0])) + " ";
        return out;
    };
    EXPECT_EQ(titles(MBMetadataMenu::items(MBMetadataMenu::MetadataPane, nullptr)),
        "2:User Metadata 3:File Info 4:IPTC 5:EXIF 6:DICOM 7:Dublin Core 8:Photoshop 10:GPS 0 9:All ");
    catalogue->customLayouts() = { CustomMetadataLayout(String("A"), { }), CustomMetadataLayout(String("B"), { }) };
    EXPECT_EQ(titles(MBMetadataMenu::items(MBMetadataMenu::SearchPane, catalogue)),
        "2:User Metadata 10:Keywords 1:File Info 3:IPTC 4:EXIF 5:DICOM 6:Dublin Core 7:Photoshop 9:GPS 0 1000:A "
        "1001:B 0 8:All ");
}

TEST_F(MetadataPaneTest, WithoutACurrentCatalogueThePaneIsEmpty)
{
    MediaBrowserLibrary::setCurrentLibrary(nullptr);
    makePane();
    EXPECT_TRUE(pane->metadataFields.empty());
    select({ 0 });
    ControlMessage save(ControlValueChanged, pane->saveButton);
    pane->handle(&save);
    EXPECT_TRUE(jobs.metadataWrites().empty());
}

} // namespace

namespace {

MBMetadata* gpsRecord(const char* latRef, const char* lat, const char* lonRef, const char* lon)
{
    std::map<int, const char*> values;
    if (latRef)
        values[MBWebMapLocation::latitudeRefID] = latRef;
    if (lat)
        values[MBWebMapLocation::latitudeID] = lat;
    if (lonRef)
        values[MBWebMapLocation::longitudeRefID] = lonRef;
    if (lon)
        values[MBWebMapLocation::longitudeID] = lon;
    return recordWith(values);
}

TEST(WebMapLocation, AddressesOnlyForSoundPositions)
{
    // A German desktop must not make the numbers "48,8583".
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.utf8");
    const std::string fixed = "&spn=0.5,0.05&t=h&om=1&hl=";
    struct Case {
        const char *latRef, *lat, *lonRef, *lon;
        orvel_Language language;
        std::string address;
    } cases[] = {
        { "N", "48.85833", "E", "2.2945", orvel_German, "https://map.test/?q=48.8583N,2.2945E" + fixed + "de" },
        { nullptr, "48.8583", nullptr, "2.2945", orvel_Spanish, "https://map.test/?q=48.8583,2.2945" + fixed + "en" },
        { " S ", "-33.5", "W", "-70.25", orvel_French, "https://map.test/?q=-33.5000S,-70.2500W" + fixed + "fr" },
        // A reference that is not the letter is left out; degrees:minutes read as the degrees.
        { "N&x=1", "48:51:29.88", "East", "2", orvel_English, "https://map.test/?q=48.0000,2.0000" + fixed + "en" },
        { "N", "91", "E", "2", orvel_English, "" },
        { "N", "nan", "E", "2", orvel_English, "" },
        { "N", "inf", "E", "2", orvel_English, "" },
        { "N", "48", "E", "180.5", orvel_English, "" },
        { "N", "48", "E", nullptr, orvel_English, "" },
        { "N", nullptr, "E", "2", orvel_English, "" },
    };
    for (const Case& c : cases) {
        MBMetadata* record = gpsRecord(c.latRef, c.lat, c.lonRef, c.lon);
        record->retain();
        EXPECT_EQ(text(MBWebMapLocation::addressFor(record, c.language, String("https://map.test/?q="))), c.address)
            << (c.lat ? c.lat : "-");
        record->release();
    }
    MBMetadata* sound = gpsRecord("N", "1", "E", "2");
    sound->retain();
    for (const char* service : { "file:///etc/passwd?q=", "javascript:alert(1)//", "ftp://map.test/?q=" })
        EXPECT_TRUE(MBWebMapLocation::addressFor(sound, orvel_English, String(service)).isEmpty()) << service;
    EXPECT_FALSE(MBWebMapLocation::addressFor(sound, orvel_English, String("HTTP://map.test/?q=")).isEmpty());
    // The service is the user's preference, kept in a home of the test's own; one that is no
    // web address opens nothing.
    TemporaryFolder home;
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    const char* oldData = getenv("XDG_DATA_HOME");
    std::string oldDataHome = oldData ? oldData : "";
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    Preferences::init();
    EXPECT_EQ(text(MBWebMapLocation::queryAddress()), "https://maps.google.com/?q=");
    Preferences::setStringValue(String(MBWebMapLocation::queryAddressPreference), String("https://osm.test/?q="));
    EXPECT_EQ(text(MBWebMapLocation::addressFor(sound, orvel_English)), "https://osm.test/?q=1.0000N,2.0000E&spn=0.5,0.05&t=h&om=1&hl=en");
    Preferences::setStringValue(String(MBWebMapLocation::queryAddressPreference), String("file:///etc/passwd?q="));
    EXPECT_TRUE(MBWebMapLocation::addressFor(sound, orvel_English).isEmpty());
    Preferences::cleanup();
    setenv("HOME", oldHome.c_str(), 1);
    if (oldData)
        setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    sound->release();
    if (german)
        std::setlocale(LC_NUMERIC, "C");
}

TEST_F(MetadataPaneTest, LocateOpensTheFirstSelectedPositionOnce)
{
    std::vector<std::string> opened;
    auto desktop = MBApplyMetadataController::webMapOpener;
    MBApplyMetadataController::webMapOpener = [&](const String& address) { opened.push_back(text(address)); };
    items[0]->setMetadata(gpsRecord("N", "10", nullptr, nullptr));
    items[1]->setMetadata(gpsRecord("N", "48.8583", "E", "2.2945"));
    items[2]->setMetadata(gpsRecord("S", "1", "W", "1"));
    makePane();
    panes.grid.listView()->setMultiSelection({ 0, 1, 2 });
    ControlMessage locate(ControlValueChanged, pane->locateButton);
    pane->handle(&locate);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened.front().find("48.8583N,2.2945E"), std::string::npos);
    MBApplyMetadataController::webMapOpener = desktop;
}

} // namespace

namespace {

std::vector<std::string> descsOf(MBApplyMetadataController* pane)
{
    std::vector<std::string> out;
    for (int i = 0; i < pane->nObjects(pane->fieldListView); ++i) {
        Object* item = pane->object(pane->fieldListView, i);
        auto* desc = static_cast<MBTempMetadataFieldDesc*>(item);
        out.push_back(text(desc->name) + "#" + std::to_string(desc->metadataID));
        item->release();
    }
    return out;
}

TEST_F(MetadataPaneTest, PersonalFieldsAreAddedRenamedAndApplied)
{
    makePane();
    select({ 0 });
    ControlMessage edit(ControlValueChanged, pane->editFieldsButton);
    pane->handle(&edit);
    EXPECT_TRUE(pane->editFieldMode);
    EXPECT_TRUE(pane->addFieldButton->isVisible());
    EXPECT_FALSE(pane->fieldsScrollView->isVisible());
    EXPECT_EQ(descsOf(pane), std::vector<std::string> { "Mood#" + std::to_string(mood) });
    // Typed edits wait: no save button in this mode.
    type(headline, "Later");
    EXPECT_FALSE(pane->saveButton->isVisible());

    ControlMessage add(ControlValueChanged, pane->addFieldButton);
    pane->handle(&add);
    ASSERT_EQ(descsOf(pane).size(), 2u);
    Object* added = pane->object(pane->fieldListView, 1);
    int addedID = static_cast<MBTempMetadataFieldDesc*>(added)->metadataID;
    EXPECT_GT(addedID, mood);
    pane->renameObject(pane->fieldListView, added, String("Client"));
    added->release();
    ControlMessage apply(ControlValueChanged, pane->applyFieldChangesButton);
    pane->handle(&apply);
    EXPECT_FALSE(pane->editFieldMode);
    EXPECT_EQ(catalogue->userFieldIDs(), (std::vector<int> { mood, addedID }));
    EXPECT_EQ(text(catalogue->userFieldNames().at(addedID)), "Client");
    EXPECT_EQ(pane->fieldTextFields.count(addedID), 1u);
    // The edit typed before is still pending.
    EXPECT_TRUE(pane->saveButton->isVisible());
}

TEST_F(MetadataPaneTest, PastedFieldsKeepTheirIdsOnlyWhereTheyAreFree)
{
    makePane();
    pane->enterEditFieldMode();
    pane->fieldListView->setMultiSelection({ 0 });
    pane->objectsCopySelection(pane->fieldListView);
    EXPECT_TRUE(pane->canPasteCurrentClipboard(pane->fieldListView));
    pane->exitEditFieldMode();

    // Another catalogue, whose counter is below the copied id and which once had a field of
    // another name under the id the copy of its own field will take.
    MediaBrowserLibrary* other = newCatalogue("Other");
    other->setLoadState(LibraryLoaded);
    MediaBrowserLibrary::setCurrentLibrary(other);
    int before = other->nextUserFieldID();
    ASSERT_LT(before, mood);
    pane->refreshFieldChange();
    pane->enterEditFieldMode();
    pane->objectsPaste(pane->fieldListView);
    EXPECT_EQ(descsOf(pane), std::vector<std::string> { "Mood#" + std::to_string(mood) });
    EXPECT_GE(other->nextUserFieldID(), mood);
    // Pasted again, the field takes a fresh id.
    pane->objectsPaste(pane->fieldListView);
    std::vector<std::string> twice = descsOf(pane);
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_NE(twice[1], twice[0]);
    pane->applyFieldChanges();
    other->registerUserMetadataField(String("Fresh"), true, false);
    std::set<int> ids(other->userFieldIDs().begin(), other->userFieldIDs().end());
    EXPECT_EQ(ids.size(), 3u);
    pane->exitEditFieldMode();

    // An id the catalogue used for a field of another name, removed since, is not reused.
    other->userFieldIDs().clear();
    other->userFieldNames()[mood] = String("Removed");
    pane->enterEditFieldMode();
    pane->objectsPaste(pane->fieldListView);
    std::vector<std::string> fresh = descsOf(pane);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_NE(fresh[0], "Mood#" + std::to_string(mood));
    pane->exitEditFieldMode();
    MediaBrowserLibrary::setCurrentLibrary(catalogue);
    other->terminate();
    other->release();
}

// The store's and the previews' announcements refill the rows on their threads while the
// user types: the edits and the cut texts stay whole.
TEST_F(MetadataPaneTest, TypingWhileAnotherThreadRefillsTheRows)
{
    // Values long enough to be cut, so that the refills change the cut texts too.
    constexpr int city = StaticMetadata_IPTCCity;
    MBMetadataDatabase::mainDatabase()->registerMetadataField(city, String("City"));
    for (int i = 0; i < 3; ++i) {
        for (int id : { city, headline })
            items[size_t(i)]->metadata()->fields[id] = MBMetadata::stringToKey(String((std::string(120, 'c') + char('0' + i)).c_str()));
    }
    makePane();
    select({ 0, 1, 2 });
    ASSERT_TRUE(field(city)->text().endsWith(String("; ... <Multiple Values>")));
    std::atomic<bool> typing { true };
    std::thread announcements([&] {
        while (typing)
            pane->updateFieldSelectionChanged();
    });
    // Cancelled, marked while it shows a cut text (handing the cut text to its twin), typed into.
    std::string typed;
    ControlMessage cancel(ControlValueChanged, pane->cancelButton);
    ControlMessage mark(ControlValueChanged, pane->markButtons.at(headline));
    for (int key = 0; key < 300; ++key) {
        pane->handle(&cancel);
        pane->handle(&mark);
        typed += char('a' + key % 26);
        type(headline, typed.c_str());
    }
    typing = false;
    announcements.join();
    {
        ReadLockHold hold(pane->fieldViewsLock);
        EXPECT_EQ(text(pane->pendingEdits.at(headline)), typed);
        EXPECT_EQ(text(pane->pendingEdits.at(psHeadline)), typed);
    }
    pane->updateFieldSelectionChanged();
    EXPECT_EQ(shownText(headline), typed);
    EXPECT_EQ(shownText(psHeadline), typed);
}

// The pane's fields change while the user types into one of them: a file read late brings new
// fields, which add rows and leave the others as they are; a field renamed builds the rows anew.
// Either way the keys that follow go on into the same row, and Save writes all that was typed.
TEST_F(MetadataPaneTest, TheRowTypedIntoKeepsTheKeyboardWhenTheFieldsChange)
{
    constexpr int city = StaticMetadata_IPTCCity;
    MBMetadataDatabase::mainDatabase()->registerMetadataField(city, String("City"));
    const std::string typed = "G\xc3\xb6teborg";
    makePane();
    ControlMessage save(ControlValueChanged, pane->saveButton);
    int renames = 0;
    auto addField = [&] { catalogue->registerUserMetadataField(String(("Weather" + std::to_string(renames++)).c_str()), true, false); };
    auto renameField = [&] { catalogue->userFieldNames()[mood] = String(("Feeling" + std::to_string(renames++)).c_str()); };
    const struct {
        const char* name;
        std::function<void()> changeFields;
        bool rowsStay;
        size_t typedBefore;
        // The keys typed before went into the field as it was replaced: they report from it.
        bool reportedFromTheOldField;
    } cases[] = {
        { "a field added once the field took the keyboard", addField, true, 0, false },
        { "a field added between two keys", addField, true, 3, false },
        { "a field renamed once the field took the keyboard", renameField, false, 0, false },
        { "a field renamed between two keys", renameField, false, 3, false },
        { "a field renamed while a key went in", renameField, false, 3, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* cities[] = { "Oslo", "Bergen", "Lund" };
        for (int i = 0; i < 3; ++i) {
            MBMetadata* record = items[size_t(i)]->metadata()->duplicate();
            record->fields[city] = MBMetadata::stringToKey(String(cities[i]));
            items[size_t(i)]->setMetadata(record);
        }
        select({ 0, 1, 2 });
        ASSERT_TRUE(field(city)->showsStandIn());
        panes.window->setFirstResponder(field(city));
        TextField* old = field(city);
        old->retain();
        if (c.typedBefore && !c.reportedFromTheOldField)
            old->insertKeyAtSel(String(typed.substr(0, c.typedBefore).c_str()));
        c.changeFields();
        pane->refreshFieldChange();
        if (c.typedBefore && c.reportedFromTheOldField)
            old->insertKeyAtSel(String(typed.substr(0, c.typedBefore).c_str()));
        EXPECT_EQ(field(city) == old, c.rowsStay);
        old->release();
        auto* keyboard = dynamic_cast<TextField*>(panes.window->firstResponder());
        ASSERT_EQ(keyboard, field(city));
        keyboard->insertKeyAtSel(String(typed.substr(c.typedBefore).c_str()));
        EXPECT_EQ(shownText(city), typed);
        panes.window->setFirstResponder(nullptr);
        pane->handle(&save);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(text(MBMetadata::keyToString(items[size_t(i)]->metadata()->fields.at(city))), typed) << i;
    }
}

} // namespace

namespace {

std::string joined(const std::vector<String>& words) { return text(MBSelectionEdit::joinedKeywords(words)); }
std::vector<String> words(const char* keywordText) { return MBSelectionEdit::keywordWords(String(keywordText)); }

} // namespace

// An edit of a field is an operation on each file's own value: a mark keeps it, a whole
// value replaces it, a change of a keyword row's words adds and removes only those words.
TEST(FieldEdit, EachFileTakesTheEditOnItsOwnValue)
{
    EXPECT_EQ(joined(words(" mountain;lake; mountain;;sea ")), "mountain;lake;sea") << "each word once, trimmed";
    struct Case {
        const char* own; // null: the file holds no value
        const char* shown;
        const char* edited;
        const char* merged; // null: the file keeps its own as it is
    } cases[] = {
        { "mountain;lake", "mountain;lake;sea", "mountain;lake;sea;river", "mountain;lake;river" },
        { "mountain; sea", "mountain;lake;sea", "mountain;lake", "mountain" },
        { "", "mountain;lake;sea", "mountain;lake;sea", nullptr }, // a word shown is not given to all
        { nullptr, "mountain;lake;sea", "mountain;river", "river" },
        { "Zoo;apple", "Zoo;apple", "apple", "apple" },
        { "cat", "", "dog", "cat;dog" }, // a word the pane did not show stays
        { "cat; dog", "cat;dog", "dog;cat", nullptr }, // the same words, the text untouched
        { "cat", "cat;dog", "", "" }, // every word shown taken away
    };
    for (const Case& c : cases) {
        String own(c.own ? c.own : "");
        String merged;
        bool changes = MBFieldEdit::words(words(c.shown), words(c.edited)).appliedTo(c.own ? &own : nullptr, merged);
        EXPECT_EQ(changes, c.merged != nullptr) << c.own << " / " << c.edited;
        if (c.merged) {
            EXPECT_EQ(text(merged), c.merged) << c.own << " / " << c.edited;
        }
    }
    String value;
    String own("Oslo");
    EXPECT_FALSE(MBFieldEdit::marked().appliedTo(&own, value));
    EXPECT_FALSE(MBFieldEdit::marked().appliedTo(nullptr, value));
    ASSERT_TRUE(MBFieldEdit::whole(String()).appliedTo(&own, value));
    EXPECT_EQ(text(value), "") << "an empty text clears the field";
    int editID = 0;
    String editText;
    EXPECT_FALSE(MBFieldEdit::marked().asRecordEdit(headline, editID, editText));
    EXPECT_FALSE(MBFieldEdit::words(words("a"), words("a")).asRecordEdit(StaticMetadata_IPTCKeywords, editID, editText));
    ASSERT_TRUE(MBFieldEdit::words(words("a"), words("a;b")).asRecordEdit(StaticMetadata_IPTCKeywords, editID, editText));
    EXPECT_EQ(editID, KeywordListEdit::editFieldOf(StaticMetadata_IPTCKeywords));
    EXPECT_EQ(KeywordListEdit::ofText(editText).added, words("b"));
}

// Five fields over three files: a field is written only when typed into; one showing differing
// values keeps saying so when it takes the focus, is not edited by it, and, marked or refilled,
// keeps each file's value.
TEST_F(MetadataPaneTest, OnASelectionOnlyTheFieldsTypedIntoAreWritten)
{
    constexpr int city = StaticMetadata_IPTCCity;
    constexpr int caption = StaticMetadata_IPTCCaptionAbstract;
    MBMetadataDatabase::mainDatabase()->registerMetadataField(city, String("City"));
    MBMetadataDatabase::mainDatabase()->registerMetadataField(caption, String("Caption"));
    const char* captions[] = { "Calm sea", "Windy dune", "Night" };
    for (int i = 0; i < 3; ++i)
        items[size_t(i)]->metadata()->fields[caption] = MBMetadata::stringToKey(String(captions[i]));
    items[1]->metadata()->fields[city] = MBMetadata::stringToKey("Oslo");
    makePane();
    select({ 0, 1, 2 });
    ASSERT_EQ(shownText(headline), "Dune; Sea <Multiple Values>");
    field(headline)->enterFirstResponder();
    field(headline)->exitFirstResponder();
    field(caption)->enterFirstResponder();
    EXPECT_EQ(shownText(caption), "Calm sea; Night; Windy dune <Multiple Values>") << "the focus keeps the mark";
    EXPECT_TRUE(pane->pendingEdits.empty()) << "the focus edits nothing";
    field(caption)->exitFirstResponder();

    // The headline marked; a refill comes (a preview arrives) before Save.
    ControlMessage marked(ControlValueChanged, pane->markButtons.at(headline));
    pane->handle(&marked);
    field(city)->selectAll();
    field(city)->insertKeyAtSel(String("Bergen"));
    pane->updateFieldSelectionChanged();
    pane->buildApplyMetadataUI();
    pane->updateFieldSelectionChanged();
    EXPECT_EQ(shownText(headline), "Dune; Sea <Multiple Values>");
    ControlMessage save(ControlValueChanged, pane->saveButton);
    pane->handle(&save);

    const char* headlines[] = { "Sea", "Dune", "<none>" };
    for (int i = 0; i < 3; ++i) {
        MediaBrowserFile* item = items[size_t(i)];
        EXPECT_EQ(headlineOf(item), headlines[i]);
        EXPECT_EQ(text(MBMetadata::keyToString(item->metadata()->fields.at(caption))), captions[i]);
        EXPECT_EQ(text(MBMetadata::keyToString(item->metadata()->fields.at(city))), "Bergen");
        EXPECT_EQ(item->metadata()->unwrittenFields, (std::set<int> { city, StaticMetadata_PSCITY }));
    }
    EXPECT_EQ(jobs.metadataWrites(), std::vector<int> { 3 });
}

// A field of the differing values of three files stands in for each file's own. Typed anywhere into it, the files get what was typed, no part of the joined text;
// marked, alone or with every field, each file keeps its own, and typed after a mark, the files
// get what was typed.
TEST_F(MetadataPaneTest, TheJoinedValuesAreNeverWrittenOnlyWhatWasTyped)
{
    constexpr int city = StaticMetadata_IPTCCity;
    MBMetadataDatabase::mainDatabase()->registerMetadataField(city, String("City"));
    const char* cities[] = { "Krak\xc3\xb3w", "K\xc3\xb6ln", "M\xc3\xa1laga" };
    auto reset = [&] {
        for (int i = 0; i < 3; ++i) {
            MBMetadata* record = items[size_t(i)]->metadata()->duplicate();
            record->fields[city] = MBMetadata::stringToKey(String(cities[i]));
            record->fields.erase(StaticMetadata_PSCITY);
            record->unwrittenFields.clear();
            items[size_t(i)]->setMetadata(record);
        }
        select({ 0, 1, 2 });
        ASSERT_EQ(shownText(city), "Krak\xc3\xb3w; K\xc3\xb6ln; M\xc3\xa1laga <Multiple Values>");
        ASSERT_TRUE(field(city)->showsStandIn());
    };
    auto cityOf = [&](int i) { return text(MBMetadata::keyToString(items[size_t(i)]->metadata()->fields.at(city))); };
    makePane();
    ControlMessage save(ControlValueChanged, pane->saveButton);
    ControlMessage mark(ControlValueChanged, pane->markButtons.at(city));
    ControlMessage markTwin(ControlValueChanged, pane->markButtons.at(StaticMetadata_PSCITY));
    ControlMessage markAll(ControlValueChanged, pane->markAllEditedButton);
    const struct {
        const char* name;
        std::function<void()> edit;
        const char* written; // null: each file keeps its own
    } cases[] = {
        { "typed after the end", [&] {
             panes.window->setFirstResponder(field(city));
             field(city)->moveDown();
             field(city)->insertKeyAtSel(String("xyz"));
         }, "xyz" },
        { "marked, then typed after the mark", [&] {
             pane->handle(&mark);
             panes.window->setFirstResponder(field(city));
             field(city)->moveDown();
             field(city)->insertKeyAtSel(String("xyz"));
         }, "xyz" },
        { "the mark deleted", [&] {
             panes.window->setFirstResponder(field(city));
             field(city)->moveDown();
             field(city)->removeKeyAtSel(true);
             field(city)->insertKeyAtSel(String("Oslo"));
         }, "Oslo" },
        { "marked only", [&] { pane->handle(&mark); }, nullptr },
        { "its twin marked, which no file holds", [&] { pane->handle(&markTwin); }, nullptr },
        { "every field marked", [&] { pane->handle(&markAll); }, nullptr },
        { "typed, then undone to the joined text", [&] {
             field(city)->insertKeyAtSel(String("Oslo"));
             // As the field's undo puts it back.
             field(city)->setStringValue(String("Krak\xc3\xb3w; K\xc3\xb6ln; M\xc3\xa1laga <Multiple Values>"), 0, true);
         }, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        jobs.started.clear();
        c.edit();
        panes.window->setFirstResponder(nullptr);
        pane->handle(&save);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cityOf(i), c.written ? c.written : cities[i]) << i;
            bool unwritten = items[size_t(i)]->metadata()->unwrittenFields.contains(city);
            EXPECT_EQ(unwritten, c.written != nullptr) << i;
        }
        if (c.written)
            EXPECT_EQ(text(MBMetadata::keyToString(items[0]->metadata()->fields.at(StaticMetadata_PSCITY))), c.written);
    }
}

// One file whose IPTC and XMP cities differ: a typing undone back to what the field showed is
// no value, so its twin keeps its own; a rating typed is a rating given, which the file's EXIF
// ratings follow even where its XMP holds the same stars.
TEST_F(MetadataPaneTest, ATypingUndoneKeepsTheFilesValuesAndATypedRatingIsGiven)
{
    constexpr int city = StaticMetadata_IPTCCity;
    constexpr int rating = StaticMetadata_IPTCXapRating;
    MBMetadataDatabase::mainDatabase()->registerMetadataField(city, String("City"));
    MBMetadataDatabase::mainDatabase()->registerMetadataField(rating, String("Rate"));
    MBMetadata* record = items[0]->metadata()->duplicate();
    record->fields[city] = MBMetadata::stringToKey(String("Oslo"));
    record->fields[StaticMetadata_PSCITY] = MBMetadata::stringToKey(String("Roma"));
    record->fields[rating] = MBMetadata::stringToKey(String("4"));
    record->unwrittenFields.clear();
    items[0]->setMetadata(record);
    makePane();
    select({ 0 });
    ASSERT_EQ(shownText(city), "Oslo");
    ControlMessage save(ControlValueChanged, pane->saveButton);

    field(city)->selectAll();
    field(city)->insertKeyAtSel(String("Bergen"));
    // As the field's undo puts it back.
    field(city)->setStringValue(String("Oslo"), 0, true);
    panes.window->setFirstResponder(nullptr);
    pane->handle(&save);
    const MBMetadata* held = items[0]->metadata();
    EXPECT_EQ(text(MBMetadata::keyToString(held->fields.at(city))), "Oslo");
    EXPECT_EQ(text(MBMetadata::keyToString(held->fields.at(StaticMetadata_PSCITY))), "Roma");
    EXPECT_TRUE(held->unwrittenFields.empty());
    EXPECT_EQ(jobs.metadataWrites(), std::vector<int> {});

    field(rating)->selectAll();
    field(rating)->insertKeyAtSel(String("4"));
    field(rating)->selectAll();
    field(rating)->insertKeyAtSel(String("3"));
    panes.window->setFirstResponder(nullptr);
    pane->handle(&save);
    held = items[0]->metadata();
    EXPECT_EQ(text(MBMetadata::keyToString(held->fields.at(rating))), "3");
    EXPECT_TRUE(held->unwrittenFields.contains(rating));
    EXPECT_NE(held->pendingRatingEdit, 0) << "a rating given, which the EXIF ratings follow";
}

// With nothing selected the fields take no typing and the mark buttons mark nothing; edits made
// before wait, without Save, until files are selected again.
TEST_F(MetadataPaneTest, APaneWithoutASelectionTakesNoEdit)
{
    makePane();
    select({});
    panes.window->setFirstResponder(field(headline));
    field(headline)->insertKeyAtSel(String("Storm"));
    EXPECT_EQ(shownText(headline), "");
    ControlMessage mark(ControlValueChanged, pane->markButtons.at(mood));
    pane->handle(&mark);
    EXPECT_TRUE(pane->pendingEdits.empty());
    EXPECT_FALSE(pane->saveButton->isVisible());
    EXPECT_TRUE(field(StaticMetadata_Type)->isReadOnly());

    select({ 0 });
    panes.window->setFirstResponder(field(headline));
    field(headline)->selectAll();
    field(headline)->insertKeyAtSel(String("Storm"));
    EXPECT_TRUE(pane->saveButton->isVisible());
    select({});
    EXPECT_FALSE(pane->saveButton->isVisible()) << "no file to save into";
    EXPECT_TRUE(pane->cancelButton->isVisible());
    Message enter(TextField::returnMessageID, nullptr);
    pane->handle(&enter);
    EXPECT_EQ(text(pane->pendingEdits.at(headline)), "Storm") << "kept, not dropped unsaid";
    EXPECT_TRUE(jobs.metadataWrites().empty());
    select({ 1 });
    ControlMessage save(ControlValueChanged, pane->saveButton);
    pane->handle(&save);
    EXPECT_EQ(headlineOf(items[1]), "Storm");
    EXPECT_EQ(headlineOf(items[0]), "Sea");
}

// Keyword texts are compared by their words: texts written in other runs may give the same
// words in another order.
TEST_F(MetadataPaneTest, FilesWithTheSameKeywordsInAnotherOrderShowOneValue)
{
    constexpr int keywords = StaticMetadata_IPTCKeywords;
    MBMetadataDatabase::mainDatabase()->registerMetadataField(keywords, String("Keywords"));
    const char* own[] = { "harbour;boat", "boat; harbour;boat", "boat" };
    for (int i = 0; i < 3; ++i)
        items[size_t(i)]->metadata()->fields[keywords] = MBMetadata::stringToKey(String(own[i]));
    makePane();
    select({ 0, 1 });
    std::string shown = shownText(keywords);
    EXPECT_TRUE(shown == "harbour;boat" || shown == "boat;harbour") << shown;
    select({ 0, 1, 2 });
    EXPECT_TRUE(shownText(keywords).ends_with(" <Multiple Values>")) << shownText(keywords);
}

// Keywords typed for a selection: each file gains the words added and loses those removed, and
// keeps its others, without duplicates or blanks; the keyword set follows the texts.
TEST_F(MetadataPaneTest, KeywordsEditedOnASelectionChangeEachFileByTheWordsChanged)
{
    constexpr int keywords = StaticMetadata_IPTCKeywords;
    MBMetadataDatabase::mainDatabase()->registerMetadataField(keywords, String("Keywords"));
    const char* own[] = { "mountain;lake", "mountain; sea", nullptr };
    for (int i = 0; i < 3; ++i)
        if (own[i])
            items[size_t(i)]->metadata()->fields[keywords] = MBMetadata::stringToKey(String(own[i]));
    makePane();
    select({ 0, 1, 2 });
    ASSERT_EQ(shownText(keywords), "mountain;sea;lake <Multiple Values>");
    // Only marked, the keywords stay each file's.
    ControlMessage marked(ControlValueChanged, pane->markButtons.at(keywords));
    pane->handle(&marked);
    ControlMessage save(ControlValueChanged, pane->saveButton);
    pane->handle(&save);
    EXPECT_TRUE(jobs.metadataWrites().empty());

    select({ 0, 1, 2 });
    field(keywords)->selectAll();
    field(keywords)->insertKeyAtSel(String("mountain;lake;river"));
    pane->handle(&save);
    // The subject text the files lacked gains the added word only, not the IPTC block's.
    const char* merged[] = { "mountain;lake;river", "mountain;river", "river" };
    for (int i = 0; i < 3; ++i) {
        MBMetadata* record = items[size_t(i)]->metadata();
        EXPECT_EQ(text(MBMetadata::keyToString(record->fields.at(keywords))), merged[i]) << i;
        EXPECT_EQ(text(MBMetadata::keyToString(record->fields.at(StaticMetadata_DCSUBJECT))), "river") << i;
        std::set<int> expected;
        for (const String& word : MBSelectionEdit::keywordWords(String(merged[i])))
            expected.insert(MBThesaurus::stringToKey(word));
        EXPECT_EQ(record->keywords, expected) << "the keywords panel shows what the file holds";
    }
}

// A keywords row of several files reached with Tab or Shift+Tab is typed over whole: the word
// typed is the files' keywords, not one joined to the first word shown, written into each file.
TEST_F(MetadataPaneTest, AKeywordsRowReachedFromTheKeysIsTypedOver)
{
    constexpr int keywords = StaticMetadata_IPTCKeywords;
    MBMetadataDatabase::mainDatabase()->registerMetadataField(keywords, String("Keywords"));
    const char* own[] = { "mountain;lake", "mountain; sea", nullptr };
    // As the window's input gives the keys to the field that edits.
    for (bool backwards : { false, true }) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        for (int i = 0; i < 3; ++i) {
            MBMetadata* record = items[size_t(i)]->metadata()->duplicate();
            record->fields.erase(keywords);
            record->fields.erase(StaticMetadata_DCSUBJECT);
            if (own[i])
                record->fields[keywords] = MBMetadata::stringToKey(String(own[i]));
            record->unwrittenFields.clear();
            items[size_t(i)]->setMetadata(record);
        }
        deletePane();
        makePane();
        select({ 0, 1, 2 });
        ASSERT_EQ(shownText(keywords), "mountain;sea;lake <Multiple Values>");
        panes.window->setFirstResponder(field(headline));
        for (int step = 0; step < 200 && panes.window->firstResponder() != field(keywords); ++step) {
            auto* focused = dynamic_cast<TextField*>(panes.window->firstResponder());
            ASSERT_NE(focused, nullptr);
            backwards ? focused->insertBacktab() : focused->insertTab();
        }
        ASSERT_EQ(panes.window->firstResponder(), field(keywords));
        field(keywords)->insertKeyAtSel(String("river"));
        EXPECT_EQ(shownText(keywords), "river");
        panes.window->setFirstResponder(nullptr);
        ControlMessage save(ControlValueChanged, pane->saveButton);
        pane->handle(&save);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(text(MBMetadata::keyToString(items[size_t(i)]->metadata()->fields.at(keywords))), "river") << i;
    }
}

// The keywords row shows the words of every block: a file whose words only its XMP packet
// holds shows them, and a word taken from the row leaves each block without it and nothing else.
TEST_F(MetadataPaneTest, TheKeywordsRowShowsTheWordsOfEveryBlock)
{
    constexpr int keywords = StaticMetadata_IPTCKeywords;
    constexpr int subject = StaticMetadata_DCSUBJECT;
    MBMetadataDatabase::mainDatabase()->registerMetadataField(keywords, String("Keywords"));
    MBMetadataDatabase::mainDatabase()->registerMetadataField(subject, String("Subject"));
    auto& packetOnly = items[0]->metadata()->fields;
    packetOnly[subject] = MBMetadata::stringToKey(String("Close-up;Colors"));
    auto& both = items[1]->metadata()->fields;
    both[keywords] = MBMetadata::stringToKey(String("sea;boat"));
    both[subject] = MBMetadata::stringToKey(String("sea;sky"));
    makePane();
    select({ 0 });
    EXPECT_EQ(shownText(keywords), "Close-up;Colors");
    select({ 1 });
    EXPECT_EQ(shownText(keywords), "sea;boat;sky");

    select({ 0 });
    field(keywords)->selectAll();
    field(keywords)->insertKeyAtSel(String("Close-up"));
    ControlMessage save(ControlValueChanged, pane->saveButton);
    pane->handle(&save);
    MBMetadata* record = items[0]->metadata();
    EXPECT_EQ(text(MBMetadata::keyToString(record->fields.at(subject))), "Close-up");
    EXPECT_FALSE(record->fields.contains(keywords)) << "no IPTC text where the file had none";

    select({ 1 });
    field(keywords)->selectAll();
    field(keywords)->insertKeyAtSel(String("boat;sky"));
    pane->handle(&save);
    record = items[1]->metadata();
    EXPECT_EQ(text(MBMetadata::keyToString(record->fields.at(keywords))), "boat");
    EXPECT_EQ(text(MBMetadata::keyToString(record->fields.at(subject))), "sky");
}

// A save over a selection is one command: on disk whole before any file's record reaches the
// store, so that after a kill it comes back for every file or for none.
TEST_F(MetadataPaneTest, ASaveOverASelectionIsKeptOnDiskAsOneCommand)
{
    TemporaryFolder commands;
    EditsJournal::open(String(commands.path().c_str()));
    makePane();
    select({ 0, 1 });
    type(headline, "Storm");
    ControlMessage save(ControlValueChanged, pane->saveButton);
    pane->handle(&save);

    // What a run killed now leaves to the next.
    EditsJournal::open(String(commands.path().c_str()));
    std::vector<EditsJournal::Command> left = EditsJournal::takeLeft();
    ASSERT_EQ(left.size(), 1u);
    std::set<std::string> paths;
    for (const EditsJournal::Edit& edit : left[0].edits) {
        paths.insert(edit.path.asCString());
        ASSERT_EQ(edit.values.size(), 2u) << "the field and its twin, nothing else";
        for (int field : { headline, psHeadline }) {
            auto value = edit.values.find(field);
            ASSERT_NE(value, edit.values.end()) << edit.path.asCString() << " lacks field " << field;
            ASSERT_TRUE(value->second.has_value());
            EXPECT_EQ(text(*value->second), "Storm");
        }
    }
    EXPECT_EQ(paths, (std::set<std::string> { items[0]->url().asCString(), items[1]->url().asCString() }));
    for (const EditsJournal::Command& command : left)
        EditsJournal::forget(command);
}

// b.jpg's and c.jpg's records are not read yet when a save reaches them: none is left out. The
// store gives them the values as they arrive, the keywords by the words the user changed (a.jpg's
// "sea" made "river"), the command is on disk whole, and each file is written at once from the
// edits alone, the writer taking the words on what the file holds.
TEST_F(MetadataPaneTest, ASaveReachesItemsWhoseRecordsAreNotReadYet)
{
    constexpr int keywords = StaticMetadata_IPTCKeywords;
    constexpr int subject = StaticMetadata_DCSUBJECT;
    MBMetadataDatabase::cleanup();
    TemporaryFolder earlierStore, commands;
    {
        // What an earlier run read of b.jpg and c.jpg.
        Broadcaster announcements;
        MBMetadataDatabaseStream earlier(String(earlierStore.path().c_str()), 0, &announcements,
            MBMetadataDatabaseStream::Threading::CallersThread);
        earlier.setMetadataForURL(items[1]->urlID(), items[1]->url(), recordWith({ { headline, "Dune" }, { keywords, "mountain;sea" } }));
        earlier.setMetadataForURL(items[2]->urlID(), items[2]->url(), recordWith({ { keywords, "lake" } }));
    }
    auto* store = new HeldBackStore(earlierStore.path());
    for (auto [id, name] : { std::pair { headline, "Headline" }, { psHeadline, "Headline" }, { keywords, "Keywords" }, { subject, "Subject" } })
        store->registerMetadataField(id, String(name));
    EditsJournal::open(String(commands.path().c_str()));
    for (MediaBrowserFile* item : { items[1], items[2] })
        item->setMetadata(nullptr);
    // Only a.jpg's is at hand: the field shows its word.
    items[0]->metadata()->fields[keywords] = MBMetadata::stringToKey(String("sea"));
    makePane();
    select({ 0, 1, 2 });
    type(headline, "Storm");
    field(keywords)->selectAll();
    field(keywords)->insertKeyAtSel(String("river"));
    ControlMessage save(ControlValueChanged, pane->saveButton);
    pane->handle(&save);
    EXPECT_FALSE(pane->saveButton->isVisible()) << "nothing is left pending";
    EXPECT_EQ(store->lateAsks, 0) << "the pane waited for records the store had not read, to show or to save";

    const int keywordWords = KeywordListEdit::editFieldOf(keywords);
    const int subjectWords = KeywordListEdit::editFieldOf(subject);
    const std::string river = KeywordListEdit { { String("river") }, { String("sea") } }.text().asCString();
    ASSERT_EQ(jobs.writes.size(), 1u);
    ASSERT_EQ(jobs.writes[0].size(), 3u);
    for (const BatchJobRecorder::Written& file : jobs.writes[0]) {
        if (file.path == "/m/a.jpg")
            continue;
        SCOPED_TRACE(file.path);
        EXPECT_EQ(file.fields, (std::map<int, std::string> { { headline, "Storm" }, { psHeadline, "Storm" },
                                   { keywordWords, river }, { subjectWords, river } }))
            << "the edits alone, the words as an edit";
        EXPECT_EQ(file.toWrite, (std::set<int> { headline, psHeadline, keywords, subject }));
    }
    std::vector<EditsJournal::Command> left;
    EditsJournal::open(String(commands.path().c_str()));
    left = EditsJournal::takeLeft();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].edits.size(), 3u) << "one command for every item";
    for (const EditsJournal::Command& command : left)
        EditsJournal::forget(command);

    store->catchUp(items[1]->urlID());
    store->catchUp(items[2]->urlID());
    struct Expected {
        MediaBrowserFile* item;
        std::map<int, std::string> fields;
    };
    const Expected expected[] = {
        { items[1], { { headline, "Storm" }, { psHeadline, "Storm" }, { keywords, "mountain;river" }, { subject, "river" } } },
        { items[2], { { headline, "Storm" }, { psHeadline, "Storm" }, { keywords, "lake;river" }, { subject, "river" } } },
    };
    for (const Expected& file : expected) {
        MBMetadata* record = store->metadataForURL(file.item->urlID());
        ASSERT_NE(record, nullptr);
        std::map<int, std::string> fields;
        for (const auto& [id, key] : record->fields)
            fields[id] = text(MBMetadata::keyToString(key));
        EXPECT_EQ(fields, file.fields) << text(file.item->url()) << ": the record as it arrived, edited";
        record->release();
    }
    // Its files go before their folder does.
    MBMetadataDatabase::cleanup();
}

namespace {

// The user's operations on the pane, played at random over files whose values differ, are
// empty or missing, with keyword lists that differ between their blocks. After each save every
// file holds, in each field, its own previous value or exactly the text the user left in that
// field; each keyword list its own words give or take words the user typed; a field nobody
// typed into, a file not selected and a field the pane does not show are as they were.
class MetadataPaneModel {
public:
    static constexpr int keywords = StaticMetadata_IPTCKeywords;
    static constexpr int subject = StaticMetadata_DCSUBJECT;
    static constexpr int hidden = StaticMetadata_PSURGENCY;

    using Values = std::map<int, std::string>;

    MetadataPaneModel(MBApplyMetadataController* pane, PaneWindow& panes, std::vector<MediaBrowserFile*>& items,
        int mood, unsigned seed)
        : pane(pane)
        , panes(panes)
        , items(items)
        , mood(mood)
        , random(seed)
    {
        fields = { headline, psHeadline, StaticMetadata_IPTCCity, StaticMetadata_PSCITY,
            StaticMetadata_IPTCCaptionAbstract, StaticMetadata_DCDESCRIPTION, keywords, subject, mood };
    }

    void giveFilesValues()
    {
        const char* texts[] = { "Sea", "Dune", "", "K\xc3\xb6ln", "Sea; Dune" };
        const char* lists[] = { "harbour;boat", "boat", "", "boat; harbour;pier", "Close-up;Colors" };
        for (MediaBrowserFile* item : items) {
            auto* record = new MBMetadata;
            for (int id : fields) {
                if (id == mood || pick(3) == 0)
                    continue;
                bool list = KeywordListEdit::isListField(id);
                record->fields[id] = MBMetadata::stringToKey(String(list ? lists[pick(5)] : texts[pick(5)]));
            }
            if (pick(2))
                record->fields[hidden] = MBMetadata::stringToKey(String("6"));
            record->rebuildKeywordsFromTexts();
            item->setMetadata(record);
            item->userMetadata.clear();
            if (pick(2))
                item->userMetadata[mood] = MBMetadata::stringToKey(String(texts[pick(5)]));
        }
        before = snapshot();
    }

    // One operation of the user.
    void step()
    {
        std::string name;
        std::map<int, std::string> shownBefore = shown();
        bool typing = false;
        TextField* focused = dynamic_cast<TextField*>(panes.window->firstResponder());
        switch (pick(14)) {
        case 0: {
            std::set<int> rows;
            for (int row = 0; row < int(items.size()); ++row)
                if (pick(2))
                    rows.insert(row);
            name = "select " + std::to_string(rows.size());
            panes.grid.listView()->setMultiSelection(rows);
            pane->updateFieldSelectionChanged();
            break;
        }
        case 1: {
            int id = fields[pick(int(fields.size()))];
            name = "click " + std::to_string(id);
            panes.window->setFirstResponder(pane->fieldTextFields.at(id));
            break;
        }
        case 2:
            name = "tab";
            if (focused)
                pick(2) ? focused->insertTab() : focused->insertBacktab();
            break;
        case 3:
            name = "end";
            if (focused)
                focused->moveDown();
            break;
        case 4:
        case 5: {
            const char* typed[] = { "Oslo", "x", ";river", "; pier", "\xc3\x85s" };
            std::string word = typed[pick(5)];
            name = "type " + word;
            if (focused)
                focused->insertKeyAtSel(String(word.c_str()));
            typing = true;
            break;
        }
        case 6:
            name = "backspace";
            if (focused)
                focused->removeKeyAtSel(true);
            typing = true;
            break;
        case 7:
            name = "select all";
            if (focused)
                focused->selectAll();
            break;
        case 8: {
            int id = fields[pick(int(fields.size()))];
            name = "mark " + std::to_string(id);
            if (auto button = pane->markButtons.find(id); button != pane->markButtons.end()) {
                ControlMessage mark(ControlValueChanged, button->second);
                pane->handle(&mark);
            }
            break;
        }
        case 9: {
            name = "mark all";
            ControlMessage markAll(ControlValueChanged, pane->markAllEditedButton);
            pane->handle(&markAll);
            break;
        }
        case 10:
        case 11: {
            bool undo = pick(2);
            name = undo ? "undo" : "redo";
            UndoManager* manager = UndoManager::currentUndoManager();
            undo ? manager->undo() : manager->redo();
            manager->release();
            typing = true;
            break;
        }
        case 12:
            name = "refill";
            pane->updateFieldSelectionChanged();
            break;
        default:
            name = pick(4) ? "save" : "cancel";
            if (name == "save")
                save();
            else
                cancel();
            break;
        }
        played.push_back(name);
        if (!typing)
            return;
        // A change the user made in a field, typed or undone, is the user's for the field and
        // its twin.
        for (auto& [id, text] : shown())
            if (shownBefore[id] != text) {
                typedInto.insert(id);
                if (int twin = pane->twinOf(id))
                    typedInto.insert(twin);
            }
    }

    void save()
    {
        panes.window->setFirstResponder(nullptr);
        std::map<int, std::string> left = shown();
        std::set<int> selected;
        std::vector<MediaBrowserFile*> files;
        panes.grid.getFiles(files, true);
        for (MediaBrowserFile* file : files) {
            selected.insert(indexOf(file));
            file->release();
        }
        ControlMessage saveMessage(ControlValueChanged, pane->saveButton);
        pane->handle(&saveMessage);
        // Without a selection the edits wait.
        if (selected.empty())
            return;
        std::vector<Values> after = snapshot();
        for (size_t i = 0; i < items.size(); ++i)
            check(i, selected.contains(int(i)), left, after[i]);
        before = after;
        typedInto.clear();
    }

    void cancel()
    {
        ControlMessage cancelMessage(ControlValueChanged, pane->cancelButton);
        pane->handle(&cancelMessage);
        typedInto.clear();
    }

    std::string trace() const
    {
        std::string text;
        for (const std::string& name : played)
            text += name + ", ";
        return text;
    }

private:
    int pick(int n) { return int(random() % unsigned(n)); }

    int indexOf(MediaBrowserFile* file) const
    {
        return int(std::find(items.begin(), items.end(), file) - items.begin());
    }

    std::map<int, std::string> shown() const
    {
        // Every row: Tab reaches the rows the files hold no value of too.
        std::map<int, std::string> texts;
        for (auto& [id, field] : pane->fieldTextFields)
            texts[id] = text(field->text());
        return texts;
    }

    std::vector<Values> snapshot() const
    {
        std::vector<Values> values;
        for (MediaBrowserFile* item : items) {
            Values own;
            for (auto& [id, key] : item->metadata()->fields)
                own[id] = text(MBMetadata::keyToString(key));
            // A personal field without a value and one saved empty are the same to the user.
            if (auto found = item->userMetadata.find(mood); found != item->userMetadata.end() && found->second)
                own[mood] = text(MBMetadata::keyToString(found->second));
            values.push_back(own);
        }
        return values;
    }

    static std::set<std::string> wordsOf(const std::string& list)
    {
        std::set<std::string> words;
        for (const String& word : MBSelectionEdit::keywordWords(String(list.c_str())))
            words.insert(text(word));
        return words;
    }

    void check(size_t i, bool selected, const std::map<int, std::string>& left, const Values& now)
    {
        const Values& was = before[i];
        std::set<int> ids;
        for (auto& entry : was)
            ids.insert(entry.first);
        for (auto& entry : now)
            ids.insert(entry.first);
        for (int id : ids) {
            auto old = was.find(id);
            auto value = now.find(id);
            std::string oldText = old == was.end() ? "<none>" : old->second;
            std::string newText = value == now.end() ? "<none>" : value->second;
            SCOPED_TRACE("file " + std::to_string(i) + " field " + std::to_string(id) + ": " + oldText + " -> " + newText);
            if (!selected || !typedInto.contains(id) || id == hidden) {
                EXPECT_EQ(newText, oldText) << "nobody set it";
                continue;
            }
            EXPECT_EQ(newText.find("<Multiple Values>"), std::string::npos);
            if (!KeywordListEdit::isListField(id)) {
                EXPECT_TRUE(newText == oldText || newText == left.at(id)) << "left in the field: " << left.at(id);
                continue;
            }
            std::set<std::string> own = wordsOf(old == was.end() ? std::string() : old->second);
            std::set<std::string> typedWords = wordsOf(left.at(id));
            for (const std::string& word : wordsOf(value == now.end() ? std::string() : value->second))
                EXPECT_TRUE(own.contains(word) || typedWords.contains(word)) << "a word nobody gave it: " << word;
            for (const std::string& word : own)
                if (typedWords.contains(word))
                    EXPECT_TRUE(wordsOf(newText).contains(word)) << "a word the row kept: " << word;
        }
    }

    MBApplyMetadataController* pane;
    PaneWindow& panes;
    std::vector<MediaBrowserFile*>& items;
    int mood;
    std::minstd_rand random;
    std::vector<int> fields;
    std::vector<Values> before;
    std::set<int> typedInto;
    std::vector<std::string> played;
};

} // namespace

TEST_F(MetadataPaneTest, RandomEditsGiveEachFileItsOwnValueOrWhatTheUserSet)
{
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    const std::pair<int, const char*> rows[] = { { StaticMetadata_IPTCCity, "City" }, { StaticMetadata_PSCITY, "City" },
        { StaticMetadata_IPTCCaptionAbstract, "Caption" }, { StaticMetadata_DCDESCRIPTION, "Description" },
        { StaticMetadata_IPTCKeywords, "Keywords" }, { StaticMetadata_DCSUBJECT, "Subject" } };
    for (auto [id, name] : rows)
        store->registerMetadataField(id, String(name));
    // A history of its own: the steps that earlier tests left name fields whose pane is gone.
    UndoManager::setCurrentUndoManager(new UndoManager);
    makePane();
#if defined(__SANITIZE_THREAD__)
    // One thread plays them: the race checker gains nothing from all of them, at ten times the time.
    constexpr int sequences = 200;
#else
    constexpr int sequences = 2000;
#endif
    constexpr int steps = 40;
    for (int sequence = 0; sequence < sequences; ++sequence) {
        MetadataPaneModel model(pane, panes, items, mood, unsigned(sequence) + 1);
        model.giveFilesValues();
        model.cancel();
        select({ 0, 1, 2 });
        for (int step = 0; step < steps && !HasFailure(); ++step)
            model.step();
        model.save();
        if (HasFailure()) {
            ADD_FAILURE() << "sequence " << sequence << ": " << model.trace();
            break;
        }
    }
    deletePane();
    UndoManager::setCurrentUndoManager(nullptr);
}
