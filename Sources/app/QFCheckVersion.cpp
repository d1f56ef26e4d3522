/*
 * Runs one update check: it builds the request address from a preference, fetches the answer,
 * reads a build number out of it and weighs that against the running build and the skipped one.
 * The constructor starts the thread, whose body calls the static check, so the same steps can also
 * run on a caller's own thread with other time-outs. A failed request and a malformed answer both
 * become -1, which ends the check before a window is made.
 */
#include "app/QFCheckVersion.h"

#include "core/Preferences.h"
#include "app/QFApp.h"
#include "app/QFFloatingViewCheckVersion.h"
#include "core/List.h"
#include "platform/linux/Language.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

constexpr const char* serverPreference = "UpdateServerAddress";
// No server is contacted until one is set.
constexpr const char* defaultServer = "";
constexpr const char* updatePath = "/fd/qf/externGrabVersion.php";
constexpr const char* downloadPath = "/fd/qf/index.php?lang=";
constexpr const char* answerMarker = "<VERSION>";
constexpr int updateTitleSlot = 466;
constexpr int upToDateSlot = 471;

} // namespace

QFCheckVersion::QFCheckVersion(QFApp* application, RootView* rootView, bool manual)
    : ThreadObject(true)
    , application(application)
    , manual(manual)
    , rootView(rootView)
{
    // Retained before the thread starts, because the thread may run at once and passes this
    // pointer on; the destructor gives the reference back.
    rootView->retain();
    startThread();
}

QFCheckVersion::~QFCheckVersion()
{
    rootView->release();
}

void QFCheckVersion::threadEntry()
{
    check(application, rootView, manual, WebRequestLimits());
}

void QFCheckVersion::check(QFApp* application, RootView* rootView, bool manual, const WebRequestLimits& limits)
{
    // An empty server is the setting of a program whose maker runs no update server.
    if (serverAddress().isEmpty())
        return;
    int newest = fetchNewestBuild(updateAddress(), limits);
    if (newest < 0)
        return;
    switch (offerFor(newest, Preferences::integerValue("SkipOnlineVersion", 0), manual)) {
    case OfferUpdate:
        QFFloatingViewCheckVersion::show(application, rootView, newest);
        break;
    case OfferUpToDate:
        new FloatingQuickMessageView(tableTextWithAppName(updateTitleSlot), tableTextWithAppName(upToDateSlot), rootView);
        break;
    case OfferNothing:
        break;
    }
}

int QFCheckVersion::fetchNewestBuild(const String& address, const WebRequestLimits& limits)
{
    String answer;
    if (!fillWithURL(answer, address, limits))
        return -1;
    return newestBuildInAnswer(answer);
}

int QFCheckVersion::newestBuildInAnswer(const String& answer)
{
    List* parts = answer.componentsSeparatedByString(String(answerMarker));
    int newest = -1;
    // Two markers cut the answer into three parts with the build in the middle:
    // "a<VERSION>120<VERSION>b" gives 120, while a single marker gives two parts and leaves -1.
    // The part is read before the list is released, as no reference is taken on it.
    if (parts->length() == 3)
        newest = static_cast<String*>(parts->objectAtPosNoRetain(1))->asInt();
    parts->release();
    return newest;
}

QFCheckVersion::Offer QFCheckVersion::offerFor(int newestBuild, int skippedBuild, bool manual)
{
    // The skipped build counts in the silent check alone. If build 120 was skipped and the running
    // one is older, a silent check that finds 120 offers nothing and one that finds 121 offers it;
    // a manual check offers both.
    if (newestBuild > QFApp::buildNumber)
        return manual || newestBuild > skippedBuild ? OfferUpdate : OfferNothing;
    return manual ? OfferUpToDate : OfferNothing;
}

String QFCheckVersion::serverAddress()
{
    return Preferences::stringValue(serverPreference, String(defaultServer));
}

String QFCheckVersion::updateAddress()
{
    return String(serverAddress(), String(updatePath));
}

String QFCheckVersion::downloadPageAddress()
{
    const char* code = "en";
    // Languages other than French and German get the English page, so the address then ends in
    // "lang=en".
    switch (defaultLanguage()) {
    case orvel_French:
        code = "fr";
        break;
    case orvel_German:
        code = "de";
        break;
    default:
        break;
    }
    return String(serverAddress(), String(String(downloadPath), String(code)));
}

} // namespace orvel
