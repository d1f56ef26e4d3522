#pragma once

#include "core/Rectangle.h"
#include "core/String.h"

#include <cstdint>
#include <string>
#include <vector>

// Facts about the machine and the program's place on it. Callable from any thread.

namespace orvel {

// At start-up; nothing to learn here beyond what the other calls read when asked.
void initSysInfo();

// The processors this process may run on (its affinity), at least 1.
int sysNProcessors();

// The machine's memory in bytes, capped at 2,426,531,839 (the memory budget is planned
// within that); 0 when the system does not tell.
int64_t physicalMemorySize();

// The memory this process occupies: its resident set, in bytes; -1 when unknown. (The
// virtual size of a 64-bit process says nothing about the memory it uses.)
int64_t processVirtualMemory();

// No system-wide menu bar here: the menus live in the window.
bool sysHasTopMenuBar();

// One screen: its whole area and the part not taken by panels and docks, in the
// coordinates of the original platform: y grows upwards from the bottom of screen 0.
struct ScreenInfo {
    Rectangle frame;
    Rectangle visibleFrame;
};

// Fills `screens`, screen 0 first; empty without a display.
void FindScreens(std::vector<ScreenInfo>& screens);

// The name of the volume that holds the system.
String sysVolumeName();

// The bytes through which the system knows the path (names on disk that are decomposed or
// not UTF-8 included).
std::string stringToASCIIPath(const String& path);

// The compiled-in resources need no folder; this is the folder that holds the program.
String resourcePath();

// A folder for data shared by the users of the machine, made when missing.
String appUserSharedDataPath();

// Debugging aids: "LOGS.txt" beside the program, and a console line with the thread and
// the memory.
void ResetFileLog();
void FileLog(const char* text);
void FullLog(const char* text);

} // namespace orvel
