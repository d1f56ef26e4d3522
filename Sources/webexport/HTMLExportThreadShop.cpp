/*
 * Fills the shop placeholders of a page: product, price, order form target, options and the
 * checkout link. The model's shopSendToPaypal setting sends both the order form and the checkout
 * to PayPal or to the address in shopCustomURL, and the two methods must read it alike.
 * generateShopBaseValues serves one product, while generateShopCheckout depends on the model
 * alone.
 */
#include "webexport/HTMLExportThread.h"

#include "core/Dictionary.h"
#include "core/List.h"
#include "webexport/HTMLSourcePage.h"
#include "webexport/MBHTMLModel.h"
#include "webexport/ShopCurrencies.h"

namespace orvel {

namespace {

// The model's entry counts if it is a dictionary, whose text is translated into a code. A missing
// entry or one of another class leaves USD.
String currencyCode(MBHTMLModel* model)
{
    Object* selection = model->object("shopPaypalCurrency");
    String code("USD");
    if (selection && selection->typeAsID() == Dictionary::classTypeAsID())
        code = ShopCurrencies::textToCode(static_cast<Dictionary*>(selection)->objectAsString("string", String("USD")));
    if (selection)
        selection->release();
    return code;
}

} // namespace

void HTMLExportThread::generateShopBaseValues(String& page, HTMLNode* node, bool longDescription)
{
    // A page has either a hosted button or a form with the product's values: one cell is unwrapped
    // and its counterpart dropped, so that the two do not appear together.
    if (model->objectAsInt("shopMethodDBPaypalButtonID", 0) == 0) {
        HTMLSourcePage::dropCell(page, "<QF_BEGIN_PAYPAL_HOSTED_ID>", "<QF_END_PAYPAL_HOSTED_ID>");
        HTMLSourcePage::unwrapCell(page, "<QF_BEGIN_PAYPAL_DIRECT>", "<QF_END_PAYPAL_DIRECT>");
    } else {
        HTMLSourcePage::dropCell(page, "<QF_BEGIN_PAYPAL_DIRECT>", "<QF_END_PAYPAL_DIRECT>");
        HTMLSourcePage::unwrapCell(page, "<QF_BEGIN_PAYPAL_HOSTED_ID>", "<QF_END_PAYPAL_HOSTED_ID>");
        page.replace(String("<QF_PAYPAL_HOSTED_ID>"), findDBValue(node, "shopPaypalHostedButtonID"));
    }
    String productName = findDBValue(node, "shopPaypalProductName");
    String price = findDBValue(node, "shopPaypalPrice");
    String currency = HTMLSourcePage::escapedForHTML(currencyCode(model));
    page.replace(String("<QF_PRODUCT_NAME>"), productName);
    page.replace(String("<QF_PRODUCT_DESCRIPTION>"),
        findDBValue(node, longDescription ? "shopPaypalProductDesc" : "shopPaypalProductShortDesc"));
    page.replace(String("<QF_DETAIL_TEXT>"), translatedTerm("Detail"));
    page.replace(String("<QF_PRICE_TEXT>"), translatedTerm("Price"));
    page.replace(String("<QF_QUANTITY_TEXT>"), translatedTerm("Quantity"));
    // The visible price joins amount and currency, as in "12.50 USD", while the form fields below
    // take the two separately.
    page.replace(String("<QF_PRICE>"), String(String(price, String(" ")), currency));
    page.replace(String("<QF_ADD_TO_CART>"), translatedTerm("Add to cart"));
    String address;
    // An absent setting counts as 1, which means PayPal.
    if (model->objectAsInt("shopSendToPaypal", 1) == 0) {
        String custom = model->objectAsString("shopCustomURL", String());
        // The action is appended before the check, so the complete address goes through
        // safeLinkAddress.
        address = HTMLSourcePage::safeLinkAddress(String(custom, String("?ACTION=ADDTOCART")));
        page.replace(String("<QF_ADDTOCART_TARGET>"), String("private"));
        // Must come before the common replacement of this placeholder further down, so that the
        // custom shop's form carries this word and not the PayPal ID.
        page.replace(String("<QF_BUSINESS>"), String("private"));
    } else {
        // The order form carries the price: it goes over HTTPS only.
        address = String(String("https://", paymentHost), String("/cgi-bin/webscr"));
        // The address ends up inside the page's markup, hence the HTML escaping.
        address = HTMLSourcePage::escapedForHTML(address);
        page.replace(String("<QF_ADDTOCART_TARGET>"), String("paypal"));
    }
    page.replace(String("<QF_PRODUCTNAME>"), productName);
    page.replace(String("<QF_PRODUCTID>"), findDBValue(node, "shopPaypalArticle"));
    page.replace(String("<QF_PRODUCTPRICE>"), price);
    page.replace(String("<QF_PRODUCTCURRENCY>"), currency);
    page.replace(String("<QF_BUSINESS>"), findDBValue(node, "shopPaypalID"));
    page.replace(String("<QF_ADDTOCART_URL>"), address);

    // The options are taken apart before escaping: an escaped character holds a ";" itself.
    String options = languageSection(rawDBValue(node, "shopPaypalOptionList"));
    // Without options the placeholder is emptied and the product gets no menu.
    if (options.isEmpty()) {
        page.replace(String("<QF_PULLDOWN_OPTIONS>"), String());
        return;
    }
    String fields("<td>\n<input type=\"hidden\" name=\"on0\" value=\"");
    fields = String(fields, translatedTerm("Option"));
    fields += "\">\n<select name=\"os0\">\n";
    // A list such as "S;M;L" gives three entries in the menu, with the same escaped text as value
    // and as label.
    List* pieces = options.componentsSeparatedByString(String(";"));
    for (int i = 0; i < pieces->length(); ++i) {
        Object* piece = pieces->objectAtPosNoRetain(i);
        // A null piece turns into an empty option, so the entries still match the pieces one to
        // one.
        String text = asHTMLText(piece ? *static_cast<String*>(piece) : String());
        fields += "<option value=\"";
        fields = String(fields, text);
        fields += "\">";
        fields = String(fields, text);
        fields += "</option>\n";
    }
    // The list of pieces belongs to this method; the texts have been copied into fields by now.
    pieces->release();
    fields += "</select>\n</td>\n";
    page.replace(String("<QF_PULLDOWN_OPTIONS>"), fields);
}

// Uses the same setting and default as the order form, so that the cart is opened where the
// products were put.
void HTMLExportThread::generateShopCheckout(String& page)
{
    page.replace(String("<QF_PROCEED_TO_CHECKOUT_TEXT>"), translatedTerm("Proceed to checkout"));
    String address;
    if (model->objectAsInt("shopSendToPaypal", 1) != 0) {
        // The cart is opened over HTTPS, like the order form.
        String business = model->objectAsString("shopPaypalID", String());
        address = String(String("https://", paymentHost), String("/?cmd=_cart&business="));
        // The account is escaped on its own as part of the URL. The finished address is then
        // escaped for HTML, which also covers the ampersands between the parameters. In the
        // reverse order the markup escapes would be encoded a second time.
        address = String(address, HTMLSourcePage::escapedForURLPath(business));
        address += "&display=1";
        address = HTMLSourcePage::escapedForHTML(address);
    } else {
        // The custom shop gets the same base address as for adding to the cart, with a different
        // action at the end.
        address = HTMLSourcePage::safeLinkAddress(
            String(model->objectAsString("shopCustomURL", String()), String("?ACTION=CHECKOUT")));
    }
    page.replace(String("<QF_PROCEED_TO_CHECKOUT_URL>"), address);
}

} // namespace orvel
