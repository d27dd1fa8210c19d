/*
 * Keeps 32-bit integers, floats and strings by key in memory and mirrors them to a JSON file. Open
 * loads the file, the setters change only the map and raise m_Dirty, and Save or FlushIfDirty
 * renders the whole map and swaps it in through a temporary file. A file that cannot be decoded is
 * moved aside where possible, and one with some bad entries is copied aside while its good entries
 * stay in use. Failures are logged and come back as false, while the values in memory remain
 * usable.
 */
#include "platform/core/KeyValueStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "platform/core/EngineServices.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace engine {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kFormatTag = "crowdbus-kvstore";
// Compared for equality in Decode: a file with another version is refused as a whole and set
// aside, so raising this number needs a way to read the older files.
constexpr std::int64_t kFormatVersion = 1;
// Far beyond any real store; a file this large is not ours and is not read into memory.
constexpr off_t kMaxFileBytes = off_t{64} * 1024 * 1024;

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Takes the length from the lead byte, then gathers six bits from each following byte. For E2 82
// AC the lead gives length 3 and the value 2, then 0x82, then 0x20AC, which is in range, so the
// scan moves on by three. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop below would
        // read past it.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // Indexed by length: the smallest code point that needs that many bytes. It refuses
        // overlong forms, such as C0 80, which decodes to 0 although two bytes start at 0x80.
        // Surrogates and values above 0x10FFFF are refused with them.
        constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Only warns; the setters store the text unchanged, and the replacement happens when the file is
// rendered.
void WarnIfNotUtf8(std::string_view what, std::string_view key, std::string_view text) {
    if (IsValidUtf8(text)) return;
    Log::Warning("KeyValueStore: " + std::string(what) + " of key " + Quoted(key) +
                 " is not valid UTF-8; the file keeps it with replacement characters");
}

// Finite floats are written as JSON numbers (float -> double is exact, and the shortest
// round-trip double text reads back to the same bits); NaN and infinities, which JSON cannot
// hold, as their bit pattern "0xXXXXXXXX".
Json EncodeFloat(float value) {
    if (std::isfinite(value)) return static_cast<double>(value);
    char bits[16];
    // Ten characters and the terminator fit in the 16 bytes. Positive infinity becomes
    // "0x7f800000", the exact length DecodeFloatBits asks for.
    std::snprintf(bits, sizeof bits, "0x%08x", static_cast<unsigned>(std::bit_cast<std::uint32_t>(value)));
    return std::string(bits);
}

// Reads either case of hex digit and leaves value untouched on failure. It takes any bit pattern,
// not just NaN and infinities: "0x3f800000" gives 1.0.
bool DecodeFloatBits(const std::string& text, float& value) {
    if (text.size() != 10 || text[0] != '0' || text[1] != 'x') return false;
    std::uint32_t bits = 0;
    for (std::size_t i = 2; i < text.size(); ++i) {
        const char c = text[i];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        // Each digit pushes the earlier ones up by four bits, so the eight digits fill the 32 bits
        // exactly and nothing is shifted out.
        bits = (bits << 4) | digit;
    }
    value = std::bit_cast<float>(bits);
    return true;
}

// Returns an empty string when the entry was added to out, otherwise what is wrong with it. Each
// branch checks everything before its emplace, so a refused entry leaves nothing in the map.
template <typename Map, typename Value>
std::string DecodeEntry(const std::string& key, const Json& entry, Map& out) {
    const std::string where = "value " + Quoted(key);
    if (!entry.is_object()) return where + " is not an object";
    const auto type = entry.find("type");
    const auto value = entry.find("value");
    if (type == entry.end() || !type->is_string()) return where + " has no type";
    if (value == entry.end()) return where + " has no value";
    const std::string& typeName = type->get_ref<const std::string&>();

    if (typeName == "int") {
        if (!value->is_number_integer()) return where + " is not an integer";
        // Unsigned numbers are compared as unsigned: 18446744073709551615 read as a signed 64-bit
        // value would be -1 and pass. The check also has to come before the narrowing get below,
        // which would turn 3000000000 into a negative number.
        const bool fits = value->is_number_unsigned()
                              ? value->get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                              : value->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                    value->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        if (!fits) return where + " is out of the 32-bit range";
        out.emplace(key, Value(std::in_place_type<std::int32_t>, value->get<std::int32_t>()));
        return {};
    }
    if (typeName == "float") {
        float decoded = 0.0f;
        if (value->is_number()) {
            const double number = value->get<double>();
            // Checked before the cast, because converting a double beyond the float range is
            // undefined. A JSON integer such as 3 is accepted here too and becomes 3.0.
            if (std::fabs(number) > std::numeric_limits<float>::max())
                return where + " is out of the float range";
            decoded = static_cast<float>(number);
        } else if (!value->is_string() || !DecodeFloatBits(value->get_ref<const std::string&>(), decoded)) {
            return where + " is not a float";
        }
        out.emplace(key, Value(std::in_place_type<float>, decoded));
        return {};
    }
    if (typeName == "string") {
        if (!value->is_string()) return where + " is not a string";
        out.emplace(key, Value(std::in_place_type<std::string>, value->get_ref<const std::string&>()));
        return {};
    }
    return where + " has unknown type " + Quoted(typeName);
}

// Fills out from the parsed document. Returns what is wrong with the file as a whole, or nothing;
// an entry that cannot be read is left out and its problem added to badEntries.
template <typename Map, typename Value>
std::string Decode(const Json& root, Map& out, std::vector<std::string>& badEntries) {
    if (!root.is_object()) return "not a JSON object";
    const auto format = root.find("format");
    if (format == root.end() || !format->is_string()) return "no format tag";
    if (format->get_ref<const std::string&>() != kFormatTag) {
        return "format tag " + Quoted(format->get_ref<const std::string&>()) + " is not " +
               Quoted(kFormatTag);
    }
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer()) return "no version";
    if (version->get<std::int64_t>() != kFormatVersion) {
        return "unsupported version " + std::to_string(version->get<std::int64_t>());
    }
    const auto values = root.find("values");
    if (values == root.end() || !values->is_object()) return "no \"values\" object";
    // One unreadable entry does not stop the loop, so the return value stays empty and the caller
    // has to look at badEntries as well.
    for (const auto& [key, entry] : values->items()) {
        std::string problem = DecodeEntry<Map, Value>(key, entry, out);
        if (!problem.empty()) badEntries.push_back(std::move(problem));
    }
    return {};
}

// "value "A" is not an integer; value "B" has no type", the first few in full.
std::string ListProblems(const std::vector<std::string>& problems) {
    constexpr std::size_t kListed = 5;
    std::string text;
    for (std::size_t i = 0; i < problems.size() && i < kListed; ++i) {
        if (i > 0) text += "; ";
        text += problems[i];
    }
    // With seven problems, five are written out and the text ends in "; and 2 more".
    if (problems.size() > kListed) text += "; and " + std::to_string(problems.size() - kListed) + " more";
    return text;
}

std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool PathIsTaken(const std::string& path) {
    // symlink_status does not follow links, so a link to nothing still counts as taken. So does a
    // path whose status cannot be read, since only a definite not_found frees a name.
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

// Bounds the search for a free name; a store damaged this often is not worth more copies.
constexpr int kMaxDamagedCopies = 1000;

// "<file>.damaged", then "<file>.damaged.2", ".3"...: an earlier copy is never replaced. Empty
// when every name is taken.
std::string FreeDamagedPath(const std::string& filePath) {
    std::string first = filePath + ".damaged";
    if (!PathIsTaken(first)) return first;
    // The plain ".damaged" name counts as the first copy, so numbering starts at 2 and there are
    // kMaxDamagedCopies names in all.
    for (int n = 2; n <= kMaxDamagedCopies; ++n) {
        std::string candidate = first + "." + std::to_string(n);
        if (!PathIsTaken(candidate)) return candidate;
    }
    return {};
}

// The index is that of the variant alternative held, so the order of these names must follow the
// order of the alternatives in Value.
const char* TypeName(std::size_t index) {
    constexpr const char* kNames[] = {"an integer", "a float", "a string"};
    return index < std::size(kNames) ? kNames[index] : "a value";
}

// nlohmann's messages start with "[json.exception.parse_error.101] ".
std::string ParseErrorText(const char* what) {
    const std::string_view text{what};
    const std::size_t end = text.find("] ");
    return std::string(end == std::string_view::npos ? text : text.substr(end + 2));
}

// A bare file name has an empty parent path; "." stands for it, so that the directory can still be
// opened and synced.
std::string DirectoryOf(const std::string& filePath) {
    const std::string parent = std::filesystem::path(filePath).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

// write may take fewer bytes than it was offered, so the loop goes on from where it stopped, and a
// call interrupted by a signal is repeated. On false, errno still holds the cause for the caller.
bool WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Writes tmpPath completely and durably, then renames it over filePath and syncs the directory
// so the rename itself survives a power cut. Returns what failed, or nothing.
std::string ReplaceFile(const std::string& filePath, const std::string& tmpPath, const std::string& dir,
                        const std::string& text) {
    // O_TRUNC lets a temporary file left over from an earlier attempt be reused, without its old
    // tail showing after a shorter text.
    const int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "create " + Quoted(tmpPath) + ": " + ErrnoText(errno);
    const auto fail = [&](const char* step) {
        // Saved first, because close and unlink may overwrite errno before the message is built.
        const int error = errno;
        ::close(fd);
        ::unlink(tmpPath.c_str());
        return std::string(step) + " " + Quoted(tmpPath) + ": " + ErrnoText(error);
    };
    if (!WriteAll(fd, text)) return fail("write");
    // The data must reach the disk before the rename; otherwise a power cut could leave the real
    // name pointing at a file whose contents were never stored.
    if (::fsync(fd) != 0) return fail("sync");
    // Does not go through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tmpPath.c_str());
        return "close " + Quoted(tmpPath) + ": " + ErrnoText(error);
    }
    // The rename swaps the whole file in one step, so a reader finds either the old text or the
    // complete new one. Until it succeeds, filePath is untouched.
    if (std::rename(tmpPath.c_str(), filePath.c_str()) != 0) {
        const int error = errno;
        ::unlink(tmpPath.c_str());
        return "rename over it: " + ErrnoText(error);
    }
    // From here on the new text is already in place. A failure is still returned, since the rename
    // might not survive a power cut, and the caller then keeps the store dirty and writes again.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return "open directory " + Quoted(dir) + ": " + ErrnoText(errno);
    // Some file systems cannot sync a directory at all; that is not a failure of ours.
    const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL || errno == ENOTSUP;
    // Read before close can change it; it is used only when the sync failed.
    const int error = errno;
    ::close(dirFd);
    if (!synced) return "sync directory " + Quoted(dir) + ": " + ErrnoText(error);
    return {};
}

// Appends text as a JSON string exactly as the json library writes valid UTF-8 with its ASCII
// escaping off: quotes, backslashes and control characters escaped, every other byte copied.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                // The cast matters where char is signed: bytes of a multi-byte character would be
                // negative there, compare below 0x1F and be escaped instead of copied.
                if (static_cast<unsigned char>(c) <= 0x1F) {
                    constexpr char kHex[] = "0123456789abcdef";
                    const auto byte = static_cast<unsigned char>(c);
                    const char code[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
                    out.append(code, sizeof code);
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

template <typename Integer>
void AppendInteger(std::string& out, Integer value) {
    // A 64-bit integer needs at most 20 characters with its sign, so to_chars cannot run out of
    // room and its error code is not looked at.
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// The library's own shortest round-trip form, so a float reads back bit for bit.
void AppendDouble(std::string& out, double value) {
    char digits[64];
    // The value must be finite, which RenderText checks before calling. The library writes no
    // terminator, so the length comes from the returned end.
    const char* end = nlohmann::detail::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// Creates path (never replacing anything there) with text, synced. Returns what failed, or nothing.
std::string WriteNewFile(const std::string& path, const std::string& text) {
    // O_EXCL makes the open fail if something took the name after FreeDamagedPath found it free,
    // so an earlier copy is not overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return "create " + Quoted(path) + ": " + ErrnoText(errno);
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Kept before close can change errno. It means something only when written is false.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed) return {};
    // When the data was written, the failure was in close and errno is still its own; otherwise
    // the value saved above is the cause.
    const int error = written ? errno : writeError;
    ::unlink(path.c_str());
    return "write " + Quoted(path) + ": " + ErrnoText(error);
}

}  // namespace

KeyValueStore& KeyValueStore::Device() {
    return detail::RequireServices().store;
}

KeyValueStore::~KeyValueStore() {
    // The result is dropped because a destructor cannot return it; Write has already logged a
    // failure.
    Close();
}

bool KeyValueStore::Open(const std::string& filePath) {
    // Flushes the store that was open before, which has to happen while m_FilePath still names the
    // old file.
    Close();
    if (filePath.empty()) {
        Log::Error("KeyValueStore: cannot open an empty file path; keeping values in memory only");
        return false;
    }
    m_FilePath = filePath;
    // Loading goes on even when the directory could not be made. Load treats a missing file as
    // success, so this result has to be kept apart for the caller to learn of the failure.
    const bool directoryReady = Paths::EnsureDirectory(DirectoryOf(filePath));
    // A leftover from a write that never reached its rename; the file itself is authoritative.
    std::error_code ignored;
    std::filesystem::remove(filePath + ".tmp", ignored);
    const bool loaded = Load();
    return directoryReady && loaded;
}

bool KeyValueStore::Close() {
    // Comes first, because the write needs the path, the values and the dirty flag that are reset
    // below. They are reset even when the flush fails, and the return value then says that the
    // last changes did not reach the file.
    const bool flushed = FlushIfDirty();
    m_Values.clear();
    m_FilePath.clear();
    m_Dirty = false;
    m_WritesBlocked = false;
    m_TypeMismatchReported.clear();
    m_LastWriteError.clear();
    m_FailedWrites = 0;
    return flushed;
}

// True means the file was read in full or does not exist yet. False leaves the store usable:
// empty, or with the good entries when only some were damaged.
bool KeyValueStore::Load() {
    try {
        const int fd = ::open(m_FilePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            // A first run: the store starts empty and is not marked dirty, so no file appears
            // until a value is set or Save is called.
            if (error == ENOENT) return true;
            if (error == EACCES || error == EPERM) {
                // The player's progress may well be intact in there: never move or overwrite it.
                m_WritesBlocked = true;
                Log::Error("KeyValueStore: " + Quoted(m_FilePath) + " cannot be read (" + ErrnoText(error) +
                           "); it is left where it is, and this run's changes stay in memory only");
                return false;
            }
            SetAside("cannot be read: " + ErrnoText(error));
            return false;
        }
        std::string text;
        struct stat info {};
        std::string problem;
        // Asks the open descriptor rather than the path, so the checks concern the very file that
        // is read below, even if the name is given to another one meanwhile.
        if (::fstat(fd, &info) != 0) {
            problem = "cannot be read: " + ErrnoText(errno);
        } else if (!S_ISREG(info.st_mode)) {
            problem = "not a regular file";
        } else if (info.st_size > kMaxFileBytes) {
            problem = "too large (" + std::to_string(info.st_size) + " bytes)";
        } else {
            text.resize(static_cast<std::size_t>(info.st_size));
            std::size_t done = 0;
            while (done < text.size()) {
                // read may return less than asked, so the loop continues at done until the size
                // from fstat is reached.
                const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) {
                    problem = "cannot be read: " + ErrnoText(errno);
                    break;
                }
                // The file ended earlier than fstat said; the resize below then cuts off the zero
                // bytes that were never filled.
                if (got == 0) break;
                done += static_cast<std::size_t>(got);
            }
            text.resize(done);
        }
        ::close(fd);
        if (!problem.empty()) {
            SetAside(problem);
            return false;
        }

        Json root;
        // A separate try, so that a syntax error is logged as bad JSON without the library's
        // prefix. An empty file ends up here too, as it is not a JSON document.
        try {
            root = Json::parse(text);
        } catch (const Json::parse_error& error) {
            SetAside("bad JSON: " + ParseErrorText(error.what()));
            return false;
        }
        // Decoding goes into a local map, so a file refused as a whole leaves m_Values as it was.
        Map values;
        std::vector<std::string> badEntries;
        problem = Decode<Map, Value>(root, values, badEntries);
        if (!problem.empty()) {
            SetAside(problem);
            return false;
        }
        m_Values = std::move(values);
        if (badEntries.empty()) return true;
        // Runs after m_Values is filled, because the message counts the entries that were kept.
        DropDamagedEntries(text, badEntries);
        return false;
    } catch (const std::exception& error) {
        // The entries may have been stored before the exception came, and SetAside reports that
        // the store starts empty.
        m_Values.clear();
        SetAside(std::string("cannot be read: ") + error.what());
        return false;
    }
}

void KeyValueStore::SetAside(const std::string& problem) {
    // Renames the file instead of copying it, which leaves the path free for the next write. It
    // does not touch m_Values; the callers in Load see to it that the map is empty.
    const std::string damagedPath = FreeDamagedPath(m_FilePath);
    if (damagedPath.empty()) {
        Log::Error("KeyValueStore: " + Quoted(m_FilePath) + " is damaged (" + problem +
                   ") and could not be moved aside (" + std::to_string(kMaxDamagedCopies) +
                   " damaged copies are kept already), starting empty");
        return;
    }
    if (std::rename(m_FilePath.c_str(), damagedPath.c_str()) == 0) {
        Log::Error("KeyValueStore: " + Quoted(m_FilePath) + " is damaged (" + problem + "); moved aside to " +
                   Quoted(damagedPath) + ", starting empty");
        return;
    }
    Log::Error("KeyValueStore: " + Quoted(m_FilePath) + " is damaged (" + problem +
               ") and could not be moved aside (" + ErrnoText(errno) + "), starting empty");
}

void KeyValueStore::DropDamagedEntries(const std::string& text, const std::vector<std::string>& problems) {
    // The file goes on holding the good entries; the next flush rewrites it without the bad ones,
    // so the copy keeps the file exactly as it was.
    m_Dirty = true;
    // Shared by the three endings below. With two bad entries and one good one it reads: has 2
    // damaged entries (...); they are dropped and the other 1 entry is kept.
    const std::string head = "KeyValueStore: " + Quoted(m_FilePath) + " has " +
                             Plural(problems.size(), "damaged entry", "damaged entries") + " (" +
                             ListProblems(problems) + "); " + (problems.size() == 1 ? "it is" : "they are") +
                             " dropped and the other " + Plural(m_Values.size(), "entry is", "entries are") +
                             " kept";
    const std::string damagedPath = FreeDamagedPath(m_FilePath);
    if (damagedPath.empty()) {
        Log::Error(head + "; no copy was made (" + std::to_string(kMaxDamagedCopies) +
                   " damaged copies are kept already)");
        return;
    }
    // Written from the text already in memory rather than by renaming, since the original must
    // stay in place until the next write replaces it. A failed copy is only logged; the good
    // entries stay loaded.
    const std::string failure = WriteNewFile(damagedPath, text);
    if (!failure.empty()) {
        Log::Error(head + "; the file could not be copied aside (" + failure + ")");
        return;
    }
    Log::Error(head + "; the file as it was is copied to " + Quoted(damagedPath));
}

// A key given a new type, or deleted, is reported afresh when it is misread again.
void KeyValueStore::ForgetTypeMismatch(std::string_view key) {
    const auto it = m_TypeMismatchReported.find(key);
    if (it != m_TypeMismatchReported.end()) m_TypeMismatchReported.erase(it);
}

void KeyValueStore::ReportTypeMismatch(std::string_view key, std::size_t heldType,
                                       std::size_t askedType) const {
    // One report per key, whatever type is asked for next, so that a getter called every frame
    // does not flood the log. ForgetTypeMismatch, DeleteAll and Close lift the silence.
    if (m_TypeMismatchReported.find(key) != m_TypeMismatchReported.end()) return;
    m_TypeMismatchReported.emplace(key);
    Log::Error("<color=#FF0000>KeyValueStore: key " + Quoted(key) + " holds " + TypeName(heldType) +
               " and is read as " + TypeName(askedType) + "; the default is used</color>");
}

// T must be a 32-bit type for the bit comparison below to compile; SetInt and SetFloat use it with
// std::int32_t and float.
template <typename T>
void KeyValueStore::SetNumber(std::string_view key, T value) {
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) {
        // A name is checked only when a set adds the key, so later changes of the same key do not
        // repeat the warning.
        WarnIfNotUtf8("name", key, key);
        m_Values.emplace(std::string(key), Value(std::in_place_type<T>, value));
        m_Dirty = true;
        return;
    }
    if (T* held = std::get_if<T>(&it->second)) {
        // Bit comparison, so -0 replaces 0 and a NaN does not count as a change every frame.
        if (std::bit_cast<std::uint32_t>(*held) == std::bit_cast<std::uint32_t>(value)) return;
        *held = value;
        m_Dirty = true;
        return;
    }
    // The key held another type. The new value takes its place in the same map entry, and this
    // counts as a change without any comparison.
    it->second.template emplace<T>(value);
    ForgetTypeMismatch(key);
    m_Dirty = true;
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
    SetNumber(key, value);
}
void KeyValueStore::SetFloat(std::string_view key, float value) {
    SetNumber(key, value);
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    const auto it = m_Values.find(key);
    if (it != m_Values.end()) {
        if (std::string* held = std::get_if<std::string>(&it->second)) {
            // Setting the text already held leaves the store clean, so it causes no write and no
            // repeated UTF-8 warning.
            if (*held == value) return;
            WarnIfNotUtf8("value", key, value);
            held->assign(value);
            m_Dirty = true;
            return;
        }
        WarnIfNotUtf8("value", key, value);
        it->second.emplace<std::string>(value);
        ForgetTypeMismatch(key);
        m_Dirty = true;
        return;
    }
    WarnIfNotUtf8("name", key, key);
    WarnIfNotUtf8("value", key, value);
    m_Values.emplace(std::string(key), Value(std::in_place_type<std::string>, value));
    m_Dirty = true;
}

// Returns null both for a missing key, silently, and for a key of another type, which is reported.
// The pointer leads into the map, so it must be used before that entry is changed or erased.
template <typename T>
const T* KeyValueStore::Find(std::string_view key) const {
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) return nullptr;
    const T* held = std::get_if<T>(&it->second);
    // A default Value of the asked type is built just to learn its index, and only on the mismatch
    // path.
    if (held == nullptr) ReportTypeMismatch(key, it->second.index(), Value(std::in_place_type<T>).index());
    return held;
}

std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const std::int32_t* held = Find<std::int32_t>(key);
    return held != nullptr ? *held : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* held = Find<float>(key);
    return held != nullptr ? *held : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* held = Find<std::string>(key);
    // Returned as a copy, so the result outlives later changes to the key.
    return held != nullptr ? *held : std::string(defaultValue);
}

KeyValueStore::ValueType KeyValueStore::TypeOf(std::string_view key) const {
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) return ValueType::None;
    if (std::holds_alternative<std::int32_t>(it->second)) return ValueType::Int;
    if (std::holds_alternative<float>(it->second)) return ValueType::Float;
    return ValueType::String;
}

bool KeyValueStore::HasKey(std::string_view key) const {
    return m_Values.find(key) != m_Values.end();
}

void KeyValueStore::DeleteKey(std::string_view key) {
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) return;
    m_Values.erase(it);
    ForgetTypeMismatch(key);
    m_Dirty = true;
}

void KeyValueStore::DeleteAll() {
    // Done before the early return, so past mismatch reports are forgotten even when there are no
    // values. An empty store is not marked dirty, as the file has nothing to lose.
    m_TypeMismatchReported.clear();
    if (m_Values.empty()) return;
    m_Values.clear();
    m_Dirty = true;
}

bool KeyValueStore::Save() {
    // A store without a file has nothing to write, which counts as success here and in
    // FlushIfDirty. Unlike that method, Save writes even when nothing has changed.
    if (!IsOpen()) return true;
    return Write();
}

bool KeyValueStore::FlushIfDirty() {
    if (!m_Dirty || !IsOpen()) return true;
    return Write();
}

// The text the json library would write for the store (two-space indents, keys in order),
// rendered into out, whose storage is kept from one write to the next. False, with out
// unfinished, when a key or text is not UTF-8: the library decides how those are written.
bool KeyValueStore::RenderText(std::string& out) const {
    // clear keeps the string's capacity, which is what lets one write reuse the storage of the
    // last.
    out.clear();
    out += "{\n  \"format\": ";
    // The library sorts object keys, so "format", "values" and "version" must be written in this
    // order for both ways of rendering to give the same layout.
    AppendQuoted(out, kFormatTag);
    out += ",\n  \"values\": {";
    bool first = true;
    for (const auto& [key, value] : m_Values) {
        // Checked before the key is appended, since AppendQuoted copies bytes above 0x1F as they
        // are and would pass broken UTF-8 into the file.
        if (!IsValidUtf8(key)) return false;
        out += first ? "\n    " : ",\n    ";
        first = false;
        AppendQuoted(out, key);
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            out += ": {\n      \"type\": \"int\",\n      \"value\": ";
            AppendInteger(out, *number);
        } else if (const auto* real = std::get_if<float>(&value)) {
            out += ": {\n      \"type\": \"float\",\n      \"value\": ";
            if (std::isfinite(*real)) {
                AppendDouble(out, static_cast<double>(*real));
            } else {
                // For a NaN or infinity EncodeFloat returns a JSON string, which the get_ref below
                // relies on; it would throw for a number.
                const Json bits = EncodeFloat(*real);
                AppendQuoted(out, bits.get_ref<const std::string&>());
            }
        } else {
            const std::string& text = std::get<std::string>(value);
            if (!IsValidUtf8(text)) return false;
            out += ": {\n      \"type\": \"string\",\n      \"value\": ";
            AppendQuoted(out, text);
        }
        out += "\n    }";
    }
    // With no entries first is still true and the object closes on the same line as {}, as the
    // library writes an empty one; otherwise the brace goes on its own line.
    out += first ? "}" : "\n  }";
    out += ",\n  \"version\": ";
    AppendInteger(out, kFormatVersion);
    out += "\n}\n";
    return true;
}

// Through the library's tree; only for stores holding text that is not UTF-8.
std::string KeyValueStore::RenderTextThroughLibrary() const {
    Json values = Json::object();
    for (const auto& [key, value] : m_Values) {
        Json entry = Json::object();
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            entry["type"] = "int";
            entry["value"] = *number;
        } else if (const auto* real = std::get_if<float>(&value)) {
            entry["type"] = "float";
            entry["value"] = EncodeFloat(*real);
        } else {
            entry["type"] = "string";
            entry["value"] = std::get<std::string>(value);
        }
        values[key] = std::move(entry);
    }
    const Json root = {
        {"format", std::string(kFormatTag)}, {"version", kFormatVersion}, {"values", std::move(values)}};
    // The false leaves non-ASCII characters unescaped, as AppendQuoted does. The replace handler
    // is needed because the default one throws on invalid UTF-8; the tree itself still holds the
    // raw bytes until this call.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool KeyValueStore::Write() {
    // Said once at open; the changes stay dirty in memory.
    if (m_WritesBlocked) return false;
    std::string problem;
    try {
        // The game writes after every balance change: the text, the temporary file's name and
        // the directory keep their storage between writes, so a write takes no heap block.
        if (m_WritePathsFor != m_FilePath) {
            // Worked out again only when another file has been opened since the last write.
            m_WritePathsFor = m_FilePath;
            m_WriteTmpPath = m_FilePath + ".tmp";
            m_WriteDirectory = DirectoryOf(m_FilePath);
        }
        // A false return leaves half a document in m_WriteText; the assignment replaces all of it.
        if (!RenderText(m_WriteText)) m_WriteText = RenderTextThroughLibrary();
        // Headroom, so that a balance gaining a digit does not regrow the text.
        constexpr std::size_t kHeadroom = 256;
        // For a text of 1000 bytes a capacity of 1100 is under 1256, so 1512 is reserved. The text
        // can then grow by another 256 bytes before this reserves again.
        if (m_WriteText.capacity() < m_WriteText.size() + kHeadroom) {
            m_WriteText.reserve(m_WriteText.size() + 2 * kHeadroom);
        }
        problem = ReplaceFile(m_FilePath, m_WriteTmpPath, m_WriteDirectory, m_WriteText);
    } catch (const std::exception& error) {
        // Running out of memory or an exception from the library is handled like a failed write,
        // so it does not reach the game loop through Save or a flush.
        problem = error.what();
    }
    if (!problem.empty()) {
        // Also after a failed Save() of an unchanged store, so the end of the frame retries.
        m_Dirty = true;
        ReportWriteFailure(problem);
        return false;
    }
    // Said once, on the first success after failures; the counter is reset just below.
    if (m_FailedWrites > 0) {
        Log::Info("KeyValueStore: " + Quoted(m_FilePath) + " written again after " +
                  std::to_string(m_FailedWrites) + " failed attempts");
    }
    // Cleared only now that ReplaceFile has reported success, so a failed write leaves the changes
    // due for the next flush.
    m_Dirty = false;
    m_FailedWrites = 0;
    m_LastWriteError.clear();
    ++m_Writes;
    return true;
}

void KeyValueStore::ReportWriteFailure(const std::string& reason) {
    ++m_FailedWrites;
    // Every failure is counted but only a new reason is logged: sixty failed writes in a row with
    // the same text give one line. A success clears m_LastWriteError, so the same fault is logged
    // again if it returns later.
    if (reason == m_LastWriteError) return;
    m_LastWriteError = reason;
    Log::Error("KeyValueStore: cannot write " + Quoted(m_FilePath) + " (" + reason +
               "); changes stay in memory and the write is retried next frame");
}

}  // namespace engine
