/*
 * Edits a list of file extensions together with three import options, and writes all of them to
 * the preferences on any change. The constructor copies the stored list, builds the controls, sets
 * their state and only then lets the radios report. Clicks arrive in handle(), while row edits and
 * deletions come from the list view, which uses this object as its source. One lock guards the
 * list and is free whenever saveToPrefs() is called. The controller holds references to its views,
 * so that the destructor can cut their links back to it.
 */
#include "app/MBImportPrefsController.h"

#include "app/SelectedRowsRemoval.h"
#include "core/AsciiCase.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlColumn.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"
#include "ui/LineView.h"
#include "ui/Slider.h"

#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace orvel {

namespace {

// The group is known by its name, so radios of another pane with the same name belong to it too;
// hence the unlinking in the destructor.
constexpr const char* clearLastImportGroup = "_MBClearLastImport";
// Stored in the preferences and compared as text on loading: changing a word would lose the choice
// users have saved.
constexpr const char* automaticClearMode = "auto";
constexpr const char* manualClearMode = "manual";

// Where the movie preview position's slider starts, and how far it keeps from its caption.
constexpr float sliderColumn = 276;
constexpr float captionToSlider = 15;

Font* paneFont() { return GetDefaultFont(DefaultFontLarge); }

Caption* lightCaption(View* pane, int x, int y, int slot)
{
    return Caption::newCaption(pane, x, y, tableText(slot), &UILightColor, paneFont());
}

Button* newButton(View* pane, Rectangle frame, int slot, ButtonStyle style, bool toggle, int tag,
    MessageHandler* handler, int tooltipSlot)
{
    Button* button = Button::createButton(pane, frame, tableText(slot), paneFont(), style, toggle, true, tag, handler);
    button->setTooltip(tableText(tooltipSlot), orvel_LanguageAny);
    return button;
}

String withoutDots(const String& text)
{
    std::vector<uint16_t> units;
    units.reserve(size_t(text.length()));
    for (int i = 0; i < text.length(); ++i) {
        // ".jpg" becomes "jpg" and "tar.gz" becomes "targz". Going unit by unit is enough, because
        // a dot is never half of a surrogate pair.
        if (text.unitAt(i) != '.')
            units.push_back(text.unitAt(i));
    }
    return String(units.data(), int(units.size()));
}

// The entries are edited in place, while an import thread may read the stored list: the
// store and the pane never share an entry.
void addCopies(List& target, const List& source)
{
    // Appends to whatever the target holds. Null entries are skipped, so the copy can be shorter
    // than the source.
    for (int i = 0; i < source.length(); ++i) {
        if (Object* entry = source.objectAtPosNoRetain(i))
            target.add(new String(entry->asString()));
    }
}

} // namespace

MBImportPrefsController::MBImportPrefsController(MediaBrowser* browser, View* pane)
    : m_browser(browser)
{
    if (Object* stored = Preferences::object("MBImportFilterExt")) {
        if (auto* extensions = dynamic_cast<List*>(stored))
            addCopies(m_extensions, *extensions);
        stored->release();
    }
    buildControls(pane);
    // With nothing stored the mode is automatic; any stored text other than "auto" selects manual.
    bool automatic = Preferences::stringValue("MBLastImportClearMode", automaticClearMode) == String(automaticClearMode);
    (automatic ? m_automatic : m_manual)->setDown(true, false);
    for (Button* radio : { m_manual, m_automatic }) {
        WriteLockHold hold(radio->controlLock());
        // Attached any earlier, setting the first state could reach handle(), which would save the
        // settings in the middle of construction.
        radio->messageHandler = this;
    }
    // These references keep the views alive for the destructor, even if the pane has dropped them
    // by then.
    for (View* view : ownViews())
        view->retain();
}

// The pane's views may outlive the controller, still drawn, clicked or flipped by a radio of
// the same group in a later pane: none of them may reach it once it is gone.
MBImportPrefsController::~MBImportPrefsController()
{
    // Cut first, so that the list view stops asking for rows before m_extensions goes away.
    m_extensionList->setColumnListSource(nullptr);
    for (Control* control : std::initializer_list<Control*> { m_addExtension, m_withoutExtension, m_manual,
             m_automatic, m_timePosition }) {
        WriteLockHold hold(control->controlLock());
        // Written under the control's own lock, as when the handler was set.
        control->messageHandler = nullptr;
    }
    m_manual->unlinkMutualExclusionGroup();
    m_automatic->unlinkMutualExclusionGroup();
    // Released last, because every step above still uses these views.
    for (View* view : ownViews())
        view->release();
}

std::vector<View*> MBImportPrefsController::ownViews() const
{
    // Retained in the constructor and released in the destructor, so both calls must give the same
    // views: the pointers may not change after buildControls(). A new control that refers back to
    // the controller belongs here as well as in the destructor's handler list.
    return { m_extensionList, m_addExtension, m_withoutExtension, m_manual, m_automatic, m_timePosition,
        m_timePositionCaption };
}

void MBImportPrefsController::buildControls(View* pane)
{
    Rectangle frame = pane->frame();
    float width = frame.right - frame.left;

    lightCaption(pane, 16, 46, 82);
    m_extensionList = ColumnListView::createColumnListView(pane, this, 20, { 16, 65, width - 16, 130 },
        FrameRightFollowsWidth, false, false, nullptr);
    // Placed from the right edge: in a pane 600 wide the button spans 454 to 584. Both of its
    // edges follow the width, so it moves on resizing and keeps its size.
    m_addExtension =
        newButton(pane, { width - 146, 140, width - 16, 160 }, 8, ButtonStylePush, false, AddExtensionTag, this, 169);
    m_addExtension->setFrameFlags(FrameLeftFollowsWidth | FrameRightFollowsWidth);
    widenToCaptionKeepingRight(m_addExtension);
    m_withoutExtension = newButton(pane, { 16, 140, 360, 160 }, 15, ButtonStyleCheckBox, true, OptionTag, this, 42);
    m_withoutExtension->setDown(Preferences::integerValue("QTImportFileWithoutExtension", 0) != 0, false);
    LineView::createLineView(pane, LineViewGradient, LineViewHorizontal, { 0, 180, width, 182 }, &UILightColor, nullptr)
        ->setFrameFlags(FrameRightFollowsWidth);

    lightCaption(pane, 46, 220, 40);
    // The radios hear nothing until their first state is set: going down makes the rest of
    // the group report.
    m_manual = newButton(pane, { 76, 240, 360, 260 }, 274, ButtonStyleRadio, true, OptionTag, nullptr, 381);
    m_manual->setMutualExclusionGroup(clearLastImportGroup);
    m_automatic = newButton(pane, { 226, 240, 510, 260 }, 372, ButtonStyleRadio, true, OptionTag, nullptr, 160);
    m_automatic->setMutualExclusionGroup(clearLastImportGroup);
    LineView::createLineView(pane, LineViewGradient, LineViewHorizontal, { 0, 295, width, 297 }, &UILightColor, nullptr)
        ->setFrameFlags(FrameRightFollowsWidth);

    Caption* timeCaption = Caption::newCaption(pane, 46, 355, tableText(151));
    // The slider and its marks start after the caption, so that a longer translation stays clear of them.
    const float shift = controlShiftPastCaptions({ timeCaption }, sliderColumn, captionToSlider);
    m_timePosition = new Slider;
    // Slider, number and marks all move by the same shift. With 40, the slider runs from 316 to
    // 616 and the number starts at 626, 10 past its end.
    m_timePosition->setFrame({ sliderColumn + shift, 355, 576 + shift, 367 });
    m_timePosition->setTag(OptionTag);
    {
        WriteLockHold hold(m_timePosition->controlLock());
        m_timePosition->messageHandler = this;
    }
    // The value is a fraction, not a percentage: the default of 0.1 shows as 10 %.
    m_timePosition->setDoubleValue(Preferences::doubleValue("MediaMovieImportTimePos", 0.1), 0, false);
    m_timePosition->setTooltip(tableText(119), orvel_LanguageAny);
    m_timePosition->link(pane);
    // Has to exist before setTimePositionCaption(), which writes to it.
    m_timePositionCaption = Caption::newCaption(pane, int(586 + shift), 355, String(), &UILightColor, paneFont());
    setTimePositionCaption(" %  ");
    lightCaption(pane, int(sliderColumn + shift), 375, 212);
    lightCaption(pane, int(556 + shift), 375, 241);
}

void MBImportPrefsController::setTimePositionCaption(const char* trailer)
{
    // The cast cuts the decimals off instead of rounding: 0.256 gives 25.6 and shows as 25.
    std::string text = std::to_string(int(m_timePosition->doubleValue(0) * 100.0)) + trailer;
    m_timePositionCaption->setCaption(String(text.c_str()), orvel_LanguageAny);
    // Made empty: it is as wide as the text it shows.
    m_timePositionCaption->resizeToTextWidth();
    m_timePositionCaption->refresh(false);
}

// The list view holds this around its reads. nObjects() and object() take no lock of their own, so
// a count is only good for as long as the lock is held.
void MBImportPrefsController::lock() { m_lock.lock(); }

void MBImportPrefsController::unlock() { m_lock.unlock(); }

int MBImportPrefsController::nObjects(ColumnListView*) { return m_extensions.length(); }

Object* MBImportPrefsController::object(ColumnListView*, int index) { return m_extensions.objectAtPos(index); }

bool MBImportPrefsController::supportEditField(ColumnListView*) { return true; }

void MBImportPrefsController::renameObject(ColumnListView*, Object* entry, String text)
{
    // A null entry or one of another type ends here.
    auto* extension = dynamic_cast<String*>(entry);
    if (!extension)
        return;
    {
        // The String is changed in place, so the row keeps its object; the lock keeps a reader
        // from seeing it half written. Typing ".JPG" stores "jpg".
        std::lock_guard<Lock> hold(m_lock);
        *extension = withoutDots(asciiLowered(text));
    }
    saveToPrefs();
}

void MBImportPrefsController::objectsDeleteSelection(ColumnListView* list, UndoAction**)
{
    // Takes the lock it is given, so it must not be held here already.
    removeSelectedRows(list, m_extensions, m_lock);
    saveToPrefs();
    list->deselectAll();
}

void MBImportPrefsController::saveToPrefs()
{
    auto* copy = new List;
    {
        std::lock_guard<Lock> hold(m_lock);
        // A fresh copy for each save, so later edits in the pane can't reach the list handed to
        // the preferences.
        addCopies(*copy, m_extensions);
    }
    Preferences::setObject("MBImportFilterExt", copy);
    copy->release();
    // The options are read straight from the controls, so this may run only once buildControls()
    // has made them all.
    Preferences::setIntegerValue("QTImportFileWithoutExtension", m_withoutExtension->isDown() ? 1 : 0);
    Preferences::setStringValue("MBLastImportClearMode", m_automatic->isDown() ? automaticClearMode : manualClearMode);
    Preferences::setDoubleValue("MediaMovieImportTimePos", m_timePosition->doubleValue(0));
}

void MBImportPrefsController::handle(Message* message)
{
    if (message->id() != ControlMessage::controlActionID)
        return;
    Control* control = static_cast<ControlMessage*>(message)->control;
    if (!control)
        return;
    switch (control->tag()) {
    case AddExtensionTag: {
        {
            std::lock_guard<Lock> hold(m_lock);
            // Starts as an empty entry, which the user fills in through renameObject().
            m_extensions.add(new String);
        }
        // The new row must be laid out before it can be edited. It is the last one: with 3
        // entries, row 2.
        m_extensionList->calibrate();
        saveToPrefs();
        m_extensionList->beginFieldEdit(m_extensions.length() - 1);
        break;
    }
    case OptionTag:
        // The checkbox, both radios and the slider share this tag. Which one changed doesn't
        // matter, because the caption is worked out from the slider again and every option is
        // saved.
        setTimePositionCaption(" %");
        saveToPrefs();
        break;
    default:
        break;
    }
}

} // namespace orvel
