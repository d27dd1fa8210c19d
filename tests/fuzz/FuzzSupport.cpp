/*
 * Gives the fuzz entries their files and their verdicts. An entry writes its input to a path under
 * Folder, lets the code under test open it, then judges the outcome with ReadFile,
 * LoggedErrorNaming and Broken. The scratch root is made on first use and shared by the whole
 * process, so a file stays from one input to the next until it is overwritten or removed.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// One folder per process for the files the entries write, removed at exit.
class Scratch {
public:
    static const fs::path& Root() {
        static Scratch scratch;
        return scratch.m_Root;
    }

private:
    Scratch() {
        // The process id keeps fuzzers running side by side apart; a folder left under a reused id
        // is cleared first.
        m_Root = fs::temp_directory_path() / ("crowdbus-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(m_Root);
        fs::create_directories(m_Root);
    }
    ~Scratch() {
        // The error_code overload keeps a failed removal from throwing out of the destructor,
        // which would end the process.
        std::error_code ignored;
        fs::remove_all(m_Root, ignored);
    }
    fs::path m_Root;
};

}  // namespace

fs::path Folder(const std::string& name) {
    const fs::path folder = Scratch::Root() / name;
    fs::create_directories(folder);
    return folder;
}

std::string Bytes(const std::uint8_t* data, std::size_t size) {
    return size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();  // the harness itself failed, not the code under test
}

// "" when missing.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Remove(const fs::path& file) {
    // A file that is already gone is no error here.
    std::error_code ignored;
    fs::remove(file, ignored);
}

bool LoggedErrorNaming(const engine::LogCapture& capture, const std::string& needle) {
    for (const engine::LogEntry& entry : capture.Entries())
        if (entry.level == engine::LogLevel::Error && entry.text.find(needle) != std::string::npos)
            return true;
    return false;
}

bool Broken(const std::string& what) {
    std::fprintf(stderr, "fuzz entry: %s\n", what.c_str());
    return false;
}

}  // namespace fuzz
