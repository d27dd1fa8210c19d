#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/core/Log.h"

// What the fuzz entries share: a scratch folder per process and whole-file reads and writes.
namespace fuzz {

// A folder of that name under this process's scratch folder (removed at exit), created if needed.
std::filesystem::path Folder(const std::string& name);
std::string Bytes(const std::uint8_t* data, std::size_t size);
void WriteFile(const std::filesystem::path& file, const std::string& bytes);
// "" when missing.
std::string ReadFile(const std::filesystem::path& file);
void Remove(const std::filesystem::path& file);
bool LoggedErrorNaming(const engine::LogCapture& capture, const std::string& needle);
// Says which promise an input broke (on stderr, where a fuzzer's report goes) and returns false.
bool Broken(const std::string& what);

}  // namespace fuzz
