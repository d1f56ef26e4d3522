#pragma once

#include "core/String.h"

namespace orvel {

// The currencies a shop gallery offers, in the order of the model editor's pop-up; a model
// stores its choice by the text, the order form sends the code.
class ShopCurrencies {
public:
    // Both closed by a null entry.
    static const char* const codes[];
    static const char* const texts[];

    // The code of the first row whose text equals `text`; empty when none does.
    static String textToCode(const String& text);
};

} // namespace orvel
