#include "catalog/PasteboardBridge.h"

#include "core/List.h"
#include "core/String.h"
#include "core/StringBuilder.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/OutsideDragImage.h"
#include "platform/linux/OutsideDragFiles.h"
#include "platform/linux/Pasteboard.h"
#include "render/Canvas.h"

namespace orvel {

namespace {

// An image-sequence item names the folder of its frames: other programs get the folder.
String pathForOtherPrograms(const Object& item)
{
    String path = item.asString();
    path.replace(String("/(* IMAGE SEQUENCE)"), String());
    return path;
}

// Through a copy: the conversion rewrites the pixels of the canvas it is given.
std::optional<PasteboardImage> imageOfCanvas(Canvas& canvas)
{
    Canvas copy(&canvas);
    return generateNSImageFromCanvas(&copy);
}

// One line per element, with no line feed after the last.
template<typename Line>
String joinedLines(const List& items, Line lineOf)
{
    StringBuilder text;
    for (int index = 0; index < items.length(); ++index) {
        Object* item = items.objectAtPos(index);
        if (!item)
            continue;
        if (index > 0)
            text.appendASCII('\n');
        text.append(lineOf(*item));
        item->release();
    }
    return text.toString();
}

void setFileNames(PasteboardContent& content, const List& items)
{
    std::vector<String> paths;
    content.text = joinedLines(items, [&paths](const Object& item) {
        paths.push_back(pathForOtherPrograms(item));
        return paths.back();
    });
    content.fileNames = std::move(paths);
}

void setJoinedText(PasteboardContent& content, const List& items)
{
    content.text = joinedLines(items, [](const Object& item) { return item.asString(); });
}

PasteboardContent contentOfList(const List& list, ClipboardSourceInfo info)
{
    PasteboardContent content;
    Object* first = list.objectAtPos(0);
    if (!first)
        return content;
    if (first->typeAsID() == MediaBrowserFile::classTypeAsID() || info == ClipboardFromSystemFileNames)
        setFileNames(content, list);
    else
        setJoinedText(content, list);
    first->release();
    return content;
}

PasteboardContent contentOfObject(Object& object, ClipboardSourceInfo info)
{
    PasteboardContent content;
    ObjectTypeID type = object.typeAsID();
    if (type == Canvas::classTypeAsID()) {
        content.image = imageOfCanvas(static_cast<Canvas&>(object));
    } else if (type == MediaBrowserFile::classTypeAsID()) {
        String path = pathForOtherPrograms(object);
        content.fileNames = std::vector<String> { path };
        content.text = path;
    } else if (type == List::classTypeAsID()) {
        content = contentOfList(static_cast<List&>(object), info);
    } else {
        // Strings and every other object go as their text.
        content.text = object.asString();
    }
    return content;
}

// Drags of the program's items leave the window as their files.
const bool dragsLeaveAsFiles = [] {
    installOutsideDragFilePaths([](const std::vector<Object*>& objects) {
        auto* list = new List;
        list->retain();
        for (Object* object : objects)
            list->add(object);
        std::vector<String> paths = FilePathsOfObject(list);
        list->release();
        return paths;
    });
    installOutsideDragPicture([](const std::vector<Object*>& objects) {
        auto* list = new List;
        list->retain();
        for (Object* object : objects)
            list->add(object);
        Canvas* picture = generateOutsideDragCanvas(list);
        list->release();
        return picture;
    });
    return true;
}();

List* itemsOfPaths(const std::vector<String>& paths)
{
    auto* items = new List;
    for (const String& path : paths) {
        auto* item = new MediaBrowserFile;
        item->setURL(path, true);
        items->add(item);
    }
    return items;
}

} // namespace

void CopyObjectToPasteboard(Object* object, Pasteboard& pasteboard, ClipboardSourceInfo info)
{
    if (!object)
        return;
    PasteboardContent content = contentOfObject(*object, info);
    // An empty list leaves the other programs' clipboard as it was.
    if (!content.isEmpty())
        pasteboard.write(content);
}

std::vector<String> FilePathsOfObject(Object* object)
{
    if (!object)
        return {};
    PasteboardContent content = contentOfObject(*object, ClipboardFromProgram);
    return content.fileNames ? *content.fileNames : std::vector<String> {};
}

Object* ObjectFromPasteboard(Pasteboard& pasteboard, ClipboardSourceInfo& info)
{
    if (std::optional<std::vector<String>> paths = pasteboard.readFileNames()) {
        info = ClipboardFromSystemFileNames;
        return itemsOfPaths(*paths);
    }
    if (std::optional<String> text = pasteboard.readText()) {
        info = ClipboardFromSystemText;
        return new String(*text);
    }
    info = ClipboardFromProgram;
    return nullptr;
}

// A clip read from the system is there already: written back, it would take the clipboard from
// its owner and leave only the types this program knows (a file manager's cut files would
// become copied ones, rich text plain).
void Clipboard::sendToSystemClipboard()
{
    lock.lock();
    if (clipSourceInfo == ClipboardFromProgram)
        CopyObjectToPasteboard(clip, Pasteboard::general(), clipSourceInfo);
    lock.unlock();
}

// While the system still holds this program's own write, the clip it came from stays: read back,
// catalogue items would come as bare files and a picture not at all.
void Clipboard::getFromSystemClipboard()
{
    if (Pasteboard::general().holdsOwnWrite())
        return;
    // Built without the lock, which only the exchange itself takes.
    ClipboardSourceInfo info = ClipboardFromProgram;
    Object* object = ObjectFromPasteboard(Pasteboard::general(), info);
    setClip(object, info);
}

} // namespace orvel
