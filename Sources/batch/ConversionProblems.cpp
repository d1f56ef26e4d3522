/*
 * Gathers pairs of path and reason under one mutex, and words the reasons in static functions that
 * touch no shared list. A cause can go through withoutPath, then reason, and be stored with add.
 */
#include "batch/ConversionProblems.h"

#include "platform/linux/Language.h"

#include <string>

namespace orvel {

void ConversionProblems::add(const String& path, const String& reason)
{
    std::lock_guard hold(m_lock);
    m_problems.push_back({ path, reason });
}

std::vector<ConversionProblems::Problem> ConversionProblems::all() const
{
    // The return copies the list while the lock is held, so the caller can walk its copy while
    // workers go on adding.
    std::lock_guard hold(m_lock);
    return m_problems;
}

bool ConversionProblems::empty() const
{
    std::lock_guard hold(m_lock);
    return m_problems.empty();
}

String ConversionProblems::reason(int slot, const String& detail)
{
    String text = tableText(slot);
    if (detail.isEmpty())
        return text;
    text += " (";
    text = String(text, detail);
    text += ")";
    return text;
}

String ConversionProblems::withoutPath(const String& detail, const String& path)
{
    std::string text = detail.asCString();
    std::string prefix = std::string(path.asCString()) + ": ";
    // The size test wants at least one character after the prefix: for "/a.png", "/a.png: bad"
    // becomes "bad", while "/a.png: " alone comes back whole, so stripping never leaves an empty
    // cause.
    if (path.isEmpty() || text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0)
        return detail;
    return String(text.substr(prefix.size()).c_str());
}

String ConversionProblems::soundTracksLeftOut()
{
    return localized("Converted with its main sound track only: the format takes one",
        "Converti avec sa piste son principale seulement : le format n'en prend qu'une",
        "Nur mit der Haupttonspur konvertiert: das Format nimmt nur eine auf");
}

String ConversionProblems::drawnSmaller(int width, int height, int fileWidth, int fileHeight)
{
    String text = localized("Converted at %1 pixels, not its own %2: a picture is drawn at 100 million pixels at most",
        "Converti à %1 pixels, non à ses %2 : une image est dessinée à 100 millions de pixels au plus",
        "Mit %1 Pixeln konvertiert, nicht mit seinen %2: ein Bild wird mit höchstens 100 Millionen Pixeln gezeichnet");
    auto size = [](int w, int h) { return String((std::to_string(w) + " x " + std::to_string(h)).c_str()); };
    // The sizes hold no percent sign, so the text put in for %1 cannot be taken for %2.
    text.replace(String("%1"), size(width, height));
    text.replace(String("%2"), size(fileWidth, fileHeight));
    return text;
}

} // namespace orvel
