// The colour picker panel's parts, laid out as the shipped interface has them: a view of
// 466 x 172 pixels holding the mode tabs and buttons, the slider rows with their number
// fields and units, the hexadecimal field and the colour display.

#include "render/DefaultFont.h"
#include "ui/BoxView.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ColorPickerView.h"
#include "ui/RWLockGuards.h"
#include "ui/TabView.h"
#include "ui/TextField.h"

namespace orvel {

namespace {

// One line of the slider block. The two names become the string IDs under which ColorPickerView
// looks up the slider's holder and the number field, so they must match its ID lists.
struct SliderRow {
    const char* holder;
    const char* field;
    int y;
    // The row label in English, French and German, and the unit after the field.
    const char* labels[3];
    const char* unit;
};

// Rows are 19 pixels apart, with a wider step of 32 between the colour components and the hue,
// saturation and brightness rows.
const SliderRow sliderRows[] = {
    { "rSlide", "r", 19, { "R", "R", "R" }, "%" },
    { "gSlide", "g", 38, { "G", "V", "G" }, "%" },
    { "bSlide", "b", 57, { "B", "B", "B" }, "%" },
    { "hSlide", "h", 89, { "H", "T", "F" }, "°" },
    { "sSlide", "s", 108, { "S", "S", "S" }, "%" },
    { "lSlide", "l", 127, { "B", "L", "H" }, "%" },
};

// Makes an empty view that only reserves a place: ColorPickerView later fits a slider, the wheel
// or the square to its size.
View* newHolder(View* parent, const char* id, Rectangle frame)
{
    auto* holder = new View;
    holder->setFrame(frame);
    holder->setStringID(id);
    holder->link(parent);
    return holder;
}

// Texts must hold at least as many entries as languages says, and their order is the language
// numbering, starting at 0.
Caption* newLabel(View* parent, Rectangle frame, const char* const* texts, int languages)
{
    auto* label = new Caption;
    label->setFrame(frame);
    {
        WriteLockHold hold(label->captionLock());
        label->font = GetDefaultFont(DefaultFontSmall);
    }
    // A single text is set as the fixed one, so units and the number sign read the same in every
    // UI language.
    if (languages == 1) {
        label->setCaption(texts[0], orvel_LanguageAny);
    } else {
        for (int language = 0; language < languages; ++language)
            label->setCaption(texts[language], orvel_Language(language));
    }
    label->link(parent);
    return label;
}

void newNumberField(View* parent, const char* id, Rectangle frame, const char* text)
{
    TextField* field = TextField::createTextField(parent, frame, GetDefaultFont(DefaultFontSmall),
        TextFieldSkinStandard, 0, nullptr);
    field->setStringID(id);
    field->setStringValue(text, 0, false);
}

void newModeButton(View* parent, const char* id, Rectangle frame)
{
    Button* button = Button::createButton(parent, frame, String(), nullptr, ButtonStylePush, true, true, 0, nullptr);
    {
        WriteLockHold hold(button->controlLock());
        button->skin = ButtonSkinNoBox;
    }
    // Both mode buttons share this group, so pressing one raises the other.
    button->setMutualExclusionGroup(ColorPickerView::modeGroup);
    button->setStringID(id);
}

void newModeTabs(View* parent)
{
    auto* tabs = new TabView;
    tabs->setFrame({ 31, 1, 237, 172 });
    tabs->setStringID("colorUIModes");
    tabs->link(parent);
    tabs->setStyle(TabViewNoStrip);
    tabs->setFont(GetDefaultFont(DefaultFontLarge));
    tabs->setNTabs(2);
    // The tab order is the mode number used by the panel's buttons and its saved preference: 0
    // wheel, 1 square. Each tab has the picking area first and its slider beside it.
    const char* tabParts[2][2] = { { "wheel", "wheelBrightness" }, { "square", "squareHue" } };
    for (int tab = 0; tab < 2; ++tab) {
        View* content = tabs->contentView(tab);
        newHolder(content, tabParts[tab][0], { 5, 6, 163, 164 });
        newHolder(content, tabParts[tab][1], { 169, 6, 184, 164 });
        // Gives back the reference that contentView() handed out; the tab view keeps the content
        // alive.
        content->release();
    }
    tabs->setCurrentTab(0, true, false);
}

} // namespace

View* newColorPickerContent()
{
    auto* content = new View;
    content->setFrame({ 0, 0, 466, 172 });
    content->setStringID("mainView");
    newModeTabs(content);
    newModeButton(content, "wheelMode", { 6, 8, 30, 31 });
    newModeButton(content, "spectrumMode", { 6, 37, 30, 61 });
    for (const SliderRow& row : sliderRows) {
        // The field starts 2 pixels above its row and ends 1 above the row's lower edge: for y 19
        // the slider takes 19 to 34 and the field 17 to 33.
        float y = float(row.y);
        newHolder(content, row.holder, { 257, y, 400, y + 15 });
        newNumberField(content, row.field, { 405, y - 2, 440, y + 14 }, "0");
        newLabel(content, { 234, y, 251, y + 15 }, row.labels, 3);
        // The address of the unit serves as an array of one text, hence the count of 1.
        newLabel(content, { 440, y, 457, y + 15 }, &row.unit, 1);
    }
    newNumberField(content, "colorHexa", { 259, 149, 313, 168 }, "0017ba");
    const char* numberSign = "#";
    newLabel(content, { 211, 152, 253, 167 }, &numberSign, 1);
    auto* display = new BoxView;
    display->setFrame({ 7, 68, 30, 165 });
    display->setStringID("colorDisplay");
    display->link(content);
    return content;
}

} // namespace orvel
