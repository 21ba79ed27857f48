// What the kernel reports of the processor: /proc/cpuinfo lists the flags that the kernel both
// found and enabled, the yardstick of each row's permesso (percorsi.h).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The words of the first "flags" line of /proc/cpuinfo, with a space before and after each, or
// "" where there is none.
inline std::string kernel_flags()
{
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("flags", 0) == 0) {
            // Appended in place: GCC 12 warns falsely of overlap (-Wrestrict) in " " + ... + " ".
            std::string words = " ";
            words.append(line, line.find(':') + 1);
            words += ' ';
            return words;
        }
    return "";
}

// Whether every word of names is a word of flags.
inline bool has_all(const std::string &flags, const std::string &names)
{
    std::istringstream words(names);
    for (std::string f; words >> f;)
        if (flags.find(" " + f + " ") == std::string::npos)
            return false;
    return true;
}
