#include "webexport/MBHTMLModelEditController.h"

#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserLibrary.h"
#include "platform/linux/MenuItem.h"
#include "ui/FloatingMessageView.h"
#include "ui/PopupButton.h"
#include "webexport/GallerySources.h"
#include "webexport/MBHTMLModelExportController.h"
#include "webexport/TranslatedText.h"

#include <algorithm>
#include <iterator>

namespace orvel {

namespace {

const char* const fieldLinkKeys[] = { "shopPaypalPrice", "shopPaypalArticle", "shopPaypalProductName",
    "shopPaypalProductShortDesc", "shopPaypalProductDesc", "shopPaypalOptionList", "shopPaypalHostedButtonID" };

const TranslatedText noField { "None", "Aucun", "Keines" };

// A shop field Create fields makes and the link that shows it.
struct ShopField {
    TranslatedText name;
    const char* linkKey;
};

const ShopField productFields[] = {
    { { "Product Number", "Numéro de produit", "Produktnummer" }, "shopPaypalArticle" },
    { { "Product Name", "Nom du produit", "Produktname" }, "shopPaypalProductName" },
    { { "Product Price", "Prix du produit", "Produktpreis" }, "shopPaypalPrice" },
    { { "Product Description", "Description du produit", "Produktbeschreibung" }, "shopPaypalProductDesc" },
    { { "Short Product Desc.", "Description courte", "Kurzbeschreibung" }, "shopPaypalProductShortDesc" },
    { { "Product Option List", "Liste d'options", "Optionsliste" }, "shopPaypalOptionList" },
};

const ShopField hostedButtonField { { "Paypal Button ID", "Id du bouton Paypal", "Paypal-Schaltflächen-ID" },
    "shopPaypalHostedButtonID" };

void addUserFieldNames(MediaBrowserLibrary* catalogue, std::set<String, StringLess>& names)
{
    catalogue->lock(false);
    for (int id : catalogue->userFieldIDs()) {
        auto named = catalogue->userFieldNames().find(id);
        names.insert(named == catalogue->userFieldNames().end() ? String() : named->second);
    }
    catalogue->unlock(false);
}

} // namespace

MediaBrowserLibrary* MBHTMLModelEditController::currentCatalogue() const
{
    // The catalogue the export dialog exports from, else the browser's current one.
    if (m_exportDialog && m_exportDialog->sources()) {
        if (MediaBrowserLibrary* catalogue = m_exportDialog->sources()->currentCatalogue())
            return catalogue;
    }
    GetCurrentLibraryAutoRelease current;
    if (current.library)
        current.library->retain();
    return current.library;
}

void MBHTMLModelEditController::updateUserMetadataLinks()
{
    std::set<String, StringLess> names;
    MediaBrowserLibrary::librariesLock.lock();
    for (MediaBrowserLibrary* catalogue : MediaBrowserLibrary::itsLibraries)
        addUserFieldNames(catalogue, names);
    MediaBrowserLibrary::librariesLock.unlock();
    if (MediaBrowserLibrary* exported = currentCatalogue()) {
        addUserFieldNames(exported, names);
        exported->release();
    }
    std::vector<MenuItem> items;
    items.emplace_back(0, noField.current(), false, 0, 0, orvel_LanguageAny);
    if (!names.empty())
        items.emplace_back(1, String(), false, 0, 0, orvel_LanguageAny);
    for (const String& name : names)
        items.emplace_back(int(items.size()), name, false, 0, 0, orvel_LanguageAny);
    for (const char* key : fieldLinkKeys) {
        PopupButton* link = popup(key);
        String chosen = link->selectionAsString();
        // A stored link is found by its name wherever it now stands, and kept as an extra item
        // when no catalogue has the field any more.
        link->popupOptions = PopupButton::PopupAddsUnknownText | PopupButton::PopupSelectsByText;
        link->setItems(items);
        link->setDoubleValue(0, 0, false);
        link->setSelectionWithString(chosen, false);
    }
}

void MBHTMLModelEditController::metadataFieldsChanged()
{
    if (m_window && m_window->isVisible())
        updateUserMetadataLinks();
}

void MBHTMLModelEditController::createFields(bool hostedButton)
{
    MediaBrowserLibrary* catalogue = currentCatalogue();
    if (!catalogue)
        return;
    const ShopField* first = hostedButton ? &hostedButtonField : std::begin(productFields);
    const ShopField* end = hostedButton ? &hostedButtonField + 1 : std::end(productFields);
    GetCurrentLibraryAutoRelease::useLibraryLock.lock();
    // A name the catalogue has already is kept, not made twice.
    for (const ShopField* made = first; made != end; ++made)
        catalogue->registerUserMetadataField(made->name.current(), true, false);
    GetCurrentLibraryAutoRelease::useLibraryLock.unlock();
    // Told without the lock: the listeners come back here and take it again.
    catalogue->informUserMetadataFieldsChanged();
    catalogue->release();
    // The metadata pane's notice reaches this editor only inside a browser.
    updateUserMetadataLinks();
    // Each choice is reported, so that the common tail stores the link.
    for (const ShopField* made = first; made != end; ++made)
        popup(made->linkKey)->setSelectionWithString(made->name.current(), true);
}

} // namespace orvel
