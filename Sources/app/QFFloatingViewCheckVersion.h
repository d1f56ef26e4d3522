#pragma once

#include "ui/FloatingMessageView.h"

namespace orvel {

class QFApp;
class RootView;

// The window that offers a newer build: "Download" keeps the download page to be opened when
// the program ends and asks it to quit, "Later" closes, "Skip this version" closes and keeps
// the silent check quiet about this build and older ones.
class QFFloatingViewCheckVersion : public FloatingMessageView {
public:
    enum ButtonID : int {
        DownloadButton = 0,
        LaterButton = 1,
        SkipButton = 2,
    };

    explicit QFFloatingViewCheckVersion(QFApp* application);
    ~QFFloatingViewCheckVersion() override;

    // Builds the window for the build and links it into the root view; any thread.
    static QFFloatingViewCheckVersion* show(QFApp* application, RootView* rootView, int newVersion);

    // The buttons' reports, on the main thread.
    void handle(Message*) override;

    int newVersion { 0 };
    QFApp* application;
};

} // namespace orvel
