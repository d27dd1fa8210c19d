#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// The device's key-value store: string keys, each holding one 32-bit integer, float or string.
//
// Flush policy: changes live in memory until a flush, and the engine calls FlushIfDirty() at the
// end of every frame, so every change is on disk once the frame in which it was made has ended.
// Save() flushes at once. A flush writes "<file>.tmp" beside the file, syncs it, renames it over
// the file and syncs the directory: a crash or kill at any moment leaves either the previous or
// the new content. A failed write is logged and the store stays dirty, so the next frame retries.
//
// Damage loses only what is damaged, each time with one error line:
// - a file that cannot be understood as a whole is moved aside and the store starts empty;
// - an entry that cannot be read is dropped and the other entries are kept; the file as it was
//   is copied aside and the next flush rewrites it without that entry;
// - a file the process may not read is left where it is, and the store keeps this run's changes
//   in memory only (writing would replace the progress that file may still hold).
// Copies aside are "<file>.damaged", then "<file>.damaged.2", ".3"...; none replaces another.
// Reading a key under another type than it holds gives the default and one red error per key.
// Nothing here throws.
//
// Reading, and setting a key that already holds a number of the same type, allocate nothing.
// Main thread only.
class KeyValueStore {
public:
    // The current world's store (WorldConfig::store, or the world's own); throws when no world
    // exists. The application opens its store before the world and closes it after.
    static KeyValueStore& Device();

    KeyValueStore() = default;
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Closes any open file, then loads filePath (a missing file is an empty store) and creates its
    // directory if needed. Whatever the store held before is replaced. False when something was
    // wrong and logged; the store is attached to filePath and usable either way.
    bool Open(const std::string& filePath);
    // Flushes pending changes, then detaches and empties the store. False when that flush failed.
    bool Close();
    bool IsOpen() const { return !m_FilePath.empty(); }
    const std::string& FilePath() const { return m_FilePath; }

    void SetInt(std::string_view key, std::int32_t value);
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    void SetFloat(std::string_view key, float value);
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    void SetString(std::string_view key, std::string_view value);
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    bool HasKey(std::string_view key) const;
    enum class ValueType { None, Int, Float, String };
    // What the key holds; None when it is absent.
    ValueType TypeOf(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file now, dirty or not. True when the content is on disk; without a file there
    // is nothing to write and this returns true.
    bool Save();
    // The end-of-frame flush: writes only when something changed since the last write.
    bool FlushIfDirty();
    // Changes not yet on disk.
    bool IsDirty() const { return m_Dirty; }
    // Successful writes of the file so far; a caller that mirrors the file elsewhere (the browser's
    // storage) copies it when this moves.
    std::uint64_t Writes() const { return m_Writes; }

private:
    using Value = std::variant<std::int32_t, float, std::string>;
    using Map = std::map<std::string, Value, std::less<>>;

    template <typename T>
    void SetNumber(std::string_view key, T value);
    template <typename T>
    const T* Find(std::string_view key) const;
    void ReportTypeMismatch(std::string_view key, std::size_t heldType, std::size_t askedType) const;
    void ForgetTypeMismatch(std::string_view key);
    bool Load();
    void SetAside(const std::string& problem);
    void DropDamagedEntries(const std::string& text, const std::vector<std::string>& problems);
    bool Write();
    bool RenderText(std::string& out) const;
    std::string RenderTextThroughLibrary() const;
    void ReportWriteFailure(const std::string& reason);

    Map m_Values;
    std::string m_FilePath;
    bool m_Dirty = false;
    // Set when the file exists but may not be read: it must not be replaced.
    bool m_WritesBlocked = false;
    mutable std::set<std::string, std::less<>> m_TypeMismatchReported;
    // Repeated identical write failures are logged once, not every frame.
    std::string m_LastWriteError;
    int m_FailedWrites = 0;
    // Kept between writes so that a write reuses their storage.
    std::string m_WriteText;
    std::string m_WriteTmpPath;
    std::string m_WriteDirectory;
    std::string m_WritePathsFor;
    std::uint64_t m_Writes = 0;
};

}  // namespace engine
