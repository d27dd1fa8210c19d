/*
 * Turns the tutorial's XML into a list of GuideInfo, in document order. LoadFile reads the bytes
 * and passes them to LoadText, which parses them, checks the root and reads each child through a
 * StepReader. Numbers go through Parse, and messages get their line from LineOf. The order matters
 * to callers, because GuideManager saves progress as an index into this list. `arrowTarget` is
 * left unset here; only its path is read.
 */
#include "guide/GuideLoader.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "platform/core/Log.h"

namespace MOLVE::Manager {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Succeeds only if the whole trimmed text is a number: " 2.5 " parses as a float, while "3m"
// fails.
template <typename T>
bool Parse(std::string_view text, T& out) {
    text = Trim(text);
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // from_chars reads "." as the decimal point whatever the machine's locale.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

int LineOf(std::string_view text, std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    const auto end =
        text.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

// Reads one step's attributes; a missing attribute reads as empty text, a number that does not
// parse as 0.
class StepReader {
public:
    // Both arguments are kept as references, so the node and the text must outlive the reader.
    StepReader(const pugi::xml_node& node, const std::string& where) : m_Node(node), m_Where(where) {}

    std::string Text(const char* name) const { return m_Node.attribute(name).as_string(""); }

    template <typename T>
    T Number(const char* name) const {
        const pugi::xml_attribute attribute = m_Node.attribute(name);
        T value{};
        // A missing attribute gives 0 without a warning; one that is present but empty goes on to
        // Parse, fails and is warned about.
        if (!attribute) return value;
        if (!Parse(attribute.value(), value)) {
            engine::Log::Warning(m_Where + ": " + name + " \"" + attribute.value() +
                                 "\" is not a number (the decimal point is \".\"); it reads as 0");
            // A fresh zero and not `value`, because a failed Parse may already have stored the
            // leading digits: "12abc" leaves 12 in it.
            return T{};
        }
        return value;
    }

    // A small integer 0 to `max`; another value reads as written (any but 1 means false, any type
    // but 1 runs in the 3D world), with a warning, since it is most likely a slip.
    std::int32_t Flag(const char* name, std::int32_t max) const {
        const auto value = Number<std::int32_t>(name);
        if (value < 0 || value > max)
            engine::Log::Warning(m_Where + ": " + name + " " + std::to_string(value) + " is not 0 to " +
                                 std::to_string(max));
        return value;
    }

private:
    const pugi::xml_node& m_Node;
    const std::string& m_Where;
};

}  // namespace

std::vector<GuideInfo> GuideLoader::LoadFile(const std::string& path) {
    // Binary mode keeps the bytes as they are on disk, with no newline translation before the
    // parser sees them.
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    std::ostringstream text;
    text << file.rdbuf();
    return LoadText(text.str(), path);
}

std::vector<GuideInfo> GuideLoader::LoadText(std::string_view text, const std::string& name) {
    std::vector<GuideInfo> infos;
    pugi::xml_document document;
    // Comments are kept so that one among the steps is seen (and refused) rather than skipped.
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_full, pugi::encoding_auto);
    if (!parsed) {
        engine::Log::Error(name + ":" + std::to_string(LineOf(text, parsed.offset)) +
                           ": the tutorial file is not well-formed XML (" + parsed.description() +
                           "); no steps read");
        return infos;
    }
    // Takes the first element of the document, so a declaration or comment ahead of the root does
    // no harm.
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "Data") {
        engine::Log::Error(name + ":" + std::to_string(LineOf(text, root.offset_debug())) +
                           ": the tutorial file's root element is \"" + root.name() +
                           "\", not \"Data\"; no steps read");
        return infos;
    }
    // Whitespace between steps makes no node under these parse options, so indentation is not
    // mistaken for a stray child.
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        const int line = LineOf(text, node.offset_debug());
        if (node.type() != pugi::node_element) {
            engine::Log::Error(
                name + ":" + std::to_string(line) + ": step " + std::to_string(infos.size()) +
                " is not an element (a comment or text inside \"Data\"); the tutorial keeps the " +
                std::to_string(infos.size()) + " steps before it");
            // Stops here and does not skip the node. If the third child is a comment, the message
            // says step 2 and the two steps before it, 0 and 1, are returned.
            return infos;
        }
        const std::string where =
            name + ":" + std::to_string(line) + ": step " + std::to_string(infos.size());
        const StepReader step(node, where);
        GuideInfo info;
        info.ID = step.Number<std::int32_t>(GuideInfoName::ID);
        // An unlisted number is kept as it is; IsUIWorld tests for 1 only, so such a step runs in
        // the 3D world.
        info.completeType =
            static_cast<GuideCompleteType>(step.Number<std::int32_t>(GuideInfoName::GuideCompleteType));
        info.isShowBg = step.Number<std::int32_t>(GuideInfoName::IsShowBg) == 1;
        info.dialog = step.Text(GuideInfoName::Dialog);
        const auto direction = step.Number<std::int32_t>(GuideInfoName::DialogDirection);
        // Checked before the cast, so `dialogDirection` holds only listed values: 7 becomes None,
        // with a warning.
        if (direction < 0 || direction > static_cast<std::int32_t>(GuideDialogDirection::Center)) {
            engine::Log::Warning(where + ": " + GuideInfoName::DialogDirection + " " +
                                 std::to_string(direction) + " is not 0 to 5; the dialog stays hidden");
            info.dialogDirection = GuideDialogDirection::None;
        } else {
            info.dialogDirection = static_cast<GuideDialogDirection>(direction);
        }
        // Trimmed because object names are compared exactly when the target is looked up.
        info.arrowTargetPath = std::string(Trim(step.Text(GuideInfoName::ArrowTargetPath)));
        info.reachDistance = step.Number<float>(GuideInfoName::ReachDistance);
        info.controlByIGuide = step.Flag(GuideInfoName::ControlByIGuide, 1) == 1;
        infos.push_back(std::move(info));
    }
    return infos;
}

}  // namespace MOLVE::Manager
