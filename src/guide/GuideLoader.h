#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "guide/GuideInfo.h"

namespace MOLVE::Manager {

// Reads the tutorial's steps. The root element is "Data"; each child of it is one step, whatever
// its name. A file that is not XML, a root of another name or a child that is not an element stops
// the reading with one error line naming the file and the line; the steps read before it are kept.
// A number that does not parse reads as 0, with a warning naming the step.
class GuideLoader {
public:
    // No file: no steps and no line.
    static std::vector<GuideInfo> LoadFile(const std::string& path);
    // `name` is what the lines call the source.
    static std::vector<GuideInfo> LoadText(std::string_view text, const std::string& name);
};

}  // namespace MOLVE::Manager
