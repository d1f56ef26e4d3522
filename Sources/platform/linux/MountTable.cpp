/*
 * Reads mount points out of two kinds of text table and finds the one a path lies under. Both
 * parsers split a line at blanks first and undo the octal escapes afterwards, since an escaped
 * blank must not end a field. `nearestPoint` then compares plain strings, without asking the file
 * system.
 */
#include "platform/linux/MountTable.h"

#include <fstream>
#include <sstream>

namespace orvel::MountTable {

namespace {

bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }

// Both tables write blanks and backslashes as octal escapes ("\040").
std::string unescaped(const std::string& field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // An escape cut short by the end of the field is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) && isOctalDigit(field[i + 2])
            && isOctalDigit(field[i + 3])) {
            // Each digit gives three bits: "\040" is 0, 4 << 3 and 0, together 32, a blank.
            text += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

bool holds(const std::string& point, const std::string& path)
{
    // The general test below would look for a slash after the root's own and refuse "/mnt".
    if (point == "/")
        return !path.empty() && path[0] == '/';
    return path.compare(0, point.size(), point) == 0 && (path.size() == point.size() || path[point.size()] == '/');
}

} // namespace

std::vector<std::string> mountInfoPoints(std::istream& table)
{
    std::vector<std::string> points;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        if (fields >> id >> parent >> device >> root >> mountPoint)
            points.push_back(unescaped(mountPoint));
    }
    return points;
}

std::vector<std::string> fstabPoints(std::istream& table)
{
    std::vector<std::string> points;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        if (!(fields >> device >> mountPoint >> type) || device[0] == '#' || mountPoint[0] != '/' || type == "swap")
            continue;
        points.push_back(unescaped(mountPoint));
    }
    return points;
}

std::vector<std::string> currentPoints(const std::string& mountInfoPath)
{
    // A table that cannot be opened yields no lines, hence an empty list.
    std::ifstream table(mountInfoPath);
    return mountInfoPoints(table);
}

std::string nearestPoint(const std::vector<std::string>& points, const std::string& path)
{
    std::string nearest;
    for (const std::string& point : points) {
        if (point.size() >= nearest.size() && holds(point, path))
            nearest = point;
    }
    return nearest;
}

} // namespace orvel::MountTable
