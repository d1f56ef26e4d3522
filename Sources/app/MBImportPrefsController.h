#pragma once

#include "core/List.h"
#include "core/Lock.h"
#include "core/MessageHandler.h"
#include "ui/ColumnListSource.h"

#include <vector>

namespace orvel {

class Button;
class Caption;
class ColumnListView;
class MediaBrowser;
class Slider;
class View;

// The Import tab of the preferences window: the extensions that imports skip, files without
// extension taken as movies, when the last-import group is emptied, and where a movie's
// preview frame is taken. Every change stores all four settings. Main thread; the list view
// also reads the extensions while it draws, under the source lock.
class MBImportPrefsController : public ColumnListSource, public MessageHandler {
public:
    enum ControlTag : int {
        AddExtensionTag = 1000,
        // The check box, both radios and the slider.
        OptionTag = 1001,
    };

    MBImportPrefsController(MediaBrowser* browser, View* pane);
    ~MBImportPrefsController() override;
    MBImportPrefsController(const MBImportPrefsController&) = delete;
    MBImportPrefsController& operator=(const MBImportPrefsController&) = delete;

    void lock() override;
    void unlock() override;
    int nObjects(ColumnListView*) override;
    Object* object(ColumnListView*, int index) override;
    void objectsDeleteSelection(ColumnListView*, UndoAction**) override;
    bool supportEditField(ColumnListView*) override;
    // Lower-cases A to Z and drops every "." of what the user typed.
    void renameObject(ColumnListView*, Object* entry, String text) override;

    void handle(Message*) override;
    void saveToPrefs();

    ColumnListView* extensionList() const { return m_extensionList; }
    Button* addExtensionButton() const { return m_addExtension; }
    Button* withoutExtensionBox() const { return m_withoutExtension; }
    Button* manualRadio() const { return m_manual; }
    Button* automaticRadio() const { return m_automatic; }
    Slider* timePositionSlider() const { return m_timePosition; }
    Caption* timePositionCaption() const { return m_timePositionCaption; }

private:
    void buildControls(View* pane);
    void setTimePositionCaption(const char* trailer);
    // The views held below, each with a count of the controller's own.
    std::vector<View*> ownViews() const;

    MediaBrowser* m_browser;
    ColumnListView* m_extensionList { nullptr };
    Button* m_addExtension { nullptr };
    Button* m_withoutExtension { nullptr };
    Button* m_manual { nullptr };
    Button* m_automatic { nullptr };
    Slider* m_timePosition { nullptr };
    Caption* m_timePositionCaption { nullptr };
    List m_extensions;
    Lock m_lock;
};

} // namespace orvel
