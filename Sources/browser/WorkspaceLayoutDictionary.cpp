/*
 * Turns the tree of split and tab views into nested dictionaries and builds it again from them.
 * Writing walks the sub-views from the root, with serializeView calling itself for the panes of a
 * split view; reading mirrors this through deserializeView, which picks a builder by the node's
 * type. The order of panes and tabs is carried by the order of the lists. Rebuilding replaces the
 * views and fills m_tabViews anew, under the frame, structure and layout locks.
 */
#include "browser/WorkspaceSuperView.h"

#include "browser/WorkspaceTabAccess.h"
#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "ui/SplitView.h"

#include <climits>
#include <mutex>

// The stored form of an arrangement: {"SPLITVIEWS": [node...]}, where a node is either
// {"TYPE": "SPLITVIEW", "SPLITOR", "SPLITPOS", "SUBSPLITS": [node...]} or
// {"TYPE": "TABVIEW", "CURRENTTAB", "SUBZONES": [zone id...]}.

namespace orvel {

namespace {

const char* const rootsKey = "SPLITVIEWS";
const char* const typeKey = "TYPE";
const char* const splitType = "SPLITVIEW";
const char* const tabType = "TABVIEW";
const char* const orientationKey = "SPLITOR";
const char* const positionKey = "SPLITPOS";
const char* const panesKey = "SUBSPLITS";
const char* const currentTabKey = "CURRENTTAB";
const char* const zonesKey = "SUBZONES";

// The list under the key, retained for the caller; null when missing or of another kind.
List* retainedList(Dictionary* node, const char* key)
{
    Object* value = node->object(key);
    auto* list = dynamic_cast<List*>(value);
    // The caller gets null for a value of another kind and could not release it, so the reference
    // is dropped here.
    if (value && !list)
        value->release();
    return list;
}

// A zone id from a "SUBZONES" element; anything but an Integer in range is an Empty tab.
int zoneFromElement(Object* element)
{
    auto* number = dynamic_cast<Integer*>(element);
    // The range is tested before the cast: 3000000000 is above INT_MAX for a 32-bit int and gives
    // an Empty tab, where a plain cast would give some other id.
    if (!number || number->value() < INT_MIN || number->value() > INT_MAX)
        return WorkspaceSuperView::emptyZone;
    return int(number->value());
}

} // namespace

Dictionary* WorkspaceSuperView::serializeToDict()
{
    auto* layout = new Dictionary;
    auto* roots = new List;
    // Held over the whole walk, so the stored tree shows one state of the views; serializeView
    // takes further read holds on each level.
    ReadLockHold structure(View::structLock());
    layout->setObject(rootsKey, roots);
    serializeView(this, roots);
    return layout;
}

void WorkspaceSuperView::serializeView(View* node, List* out)
{
    ReadLockHold structure(View::structLock());
    // Two tab views side by side in one split view give one root entry whose "SUBSPLITS" holds two
    // "TABVIEW" entries, in sub-view order.
    for (View* sub : node->subViews()) {
        auto* entry = new Dictionary;
        out->add(entry);
        if (sub->typeAsString() == SplitView::classTypeAsString()) {
            auto* split = static_cast<SplitView*>(sub);
            entry->setObject(typeKey, new String(splitType));
            entry->setObject(positionKey, new Double(split->position));
            entry->setObject(orientationKey, new Integer(split->orientation));
            auto* panes = new List;
            entry->setObject(panesKey, panes);
            serializeView(split, panes);
        } else {
            serializeTabView(dynamic_cast<TabView*>(sub), entry);
        }
    }
}

// A sub-view that is no tab view is written as a tab view without tabs.
void WorkspaceSuperView::serializeTabView(TabView* tabs, Dictionary* node)
{
    node->setObject(typeKey, new String(tabType));
    // Without a tab view the current tab is -1 and the zone list stays empty.
    node->setObject(currentTabKey, new Integer(tabs ? workspaceTabs::currentTab(tabs) : -1));
    auto* zones = new List;
    node->setObject(zonesKey, zones);
    int count = tabs ? workspaceTabs::tabCount(tabs) : 0;
    for (int tab = 0; tab < count; ++tab)
        zones->add(new Integer(zoneOfTab(tabs, tab)));
}

void WorkspaceSuperView::deserializeFromDict(Dictionary* layout)
{
    // A missing layout or root list returns before anything is cleared, so the arrangement on
    // screen stays.
    if (!layout)
        return;
    List* roots = retainedList(layout, rootsKey);
    if (!roots)
        return;
    {
        WriteLockHold frames(View::setFrameLock());
        WriteLockHold structure(View::structLock());
        {
            std::lock_guard<Lock> hold(m_layoutLock);
            // Emptied before the views are deleted, so the set does not keep pointers to deleted
            // tab views.
            m_tabViews.clear();
            deleteAllSubViews();
            deserializeView(this, roots);
        }
        roots->release();
        // The rebuilt tab views have no edit controls yet; refreshTabViews adds them.
        if (m_editMode)
            refreshTabViews();
    }
}

void WorkspaceSuperView::deserializeView(View* parent, List* nodes)
{
    for (int i = 0; i < nodes->length(); ++i) {
        Object* element = nodes->objectAtPos(i);
        if (!element)
            continue;
        if (auto* node = dynamic_cast<Dictionary*>(element)) {
            // A node without a type, or with an unknown one, builds nothing, and its siblings are
            // still read.
            String type = node->objectAsString(typeKey, String());
            if (type == String(splitType))
                deserializeSplitView(parent, node);
            else if (type == String(tabType))
                deserializeTabView(parent, node);
        }
        // Each element comes retained and is released whether or not it was a usable node.
        element->release();
    }
}

void WorkspaceSuperView::deserializeSplitView(View* parent, Dictionary* node)
{
    SplitView* split = makeSplitView(parent);
    // Missing values fall back to stacked panes split at 0.5.
    split->setOrientation(SplitViewOrientation(node->objectAsInt(orientationKey, SplitViewPanesStacked)));
    split->setSplitPosition(node->objectAsDouble(positionKey, 0.5));
    // Placed among its enclosing panes before its own panes are built.
    calibrateSuperSplitviews(split);
    if (List* panes = retainedList(node, panesKey)) {
        deserializeView(split, panes);
        panes->release();
    }
    // Calibrated again now that its panes exist.
    split->calibrate();
}

void WorkspaceSuperView::deserializeTabView(View* parent, Dictionary* node)
{
    TabView* tabs = makeTabView(parent);
    if (List* zones = retainedList(node, zonesKey)) {
        int count = zones->length();
        // The tabs have to exist before zones are shown in them, and the current tab is chosen
        // only after that. With zones [4, 9] there are two tabs, showing zone 4 in tab 0 and zone
        // 9 in tab 1.
        tabs->setNTabs(count);
        for (int tab = 0; tab < count; ++tab) {
            Object* element = zones->objectAtPos(tab);
            showZoneInTab(tabs, tab, zoneFromElement(element));
            if (element)
                element->release();
        }
        tabs->setCurrentTab(node->objectAsInt(currentTabKey, 0), true, false);
        zones->release();
    }
    std::lock_guard<Lock> hold(m_layoutLock);
    // Recorded here so that the edit tools, which ignore tab views outside this set, accept the
    // new one.
    m_tabViews.insert(tabs);
}

} // namespace orvel
