#pragma once

namespace orvel {

// The background looks of a text field; 5 and above draw no background.
enum TextFieldSkin : int {
    // A filled box with a dark inner edge at the top and left.
    TextFieldSkinStandard = 0,
    // A middle-colour fill with a dotted underline.
    TextFieldSkinMiddleUnderline = 1,
    // An outline in the full-screen colours.
    TextFieldSkinFullScreenOutline = 2,
    // The full-screen background with a dotted underline.
    TextFieldSkinFullScreenUnderline = 3,
    // A dotted underline only, shown while the field is editable.
    TextFieldSkinUnderlineOnly = 4,
    TextFieldSkinNone = 5,
};

// Bits of TextField::editFlags.
enum TextFieldEditFlag : int {
    TextFieldHideOnExit = 0x01,
    TextFieldSendOnExit = 0x02,
    TextFieldSendOnReturn = 0x04,
    TextFieldTabOnReturn = 0x08,
    TextFieldReadOnly = 0x10,
    TextFieldReturnMessage = 0x20,
};

} // namespace orvel
