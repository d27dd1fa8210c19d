#include "framework/config/XlsReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>
#include <utility>

// The file is a compound file (a little FAT file system of 512- or 4096-byte sectors) holding a
// "Workbook" stream of BIFF8 records. Nothing read from the file is trusted: every offset, length,
// count and sector number is checked against what is actually there before it is used, every chain
// of sectors is bounded by the number of sectors, and the sheets may not overlap, so the work done
// is bounded by the size of the file.

namespace {

// Malformed content; caught at the top of Parse and turned into the error text.
class XlsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what) {
    throw XlsError(what);
}

std::string Hex(std::uint32_t value) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "0x%04X", static_cast<unsigned>(value));
    return text.data();
}

// True when `count` bytes from `at` lie within `data`.
bool Fits(std::string_view data, std::size_t at, std::size_t count) {
    return at <= data.size() && count <= data.size() - at;
}

// The callers check Fits first.
std::uint8_t U8(std::string_view data, std::size_t at) {
    return static_cast<std::uint8_t>(data[at]);
}
std::uint16_t U16(std::string_view data, std::size_t at) {
    return static_cast<std::uint16_t>(U8(data, at) | U8(data, at + 1) << 8);
}
std::uint32_t U32(std::string_view data, std::size_t at) {
    return static_cast<std::uint32_t>(U16(data, at)) | static_cast<std::uint32_t>(U16(data, at + 2)) << 16;
}
std::uint64_t U64(std::string_view data, std::size_t at) {
    return static_cast<std::uint64_t>(U32(data, at)) | static_cast<std::uint64_t>(U32(data, at + 4)) << 32;
}
double F64(std::string_view data, std::size_t at) {
    const std::uint64_t bits = U64(data, at);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// UTF-16 code units to UTF-8; a surrogate without its partner becomes U+FFFD.
std::string Utf8(const std::u16string& units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t unit = units[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

// A string stored within one record: a count of characters (8 or 16 bits), a flags byte whose
// lowest bit says whether the characters take two bytes or one (the low byte, Latin-1), then the
// characters. Advances `at` past it.
std::string RecordString(std::string_view data, std::size_t& at, bool wideCount, const std::string& what) {
    const std::size_t head = wideCount ? 3 : 2;
    if (!Fits(data, at, head)) Fail(what + ": text cut short");
    const std::size_t count = wideCount ? U16(data, at) : U8(data, at);
    const bool wide = (U8(data, at + head - 1) & 0x01) != 0;
    at += head;
    const std::size_t bytes = count * (wide ? 2 : 1);
    if (!Fits(data, at, bytes)) Fail(what + ": text runs past its record");
    std::u16string units(count, u'\0');
    for (std::size_t i = 0; i < count; ++i)
        units[i] =
            wide ? static_cast<char16_t>(U16(data, at + 2 * i)) : static_cast<char16_t>(U8(data, at + i));
    at += bytes;
    return Utf8(units);
}

// ---- The compound file ----

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderFatEntries = 109;
constexpr std::size_t kDirectoryEntrySize = 128;
constexpr std::size_t kMiniSectorSize = 64;
// Streams shorter than this live in the mini stream, in 64-byte sectors.
constexpr std::uint64_t kMiniStreamCutoff = 4096;
constexpr std::array<unsigned char, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

struct DirectoryEntry {
    std::u16string name;
    std::uint8_t type = 0;  // 1 storage, 2 stream, 5 root
    std::uint32_t start = 0;
    std::uint64_t size = 0;
};

bool NameIs(const std::u16string& name, std::string_view ascii) {
    if (name.size() != ascii.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i] >= u'a' && name[i] <= u'z' ? name[i] - u'a' + u'A' : name[i];
        const char a =
            ascii[i] >= 'a' && ascii[i] <= 'z' ? static_cast<char>(ascii[i] - 'a' + 'A') : ascii[i];
        if (c != static_cast<char16_t>(a)) return false;
    }
    return true;
}

class CompoundFile {
public:
    explicit CompoundFile(std::string_view file) : m_File(file) {
        if (file.size() < kHeaderSize) Fail("cut short: no compound file header");
        if (!std::equal(kSignature.begin(), kSignature.end(), file.begin(),
                        [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }))
            Fail("not a compound file");
        if (U16(file, 0x1C) != 0xFFFE) Fail("bad compound file header (byte order)");
        const std::uint16_t shift = U16(file, 0x1E);
        if (shift != 9 && shift != 12)
            Fail("bad compound file header (sector size 2^" + std::to_string(shift) + ")");
        if (U16(file, 0x20) != 6) Fail("bad compound file header (mini sector size)");
        m_Shift = shift;
        m_SectorSize = std::size_t{1} << shift;
        // Sector 0 follows the header, which takes one whole sector; the last may be cut short.
        if (file.size() > m_SectorSize)
            m_SectorCount = std::min<std::size_t>(
                (file.size() - m_SectorSize + m_SectorSize - 1) / m_SectorSize, kEndOfChain - 1);
        ReadFat();
        ReadDirectory();
    }

    // The named stream at the top of the file, or nullptr.
    const DirectoryEntry* Find(std::string_view name) const {
        for (const DirectoryEntry& entry : m_Entries)
            if (entry.type == 2 && NameIs(entry.name, name)) return &entry;
        return nullptr;
    }

    std::string Read(const DirectoryEntry& entry) {
        if (entry.size < kMiniStreamCutoff) {
            LoadMiniStream();
            return ReadChain(entry.start, entry.size, m_MiniFat, MiniSectorCount(), kMiniSectorSize,
                             m_MiniStream, 0, "the workbook stream");
        }
        return ReadChain(entry.start, entry.size, m_Fat, m_SectorCount, m_SectorSize, m_File, m_SectorSize,
                         "the workbook stream");
    }

private:
    // The sector numbers of a chain, each checked to be within the file and the table, and the
    // chain to end within as many steps as there are sectors.
    static std::vector<std::uint32_t> Chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                            std::size_t sectors, const std::string& what) {
        std::vector<std::uint32_t> chain;
        for (std::uint32_t sector = start; sector != kEndOfChain; sector = table[sector]) {
            if (sector >= sectors || sector >= table.size())
                Fail(what + ": its sector chain leaves the file (sector " + std::to_string(sector) + ")");
            if (chain.size() >= sectors) Fail(what + ": its sector chain loops");
            chain.push_back(sector);
        }
        return chain;
    }

    // `size` bytes from the chain at `start` of sectors of `unit` bytes in `data`, sector n at
    // `base + n * unit`.
    static std::string ReadChain(std::uint32_t start, std::uint64_t size,
                                 const std::vector<std::uint32_t>& table, std::size_t sectors,
                                 std::size_t unit, std::string_view data, std::size_t base,
                                 const std::string& what) {
        if (size == 0) return {};
        const std::vector<std::uint32_t> chain = Chain(start, table, sectors, what);
        if (size > static_cast<std::uint64_t>(chain.size()) * unit)
            Fail(what + ": cut short (" + std::to_string(size) + " bytes in " + std::to_string(chain.size()) +
                 " sectors)");
        std::string out;
        out.reserve(static_cast<std::size_t>(size));
        for (const std::uint32_t sector : chain) {
            const std::size_t want = std::min<std::size_t>(unit, static_cast<std::size_t>(size) - out.size());
            const std::size_t at = base + static_cast<std::size_t>(sector) * unit;
            if (!Fits(data, at, want)) Fail(what + ": cut short");
            out.append(data.substr(at, want));
            if (out.size() == size) break;
        }
        return out;
    }

    // A whole sector of the file; the sector number is checked.
    std::string_view Sector(std::uint32_t sector, const char* what) const {
        const std::size_t at = (static_cast<std::size_t>(sector) + 1) * m_SectorSize;
        if (sector >= m_SectorCount || !Fits(m_File, at, m_SectorSize))
            Fail(std::string(what) + ": sector " + std::to_string(sector) + " is not in the file");
        return m_File.substr(at, m_SectorSize);
    }

    void ReadFat() {
        const std::uint32_t count = U32(m_File, 0x2C);
        if (count > m_SectorCount) Fail("bad sector table: more table sectors than the file holds");
        std::vector<std::uint32_t> fatSectors;
        fatSectors.reserve(count);
        for (std::size_t i = 0; i < kHeaderFatEntries && fatSectors.size() < count; ++i)
            fatSectors.push_back(U32(m_File, 0x4C + 4 * i));
        // The rest of the list is in its own chain of sectors, each ending with the next one's number.
        std::uint32_t next = U32(m_File, 0x44);
        for (std::size_t visited = 0; fatSectors.size() < count; ++visited) {
            if (visited >= m_SectorCount) Fail("bad sector table: its list of sectors loops");
            const std::string_view sector = Sector(next, "bad sector table");
            const std::size_t entries = m_SectorSize / 4 - 1;
            for (std::size_t i = 0; i < entries && fatSectors.size() < count; ++i)
                fatSectors.push_back(U32(sector, 4 * i));
            next = U32(sector, 4 * entries);
        }
        m_Fat.reserve(static_cast<std::size_t>(count) * (m_SectorSize / 4));
        for (const std::uint32_t number : fatSectors) {
            const std::string_view sector = Sector(number, "bad sector table");
            for (std::size_t i = 0; i < m_SectorSize / 4; ++i) m_Fat.push_back(U32(sector, 4 * i));
        }
    }

    void ReadDirectory() {
        for (const std::uint32_t number : Chain(U32(m_File, 0x30), m_Fat, m_SectorCount, "the directory")) {
            const std::string_view sector = Sector(number, "the directory");
            for (std::size_t at = 0; at + kDirectoryEntrySize <= sector.size(); at += kDirectoryEntrySize) {
                DirectoryEntry entry;
                const std::size_t nameBytes = std::min<std::size_t>(U16(sector, at + 0x40), 64);
                for (std::size_t i = 0; i + 1 < nameBytes; i += 2) {
                    const char16_t c = static_cast<char16_t>(U16(sector, at + i));
                    if (c == u'\0') break;
                    entry.name += c;
                }
                entry.type = U8(sector, at + 0x42);
                entry.start = U32(sector, at + 0x74);
                // Files of 512-byte sectors may leave the high half of the size undefined.
                entry.size = m_Shift == 9 ? U32(sector, at + 0x78) : U64(sector, at + 0x78);
                m_Entries.push_back(std::move(entry));
            }
        }
        if (m_Entries.empty() || m_Entries.front().type != 5) Fail("bad directory: no root entry");
    }

    void LoadMiniStream() {
        if (m_MiniLoaded) return;
        m_MiniLoaded = true;
        const DirectoryEntry& root = m_Entries.front();
        m_MiniStream = ReadChain(root.start, root.size, m_Fat, m_SectorCount, m_SectorSize, m_File,
                                 m_SectorSize, "the mini stream");
        for (const std::uint32_t number :
             Chain(U32(m_File, 0x3C), m_Fat, m_SectorCount, "the mini sector table")) {
            const std::string_view sector = Sector(number, "the mini sector table");
            for (std::size_t i = 0; i < m_SectorSize / 4; ++i) m_MiniFat.push_back(U32(sector, 4 * i));
        }
    }

    std::size_t MiniSectorCount() const {
        return (m_MiniStream.size() + kMiniSectorSize - 1) / kMiniSectorSize;
    }

    std::string_view m_File;
    std::uint16_t m_Shift = 9;
    std::size_t m_SectorSize = 512;
    std::size_t m_SectorCount = 0;
    std::vector<std::uint32_t> m_Fat;
    std::vector<DirectoryEntry> m_Entries;
    bool m_MiniLoaded = false;
    std::string m_MiniStream;
    std::vector<std::uint32_t> m_MiniFat;
};

// ---- The workbook stream ----

enum RecordType : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kRString = 0x00D6,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kArray = 0x0221,
    kTable = 0x0236,
    kRk = 0x027E,
    kShrFmla = 0x04BC,
    kBof = 0x0809,
};

struct Record {
    std::uint16_t type = 0;
    std::string_view data;
};

// The records of the stream from an offset on, each checked to lie within the stream.
class Records {
public:
    Records(std::string_view stream, std::size_t at) : m_Stream(stream), m_At(at) {}

    bool Next(Record& record) {
        if (m_At == m_Stream.size()) return false;
        if (!Fits(m_Stream, m_At, 4)) Fail("a record header is cut short at offset " + std::to_string(m_At));
        const std::uint16_t type = U16(m_Stream, m_At);
        const std::size_t length = U16(m_Stream, m_At + 2);
        if (!Fits(m_Stream, m_At + 4, length))
            Fail("record " + Hex(type) + " at offset " + std::to_string(m_At) +
                 " runs past the end of the stream");
        record = {type, m_Stream.substr(m_At + 4, length)};
        m_At += 4 + length;
        return true;
    }

    // The type of the next record, or 0 at the end.
    std::uint16_t PeekType() const { return Fits(m_Stream, m_At, 2) ? U16(m_Stream, m_At) : 0; }
    std::size_t Offset() const { return m_At; }

private:
    std::string_view m_Stream;
    std::size_t m_At;
};

// The shared string table: its record and the CONTINUE records after it, read as one run of bytes
// except that a string's characters resume after a break with a fresh flags byte.
class SharedStrings {
public:
    explicit SharedStrings(std::vector<std::string_view> parts) : m_Parts(std::move(parts)) {}

    std::vector<std::string> ReadAll() {
        Skip(4);  // the count of uses
        const std::uint32_t unique = U32Across();
        std::vector<std::string> strings;
        std::u16string units;
        // A table that ends early at a string's boundary keeps what it has; a cell naming a missing
        // string is caught when it is read.
        while (strings.size() < unique && !AtEnd()) {
            const std::size_t count = U16Across();
            const std::uint8_t flags = Byte();
            bool wide = (flags & 0x01) != 0;
            const std::size_t runs = (flags & 0x08) != 0 ? U16Across() : 0;
            const std::uint32_t extra = (flags & 0x04) != 0 ? U32Across() : 0;
            units.clear();
            for (std::size_t i = 0; i < count; ++i) {
                if (PartDone()) {
                    NextPart();
                    wide = (Byte() & 0x01) != 0;
                }
                units += wide ? static_cast<char16_t>(U16Across()) : static_cast<char16_t>(Byte());
            }
            Skip(4 * runs);
            Skip(extra);
            strings.push_back(Utf8(units));
        }
        return strings;
    }

private:
    bool PartDone() const { return m_Part < m_Parts.size() && m_At == m_Parts[m_Part].size(); }
    void NextPart() {
        ++m_Part;
        m_At = 0;
    }
    bool AtEnd() {
        while (PartDone()) NextPart();
        return m_Part >= m_Parts.size();
    }
    std::uint8_t Byte() {
        if (AtEnd()) Fail("the shared string table is cut short");
        return U8(m_Parts[m_Part], m_At++);
    }
    std::uint16_t U16Across() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
    std::uint32_t U32Across() { return U16Across() | static_cast<std::uint32_t>(U16Across()) << 16; }
    void Skip(std::size_t count) {
        while (count > 0) {
            if (AtEnd()) Fail("the shared string table is cut short");
            const std::size_t step = std::min(count, m_Parts[m_Part].size() - m_At);
            m_At += step;
            count -= step;
        }
    }

    std::vector<std::string_view> m_Parts;
    std::size_t m_Part = 0;
    std::size_t m_At = 0;
};

struct SheetEntry {
    std::string name;
    std::uint32_t offset = 0;
};

struct Globals {
    std::vector<SheetEntry> sheets;
    std::vector<std::string> strings;
    std::size_t end = 0;
};

void CheckBof(const Record& record, const std::string& what) {
    if (record.type != kBof || record.data.size() < 4) Fail(what + " does not begin with a BOF record");
    const std::uint16_t version = U16(record.data, 0);
    if (version == 0x0500)
        Fail("a BIFF5 workbook, an older format that is not read; save it again as .xls or .xlsx");
    if (version != 0x0600) Fail(what + " has an unknown BIFF version " + Hex(version));
}

Globals ReadGlobals(std::string_view stream) {
    Globals globals;
    Records records(stream, 0);
    Record record;
    if (!records.Next(record)) Fail("the workbook stream is empty");
    CheckBof(record, "the workbook stream");
    bool sharedStringsSeen = false;
    for (;;) {
        if (!records.Next(record)) Fail("the workbook stream ends before the end of its sheet list");
        switch (record.type) {
            case kEof:
                globals.end = records.Offset();
                return globals;
            case kFilePass:
                Fail("the workbook is protected by a password");
            case kBoundSheet: {
                if (record.data.size() < 6) Fail("a sheet entry is cut short");
                std::size_t at = 6;
                SheetEntry entry;
                entry.offset = U32(record.data, 0);
                entry.name = RecordString(record.data, at, false, "a sheet entry");
                // Chart sheets and macro sheets hold no cells.
                if (U8(record.data, 5) == 0) globals.sheets.push_back(std::move(entry));
                break;
            }
            case kSst: {
                if (sharedStringsSeen) Fail("the workbook has two shared string tables");
                sharedStringsSeen = true;
                std::vector<std::string_view> parts{record.data};
                while (records.PeekType() == kContinue && records.Next(record)) parts.push_back(record.data);
                globals.strings = SharedStrings(std::move(parts)).ReadAll();
                break;
            }
            default:
                break;
        }
    }
}

// The text an error cell shows.
std::string ErrorText(std::uint8_t code, const std::string& where) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        case 0x2A:
            return "#N/A";
        case 0x2B:
            return "#GETTING_DATA";
        default:
            Fail(where + " holds an unknown error code " + Hex(code));
    }
}

// A number stored in 30 bits: an integer or the high bits of a double, perhaps divided by 100.
double RkNumber(std::uint32_t rk) {
    double value = 0;
    if ((rk & 0x02) != 0) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) != 0 ? value / 100 : value;
}

class SheetParser {
public:
    SheetParser(const std::vector<std::string>& strings, ExcelSheet& sheet)
        : m_Strings(strings), m_Sheet(sheet) {}

    // Reads the sheet's records from `offset` to its end record; returns the offset after it.
    std::size_t Parse(std::string_view stream, std::size_t offset) {
        if (offset >= stream.size()) Fail(Where() + " starts past the end of the workbook stream");
        Records records(stream, offset);
        Record record;
        records.Next(record);
        CheckBof(record, Where());
        // Embedded charts are sub-streams of their own, BOF to EOF, inside the sheet's.
        std::size_t depth = 0;
        bool formulaText = false;
        std::uint16_t formulaRow = 0;
        std::uint16_t formulaColumn = 0;
        for (;;) {
            if (!records.Next(record)) Fail(Where() + " ends before its end record (cut short)");
            if (record.type == kBof) {
                ++depth;
                continue;
            }
            if (record.type == kEof) {
                if (depth == 0) return records.Offset();
                --depth;
                continue;
            }
            if (depth > 0) continue;
            const std::string_view data = record.data;
            // A formula's text result is in the STRING record that follows it.
            if (record.type == kString) {
                if (formulaText) {
                    std::size_t at = 0;
                    Set(formulaRow, formulaColumn,
                        CellValue::Text(RecordString(data, at, true, CellWhere(formulaRow, formulaColumn))));
                }
                formulaText = false;
                continue;
            }
            if (record.type != kShrFmla && record.type != kArray && record.type != kTable &&
                record.type != kContinue)
                formulaText = false;
            switch (record.type) {
                case kNumber:
                    Need(data, 14, record.type);
                    SetNumber(U16(data, 0), U16(data, 2), F64(data, 6));
                    break;
                case kRk:
                    Need(data, 10, record.type);
                    SetNumber(U16(data, 0), U16(data, 2), RkNumber(U32(data, 6)));
                    break;
                case kMulRk: {
                    Need(data, 6, record.type);
                    if ((data.size() - 6) % 6 != 0) Fail(Where() + ": a run of numbers has a bad length");
                    // Row, first column, then (format, number) pairs, then the last column.
                    const std::uint16_t row = U16(data, 0);
                    const std::size_t first = U16(data, 2);
                    const std::size_t count = (data.size() - 6) / 6;
                    for (std::size_t i = 0; i < count; ++i) {
                        if (first + i > 0xFFFF)
                            Fail(Where() + ": a run of numbers goes past the last column");
                        SetNumber(row, static_cast<std::uint16_t>(first + i),
                                  RkNumber(U32(data, 4 + 6 * i + 2)));
                    }
                    break;
                }
                case kLabelSst: {
                    Need(data, 10, record.type);
                    const std::uint16_t row = U16(data, 0);
                    const std::uint16_t column = U16(data, 2);
                    const std::uint32_t index = U32(data, 6);
                    if (index >= m_Strings.size())
                        Fail(CellWhere(row, column) + " names shared string " + std::to_string(index) +
                             ", which does not exist");
                    Set(row, column, CellValue::Text(m_Strings[index]));
                    break;
                }
                case kLabel:
                case kRString: {
                    Need(data, 6, record.type);
                    std::size_t at = 6;
                    const std::uint16_t row = U16(data, 0);
                    const std::uint16_t column = U16(data, 2);
                    Set(row, column, CellValue::Text(RecordString(data, at, true, CellWhere(row, column))));
                    break;
                }
                case kBoolErr: {
                    Need(data, 8, record.type);
                    const std::uint16_t row = U16(data, 0);
                    const std::uint16_t column = U16(data, 2);
                    Set(row, column, BoolOrError(U8(data, 6), U8(data, 7) != 0, CellWhere(row, column)));
                    break;
                }
                case kFormula: {
                    Need(data, 20, record.type);
                    const std::uint16_t row = U16(data, 0);
                    const std::uint16_t column = U16(data, 2);
                    if (U16(data, 12) != 0xFFFF) {
                        SetNumber(row, column, F64(data, 6));
                        break;
                    }
                    switch (U8(data, 6)) {
                        case 0:
                            formulaText = true;
                            formulaRow = row;
                            formulaColumn = column;
                            break;
                        case 1:
                            Set(row, column, BoolOrError(U8(data, 8), false, CellWhere(row, column)));
                            break;
                        case 2:
                            Set(row, column, BoolOrError(U8(data, 8), true, CellWhere(row, column)));
                            break;
                        case 3:
                            Set(row, column, CellValue::Text(""));
                            break;
                        default:
                            Fail(CellWhere(row, column) + " holds a formula result of unknown kind");
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }

private:
    std::string Where() const { return "sheet \"" + m_Sheet.Name() + "\""; }
    std::string CellWhere(std::uint16_t row, std::uint16_t column) const {
        return Where() + " row " + std::to_string(row + 1) + " column " + std::to_string(column + 1);
    }
    void Need(std::string_view data, std::size_t size, std::uint16_t type) const {
        if (data.size() < size) Fail(Where() + ": cell record " + Hex(type) + " is cut short");
    }
    static CellValue BoolOrError(std::uint8_t value, bool error, const std::string& where) {
        if (error) return CellValue::Text(ErrorText(value, where));
        return CellValue::Number(value != 0 ? 1 : 0);
    }
    void SetNumber(std::uint16_t row, std::uint16_t column, double value) {
        if (!std::isfinite(value)) Fail(CellWhere(row, column) + " holds a number that is not finite");
        Set(row, column, CellValue::Number(value));
    }
    void Set(std::uint16_t row, std::uint16_t column, CellValue value) {
        m_Sheet.SetCell(row, column, std::move(value));
    }

    const std::vector<std::string>& m_Strings;
    ExcelSheet& m_Sheet;
};

void ParseWorkbook(std::string_view file, std::vector<ExcelSheet>& sheets) {
    CompoundFile compound(file);
    const DirectoryEntry* entry = compound.Find("Workbook");
    if (entry == nullptr) {
        if (compound.Find("Book") != nullptr)
            Fail("a BIFF5 workbook, an older format that is not read; save it again as .xls or .xlsx");
        Fail("no workbook stream in the compound file");
    }
    const std::string stream = compound.Read(*entry);
    const Globals globals = ReadGlobals(stream);
    if (globals.sheets.empty()) Fail("no worksheet in the workbook");

    // Sheets are read in the order they lie in the stream and may not overlap one another or the
    // sheet list, so no byte is read twice however the offsets are set.
    std::vector<std::size_t> order(globals.sheets.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return globals.sheets[a].offset < globals.sheets[b].offset;
    });
    std::vector<ExcelSheet> read;
    read.reserve(globals.sheets.size());
    for (const SheetEntry& sheet : globals.sheets) read.emplace_back(sheet.name);
    std::size_t end = globals.end;
    for (const std::size_t index : order) {
        const SheetEntry& sheet = globals.sheets[index];
        if (sheet.offset < end)
            Fail("sheet \"" + sheet.name + "\" overlaps another part of the workbook stream (offset " +
                 std::to_string(sheet.offset) + ")");
        end = SheetParser(globals.strings, read[index]).Parse(stream, sheet.offset);
    }
    sheets = std::move(read);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool XlsReader::Parse(std::string_view bytes, std::vector<ExcelSheet>& sheets, std::string& error) {
    sheets.clear();
    error.clear();
    try {
        ParseWorkbook(bytes, sheets);
        return true;
    } catch (const XlsError& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    sheets.clear();
    return false;
}

bool XlsReader::Read(const std::string& path, std::vector<ExcelSheet>& sheets, std::string& error) {
    sheets.clear();
    error.clear();
    std::string bytes;
    try {
        // Read-only: others may read the file at the same time.
        const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            error = "cannot be opened (" + std::string(std::strerror(errno)) + ")";
            return false;
        }
        std::array<char, 65536> chunk{};
        for (;;) {
            const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
            bytes.append(chunk.data(), got);
            if (got < chunk.size()) break;
        }
        if (std::ferror(file.get()) != 0) {
            error = "cannot be read";
            return false;
        }
    } catch (const std::bad_alloc&) {
        error = "out of memory";
        return false;
    }
    return Parse(bytes, sheets, error);
}
