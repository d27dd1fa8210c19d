#include "XlsFixture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace config_test::xls {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;

bool NeedsWide(const std::u16string& text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

std::string Cell(std::uint16_t row, std::uint16_t column, std::uint16_t format = 0x0F) {
    return U16(row) + U16(column) + U16(format);
}

std::string DirectoryEntry(const std::u16string& name, std::uint8_t type, std::uint32_t child,
                           std::uint32_t start, std::uint64_t size) {
    std::string entry(128, '\0');
    for (std::size_t i = 0; i < name.size(); ++i) PutU16(entry, 2 * i, name[i]);
    PutU16(entry, 0x40, static_cast<std::uint16_t>(name.empty() ? 0 : 2 * (name.size() + 1)));
    entry[0x42] = static_cast<char>(type);
    entry[0x43] = 1;
    PutU32(entry, 0x44, kFree);
    PutU32(entry, 0x48, kFree);
    PutU32(entry, 0x4C, child);
    PutU32(entry, 0x74, start);
    PutU32(entry, 0x78, static_cast<std::uint32_t>(size));
    PutU32(entry, 0x7C, static_cast<std::uint32_t>(size >> 32));
    return entry;
}

}  // namespace

std::string U8(std::uint8_t value) {
    return std::string(1, static_cast<char>(value));
}
std::string U16(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}
std::string U32(std::uint32_t value) {
    return U16(static_cast<std::uint16_t>(value & 0xFFFF)) + U16(static_cast<std::uint16_t>(value >> 16));
}
std::string F64(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return U32(static_cast<std::uint32_t>(bits)) + U32(static_cast<std::uint32_t>(bits >> 32));
}
void PutU16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes.replace(at, 2, U16(value));
}
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    bytes.replace(at, 4, U32(value));
}

std::string Record(std::uint16_t type, const std::string& data) {
    if (data.size() > 0xFFFF) throw std::length_error("a record holds at most 65535 bytes");
    return U16(type) + U16(static_cast<std::uint16_t>(data.size())) + data;
}

std::string Text(const std::u16string& text, bool wide, bool wideCount) {
    std::string out =
        wideCount ? U16(static_cast<std::uint16_t>(text.size())) : U8(static_cast<std::uint8_t>(text.size()));
    out += U8(wide ? 1 : 0);
    for (const char16_t c : text) out += wide ? U16(c) : U8(static_cast<std::uint8_t>(c));
    return out;
}

std::string Number(std::uint16_t row, std::uint16_t column, double value) {
    return Record(0x0203, Cell(row, column) + F64(value));
}
std::string Rk(std::uint16_t row, std::uint16_t column, std::uint32_t rk) {
    return Record(0x027E, Cell(row, column) + U32(rk));
}
std::string MulRk(std::uint16_t row, std::uint16_t first, const std::vector<std::uint32_t>& rks) {
    std::string data = U16(row) + U16(first);
    for (const std::uint32_t rk : rks) data += U16(0x0F) + U32(rk);
    return Record(0x00BD, data + U16(static_cast<std::uint16_t>(first + rks.size() - 1)));
}
std::string Label(std::uint16_t row, std::uint16_t column, const std::u16string& text, bool wide) {
    return Record(0x0204, Cell(row, column) + Text(text, wide));
}
std::string LabelSst(std::uint16_t row, std::uint16_t column, std::uint32_t index) {
    return Record(0x00FD, Cell(row, column) + U32(index));
}
std::string BoolErr(std::uint16_t row, std::uint16_t column, std::uint8_t value, bool error) {
    return Record(0x0205, Cell(row, column) + U8(value) + U8(error ? 1 : 0));
}
std::string FormulaNumber(std::uint16_t row, std::uint16_t column, double value) {
    // Result, flags, cache id, then the parsed formula (here "=1": a one-byte integer token).
    return Record(0x0006, Cell(row, column) + F64(value) + U16(0) + U32(0) + U16(3) + U8(0x1E) + U16(1));
}
std::string FormulaOther(std::uint16_t row, std::uint16_t column, std::uint8_t kind, std::uint8_t value) {
    const std::string result = U8(kind) + U8(0) + U8(value) + U8(0) + U16(0) + U16(0xFFFF);
    return Record(0x0006, Cell(row, column) + result + U16(0) + U32(0) + U16(3) + U8(0x1E) + U16(1));
}
std::string StringResult(const std::u16string& text) {
    return Record(0x0207, Text(text, NeedsWide(text)));
}
std::string Sst(const std::vector<std::u16string>& strings) {
    std::string data =
        U32(static_cast<std::uint32_t>(strings.size())) + U32(static_cast<std::uint32_t>(strings.size()));
    for (const std::u16string& s : strings) data += Text(s, NeedsWide(s));
    return Record(0x00FC, data);
}
std::string Bof(std::uint16_t kind, std::uint16_t version) {
    return Record(0x0809, U16(version) + U16(kind) + U16(0x0DBB) + U16(0x07CC) + U32(0) + U32(6));
}
std::string Eof() {
    return Record(0x000A, "");
}

Workbook& Workbook::Globals(std::string records) {
    m_Globals += records;
    return *this;
}
Workbook& Workbook::Sheet(std::u16string name, std::string records, std::uint8_t kind) {
    m_Sheets.push_back({std::move(name), std::move(records), kind});
    return *this;
}
Workbook& Workbook::Reversed() {
    m_Reversed = true;
    return *this;
}

std::size_t Workbook::GlobalsSize() const {
    std::size_t size = Bof(0x0005).size() + m_Globals.size() + Eof().size();
    for (const Entry& sheet : m_Sheets) size += 4 + 6 + Text(sheet.name, NeedsWide(sheet.name), false).size();
    return size;
}

std::string Workbook::Stream() const {
    std::vector<std::size_t> order(m_Sheets.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = m_Reversed ? order.size() - 1 - i : i;
    std::vector<std::uint32_t> offsets(m_Sheets.size());
    std::string body;
    for (const std::size_t index : order) {
        offsets[index] = static_cast<std::uint32_t>(GlobalsSize() + body.size());
        body += Bof(0x0010) + m_Sheets[index].records + Eof();
    }
    std::string stream = Bof(0x0005) + m_Globals;
    for (std::size_t i = 0; i < m_Sheets.size(); ++i) {
        const Entry& sheet = m_Sheets[i];
        stream += Record(0x0085, U32(offsets[i]) + U8(0) + U8(sheet.kind) +
                                     Text(sheet.name, NeedsWide(sheet.name), false));
    }
    return stream + Eof() + body;
}

Packed Pack(const std::string& stream, Layout layout, const std::u16string& name) {
    Packed packed;
    const std::size_t size = layout == Layout::Sectors4096 ? 4096 : 512;
    packed.sectorSize = size;
    std::vector<std::string> sectors;
    std::vector<std::uint32_t> fat;
    const auto place = [&](const std::string& blob) {
        if (blob.empty()) return kEndOfChain;
        const auto start = static_cast<std::uint32_t>(sectors.size());
        for (std::size_t at = 0; at < blob.size(); at += size) {
            std::string sector = blob.substr(at, size);
            sector.resize(size, '\0');
            sectors.push_back(sector);
            fat.push_back(static_cast<std::uint32_t>(sectors.size()));
        }
        fat.back() = kEndOfChain;
        return start;
    };

    std::uint32_t streamStart = kEndOfChain;
    std::uint32_t rootStart = kEndOfChain;
    std::uint64_t rootSize = 0;
    std::uint32_t miniFatStart = kEndOfChain;
    std::uint32_t miniFatSectors = 0;
    std::size_t streamSize = stream.size();
    if (layout == Layout::MiniStream) {
        if (stream.size() >= 4096) throw std::length_error("the mini stream holds streams under 4096 bytes");
        std::string mini = stream;
        mini.resize((mini.size() + 63) / 64 * 64, '\0');
        rootStart = place(mini);
        rootSize = mini.size();
        packed.streamSectors = static_cast<std::uint32_t>(sectors.size());
        std::string miniFat;
        const std::size_t count = mini.size() / 64;
        for (std::size_t i = 0; i < count; ++i)
            miniFat += U32(i + 1 == count ? kEndOfChain : static_cast<std::uint32_t>(i + 1));
        while (miniFat.size() % size != 0) miniFat += U32(kFree);
        miniFatStart = place(miniFat);
        miniFatSectors = 1;
        streamStart = stream.empty() ? kEndOfChain : 0;
    } else {
        std::string body = stream;
        if (body.size() < 4096) body.resize(4096, '\0');
        streamStart = place(body);
        streamSize = body.size();
        packed.streamSectors = static_cast<std::uint32_t>(sectors.size());
    }

    std::string directory = DirectoryEntry(u"Root Entry", 5, 1, rootStart, rootSize) +
                            DirectoryEntry(name, 2, kFree, streamStart, streamSize);
    while (directory.size() < size) directory += DirectoryEntry(u"", 0, kFree, 0, 0);
    packed.directorySector = place(directory);

    std::size_t fatCount = 1;
    while (sectors.size() + fatCount > fatCount * (size / 4)) ++fatCount;
    if (fatCount > 109) throw std::length_error("too large for a sector table listed in the header");
    const auto fatStart = static_cast<std::uint32_t>(sectors.size());
    for (std::size_t i = 0; i < fatCount; ++i) {
        sectors.emplace_back();
        fat.push_back(kFatSector);
    }
    fat.resize(fatCount * (size / 4), kFree);
    for (std::size_t i = 0; i < fatCount; ++i) {
        std::string& sector = sectors[fatStart + i];
        for (std::size_t e = 0; e < size / 4; ++e) sector += U32(fat[i * (size / 4) + e]);
    }

    std::string header = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(16, '\0');
    header += U16(0x003E) + U16(size == 4096 ? 4 : 3) + U16(0xFFFE) + U16(size == 4096 ? 12 : 9) + U16(6);
    header += std::string(6, '\0');
    header += U32(size == 4096 ? 1 : 0) + U32(static_cast<std::uint32_t>(fatCount)) +
              U32(packed.directorySector) + U32(0) + U32(4096) + U32(miniFatStart) + U32(miniFatSectors) +
              U32(kEndOfChain) + U32(0);
    for (std::size_t i = 0; i < 109; ++i)
        header += U32(i < fatCount ? fatStart + static_cast<std::uint32_t>(i) : kFree);
    header.resize(size, '\0');

    packed.bytes = header;
    for (const std::string& sector : sectors) packed.bytes += sector;
    packed.fatOffset = (fatStart + 1) * size;
    packed.directoryOffset = (packed.directorySector + 1) * size;
    return packed;
}

}  // namespace config_test::xls
