/*
 * Maps a currency's text to its code through two parallel arrays, where the row number is the sole
 * link: an entry added, moved or removed in one needs the same change in the other.
 */
#include "webexport/ShopCurrencies.h"

namespace orvel {

const char* const ShopCurrencies::codes[] = { "AUD", "CAD", "EUR", "GBP", "JPY", "USD", "NZD", "CHF", "HKD", "SGD",
    "SEK", "DKK", "PLN", "NOK", "HUF", "CZK", "ILS", "MXN", nullptr };

const char* const ShopCurrencies::texts[] = { "Australian Dollars (A $)", "Canadian Dollars (C $)", "Euros (€)",
    "Pounds Sterling (£)", "Yen (¥)", "U.S. Dollars ($)", "New Zealand Dollar ($)", "Swiss Franc",
    "Hong Kong Dollar ($)", "Singapore Dollar ($)", "Swedish Krona", "Danish Krone", "Polish Zloty",
    "Norwegian Krone", "Hungarian Forint", "Czech Koruna", "Israeli Shekel", "Mexican Peso", nullptr };

String ShopCurrencies::textToCode(const String& text)
{
    // "Euros (€)" matches at row 2 and gives "EUR".
    for (int i = 0; texts[i]; ++i) {
        if (text == texts[i])
            return String(codes[i]);
    }
    return String();
}

} // namespace orvel
